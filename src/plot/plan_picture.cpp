/*
 * Turns a run plan into one SVG document held in a string, and can write that string to a file.
 * find_out_of_line runs first: the speed axis and the colour scales are built from the values in
 * line, and the flagged ones are drawn in black with a ring. Picture then works down the page,
 * with y_ as the shared position that each drawing step moves on, and appends its elements to
 * body_. The runs are split into panels, each with its own heading, grid, rows and axis, but all
 * on the same speed axis and colours. The SVG header is put in front at the end, because the
 * height is known only once everything is drawn.
 */
#include "plot/plan_picture.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "plot/out_of_line.hpp"
#include "plot/xml_text.hpp"
#include "files/output_file.hpp"

namespace casegen {

namespace {

// Coordinates in tenths of a pixel: the view box is ten times the size, so
// that every number in the file is an integer.
using Units = std::int64_t;

std::string num(Units v) { return std::to_string(v); }

// 1150 pixels. The width is fixed, while the height grows with the plan and is settled in
// render().
constexpr Units picture_width = 11500;
constexpr Units left_margin = 100;
constexpr Units label_right = 2000;   // run names end here
constexpr Units join_right = 2200;    // brackets from a follow-up to its base run
constexpr Units join_left = 2070;
constexpr Units plot_left = 2350;     // the speed axis
constexpr Units plot_right = 8350;
constexpr Units beyond = 120;         // a speed out of the axis's range stands this far outside it
constexpr Units values_left = 8650;   // the run's values as text
constexpr Units ring_radius = 70;
constexpr Units least_out_width = 60;
constexpr std::size_t most_listed = 20;

// Rows of a large plan are thinner, so that 2,525 runs stay one picture.
constexpr std::size_t large_plan_runs = 300;

// The vertical measures of a run's row, which depend on the size of the plan. Both sets in
// rows_for keep row larger than four times lane, or the rows would run into each other.
struct Rows {
    Units lane;  // height of the tick lane and of each colour lane
    Units cell;  // height of a colour cell in its lane
    Units row;   // four lanes and a gap
    Units font;  // run names and values
    Units mark;  // widest colour cell of one condition
};

// Up to 300 runs a row is 4 * 50 + 20 = 220 units, or 22 pixels. Above that it is 4 * 20 + 20 =
// 100, with cells as high as their lane, so that the colour lanes touch.
Rows rows_for(std::size_t runs) {
    if (runs <= large_plan_runs) return {50, 40, 220, 110, 120};
    return {20, 20, 100, 80, 50};
}

// Colour classes: four shades of blue for negative values, grey for zero,
// four shades of red for positive ones, black for a value out of line.
constexpr int shades = 4;
// The index after the nine shades. It is also the size of a colour key, which has no entry for
// black, and being the last class it is painted over the others.
constexpr std::size_t out_class = 2 * shades + 1;
// The order is the one class_of counts in: index 0 is the largest negative magnitude, 4 is zero
// and 8 the largest positive one. class_colours has to keep the same order.
constexpr std::array<const char*, out_class + 1> class_names = {"n4", "n3", "n2", "n1", "z",
                                                                 "p1", "p2", "p3", "p4", "out"};
constexpr std::array<const char*, out_class + 1> class_colours = {
    "#08519c", "#3182bd", "#6baed6", "#bdd7e7", "#d4d4d4", "#fcae91", "#fb6a4a", "#de2d26", "#a50f15", "#000"};

// The lanes from top to bottom. Picture::scales_ is filled in this order, so that one index serves
// both.
constexpr Quantity colour_quantities[] = {Quantity::yaw, Quantity::dkeel, Quantity::drudr};

// A follow-up of an upright run counts as upright too, so it can share a panel with its base run
// and be joined to it by a bracket.
bool is_upright(const PlannedRun& run) { return run.kind == RunKind::upright || run.kind == RunKind::upright_follow_up; }

// Text widths are estimated: a generic sans-serif averages under 0.6 em.
Units text_width(std::string_view text, Units font) {
    return static_cast<Units>(text.size()) * font * 6 / 10;
}

// One sign's shades: each of up to four distinct magnitudes its own shade
// (the key then names every value exactly), or four equal bins of the
// largest magnitude.
struct SignScale {
    std::vector<float> magnitudes;  // distinct, ascending
    float largest = 0.0f;

    bool exact() const { return magnitudes.size() <= static_cast<std::size_t>(shades); }

    // Gives 1 for the palest shade to 4 for the darkest. The list must not be empty, since its
    // size and its largest value are divisors; colour_scale ensures this by entering each value
    // before asking for its class.
    int shade(float magnitude) const {
        if (exact()) {
            const auto k = static_cast<std::size_t>(
                std::lower_bound(magnitudes.begin(), magnitudes.end(), magnitude) - magnitudes.begin());
            const std::size_t p = magnitudes.size();
            // Spreads p distinct magnitudes over the four shades, with the largest always at 4.
            // One magnitude gets (4 + 0) / 1 = 4, two get 5 / 2 = 2 and 9 / 2 = 4, three get 1, 3
            // and 4, and four get 1 to 4, so no two share a shade.
            return static_cast<int>(((k + 1) * shades + p / 2) / p);
        }
        const double t = static_cast<double>(magnitude) * shades / static_cast<double>(largest);
        // A value on the border of two bins takes the paler one: with a largest magnitude of 10,
        // 2.5 gives t = 1 and shade 1, while 2.6 gives t = 1.04 and shade 2.
        return t <= 1.0 ? 1 : t <= 2.0 ? 2 : t <= 3.0 ? 3 : 4;
    }
};

// The lowest and highest value that fell in one colour class. They mean nothing while used is
// false.
struct KeyEntry {
    bool used = false;
    float low = 0.0f, high = 0.0f;
};

// The colours of one quantity over the whole plan, so that a colour means
// the same value in every panel. Values out of line take no part: they are
// black, and would only crowd the others into one shade.
struct ColourScale {
    SignScale negative, positive;
    std::array<KeyEntry, out_class> key{};

    // Maps a value to an index into class_names: shades 4 to 1 of a negative value become 0 to 3,
    // zero is 4, and shades 1 to 4 of a positive value become 5 to 8. A negative zero compares
    // equal to 0 and is grey.
    std::size_t class_of(float v) const {
        if (v == 0.0f) return shades;
        if (v < 0.0f) return static_cast<std::size_t>(shades - negative.shade(-v));
        return static_cast<std::size_t>(shades + positive.shade(v));
    }
};

// Makes two passes over the values in line. The first gathers the magnitudes of each sign, the
// second sends each value through class_of to find the range its colour stands for. The second has
// to wait until the lists are complete and sorted, because shade() searches them and counts their
// entries.
ColourScale colour_scale(const RunPlan& plan, const OutOfLineValues& out, Quantity q) {
    ColourScale scale;
    std::vector<float> values;
    for (std::size_t r = 0; r < plan.runs.size(); ++r)
        for (std::size_t c = 0; c < plan.runs[r].condition_count; ++c)
            if (!out.is_out(r, c, q)) values.push_back(quantity_value(plan.conditions(plan.runs[r])[c], q));
    for (const float v : values) {
        if (v == 0.0f) continue;
        SignScale& sign = v < 0.0f ? scale.negative : scale.positive;
        sign.magnitudes.push_back(v < 0.0f ? -v : v);
    }
    for (SignScale* sign : {&scale.negative, &scale.positive}) {
        std::sort(sign->magnitudes.begin(), sign->magnitudes.end());
        // std::unique drops only equal neighbours, hence the sort before it. The number left
        // decides between exact shades and bins.
        sign->magnitudes.erase(std::unique(sign->magnitudes.begin(), sign->magnitudes.end()), sign->magnitudes.end());
        if (!sign->magnitudes.empty()) sign->largest = sign->magnitudes.back();
    }
    for (const float v : values) {
        KeyEntry& entry = scale.key[scale.class_of(v)];
        // Turns a negative zero into a plain one before it enters the key.
        const float shown = v == 0.0f ? 0.0f : v;
        entry.low = entry.used ? std::min(entry.low, shown) : shown;
        entry.high = entry.used ? std::max(entry.high, shown) : shown;
        entry.used = true;
    }
    return scale;
}

// The speed axis: a round step of 1, 2 or 5 times a power of ten, at most
// ten steps, from 0 (or a lower speed) to the first tick at or above the
// highest speed in line.
struct SpeedAxis {
    double low = 0.0, high = 1.0;
    std::int64_t first = 0, last = 1;  // tick numbers
    std::int64_t mantissa = 1;
    int exponent = 0;

    // Multiplies or divides by ten one exponent at a time: mantissa 5 with exponent -1 gives 0.5,
    // mantissa 2 with exponent 3 gives 2000.
    double step() const {
        double s = static_cast<double>(mantissa);
        for (int e = 0; e < exponent; ++e) s *= 10.0;
        for (int e = 0; e > exponent; --e) s /= 10.0;
        return s;
    }

    // Maps a speed to a horizontal position, held within the two ends of the plot. On an axis from
    // 0 to 14, a speed of 7 gives 2350 + 3000 = 5350. The division needs high above low, which
    // speed_axis ensures.
    Units x(double v) const {
        double t = (v - low) / (high - low) * static_cast<double>(plot_right - plot_left);
        t = std::clamp(t, 0.0, static_cast<double>(plot_right - plot_left));
        // Adding a half before the cast rounds to the nearest unit, as t is not negative after the
        // clamp.
        return plot_left + static_cast<Units>(t + 0.5);
    }

    // "12", "0.5", "-0.2", "1500".
    std::string tick_text(std::int64_t k) const {
        // The text is built from whole numbers, so no rounding error of step() can show in it.
        // Tick 3 with mantissa 2 and exponent -1 is n = 6 and scale = 10, which gives "0.6".
        const std::int64_t n = k * mantissa;
        // Zero is handled apart, or the appended zeros would make it "000" at exponent 2.
        if (exponent >= 0) return n == 0 ? "0" : std::to_string(n) + std::string(static_cast<std::size_t>(exponent), '0');
        std::int64_t scale = 1;
        for (int e = 0; e > exponent; --e) scale *= 10;
        const std::int64_t magnitude = n < 0 ? -n : n;
        std::string fraction = std::to_string(magnitude % scale);
        // Puts back the leading zeros that the number lost: 5 with exponent -3 becomes "005" and
        // then "0.005". The remainder is below scale, so it has at most -exponent digits and the
        // count cannot go below zero.
        fraction.insert(0, static_cast<std::size_t>(-exponent) - fraction.size(), '0');
        while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
        return std::string(n < 0 ? "-" : "") + std::to_string(magnitude / scale) +
               (fraction.empty() ? "" : "." + fraction);
    }
};

// Example: speeds from 4 to 13 give a range of 0 to 13. A step of 1 would need 13 steps, a step of
// 2 needs 6.5, so 2 is taken and the axis runs from tick 0 to tick 7, which is 14 knots.
SpeedAxis speed_axis(const BulkRange& speeds) {
    SpeedAxis axis;
    double low = std::min(0.0, static_cast<double>(speeds.low));
    double high = speeds.high;
    // With no speed in line, or with all of them 0, both ends are 0; the axis then runs from 0 to
    // 1.
    if (!(high > low)) high = low + 1.0;
    bool chosen = false;
    // The steps are tried in ascending order (0.001, 0.002, 0.005, 0.01 and so on), so the first
    // that fits is the finest. The break leaves only the inner loop; chosen stops the outer one.
    for (int e = -3; e <= 9 && !chosen; ++e) {
        for (const std::int64_t m : {1, 2, 5}) {
            axis.mantissa = m;
            axis.exponent = e;
            if ((high - low) / axis.step() <= 10.0) {
                chosen = true;
                break;
            }
        }
    }
    const double step = axis.step();
    // The cast cuts towards zero, so the tick found may lie above low and is then moved down by
    // one. For low = -3 and step 2 it gives -1, or -2 knots, and the next line makes it -2, or -4
    // knots.
    axis.first = -static_cast<std::int64_t>(-low / step);
    if (static_cast<double>(axis.first) * step > low) --axis.first;
    axis.last = static_cast<std::int64_t>(high / step);
    if (static_cast<double>(axis.last) * step < high) ++axis.last;
    // Keeps at least one step on the axis, since x() divides by its width.
    if (axis.last <= axis.first) axis.last = axis.first + 1;
    axis.low = static_cast<double>(axis.first) * step;
    axis.high = static_cast<double>(axis.last) * step;
    return axis;
}

// Runs drawn together under one heading. runs holds indexes into plan.runs, which also serve to
// look up the flags. heel is used only when upright is false.
struct Panel {
    bool upright = false;
    float heel = 0.0f;
    std::vector<std::size_t> runs;
    std::size_t conditions = 0;
};

// The first condition stands for the whole run; a run without conditions counts as heel 0.
float heel_of(std::span<const PlannedCondition> conditions) { return conditions.empty() ? 0.0f : conditions.front().heel; }

// Goes through the runs in plan order and compares each with the latest panel only. Heels 10, 10,
// 20, 10 therefore give three panels, not two, and the plan's order is kept. Upright runs stay
// together whatever their heel.
std::vector<Panel> panels_of(const RunPlan& plan) {
    std::vector<Panel> panels;
    for (std::size_t r = 0; r < plan.runs.size(); ++r) {
        const PlannedRun& run = plan.runs[r];
        const bool upright = is_upright(run);
        const float heel = heel_of(plan.conditions(run));
        if (panels.empty() || panels.back().upright != upright || (!upright && panels.back().heel != heel))
            panels.push_back({upright, heel, {}, 0});
        panels.back().runs.push_back(r);
        panels.back().conditions += run.condition_count;
    }
    return panels;
}

std::string counted(std::size_t n, std::string_view one, std::string_view many) {
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

std::string component_names(const LConst& l) {
    const std::pair<bool, const char*> all[] = {{l.lhull, "hull"}, {l.lkeel, "keel"}, {l.lbulb, "bulb"},
                                                {l.lwing, "wing"}, {l.lfrud, "frud"}, {l.lrudr, "rudr"},
                                                {l.lsurf, "surf"}};
    std::string out;
    for (const auto& [present, name] : all) {
        if (!present) continue;
        if (!out.empty()) out += ' ';
        out += name;
    }
    return out.empty() ? "none" : out;
}

// "yaw 2" or "yaw 0 to 4" over the run's conditions.
std::string run_range(std::span<const PlannedCondition> conditions, Quantity q) {
    // Takes in the values out of line as well, so the text beside a row shows them along with the
    // rest. A run without conditions reads as 0.
    float low = 0.0f, high = 0.0f;
    for (std::size_t c = 0; c < conditions.size(); ++c) {
        const float v = quantity_value(conditions[c], q);
        low = c == 0 ? v : std::min(low, v);
        high = c == 0 ? v : std::max(high, v);
    }
    std::string out = std::string(quantity_name(q)) + " " + value_text(low);
    if (high != low) out += " to " + value_text(high);
    return out;
}

class Picture {
public:
    // Members are initialised in the order they are declared, so out_ has to stay declared before
    // axis_, which reads its range of speeds in line. The colour scales need out_ as well.
    Picture(const RunPlan& plan, const PictureLabels& labels)
        : plan_(plan), labels_(labels), out_(find_out_of_line(plan)), rows_(rows_for(plan.runs.size())),
          axis_(speed_axis(out_.in_line[static_cast<std::size_t>(Quantity::speed)])) {
        for (const Quantity q : colour_quantities) scales_.push_back(colour_scale(plan, out_, q));
    }

    // Meant to be called once per Picture, because body_ is only ever added to. title() has to
    // come first, as it sets y_ to its starting value.
    std::string render() {
        title();
        key();
        out_of_line_list();
        for (const Panel& panel : panels_of(plan_)) draw_panel(panel);
        y_ += 200;
        // Rounds up to a multiple of ten, so that the height in pixels is a whole number and
        // agrees with the view box: 5243 becomes 5250, or 525 pixels.
        const Units height = (y_ + 9) / 10 * 10;

        std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        doc += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + num(picture_width / 10) + "\" height=\"" +
               num(height / 10) + "\" viewBox=\"0 0 " + num(picture_width) + " " + num(height) +
               "\" font-family=\"sans-serif\">\n";
        doc += "<title>";
        append_xml_text(doc, "run plan: " + title_text());
        doc += "</title>\n";
        doc += style();
        doc += "<rect width=\"" + num(picture_width) + "\" height=\"" + num(height) + "\" fill=\"#fff\"/>\n";
        doc += body_;
        doc += "</svg>\n";
        return doc;
    }

private:
    std::string title_text() const {
        return labels_.case_title.empty() ? std::string("(no case title)") : labels_.case_title;
    }

    // Font sizes and stroke widths are in view box units as well, so 110px here shows as 11
    // pixels. The colour classes come from the same tables that the paths take their class names
    // from.
    std::string style() const {
        std::string s = "<style>\n";
        s += "text{font-size:110px;fill:#222}\n";
        s += ".title{font-size:180px;font-weight:bold}\n";
        s += ".sub{font-size:120px}\n";
        s += ".head{font-size:140px;font-weight:bold}\n";
        s += ".axis-label{font-size:100px;fill:#444}\n";
        s += ".run{font-size:" + num(rows_.font) + "px}\n";
        s += ".follow-up{font-style:italic;fill:#555}\n";
        s += ".end{text-anchor:end}\n";
        s += ".middle{text-anchor:middle}\n";
        s += ".tick{stroke:#555;stroke-width:10;fill:none}\n";
        s += ".grid{stroke:#e4e4e4;stroke-width:10;fill:none}\n";
        s += ".axis{stroke:#333;stroke-width:10;fill:none}\n";
        s += ".join{stroke:#777;stroke-width:12;fill:none}\n";
        s += ".ring{stroke:#f0f;stroke-width:25;fill:none}\n";
        for (std::size_t k = 0; k < class_names.size(); ++k)
            s += "." + std::string(class_names[k]) + "{fill:" + class_colours[k] + "}\n";
        s += "</style>\n";
        return s;
    }

    // Only content goes through append_xml_text. cls and extra are written as they stand, so extra
    // has to begin with a space and be a complete attribute. y is the baseline of the text, not
    // its top.
    void text(Units x, Units y, std::string_view cls, std::string_view content, std::string_view extra = {}) {
        body_ += "<text x=\"" + num(x) + "\" y=\"" + num(y) + "\"";
        if (!cls.empty()) body_ += " class=\"" + std::string(cls) + "\"";
        body_ += extra;
        body_ += '>';
        append_xml_text(body_, content);
        body_ += "</text>\n";
    }

    // A closed outline for a path's d attribute, from the top left corner: rect(10, 20, 30, 40)
    // gives "M10 20h30v40h-30z". It starts with an absolute move, so that many of them can follow
    // each other in one path.
    static std::string rect(Units x, Units y, Units w, Units h) {
        return "M" + num(x) + " " + num(y) + "h" + num(w) + "v" + num(h) + "h" + num(-w) + "z";
    }

    // Rings are gathered apart from body_, so that draw_panel can put them on top of all the
    // panel's marks.
    void ring(Units x, Units y) {
        rings_ += "<circle class=\"ring\" cx=\"" + num(x) + "\" cy=\"" + num(y) + "\" r=\"" + num(ring_radius) +
                  "\"/>\n";
    }

    void title() {
        y_ = 300;
        text(left_margin, y_, "title", title_text());
        y_ += 220;
        std::string source = "deck " + labels_.deck + ", " +
                             (labels_.matrix.empty() ? std::string("the built-in case matrix")
                                                     : "case matrix " + labels_.matrix) +
                             ", components " + component_names(plan_.components);
        text(left_margin, y_, "sub", source);
        std::size_t follow_ups = 0, base_conditions = 0, follow_up_conditions = 0;
        for (const PlannedRun& run : plan_.runs) {
            (run.follow_up() ? follow_up_conditions : base_conditions) += run.condition_count;
            if (run.follow_up()) ++follow_ups;
        }
        y_ += 180;
        text(left_margin, y_, "sub",
             counted(plan_.runs.size(), "run", "runs") + ", " +
                 counted(base_conditions + follow_up_conditions, "condition", "conditions") + ": " +
                 counted(plan_.runs.size() - follow_ups, "base run", "base runs") + " with " +
                 counted(base_conditions, "condition", "conditions") + ", " +
                 counted(follow_ups, "follow-up run", "follow-up runs") + " with " +
                 counted(follow_up_conditions, "condition", "conditions"));
    }

    void key() {
        y_ += 260;
        text(left_margin, y_, "",
             "Each condition is a column of marks at its speed: a grey tick, then its yaw, dkeel and drudr "
             "(top to bottom) in the colours below.");
        for (std::size_t k = 0; k < scales_.size(); ++k) {
            y_ += 190;
            text(left_margin, y_, "", std::string(quantity_name(colour_quantities[k])) + " (degrees)");
            Units x = 1400;
            // The classes run from the largest negative magnitude to the largest positive one, so
            // the key reads in ascending order. Classes that no value has are left out.
            for (std::size_t c = 0; c < out_class; ++c) {
                const KeyEntry& entry = scales_[k].key[c];
                if (!entry.used) continue;
                std::string label = value_text(entry.low);
                if (entry.high != entry.low) label += " to " + value_text(entry.high);
                body_ += "<path class=\"" + std::string(class_names[c]) + "\" d=\"" + rect(x, y_ - 100, 160, 110) +
                         "\"/>\n";
                text(x + 220, y_, "", label);
                // Moves past the swatch, the estimated width of the label and a gap. For the label
                // "2" that is 220 + 66 + 250 = 536 units.
                x += 220 + text_width(label, 110) + 250;
            }
        }
        y_ += 220;
        const Units x = left_margin + 80;
        body_ += "<path class=\"out\" d=\"" + rect(x - 40, y_ - 90, 80, 90) + "\"/>\n";
        body_ += "<circle class=\"ring\" cx=\"" + num(x) + "\" cy=\"" + num(y_ - 45) + "\" r=\"" +
                 num(ring_radius) + "\"/>\n";
        const std::size_t n = out_.values.size();
        text(left_margin + 250, y_, "",
             n == 0 ? std::string("black, ringed in magenta: a value out of line with the others; this plan has none")
                    : "black, ringed in magenta: a value out of line with the others; this plan has " +
                          counted(n, "such value", "such values") + ":");
    }

    void out_of_line_list() {
        const std::size_t n = out_.values.size();
        // Writes out the first 20 values in plan order and gives the others as a count: 23 values
        // make 20 lines and "and 3 more".
        for (std::size_t k = 0; k < n && k < most_listed; ++k) {
            const OutOfLine& o = out_.values[k];
            const PlannedRun& run = plan_.runs[o.run];
            const PlannedCondition& c = plan_.conditions(run)[o.condition];
            y_ += 170;
            text(left_margin + 250, y_, "out-of-line",
                 "run " + run.name + ", condition " + c.name + ": " + quantity_name(o.quantity) + " " +
                     value_text(quantity_value(c, o.quantity)) + (o.quantity == Quantity::speed ? " knots" : "") +
                     ", where " + o.reason);
        }
        if (n > most_listed) {
            y_ += 170;
            text(left_margin + 250, y_, "", "and " + counted(n - most_listed, "more", "more"));
        }
    }

    // Where a condition's marks stand: a speed out of line beyond the
    // axis's range stands just outside it.
    Units condition_x(std::size_t r, std::size_t c) const {
        const double v = plan_.conditions(plan_.runs[r])[c].knots;
        if (out_.is_out(r, c, Quantity::speed)) {
            if (v < axis_.low) return plot_left - beyond;
            if (v > axis_.high) return plot_right + beyond;
        }
        return axis_.x(v);
    }

    // SVG paints later elements over earlier ones, so the order here is grid, brackets, ticks,
    // colour cells and rings. The rows are therefore first collected in strings and added to body_
    // after the loop.
    void draw_panel(const Panel& panel) {
        y_ += 420;
        const std::string heading =
            (panel.upright ? std::string("upright runs") : "heel " + value_text(panel.heel) + "\xC2\xB0") + ": " +
            counted(panel.runs.size(), "run", "runs") + ", " + counted(panel.conditions, "condition", "conditions");
        text(left_margin, y_, "head", heading);
        y_ += 150;
        const Units top = y_;
        const Units bottom = top + static_cast<Units>(panel.runs.size()) * rows_.row;

        // Grid lines at the axis's ticks, under the marks.
        std::string grid;
        for (std::int64_t k = axis_.first; k <= axis_.last; ++k) {
            const Units x = axis_.x(static_cast<double>(k) * axis_.step());
            grid += "M" + num(x) + " " + num(top - 50) + "V" + num(bottom) + "\n";
        }
        body_ += "<path class=\"grid\" d=\"" + grid + "\"/>\n";

        // One path per colour class for the whole panel, in place of one element per cell, which
        // keeps the document small for large plans.
        std::array<std::string, out_class + 1> cells;
        std::string ticks, joins;
        // The rings of the panel before are already in body_ and would be drawn again here.
        rings_.clear();
        for (std::size_t i = 0; i < panel.runs.size(); ++i) {
            const std::size_t r = panel.runs[i];
            const PlannedRun& run = plan_.runs[r];
            const Units row_y = top + static_cast<Units>(i) * rows_.row;
            // The middle of the four lanes, where the labels and the brackets are centred. The
            // baseline lies about a third of the font size below it, 38 units for a font of 110,
            // so that the text looks centred.
            const Units middle = row_y + 2 * rows_.lane;
            const Units baseline = middle + rows_.font * 35 / 100;

            std::string label = run.name;
            if (run.follow_up()) {
                label += ", follow-up";
                // The index is checked against the plan before it is used; with one out of range
                // the label stays at "follow-up".
                if (*run.base_run < plan_.runs.size()) label += " of " + plan_.runs[*run.base_run].name;
            }
            text(label_right, baseline, run.follow_up() ? "run end follow-up" : "run end", label);
            text(values_left, baseline, "run",
                 counted(run.condition_count, "condition", "conditions") + "; " +
                     run_range(plan_.conditions(run), Quantity::yaw) + ", " + run_range(plan_.conditions(run), Quantity::dkeel) + ", " +
                     run_range(plan_.conditions(run), Quantity::drudr));
            if (run.follow_up()) {
                // A bracket is drawn only when the base run stands in the same panel. The position
                // found within the panel, not the run's index in the plan, gives the height of its
                // row.
                const auto base = std::find(panel.runs.begin(), panel.runs.end(), *run.base_run);
                if (base != panel.runs.end()) {
                    const Units base_middle =
                        top + static_cast<Units>(base - panel.runs.begin()) * rows_.row + 2 * rows_.lane;
                    // Goes from the base run's row to the left, along to the follow-up's row and
                    // back to the right, which leaves the bracket open towards the plot.
                    joins += "M" + num(join_right) + " " + num(base_middle) + "H" + num(join_left) + "V" +
                             num(middle) + "H" + num(join_right) + "\n";
                }
            }
            draw_row(r, row_y, ticks, cells);
        }
        if (!joins.empty()) body_ += "<path class=\"join\" d=\"" + joins + "\"/>\n";
        body_ += "<path class=\"tick\" d=\"" + ticks + "\"/>\n";
        for (std::size_t k = 0; k < cells.size(); ++k) {
            if (cells[k].empty()) continue;
            body_ += "<path class=\"" + std::string(class_names[k]) + "\" d=\"" + cells[k] + "\"/>\n";
        }
        body_ += rings_;

        // The speed axis under the rows.
        const Units axis_y = bottom + 50;
        std::string axis = "M" + num(plot_left) + " " + num(axis_y) + "H" + num(plot_right) + "\n";
        for (std::int64_t k = axis_.first; k <= axis_.last; ++k) {
            const Units x = axis_.x(static_cast<double>(k) * axis_.step());
            axis += "M" + num(x) + " " + num(axis_y) + "v60\n";
            text(x, axis_y + 190, "axis-label middle", axis_.tick_text(k));
        }
        body_ += "<path class=\"axis\" d=\"" + axis + "\"/>\n";
        text((plot_left + plot_right) / 2, axis_y + 360, "middle", "speed (knots)");
        const Units run_axis_x = left_margin + 50;
        const Units run_axis_y = (top + bottom) / 2;
        text(run_axis_x, run_axis_y, "middle", "run",
             " transform=\"rotate(-90 " + num(run_axis_x) + " " + num(run_axis_y) + ")\"");
        // Leaves y_ at the baseline of the axis title; the next panel adds its own distance.
        y_ = axis_y + 360;
    }

    struct Cell {
        Units left, right;
        std::size_t colour;
    };

    // One run's row: its ticks, then a lane of colour cells per quantity.
    void draw_row(std::size_t r, Units row_y, std::string& ticks, std::array<std::string, out_class + 1>& cells) {
        const PlannedRun& run = plan_.runs[r];
        std::vector<std::size_t> order(run.condition_count);
        for (std::size_t c = 0; c < order.size(); ++c) order[c] = c;
        std::vector<Units> xs(order.size());
        for (std::size_t c = 0; c < order.size(); ++c) xs[c] = condition_x(r, c);
        // The conditions may come in any order of speed, but the tick spacing and the cell widths
        // below are measured between neighbours on the page. Conditions at the same place keep
        // their plan order.
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return xs[a] < xs[b]; });

        // Ticks closer than a pixel to the last one drawn would overlap it.
        Units last = -1000;
        bool first = true;
        for (const std::size_t c : order) {
            const Units x = xs[c];
            // A speed out of line gets a black mark in the tick lane in place of a tick. Its
            // angles are still drawn in the lanes below.
            if (out_.is_out(r, c, Quantity::speed)) {
                cells[out_class] += rect(x - 15, row_y, 30, rows_.lane) + "\n";
                ring(x, row_y + rows_.lane / 2);
                continue;
            }
            // Measured from the last tick drawn, not from the last condition: of 3000, 3006 and
            // 3012 the second is left out and the third is drawn.
            if (!first && x - last < 10) continue;
            // After a tick the pen is at its lower end, so the relative move goes up by one lane
            // as well as right. Ticks at 3000 and 3050 with a lane of 50 become "M3000 ...v50m50
            // -50v50".
            ticks += first ? "M" + num(x) + " " + num(row_y) : "m" + num(x - last) + " " + num(-rows_.lane);
            ticks += "v" + num(rows_.lane);
            last = x;
            first = false;
        }
        if (!first) ticks += "\n";

        for (std::size_t k = 0; k < scales_.size(); ++k) {
            const Quantity q = colour_quantities[k];
            const Units lane_y = row_y + static_cast<Units>(k + 1) * rows_.lane;
            std::vector<Cell> lane;
            for (std::size_t i = 0; i < order.size(); ++i) {
                const std::size_t c = order[i];
                const Units x = xs[c];
                // A cell reaches half the mark width to each side, but not past the midpoint to
                // its neighbour. At 3000 and 3080 in a small plan the inner halves are 40, not 60,
                // and the cells meet at 3040.
                Units half_left = rows_.mark / 2, half_right = rows_.mark / 2;
                if (i > 0) half_left = std::min(half_left, (x - xs[order[i - 1]]) / 2);
                if (i + 1 < order.size()) half_right = std::min(half_right, (xs[order[i + 1]] - x) / 2);
                // At least half a pixel on each side, or conditions at the same speed would get a
                // cell of no width.
                half_left = std::max<Units>(half_left, 5);
                half_right = std::max<Units>(half_right, 5);
                if (out_.is_out(r, c, q)) {
                    // Centred on the condition and at least 6 pixels wide, even where its
                    // neighbours leave less room. It may cover parts of their cells, as black is
                    // painted after the other colours.
                    const Units half = std::max<Units>((half_left + half_right) / 2, least_out_width / 2);
                    cells[out_class] += rect(x - half, lane_y, 2 * half, rows_.cell) + "\n";
                    ring(x, lane_y + rows_.cell / 2);
                    continue;
                }
                const std::size_t colour = scales_[k].class_of(quantity_value(plan_.conditions(plan_.runs[r])[c], q));
                const Cell cell{x - half_left, x + half_right, colour};
                // Neighbouring cells of one colour less than a pixel apart
                // would run together: they are one mark.
                if (!lane.empty() && lane.back().colour == colour && cell.left - lane.back().right <= 10) {
                    lane.back().right = std::max(lane.back().right, cell.right);
                } else {
                    lane.push_back(cell);
                }
            }
            for (const Cell& cell : lane)
                cells[cell.colour] += rect(cell.left, lane_y, cell.right - cell.left, rows_.cell) + "\n";
        }
    }

    // Picture keeps references to the plan and the labels, so both must outlive it.
    const RunPlan& plan_;
    const PictureLabels& labels_;
    const OutOfLineValues out_;
    const Rows rows_;
    const SpeedAxis axis_;
    std::vector<ColourScale> scales_;
    std::string body_;
    // Holds the rings of the panel being drawn.
    std::string rings_;
    Units y_ = 0;
};

}  // namespace

// The Picture exists only within this expression, while the caller's plan and labels are still
// there for it to refer to.
std::string plan_picture(const RunPlan& plan, const PictureLabels& labels) { return Picture(plan, labels).render(); }

void write_plan_picture(std::string_view file, const RunPlan& plan, const PictureLabels& labels) {
    // The picture is finished before the file is opened, so an exception while drawing comes
    // before anything is done to the file.
    const std::string svg = plan_picture(plan, labels);
    OutputFile out(file, "writing the plan picture");
    out.write(svg);
    if (!svg.empty() && svg.back() != '\n') out.write("\n");
    out.close();
}

}  // namespace casegen
