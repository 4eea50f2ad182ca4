/*
 * Writes the end of the case input file: the schedule of iteration stages, the dataset and restart
 * directories, and a name line and a record for each condition. CaseInputWriter calls it anew for
 * each file, while the text of the sections before it may be reused.
 */
#include <span>
#include <string>

#include "outdat/deck_fields.hpp"
#include "outdat/record_templates.hpp"
#include "outdat/sections.hpp"
#include "record/repeated_fixed_record.hpp"

namespace casegen::sections {

namespace {

// One line of the schedule; the tolerances beside it come from the store and are the same in each
// stage.
struct Stage {
    std::int32_t iterates, iforce;
    float omega;  // omegay, omegas and omegat alike
};

// Base runs converge in five stages with falling relaxation;
// follow-up runs (ileak 1) take a single stage without relaxation.
constexpr Stage base_schedule[] = {{1, 1, 1.0f}, {19, 0, 1.0f}, {10, 0, 0.5f}, {20, 0, 0.25f}, {40, 0, 0.125f}};
constexpr Stage follow_up_schedule[] = {{1, 1, 0.0f}};

}  // namespace

void iteration_and_dataset(RecordText& file, const Store& store, FixedFieldMemo* memo) {
    const RConst& r = store.rconst;
    const RunConditions& run = store.run;

    file.write_line("ITERATION INPUT DATA FOR NONLINEAR VELKOR");
    file.write_line("iterates  iforce    tolyfs    omegay    tolsnk    omegas    toltrm    omegat");
    const bool follow_up = is_follow_up(store.iconst);
    // The two schedules are arrays of different length and so of different types; as spans they
    // fit one conditional expression.
    for (const Stage& s : follow_up ? std::span<const Stage>(follow_up_schedule) : std::span<const Stage>(base_schedule)) {
        // A base run gets five lines with 1 + 19 + 10 + 20 + 40 = 90 iterates in all, a follow-up
        // run one line with 1.
        file.write("(2i8,6f10.6)", {s.iterates, s.iforce, r.tolyfs, s.omega, r.tolsnk, s.omega, r.toltrm, s.omega});
    }

    file.write_line("DATASET   INPUT DATA FOR NONLINEAR VELKOR");
    file.write_line("quorin dataset directory");
    file.write_line(run.datdir.trimmed());
    file.write_line("quorin restart directory");
    const std::string restart = restart_record(run);
    file.write_line(std::string_view(restart));
    file.write_line("quorin dataset filename and quorin restart filename and ..");
    file.write_line("     speed      heel       yaw     dkeel     drudr      sink      trim");
    // A run's conditions mostly differ in their speed alone.
    RepeatedFixedRecord<7> condition(records::condition, memo);
    // A run without conditions ends the file at the heading above.
    for (const StoredCondition& c : run.conditions) {
        file.write_line(field_text(c.name));
        file.write_text(condition.record({c.speed, c.heel, c.yaw, c.dkeel, c.drudr, c.sink, c.trim}));
    }
}

}  // namespace casegen::sections
