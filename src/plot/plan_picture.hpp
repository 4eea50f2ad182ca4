// The picture of a run plan: an SVG file that shows every condition of every
// run, so that a mistyped matrix cell shows before the solver starts.
//
// One panel per heel in plan order (the upright runs in one of their own);
// in a panel one row per run, labelled with its name, and every condition a
// column of four marks at its speed: a grey tick, then its yaw, dkeel and
// drudr as colours of a scale that the key explains. A follow-up run is
// labelled as one and joined to its base run by a bracket. A value out of
// line (out_of_line.hpp) is black, ringed in magenta, and listed under the
// key. Where marks would overlap (ticks closer than a pixel, neighbouring
// cells of one colour) they are drawn as one; a value out of line never is.
//
// The file is plain SVG: no script, nothing from outside it, only generic
// font families. Every coordinate is an integer (the view box counts tenths
// of a pixel), so the bytes are the same on every build.
#pragma once

#include <string>
#include <string_view>

#include "plan/run_plan.hpp"

namespace casegen {

struct PictureLabels {
    std::string case_title;  // the deck's case title
    std::string deck;        // the deck as named on the command line, or "standard input"
    std::string matrix;      // the matrix file as named, the sweep, or empty for the built-in one
};

std::string plan_picture(const RunPlan& plan, const PictureLabels& labels);

// Writes the picture to `file` (replaced like every output file). Throws
// Failure when the file fails.
void write_plan_picture(std::string_view file, const RunPlan& plan, const PictureLabels& labels);

}  // namespace casegen
