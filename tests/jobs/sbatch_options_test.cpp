// The site's sbatch options for sample.slurm: split into words as sbatch
// splits an "#SBATCH" line, and refused when a word is, or stands for, an
// option that the script sets itself or that would break the submission.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jobs/sbatch_options.hpp"

namespace casegen::testing {
namespace {

TEST(SbatchLineWords, SplitAsSbatchSplitsAnSbatchLine) {
    const struct {
        const char* text;
        std::vector<std::string> words;
    } rows[] = {
        {"--time=1:00:00", {"--time=1:00:00"}},
        {"  -p long\t--mem=2G ", {"-p", "long", "--mem=2G"}},
        {"--comment=\"two words\" -J 'x y'", {"--comment=two words", "-J", "x y"}},
        {"--comment=\"it's\"", {"--comment=it's"}},
        {"--comment=a\\\"b \"c\\\"d\" x\\#y", {"--comment=a\"b", "c\"d", "x#y"}},
        // A backslash does not keep a blank in the word.
        {"--comment=a\\ b", {"--comment=a", "b"}},
        {"--job-name=z#x --array=1", {"--job-name=z"}},
        {"--time=5 # a remark --array=1", {"--time=5"}},
        {"--comment=\"# kept\" --qos=x#y", {"--comment=# kept", "--qos=x"}},
        {"", {}},
    };
    for (const auto& row : rows) EXPECT_EQ(sbatch_line_words(row.text), row.words) << row.text;
}

TEST(RefusedSbatchOption, RefusesWhatTheScriptSetsOrWhatBreaksTheSubmission) {
    const std::string own = ", which sample.slurm sets itself";
    const std::string breaks = ", which would break the submission";
    const std::string array_hint = " (--max-running=N limits the tasks that run at once)";
    const struct {
        const char* text;
        std::string refusal;  // empty: accepted
    } rows[] = {
        // Accepted: ordinary options, also beside each other on one line.
        {"--partition=long", ""},
        {"--time=4:00:00 --mem-per-cpu=2G --mail-type=FAIL", ""},
        {"-p long -t 10 -J base", ""},
        {"--job-name=hull", ""},
        {"--wait-all-nodes=1", ""},  // --wait only as a prefix of a longer name
        // A value that merely looks like a refused option.
        {"--comment --array=1", ""},
        {"--comment \"--wait\"", ""},
        {"-p -a", ""},
        {"-J-W", ""},
        // Behind a remark sign the line has ended.
        {"--time=5 #--array=1", ""},
        // Ambiguous prefixes are sbatch's own error, not a refused option.
        {"--a=1", ""},
        {"--wa", ""},
        {"--o=x", ""},
        {"--d=x", ""},
        // Refused long options, whole or by an unambiguous prefix.
        {"--array=0-8%2", "\"--array=0-8%2\" is --array" + own + array_hint},
        {"--arr=0-2%1", "\"--arr=0-2%1\" is --array" + own + array_hint},
        {"--ar 0-2", "\"--ar\" is --array" + own + array_hint},
        {"--dependency=afterok:1", "\"--dependency=afterok:1\" is --dependency" + own},
        {"--dep=afterok:1", "\"--dep=afterok:1\" is --dependency" + own},
        {"--chdir=/x", "\"--chdir=/x\" is --chdir" + own},
        {"--ch=/x", "\"--ch=/x\" is --chdir" + own},
        {"--parsable", "\"--parsable\" is --parsable" + own},
        {"--pars", "\"--pars\" is --parsable" + own},
        {"--kill-on-invalid-dep=no", "\"--kill-on-invalid-dep=no\" is --kill-on-invalid-dep" + own},
        {"--k=no", "\"--k=no\" is --kill-on-invalid-dep" + own},
        {"--output=x.out", "\"--output=x.out\" is --output" + own},
        {"--ou=x", "\"--ou=x\" is --output" + own},
        {"--error=x.err", "\"--error=x.err\" is --error" + own},
        {"--open-mode=truncate", "\"--open-mode=truncate\" is --open-mode" + own},
        {"--wrap=hostname", "\"--wrap=hostname\" is --wrap" + breaks},
        {"--wait", "\"--wait\" is --wait" + breaks},
        {"--test-only", "\"--test-only\" is --test-only" + breaks},
        {"--te", "\"--te\" is --test-only" + breaks},
        {"--help", "\"--help\" is --help" + breaks},
        {"--usage", "\"--usage\" is --usage" + breaks},
        {"--version", "\"--version\" is --version" + breaks},
        // Short forms, with or without their value, alone or in a group.
        {"-a 0-3", "\"-a\" is --array" + own + array_hint},
        {"-a0-3", "\"-a0-3\" is --array" + own + array_hint},
        {"-D/x", "\"-D/x\" is --chdir" + own},
        {"-d afterok:1", "\"-d\" is --dependency" + own},
        {"-o x.out", "\"-o\" is --output" + own},
        {"-e x.err", "\"-e\" is --error" + own},
        {"-W", "\"-W\" is --wait" + breaks},
        {"-QW", "\"-QW\" is --wait" + breaks},
        {"-Qa1", "\"-Qa1\" is --array" + own + array_hint},
        {"-h", "\"-h\" is --help" + breaks},
        {"-V", "\"-V\" is --version" + breaks},
        // Anywhere on the line, also after quoted words.
        {"--time=1 --mem=1G --wait", "\"--wait\" is --wait" + breaks},
        {"--comment='a b' -W", "\"-W\" is --wait" + breaks},
        {"-p long -a 1", "\"-a\" is --array" + own + array_hint},
        {"\"--array=1\"", "\"--array=1\" is --array" + own + array_hint},
        {"\\-W", "\"-W\" is --wait" + breaks},
        {"--comment=a\\ --array=1", "\"--array=1\" is --array" + own + array_hint},
        // A quote left open: sbatch refuses the line. Closed, or behind a
        // remark sign, or escaped, a quote is fine.
        {"--comment=\"x", "\"--comment=\"x\" leaves a quote open, which sbatch would refuse"},
        {"-J 'a b", "\"-J 'a b\" leaves a quote open, which sbatch would refuse"},
        {"--comment=\"it's", "\"--comment=\"it's\" leaves a quote open, which sbatch would refuse"},
        {"--comment=\"it's\"", ""},
        {"--time=5 # it's", ""},
        {"--comment=it\\'s", ""},
    };
    for (const auto& row : rows) EXPECT_EQ(refused_sbatch_option(row.text), row.refusal) << row.text;
}

TEST(SbatchJobName, IsTheLastJobNameTheLineGives) {
    const struct {
        const char* text;
        const char* name;
    } rows[] = {
        {"--partition=long", ""},
        {"--job-name=hull", "hull"},
        {"--job-name hull", "hull"},
        {"--job=hull", "hull"},
        {"-J hull", "hull"},
        {"-Jhull", "hull"},
        {"-vJhull", "hull"},
        {"--comment=\"-J x\" --job-name=\"my job\" -J 'it''s'", "its"},
        {"-p -J", ""},  // -J is -p's value
        {"--time=1 #-J x", ""},
    };
    for (const auto& row : rows) EXPECT_EQ(sbatch_job_name(row.text), row.name) << row.text;
}

}  // namespace
}  // namespace casegen::testing
