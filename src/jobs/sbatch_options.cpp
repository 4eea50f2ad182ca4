/*
 * Reads option text the way sbatch reads an "#SBATCH" line and answers two questions about it:
 * whether an option in it must be refused, and which job name it gives. Text passes through
 * split_line into words, and walk_options then finds each option in the table, pairs it with its
 * value and hands both to a callback. The refusal check ends the walk at the first refused option,
 * while the name search lets it run to the end. The qsub screening uses the same word splitting,
 * so a change to split_line affects both engines.
 */
#include "jobs/sbatch_options.hpp"

#include <cstdint>
#include <optional>

#include "base/failure.hpp"

namespace casegen {

namespace {

// Decides which text belongs to an option: a required value may be the next word, an optional one
// must stand in the same word.
enum class Value : std::uint8_t { none, required, optional };

enum class Refusal : std::uint8_t {
    allowed,
    set_by_script,     // sample.slurm gives it on sbatch's command line
    breaks_submission  // sbatch would not answer with a job id, or not at once
};

struct SbatchOption {
    std::string_view name;
    char letter;  // 0: no short form
    Value value;
    Refusal refusal;
};

constexpr Value no = Value::none;
constexpr Value req = Value::required;
constexpr Value opt = Value::optional;
constexpr Refusal ok = Refusal::allowed;
constexpr Refusal own = Refusal::set_by_script;
constexpr Refusal breaks = Refusal::breaks_submission;

// Every long option sbatch knows: a prefix counts only when it names one of
// them alone, as in sbatch itself.
constexpr SbatchOption options[] = {
    {"account", 'A', req, ok},           {"acctg-freq", 0, req, ok},
    {"array", 'a', req, own},            {"batch", 0, req, ok},
    {"bb", 0, req, ok},                  {"bbf", 0, req, ok},
    {"begin", 'b', req, ok},             {"chdir", 'D', req, own},
    {"cluster-constraint", 0, req, ok},  {"clusters", 'M', req, ok},
    {"comment", 0, req, ok},             {"constraint", 'C', req, ok},
    {"container", 0, req, ok},           {"contiguous", 0, no, ok},
    {"core-spec", 'S', req, ok},         {"cores-per-socket", 0, req, ok},
    {"cpu-freq", 0, req, ok},            {"cpus-per-gpu", 0, req, ok},
    {"cpus-per-task", 'c', req, ok},     {"deadline", 0, req, ok},
    {"delay-boot", 0, req, ok},          {"dependency", 'd', req, own},
    {"distribution", 'm', req, ok},      {"error", 'e', req, own},
    {"exclude", 'x', req, ok},           {"exclusive", 0, opt, ok},
    {"export", 0, req, ok},              {"export-file", 0, req, ok},
    {"extra-node-info", 'B', req, ok},   {"get-user-env", 0, opt, ok},
    {"gid", 0, req, ok},                 {"gpu-bind", 0, req, ok},
    {"gpu-freq", 0, req, ok},            {"gpus", 'G', req, ok},
    {"gpus-per-node", 0, req, ok},       {"gpus-per-socket", 0, req, ok},
    {"gpus-per-task", 0, req, ok},       {"gres", 0, req, ok},
    {"gres-flags", 0, req, ok},          {"help", 'h', no, breaks},
    {"hint", 0, req, ok},                {"hold", 'H', no, ok},
    {"ignore-pbs", 0, no, ok},           {"input", 'i', req, ok},
    {"job-name", 'J', req, ok},          {"kill-on-invalid-dep", 0, req, own},
    {"licenses", 'L', req, ok},          {"mail-type", 0, req, ok},
    {"mail-user", 0, req, ok},           {"mcs-label", 0, req, ok},
    {"mem", 0, req, ok},                 {"mem-bind", 0, req, ok},
    {"mem-per-cpu", 0, req, ok},         {"mem-per-gpu", 0, req, ok},
    {"mincpus", 0, req, ok},             {"network", 0, req, ok},
    {"nice", 0, opt, ok},                {"no-kill", 'k', opt, ok},
    {"no-requeue", 0, no, ok},           {"nodefile", 'F', req, ok},
    {"nodelist", 'w', req, ok},          {"nodes", 'N', req, ok},
    {"ntasks", 'n', req, ok},            {"ntasks-per-core", 0, req, ok},
    {"ntasks-per-gpu", 0, req, ok},      {"ntasks-per-node", 0, req, ok},
    {"ntasks-per-socket", 0, req, ok},   {"open-mode", 0, req, own},
    {"output", 'o', req, own},           {"overcommit", 'O', no, ok},
    {"oversubscribe", 's', no, ok},      {"parsable", 0, no, own},
    {"partition", 'p', req, ok},         {"power", 0, req, ok},
    {"prefer", 0, req, ok},              {"priority", 0, req, ok},
    {"profile", 0, req, ok},             {"propagate", 0, opt, ok},
    {"qos", 'q', req, ok},               {"quiet", 'Q', no, ok},
    {"reboot", 0, no, ok},               {"requeue", 0, no, ok},
    {"reservation", 0, req, ok},         {"signal", 0, req, ok},
    {"sockets-per-node", 0, req, ok},    {"spread-job", 0, no, ok},
    {"switches", 0, req, ok},            {"test-only", 0, no, breaks},
    {"thread-spec", 0, req, ok},         {"threads-per-core", 0, req, ok},
    {"time", 't', req, ok},              {"time-min", 0, req, ok},
    {"tmp", 0, req, ok},                 {"uid", 0, req, ok},
    {"usage", 0, no, breaks},            {"use-min-nodes", 0, no, ok},
    {"verbose", 'v', no, ok},            {"version", 'V', no, breaks},
    {"wait", 'W', no, breaks},           {"wait-all-nodes", 0, req, ok},
    {"wckey", 0, req, ok},               {"wrap", 0, req, breaks},
};

// The option a long name stands for: itself, or the one option it is the
// start of. Unknown and ambiguous names are sbatch's to refuse.
const SbatchOption* long_option(std::string_view name) {
    // Holds the single prefix match so far. "out" gives output, while "me" fits mem and mem-bind
    // and so gives null.
    const SbatchOption* found = nullptr;
    for (const SbatchOption& o : options) {
        // An exact name wins over longer ones: "time" is found although time-min also starts with
        // it. The table must list a name before its extensions, or two of those would end the
        // search first.
        if (o.name == name) return &o;
        if (o.name.starts_with(name)) {
            if (found != nullptr) return nullptr;
            found = &o;
        }
    }
    return found;
}

const SbatchOption* short_option(char letter) {
    for (const SbatchOption& o : options) {
        // Zero marks options without a short form, so a zero character in the text must not match
        // them.
        if (o.letter == letter && letter != 0) return &o;
    }
    return nullptr;
}

// Expects a refused option: an allowed one would be reported as set by the script. The long name
// is given even when the user wrote a letter or a prefix.
std::string refusal_text(std::string_view word, const SbatchOption& o) {
    std::string out = "\"" + printable(word) + "\" is --" + std::string(o.name);
    if (o.refusal == Refusal::breaks_submission) return out + ", which would break the submission";
    out += ", which sample.slurm sets itself";
    if (o.name == "array") out += " (--max-running=N limits the tasks that run at once)";
    return out;
}

}  // namespace

namespace {

// The words of an "#SBATCH" line; false when a quote is left open at its end.
bool split_line(std::string_view text, std::vector<std::string>& words) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    std::size_t i = 0;
    while (true) {
        while (i < text.size() && blank(text[i])) ++i;
        // A '#' where a word would begin ends the line without adding an empty word.
        if (i == text.size() || text[i] == '#') return true;
        std::string word;
        char quote = 0;
        bool escaped = false;
        // An unquoted blank ends the word even right after a backslash.
        for (; i < text.size() && (quote != 0 || !blank(text[i])); ++i) {
            const char c = text[i];
            // Tested before quotes and '#', so an escaped one is taken as plain text. This holds
            // inside both kinds of quotes, and a backslash at the very end of the text vanishes.
            if (escaped) {
                word += c;
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (quote != 0) {
                if (c == quote) quote = 0; else word += c;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '#') {
                // Inside a word, the part before the '#' still counts: "-n4#x" gives "-n4".
                words.push_back(std::move(word));
                return true;
            } else {
                word += c;
            }
        }
        // Pushed even when empty, so that '' counts as a word and can serve as an option's value.
        words.push_back(std::move(word));
        // A quote can be open here only when the text has run out. The unfinished word is already
        // in the list, so callers that ignore the result still get it.
        if (quote != 0) return false;
    }
}

// Calls `each(option, value)` for every option of the words, in order: the
// value is the option's own (after '=', the rest of a short group, or the
// next word), or empty. Stops when `each` returns a non-empty text, and
// returns it. Unknown options and plain words are passed over.
template <typename Each>
std::string walk_options(const std::vector<std::string>& words, Each each) {
    for (std::size_t k = 0; k < words.size(); ++k) {
        const std::string_view word = words[k];
        // A bare "--" ends the options, and whatever follows is not examined.
        if (word == "--") return {};
        if (word.size() < 2 || word[0] != '-') continue;
        // Takes the following word as a value and moves k past it, so that it is not read as an
        // option: in "-J -a" the job name is "-a" and no array is asked for. At the end of the
        // words the value is empty.
        const auto next = [&]() -> std::string_view { return k + 1 < words.size() ? std::string_view(words[++k]) : ""; };
        if (word[1] == '-') {
            const std::size_t eq = word.find('=');
            // The name lies between the dashes and the '='. In "--arr=0-2%1" the '=' is at 5, so
            // three characters from 2 give "arr", which stands for array.
            const SbatchOption* o = long_option(word.substr(2, eq == std::string_view::npos ? eq : eq - 2));
            if (o == nullptr) continue;
            // An '=' settles the value even when nothing follows it. Without one, only a required
            // value takes the next word: in "--nice 5" the 5 stays a plain word.
            std::string_view value;
            if (eq != std::string_view::npos) value = word.substr(eq + 1);
            else if (o->value == Value::required) value = next();
            if (std::string stop = each(word, *o, value); !stop.empty()) return stop;
            continue;
        }
        // A group of short options; one that takes a value ends it.
        for (std::size_t j = 1; j < word.size(); ++j) {
            const SbatchOption* o = short_option(word[j]);
            // An unknown letter is skipped alone, and the letters after it are still looked up.
            if (o == nullptr) continue;
            std::string_view value;
            if (o->value != Value::none) {
                // The rest of the group is the value, as "foo" in "-HJfoo", where H takes none.
                // For "-J foo" the group is used up and the next word is taken.
                if (j + 1 < word.size()) value = word.substr(j + 1);
                else if (o->value == Value::required) value = next();
            }
            if (std::string stop = each(word, *o, value); !stop.empty()) return stop;
            // What follows was the value, not more letters: "-Jabc" must not be read as also
            // giving -a.
            if (o->value != Value::none) break;
        }
    }
    return {};
}

}  // namespace

std::vector<std::string> sbatch_line_words(std::string_view text) {
    std::vector<std::string> words;
    // The result is ignored on purpose: with a quote left open, the words read up to the end are
    // still returned.
    split_line(text, words);
    return words;
}

bool closes_its_quotes(std::string_view text) {
    std::vector<std::string> words;
    return split_line(text, words);
}

std::string refused_sbatch_option(std::string_view text) {
    std::vector<std::string> words;
    if (!split_line(text, words))
        return "\"" + printable(text) + "\" leaves a quote open, which sbatch would refuse";
    // The first refused option in the text decides the message, and later ones are not reported.
    return walk_options(words, [](std::string_view word, const SbatchOption& o, std::string_view) {
        return o.refusal == Refusal::allowed ? std::string() : refusal_text(word, o);
    });
}

std::string sbatch_job_name(std::string_view text) {
    std::vector<std::string> words;
    split_line(text, words);
    std::string name;
    // The callback returns an empty text each time, so the walk goes on and a later name replaces
    // an earlier one: "-J a --job-name=b" gives "b".
    walk_options(words, [&](std::string_view, const SbatchOption& o, std::string_view value) {
        // Copied into a string, since the value is a view into the local words.
        if (o.name == "job-name") name = value;
        return std::string();
    });
    return name;
}

}  // namespace casegen
