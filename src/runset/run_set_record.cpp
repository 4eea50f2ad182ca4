#include "runset/run_set_record.hpp"

#include <array>

#include "runset/condition_json.hpp"
#include "runset/json_text.hpp"

namespace casegen {

namespace {

// Base64 of the deck goes out in lines of this many characters.
constexpr std::size_t base64_line = 76;

void append_integer(std::string& out, std::int64_t value) { out += std::to_string(static_cast<long long>(value)); }

void file_list(const RecordLines& out, const std::vector<ListedFile>& files) {
    if (files.empty()) {
        out("  \"files\": [],");
        return;
    }
    out("  \"files\": [");
    std::string line;
    for (std::size_t k = 0; k < files.size(); ++k) {
        const ListedFile& f = files[k];
        line = "    {\"name\": ";
        json::append_text(line, f.name);
        if (f.pending) line += ", \"pending\": true";
        if (f.state) {
            line += ", \"size\": ";
            append_integer(line, f.state->size);
            line += ", \"mtime_ns\": ";
            append_integer(line, f.state->mtime_ns);
        }
        line += k + 1 < files.size() ? "}," : "}";
        out(line);
    }
    out("  ],");
}

void deck(const RecordLines& out, const RunSetFacts& facts) {
    std::string line = "    \"name\": ";
    json::append_text(line, facts.deck_name);
    line += ',';
    out("  \"deck\": {");
    out(line);

    // The text form: one string per line, without its newline; null for a
    // line that is no UTF-8. The bytes themselves follow in base64.
    std::string_view rest = facts.deck_bytes;
    if (rest.empty()) {
        out("    \"lines\": [],");
    } else {
        out("    \"lines\": [");
        while (!rest.empty()) {
            const std::size_t newline = rest.find('\n');
            const std::string_view text = rest.substr(0, newline);
            rest.remove_prefix(newline == std::string_view::npos ? rest.size() : newline + 1);
            line = "      ";
            if (json::is_utf8(text)) {
                json::append_string(line, text);
            } else {
                line += "null";
            }
            if (!rest.empty()) line += ',';
            out(line);
        }
        out("    ],");
    }

    const std::string encoded = json::base64(facts.deck_bytes);
    if (encoded.empty()) {
        out("    \"base64\": []");
    } else {
        out("    \"base64\": [");
        for (std::size_t k = 0; k < encoded.size(); k += base64_line) {
            line = "      \"";
            line.append(encoded, k, base64_line);
            line += k + base64_line < encoded.size() ? "\"," : "\"";
            out(line);
        }
        out("    ]");
    }
    out("  },");
}

void components(const RecordLines& out, const LConst& c) {
    const std::array<std::pair<bool, const char*>, 7> all{{{c.lhull, "hull"},
                                                           {c.lkeel, "keel"},
                                                           {c.lbulb, "bulb"},
                                                           {c.lwing, "wing"},
                                                           {c.lfrud, "frud"},
                                                           {c.lrudr, "rudr"},
                                                           {c.lsurf, "surf"}}};
    std::string line = "  \"components\": [";
    bool first = true;
    for (const auto& [present, name] : all) {
        if (!present) continue;
        if (!first) line += ", ";
        json::append_string(line, name);
        first = false;
    }
    line += "],";
    out(line);
}

void append_texts(std::string& line, std::string_view name, const std::vector<std::string>& texts) {
    line += ", \"";
    line += name;
    line += "\": [";
    for (std::size_t k = 0; k < texts.size(); ++k) {
        if (k > 0) line += ", ";
        json::append_text(line, texts[k]);
    }
    line += ']';
}

void cluster(const RecordLines& out, const RunSetFacts& facts) {
    if (!facts.slurm) {
        out("  \"cluster\": null,");
        return;
    }
    std::string line = "  \"cluster\": {\"script\": \"sample.slurm\"";
    append_texts(line, "sbatch_options", facts.sbatch_options);
    append_texts(line, "base_options", facts.sbatch_base_options);
    append_texts(line, "follow_up_options", facts.sbatch_follow_up_options);
    line += ", \"max_running\": ";
    line += facts.max_running == 0 ? std::string("null") : std::to_string(facts.max_running);
    line += "},";
    out(line);
}

void runs(const RecordLines& out, const RunSetFacts& facts) {
    const std::vector<PlannedRun>& runs = facts.plan->runs;
    if (runs.empty()) {
        out("  \"runs\": []");
        return;
    }
    out("  \"runs\": [");
    std::string line;
    ConditionJson conditions;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const PlannedRun& run = runs[i];
        line = "    {\"name\": ";
        json::append_text(line, run.name);
        line += run.follow_up() ? ", \"kind\": \"follow-up\", \"base\": " : ", \"kind\": \"base\", \"base\": ";
        if (run.base_run) {
            json::append_text(line, runs[*run.base_run].name);
        } else {
            line += "null";
        }
        line += ", \"dataset_directory\": ";
        json::append_text(line, run.dataset_directory);
        line += ", \"restart\": ";
        json::append_text(line, i < facts.restart_records.size() ? facts.restart_records[i] : std::string());
        line += ", \"conditions\": [";
        out(line);
        for (std::size_t j = 0; j < run.conditions.size(); ++j)
            out(conditions.line(run.conditions[j], run.follow_up(), j + 1 < run.conditions.size()));
        out(i + 1 < runs.size() ? "    ]}," : "    ]}");
    }
    out("  ]");
}

void facts_part(const RecordLines& out, const RunSetFacts& facts) {
    out("  \"format\": " + std::to_string(run_set_record_format) + ",");
    std::string line = "  \"casegen\": ";
    json::append_text(line, facts.version);
    line += ',';
    out(line);
    deck(out, facts);
    line = "  \"matrix\": ";
    json::append_text(line, facts.matrix);
    line += ',';
    out(line);
    components(out, facts.components);
    cluster(out, facts);
    runs(out, facts);
}

}  // namespace

void write_run_set_record(const RecordLines& out, const std::vector<ListedFile>& files,
                          const RunSetFacts& facts) {
    out("{");
    file_list(out, files);
    facts_part(out, facts);
    out("}");
}

void write_intent_record(const RecordLines& out, const std::vector<ListedFile>& files) {
    out("{");
    file_list(out, files);
    out("  \"format\": " + std::to_string(run_set_record_format) + ",");
    out("  \"intent\": true");
    out("}");
}

void write_plan_record(const RecordLines& out, const RunSetFacts& facts) {
    out("{");
    facts_part(out, facts);
    out("}");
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
