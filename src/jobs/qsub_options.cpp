#include "jobs/qsub_options.hpp"

#include <cstdint>
#include <vector>

#include "base/failure.hpp"
#include "jobs/sbatch_options.hpp"

namespace casegen {

namespace {

enum class Refusal : std::uint8_t {
    allowed,
    set_by_script,     // sample.sge gives it on qsub's command line
    breaks_submission  // qsub would not answer with a job id, or not at once
};

struct QsubOption {
    std::string_view name;
    std::uint8_t values;  // the words that follow it
    Refusal refusal;
};

constexpr Refusal ok = Refusal::allowed;
constexpr Refusal own = Refusal::set_by_script;
constexpr Refusal breaks = Refusal::breaks_submission;

// The options of qsub, by their whole names: qsub takes no abbreviations.
constexpr QsubOption options[] = {
    {"-@", 1, breaks},     {"-a", 1, ok},         {"-ac", 1, ok},          {"-ar", 1, ok},
    {"-A", 1, ok},         {"-b", 1, breaks},     {"-binding", 1, ok},     {"-c", 1, ok},
    {"-ckpt", 1, ok},      {"-clear", 0, breaks}, {"-cwd", 0, own},        {"-C", 1, breaks},
    {"-dc", 1, ok},        {"-dl", 1, ok},        {"-e", 1, own},          {"-hard", 0, ok},
    {"-h", 0, ok},         {"-help", 0, breaks},  {"-hold_jid", 1, own},   {"-hold_jid_ad", 1, own},
    {"-i", 1, ok},         {"-j", 1, own},        {"-js", 1, ok},          {"-jsv", 1, ok},
    {"-l", 1, ok},         {"-m", 1, ok},         {"-masterq", 1, ok},     {"-M", 1, ok},
    {"-N", 1, ok},         {"-notify", 0, ok},    {"-now", 1, ok},         {"-o", 1, own},
    {"-P", 1, ok},         {"-p", 1, ok},         {"-pe", 2, ok},          {"-pty", 1, ok},
    {"-q", 1, ok},         {"-R", 1, ok},         {"-r", 1, ok},           {"-sc", 1, ok},
    {"-shell", 1, ok},     {"-soft", 0, ok},      {"-sync", 1, breaks},    {"-S", 1, own},
    {"-t", 1, own},        {"-tc", 1, own},       {"-terse", 0, own},      {"-v", 1, ok},
    {"-verify", 0, breaks}, {"-V", 0, own},       {"-w", 1, ok},           {"-wd", 1, own},
};

const QsubOption* find_option(std::string_view word) {
    for (const QsubOption& o : options) {
        if (o.name == word) return &o;
    }
    return nullptr;
}

// Calls `each(option, value)` for every option of the words, in order, with
// its first value or "". Stops when `each` returns a non-empty text, and
// returns it. Unknown words are passed over.
template <typename Each>
std::string walk_options(const std::vector<std::string>& words, Each each) {
    for (std::size_t k = 0; k < words.size(); ++k) {
        const QsubOption* o = find_option(words[k]);
        if (o == nullptr) continue;
        std::string_view value = k + 1 < words.size() && o->values > 0 ? std::string_view(words[k + 1]) : "";
        std::string shown = words[k];
        for (std::size_t v = 1; v <= o->values && k + v < words.size(); ++v) shown += " " + words[k + v];
        if (std::string stop = each(shown, *o, value); !stop.empty()) return stop;
        k += o->values;
    }
    return {};
}

}  // namespace

std::string refused_qsub_option(std::string_view text) {
    if (!closes_its_quotes(text))
        return "\"" + printable(text) + "\" leaves a quote open, which qsub would refuse";
    const std::vector<std::string> words = sbatch_line_words(text);
    return walk_options(words, [](const std::string& shown, const QsubOption& o, std::string_view value) {
        const std::string start = "\"" + printable(shown) + "\" is " + std::string(o.name);
        // -w v and -w p only verify the job: nothing is submitted.
        if (o.name == "-w" && (value == "v" || value == "p")) return start + ", which would break the submission";
        if (o.refusal == Refusal::allowed) return std::string();
        if (o.refusal == Refusal::breaks_submission) return start + ", which would break the submission";
        std::string out = start + ", which sample.sge sets itself";
        if (o.name == "-t" || o.name == "-tc") out += " (--max-running=N limits the tasks that run at once)";
        return out;
    });
}

std::string qsub_job_name(std::string_view text) {
    std::string name;
    walk_options(sbatch_line_words(text), [&](const std::string&, const QsubOption& o, std::string_view value) {
        if (o.name == "-N") name = value;
        return std::string();
    });
    return name;
}

}  // namespace casegen
