// The templates of the case input file's records that carry setup deck
// values, named once: the writers write with them, and the deck check
// renders the deck's values with them, so the two cannot disagree.
#pragma once

#include "record/record_template.hpp"

namespace casegen::records {

// GENERAL
inline constexpr RecordTemplate output_controls = "(6i10)";          // isavg isavf isavt isavd iwlint itrint
inline constexpr RecordTemplate reference = "(3f10.5,4f10.4)";       // xcg ycg zcg sref cref bref xlboat
inline constexpr RecordTemplate datum = "(3f10.5)";                  // xdatum ydatum zdatum
inline constexpr RecordTemplate extents = "(3f10.2,f10.5,f10.1,f6.0,a4,f10.1)";  // xfrnt ... visc "e-06" disp
inline constexpr RecordTemplate tab_points = "(6f10.4,i10)";         // x1 y1 z1 x2 y2 z2 itab
inline constexpr RecordTemplate sail_centre = "(3f10.4,f10.2,2f10.4)";  // xcsail ycsail zcsail wcrew crewmn crewmx

// WEIGHTS: the name, wght, xwght, ywght, zwght and, for the crew, xmin xmax.
inline constexpr RecordTemplate weight = "(a4,6x,f10.1,5f10.4)";

// NETWORK: the name, the component integer, the network size and the
// auxiliary reals that are given.
inline constexpr RecordTemplate hull_component = "(a4,1x,i5,2i5,2f10.5,4f10.5)";
inline constexpr RecordTemplate component_four_aux = "(a4,1x,i5,2i5,4f10.5)";
inline constexpr RecordTemplate component_three_aux = "(a4,1x,i5,2i5,3f10.5)";
inline constexpr RecordTemplate component_two_aux = "(a4,1x,i5,2i5,2f10.5)";
inline constexpr RecordTemplate component_sizes = "(a4,1x,i5,2i5)";
inline constexpr RecordTemplate bulb_component = "(a4,1x,i5,7i5)";

// DATASET: speed heel yaw dkeel drudr sink trim of one condition.
inline constexpr RecordTemplate condition = "(7f10.5)";

}  // namespace casegen::records
