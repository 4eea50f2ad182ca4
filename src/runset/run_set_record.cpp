#include "runset/run_set_record.hpp"

#include <array>

#include "outdat/record_templates.hpp"
#include "plan/decimal_number.hpp"
#include "record/fixed_field_memo.hpp"
#include "record/repeated_fixed_record.hpp"
#include "runset/json_writer.hpp"
#include "runset/json_text.hpp"

namespace casegen {

namespace {

using Layout = JsonWriter::Layout;

// Base64 of the deck goes out in lines of this many characters.
constexpr std::size_t base64_line = 76;

void file_list(JsonWriter& json, const std::vector<ListedFile>& files) {
    json.key("files");
    json.begin_array(Layout::block);
    for (const ListedFile& f : files) {
        json.begin_object(Layout::inline_);
        json.key("name");
        json.text(f.name);
        json.key("size");
        json.integer(f.content.size);
        json.key("xxh3");
        json.string(digest_text(f.content.digest));
        json.end_object();
    }
    json.end_array();
}

void deck(JsonWriter& json, const RunSetFacts& facts) {
    json.key("deck");
    json.begin_object(Layout::block);
    json.key("name");
    json.text(facts.deck_name);

    // The text form: one string per line, without its newline; null for a
    // line that is no UTF-8. The bytes themselves follow in base64.
    json.key("lines");
    json.begin_array(Layout::block);
    std::string_view rest = facts.deck_bytes;
    while (!rest.empty()) {
        const std::size_t newline = rest.find('\n');
        std::string_view line = rest.substr(0, newline);
        rest.remove_prefix(newline == std::string_view::npos ? rest.size() : newline + 1);
        // A carriage return before the newline belongs to the line end, as
        // the deck reader takes it.
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (json::is_utf8(line)) {
            json.string(line);
        } else {
            json.null();
        }
    }
    json.end_array();

    json.key("base64");
    json.begin_array(Layout::block);
    const std::string encoded = json::base64(facts.deck_bytes);
    for (std::size_t k = 0; k < encoded.size(); k += base64_line)
        json.string(std::string_view(encoded).substr(k, base64_line));
    json.end_array();
    json.end_object();
}

void components(JsonWriter& json, const LConst& c) {
    const std::array<std::pair<bool, const char*>, 7> all{{{c.lhull, "hull"},
                                                           {c.lkeel, "keel"},
                                                           {c.lbulb, "bulb"},
                                                           {c.lwing, "wing"},
                                                           {c.lfrud, "frud"},
                                                           {c.lrudr, "rudr"},
                                                           {c.lsurf, "surf"}}};
    json.key("components");
    json.begin_array(Layout::inline_);
    for (const auto& [present, name] : all)
        if (present) json.string(name);
    json.end_array();
}

void texts(JsonWriter& json, JsonKey key, const std::vector<std::string>& list) {
    json.key(key);
    json.begin_array(Layout::inline_);
    for (const std::string& text : list) json.text(text);
    json.end_array();
}

void cluster(JsonWriter& json, const RunSetFacts& facts) {
    json.key("cluster");
    if (!facts.slurm) {
        json.null();
    } else {
        json.begin_object(Layout::inline_);
        json.key("script");
        json.string("sample.slurm");
        texts(json, "sbatch_options", facts.sbatch_options);
        texts(json, "base_options", facts.sbatch_base_options);
        texts(json, "follow_up_options", facts.sbatch_follow_up_options);
        json.key("max_running");
        if (facts.max_running == 0) {
            json.null();
        } else {
            json.integer(facts.max_running);
        }
        json.end_object();
    }
    // Every engine's part: the scripts written, how their tasks start the
    // solver (the job list's solver too), the throttle, and Grid Engine's
    // options.
    json.key("engines");
    json.begin_object(Layout::inline_);
    texts(json, "scripts", facts.engine_scripts);
    json.key("solver");
    json.text(facts.solver);
    texts(json, "task_setup", facts.task_setup);
    json.key("max_running");
    if (facts.max_running == 0) {
        json.null();
    } else {
        json.integer(facts.max_running);
    }
    json.key("sge");
    if (!facts.sge) {
        json.null();
    } else {
        json.begin_object(Layout::inline_);
        texts(json, "qsub_options", facts.qsub_options);
        texts(json, "base_options", facts.qsub_base_options);
        texts(json, "follow_up_options", facts.qsub_follow_up_options);
        json.end_object();
    }
    json.end_object();
}

// A condition's speed, heel, yaw, dkeel and drudr as the fields of its
// DATASET record hold them. The record is made from the condition before's,
// and a field's JSON number is made again only when the field was.
class ConditionNumbers {
public:
    explicit ConditionNumbers(FixedFieldMemo& memo) : record_(records::condition, &memo) {}

    void take(const PlannedCondition& c) {
        record_.record({c.speed, c.heel, c.yaw, c.dkeel, c.drudr, 0.0f, 0.0f});
        for (std::size_t k = 0; k < numbers_.size(); ++k)
            if ((record_.made_again() >> k & 1U) != 0) numbers_[k].size = json::number_of_field(record_.field(k), numbers_[k].text);
    }

    void write(JsonWriter& json, std::size_t k) const {
        const Number& number = numbers_[k];
        if (number.size != 0) {
            json.number(std::string_view(number.text, number.size));
        } else {
            json.field_number(record_.field(k));  // no number: its characters as a string
        }
    }

private:
    struct Number {
        char text[16];  // a field of the record and its zero
        std::size_t size = 0;
    };
    static constexpr bool fields_fit = [] {
        for (int k = 0; k < records::condition.size(); ++k)
            if (records::condition[k].width + 1 > static_cast<std::int32_t>(sizeof(Number::text))) return false;
        return true;
    }();
    static_assert(fields_fit, "a condition field and its zero fit a Number");
    RepeatedFixedRecord<7> record_;
    std::array<Number, 5> numbers_{};
};

// A condition: its name and the name it continues from (a follow-up's name
// holds both), its knots as the shortest text that reads back to the same
// float, and its speed, heel, yaw, dkeel and drudr.
void condition(JsonWriter& json, ConditionNumbers& numbers, const PlannedCondition& c, bool follow_up) {
    std::string_view name = c.name;
    std::string_view continues;
    if (follow_up) {
        if (const std::size_t blank = name.find(' '); blank != std::string_view::npos) {
            continues = name.substr(blank + 1);
            name = name.substr(0, blank);
        }
    }
    json.begin_object(Layout::inline_);
    json.key("name");
    json.text(name);
    json.key("continues");
    if (follow_up) {
        json.text(continues);
    } else {
        json.null();
    }
    json.key("knots");
    // The text of a finite float is a JSON number as it stands.
    char knots[shortest_decimal_room];
    const std::string_view knots_text(knots, put_shortest_decimal(knots, c.knots));
    if (c.knots - c.knots == 0.0f) {
        json.number(knots_text);
    } else {
        json.string(knots_text);
    }
    numbers.take(c);
    json.key("speed");
    numbers.write(json, 0);
    json.key("heel");
    numbers.write(json, 1);
    json.key("yaw");
    numbers.write(json, 2);
    json.key("dkeel");
    numbers.write(json, 3);
    json.key("drudr");
    numbers.write(json, 4);
    json.end_object();
}

void runs(JsonWriter& json, const RunSetFacts& facts) {
    const std::vector<PlannedRun>& runs = facts.plan->runs;
    json.key("runs");
    json.begin_array(Layout::block);
    FixedFieldMemo memo;
    ConditionNumbers numbers(memo);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const PlannedRun& run = runs[i];
        json.begin_object(Layout::inline_);
        json.key("name");
        json.text(run.name);
        json.key("kind");
        json.string(kind_name(run.kind));
        json.key("base");
        if (run.base_run) {
            json.text(runs[*run.base_run].name);
        } else {
            json.null();
        }
        // The group by its number and heel, and the set; none for the
        // upright runs.
        const std::span<const PlannedCondition> conditions = facts.plan->conditions(run);
        const bool in_group = run.group > 0 && !conditions.empty();
        if (in_group) {
            json.key("group");
            json.integer(run.group);
            json.key("heel");
            json.field_number(shortest_decimal(conditions.front().heel));
            json.key("set");
            json.integer(run.set);
        } else {
            json.key("group");
            json.null();
            json.key("heel");
            json.null();
            json.key("set");
            json.null();
        }
        json.key("dataset_directory");
        json.text(run.dataset_directory);
        json.key("restart");
        json.text(i < facts.restart_records.size() ? facts.restart_records[i] : std::string());
        json.key("conditions");
        json.begin_array(Layout::block);
        for (const PlannedCondition& c : conditions) condition(json, numbers, c, run.follow_up());
        json.end_array();
        json.end_object();
    }
    json.end_array();
}

void facts_part(JsonWriter& json, const RunSetFacts& facts) {
    json.key("format");
    json.integer(run_set_record_format);
    json.key("casegen");
    json.text(facts.version);
    deck(json, facts);
    json.key("matrix");
    json.text(facts.matrix);
    components(json, facts.components);
    cluster(json, facts);
    runs(json, facts);
}

}  // namespace

void write_run_set_record(const JsonWriter::Sink& out, const std::vector<ListedFile>& files,
                          const RunSetFacts& facts) {
    JsonWriter json(out);
    json.begin_object(Layout::block);
    file_list(json, files);
    facts_part(json, facts);
    json.end_object();
    json.finish();
}

void write_plan_record(const JsonWriter::Sink& out, const RunSetFacts& facts) {
    JsonWriter json(out);
    json.begin_object(Layout::block);
    facts_part(json, facts);
    json.end_object();
    json.finish();
}

std::string_view lines_read(std::string_view deck, std::int64_t lines) {
    std::size_t end = 0;
    for (std::int64_t k = 0; k < lines && end < deck.size(); ++k) {
        const std::size_t newline = deck.find('\n', end);
        end = newline == std::string_view::npos ? deck.size() : newline + 1;
    }
    return deck.substr(0, end);
}

}  // namespace casegen
