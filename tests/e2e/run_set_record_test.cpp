// The run set record run-set.json and the retiring of an earlier run set's
// files: calls in sequence in one directory, kills at every file operation
// of a call followed by a call that succeeds, a directory written before
// there were records, the record of the example deck, the plan printed by
// --check --json, and a matrix rebuilt from a record. Every record the tests
// meet is parsed whole by the JSON library.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "driver/command.hpp"
#include "driver/command_line.hpp"
#include "plan/run_names.hpp"
#include "runset/json_text.hpp"
#include "runset/run_set_keeper.hpp"
#include "support/record_schema.hpp"
#include "support/run_program.hpp"
#include "support/scratch_dir.hpp"
#include "support/text_lines.hpp"
#include "base/failure.hpp"
#include "files/file_operation.hpp"
#include "files/content_digest.hpp"

namespace casegen::testing {
namespace {

using Json = nlohmann::json;
using Names = std::set<std::string>;

constexpr const char* record = "run-set.json";

Json parse_record(const std::filesystem::path& file) {
    const std::string text = read_file(file);
    check_against_schema(text, file.string());
    EXPECT_TRUE(Json::accept(text)) << file << " is no JSON:\n" << text.substr(0, 2000);
    return Json::accept(text) ? Json::parse(text) : Json();
}

Names names_in(const std::filesystem::path& dir) {
    const std::vector<std::string> listed = list_dir(dir);
    return Names(listed.begin(), listed.end());
}

// The files a run set of these runs is written to.
Names run_set_files(const std::vector<std::string>& runs, bool slurm = false) {
    Names names{"sample.qjob"};
    for (const std::string& run : runs) {
        names.insert(run + ".dat");
        names.insert(run + ".clt");
    }
    if (slurm) names.insert("sample.slurm");
    return names;
}

Names with_record(Names names) {
    names.insert(record);
    return names;
}

const std::vector<std::string> study_a_runs{"r00a00", "w00a00", "r10a00", "w10a00", "r10r01", "r10r02",
                                            "r10r03", "r20a00", "w20a00", "r20r01", "r20r02", "r20r03"};

// Three small matrices: two runs at heel 30 (with the follow-up of the
// first), one run at heel 40 (with its follow-up).
constexpr const char* two_runs_csv = "heel,set,speed,yaw,dkeel,drudr\n30,1,0,0,0,0\n30,2,8,2,5,2\n";
const std::vector<std::string> two_runs{"r30a00", "w30a00", "r30r01"};
constexpr const char* one_run_csv = "heel,set,speed,yaw,dkeel,drudr\n40,1,6,0,0,0\n";
const std::vector<std::string> one_run{"r40a00", "w40a00"};

// The record's file list matches what the directory holds now.
void expect_file_list_of(const std::filesystem::path& dir, const Names& expected) {
    const Json j = parse_record(dir / record);
    Names listed;
    for (const Json& f : j["files"]) {
        const std::string name = f["name"];
        listed.insert(name);
        const std::string bytes = read_file(dir / name);
        EXPECT_EQ(f["size"].get<std::int64_t>(), static_cast<std::int64_t>(bytes.size())) << name;
        EXPECT_EQ(f["xxh3"], digest_text(content_digest(bytes))) << name;
        EXPECT_EQ(f.size(), 3u) << name;
    }
    EXPECT_EQ(listed, expected);
}

// The command line run in this process in `dir`, standard error caught:
// returns what it printed there, "casegen: " and the diagnostic when it
// failed.
std::string run_here(const std::filesystem::path& dir, const std::vector<std::string>& args,
                     FileFaults* faults = nullptr) {
    std::vector<std::string_view> views(args.begin(), args.end());
    const CommandLine line = parse_command_line(views);
    EXPECT_EQ(line.error, "");
    ScratchDir side;
    const std::filesystem::path caught = side / "stderr";
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    const int file = ::open(caught.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ::dup2(file, STDERR_FILENO);
    ::close(file);
    std::string failure;
    {
        InDirectory here(dir);
        try {
            run_command(line.options, faults);
        } catch (const Failure& f) {
            failure = std::string("casegen: ") + f.what() + "\n";
        }
    }
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    check_records_of_call(dir, args, failure.empty() ? 0 : 1, "", {});
    return read_file(caught) + failure;
}

// The same in a child process that kills itself before file operation k.
void killed_here(const std::filesystem::path& dir, const std::vector<std::string>& args, std::int64_t k) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        FileFaults faults = FileFaults::kill_at(k);
        run_here(dir, args, &faults);
        ::_exit(0);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "operation " << k << ": status " << status;
}

// Kill points of a call of `operations` file operations: the first ones
// (the first files written), a few around the middle and the last ones
// (the commit marker, the renames, the retiring, the marker's removal).
std::vector<std::int64_t> kill_points(std::int64_t operations) {
    std::set<std::int64_t> points;
    for (std::int64_t k = 1; k <= 14; ++k) points.insert(k);
    for (std::int64_t k = operations / 2 - 1; k <= operations / 2 + 1; ++k) points.insert(k);
    for (std::int64_t k = operations - 20; k <= operations; ++k) points.insert(k);
    std::erase_if(points, [&](std::int64_t k) { return k < 1 || k > operations; });
    return {points.begin(), points.end()};
}

// What a call said, without the note of a call that finishes a killed
// call's commit.
std::string without_finishing_note(std::string said) {
    const std::string note =
        "casegen: warning: finished putting in place the run set of a call that was stopped while it did\n";
    if (said.starts_with(note)) said.erase(0, note.size());
    return said;
}

class RunSetRecord : public ::testing::Test {
protected:
    void SetUp() override {
        write_file(inputs_ / "study-a.deck", study_a_deck());
        write_file(inputs_ / "two-runs.csv", two_runs_csv);
        write_file(inputs_ / "one-run.csv", one_run_csv);
    }

    std::string input(const char* name) const { return (inputs_ / name).string(); }
    std::vector<std::string> large() const { return {"--record", "--slurm", input("study-a.deck")}; }
    std::vector<std::string> small() const { return {"-m", input("two-runs.csv"), input("study-a.deck")}; }
    std::vector<std::string> earlier() const { return {"-m", input("one-run.csv"), input("study-a.deck")}; }

    // How many file operations a call makes in a directory prepared by `prepare`.
    std::int64_t operations_of(const std::vector<std::string>& args,
                               const std::function<void(const std::filesystem::path&)>& prepare) {
        ScratchDir dir;
        prepare(dir.path());
        FileFaults counted;
        EXPECT_EQ(run_here(dir.path(), args, &counted), "");
        return counted.operations();
    }

    ScratchDir inputs_;
};

TEST_F(RunSetRecord, ASecondStudyRetiresTheFirstAndAPlainCallRetiresTheRecord) {
    ScratchDir dir;
    const std::string deck = input("study-a.deck");
    ProgramResult first = run_program_with_args(dir.path(), {"--slurm", deck}, deck);
    ASSERT_EQ(first.exit_status, 0) << first.standard_error;
    EXPECT_EQ(names_in(dir.path()), with_record(run_set_files(study_a_runs, true)));
    expect_file_list_of(dir.path(), run_set_files(study_a_runs, true));

    // A collection file edited by hand is the user's now.
    write_file(dir / "r10r01.clt", read_file(dir / "r10r01.clt") + "r10130r01\n");
    ProgramResult second = run_program_with_args(dir.path(), {"-m", input("two-runs.csv"), deck}, deck);
    EXPECT_EQ(second.exit_status, 0);
    EXPECT_EQ(second.standard_error, "casegen: warning: r10r01.clt changed since casegen wrote it; kept\n");
    Names expected = with_record(run_set_files(two_runs));
    expected.insert("r10r01.clt");
    EXPECT_EQ(names_in(dir.path()), expected);
    expect_file_list_of(dir.path(), run_set_files(two_runs));
    const std::string jobs = read_file(dir / "sample.qjob");
    EXPECT_EQ(split_lines(jobs).size(), 2 + two_runs.size()) << jobs;

    // Without an option that shapes the run set: today's 25 files, no record.
    ProgramResult third = run_program_with_args(dir.path(), {}, deck);
    EXPECT_EQ(third.exit_status, 0);
    EXPECT_EQ(third.standard_error, "");
    EXPECT_EQ(names_in(dir.path()), run_set_files(study_a_runs));
}

TEST_F(RunSetRecord, ADirectoryWrittenWithoutARecordLosesNothing) {
    ScratchDir dir;
    ASSERT_EQ(run_here(dir.path(), {input("study-a.deck")}), "");
    write_file(dir / "r40a00.dat", "written by an earlier casegen\n");
    const Names before = names_in(dir.path());
    ASSERT_EQ(run_here(dir.path(), small()), "");
    Names expected = before;
    for (const std::string& name : with_record(run_set_files(two_runs))) expected.insert(name);
    EXPECT_EQ(names_in(dir.path()), expected);
}

TEST_F(RunSetRecord, OnlyNamesCasegenWritesAreRetired) {
    ScratchDir dir;
    ASSERT_EQ(run_here(dir.path(), earlier()), "");
    write_file(dir / "notes.txt", "keep me\n");
    write_file(dir / "x.dat", "keep me\n");
    std::filesystem::create_symlink("notes.txt", dir / "r40a00.clt.link");
    // A record edited to list files that are no part of a run set, with
    // their very content.
    nlohmann::ordered_json j = nlohmann::ordered_json::parse(read_file(dir / record));
    const std::string keep_me = digest_text(content_digest("keep me\n"));
    j["files"].push_back({{"name", "notes.txt"}, {"size", 8}, {"xxh3", keep_me}});
    j["files"].push_back({{"name", "../r40a00.dat"}, {"size", 8}, {"xxh3", keep_me}});
    j["files"].push_back({{"name", "x.dat"}, {"size", 8}, {"xxh3", keep_me}});
    write_file(dir / record, j.dump(1));
    // A run file replaced by a link is no regular file: it stays.
    std::filesystem::remove(dir / "w40a00.clt");
    std::filesystem::create_symlink("notes.txt", dir / "w40a00.clt");

    EXPECT_EQ(run_here(dir.path(), small()),
              "casegen: warning: run-set.json lists 3 names casegen never writes (notes.txt, ../r40a00.dat, x.dat); "
              "ignored\n");
    Names expected = with_record(run_set_files(two_runs));
    expected.insert({"notes.txt", "x.dat", "r40a00.clt.link", "w40a00.clt"});
    EXPECT_EQ(names_in(dir.path()), expected);
}

TEST_F(RunSetRecord, AnUnreadableRecordRetiresNothing) {
    ScratchDir dir;
    ASSERT_EQ(run_here(dir.path(), earlier()), "");
    const Names before = names_in(dir.path());
    write_file(dir / record, read_file(dir / record).substr(0, 60));
    EXPECT_EQ(run_here(dir.path(), {input("study-a.deck")}),
              "casegen: warning: run-set.json cannot be read (no JSON at byte 60); no earlier file retired\n");
    Names expected = before;
    for (const std::string& name : run_set_files(study_a_runs)) expected.insert(name);
    EXPECT_EQ(names_in(dir.path()), expected);
    // A call that keeps a record replaces it.
    EXPECT_EQ(run_here(dir.path(), small()),
              "casegen: warning: run-set.json cannot be read (no JSON at byte 60); no earlier file retired\n");
    EXPECT_TRUE(names_in(dir.path()).contains("r40a00.dat"));
    expect_file_list_of(dir.path(), run_set_files(two_runs));
}

// An earlier study is in the directory; a large study is killed before
// one of its file operations, then a small study runs: exactly
// the small study's files and its record remain.
TEST_F(RunSetRecord, KilledAtAnyOperationTheNextCallStillRetiresEverything) {
    auto prepare = [&](const std::filesystem::path& dir) { ASSERT_EQ(run_here(dir, earlier()), ""); };
    const std::int64_t operations = operations_of(large(), prepare);
    ASSERT_GT(operations, 100);
    for (std::int64_t k : kill_points(operations)) {
        SCOPED_TRACE("killed before operation " + std::to_string(k) + " of " + std::to_string(operations));
        ScratchDir dir;
        prepare(dir.path());
        killed_here(dir.path(), large(), k);
        if (std::filesystem::exists(dir / record)) parse_record(dir / record);
        EXPECT_EQ(without_finishing_note(run_here(dir.path(), small())), "");
        EXPECT_EQ(names_in(dir.path()), with_record(run_set_files(two_runs)));
        expect_file_list_of(dir.path(), run_set_files(two_runs));
    }
}

// A kill after a kill: the large study killed halfway, then the small one
// killed, then the small one again.
TEST_F(RunSetRecord, KilledTwiceTheNextCallStillRetiresEverything) {
    auto prepare_large = [&](const std::filesystem::path& dir) { ASSERT_EQ(run_here(dir, earlier()), ""); };
    const std::int64_t halfway = operations_of(large(), prepare_large) / 2;
    auto prepare = [&](const std::filesystem::path& dir) {
        prepare_large(dir);
        killed_here(dir, large(), halfway);
    };
    const std::int64_t operations = operations_of(small(), prepare);
    for (std::int64_t k : kill_points(operations)) {
        SCOPED_TRACE("small study killed before operation " + std::to_string(k) + " of " +
                     std::to_string(operations));
        ScratchDir dir;
        prepare(dir.path());
        killed_here(dir.path(), small(), k);
        EXPECT_EQ(without_finishing_note(run_here(dir.path(), small())), "");
        EXPECT_EQ(names_in(dir.path()), with_record(run_set_files(two_runs)));
    }
    // And a plain call after the kills: its 25 files, no record.
    ScratchDir dir;
    prepare(dir.path());
    killed_here(dir.path(), small(), operations / 2);
    EXPECT_EQ(without_finishing_note(run_here(dir.path(), {input("study-a.deck")})), "");
    EXPECT_EQ(names_in(dir.path()), run_set_files(study_a_runs));
}

// The file list's sizes and digests blanked: the rest is the same on every
// machine and build.
std::string without_sizes_and_digests(const std::string& text) {
    static const std::regex state(R"("size": [0-9]+, "xxh3": "[0-9a-f]{16}")");
    return std::regex_replace(text, state, R"("size": _, "xxh3": _)");
}

TEST_F(RunSetRecord, TheExampleDecksRecordIsTheGoldenOne) {
    ScratchDir dir;
    ProgramResult result = run_program_with_args(dir.path(), {"--record"}, input("study-a.deck"));
    ASSERT_EQ(result.exit_status, 0) << result.standard_error;
    parse_record(dir / record);
    EXPECT_EQ(without_sizes_and_digests(read_file(dir / record)),
              read_file(source_path("tests/e2e/golden/record/study-a.json")));
}

// The lines read and no more, any bytes: a title that is no UTF-8, carriage
// returns, and lines after the deck that a call never reads.
TEST_F(RunSetRecord, TheDecksLinesReadSurviveWhateverTheirBytes) {
    std::string deck = study_a_deck();
    deck.replace(deck.find("Study A"), 7, "\xe9tude\r\x01");
    write_file(inputs_ / "odd.deck", deck + "never read\n");
    ScratchDir dir;
    // Read on for the warning only: the record keeps the deck's lines.
    ASSERT_EQ(run_here(dir.path(), {"--record", input("odd.deck")}),
              input("odd.deck") + ":35: warning: the input goes on after the deck's last line (deck line 34, input "
                                  "line 34): is there a line too many above?\n");
    const Json d = parse_record(dir / record)["deck"];
    EXPECT_EQ(d["name"], input("odd.deck"));
    std::string encoded;
    for (const Json& part : d["base64"]) encoded += part.get<std::string>();
    EXPECT_EQ(encoded, json::base64(deck));
    ASSERT_EQ(d["lines"].size(), 34u);
    EXPECT_TRUE(d["lines"][1].is_null());
    EXPECT_EQ(d["lines"][0], split_lines(deck)[0]);
    EXPECT_EQ(d["lines"][33], "none");
}

// The record without its file list, as the deck check prints it.
Json plan_of(Json j) {
    j.erase("files");
    return j;
}

// The conditions of a run as its case input file's DATASET section holds
// them: each name, then the five reals' fields.
std::vector<std::vector<std::string>> dataset_conditions(const std::string& dat) {
    const Lines lines = split_lines(dat);
    std::vector<std::vector<std::string>> out;
    std::size_t k = 0;
    while (k < lines.size() && lines[k].find("     speed      heel") != 0) ++k;
    for (++k; k + 1 < lines.size(); k += 2) {
        std::vector<std::string> c{lines[k]};
        for (std::size_t f = 0; f < 5; ++f) c.push_back(lines[k + 1].substr(f * 10, 10));
        out.push_back(c);
    }
    return out;
}

std::string trimmed(std::string s) {
    s.erase(0, s.find_first_not_of(' '));
    return s;
}

TEST_F(RunSetRecord, TheCheckPrintsThePlanTheFilesHold) {
    ScratchDir dir;
    const std::string matrix = source_path("examples/study-c.csv").string();
    const std::vector<std::string> options{"-m", matrix, "--components=hull,keel,bulb,frud,rudr,surf"};
    std::vector<std::string> check{"--check", "--json"};
    check.insert(check.end(), options.begin(), options.end());
    ProgramResult printed = run_program_with_args(dir.path(), check, input("study-a.deck"));
    ASSERT_EQ(printed.exit_status, 0) << printed.standard_error;
    EXPECT_TRUE(list_dir(dir.path()).empty());
    ASSERT_TRUE(Json::accept(printed.standard_output)) << printed.standard_output;
    const Json plan = Json::parse(printed.standard_output);

    ProgramResult written = run_program_with_args(dir.path(), options, input("study-a.deck"));
    ASSERT_EQ(written.exit_status, 0) << written.standard_error;
    EXPECT_EQ(plan_of(parse_record(dir / record)), plan);

    EXPECT_EQ(plan["deck"]["name"], "-");
    EXPECT_EQ(plan["matrix"], matrix);
    Lines job_runs;
    for (const std::string& line : first_lines(split_lines(read_file(dir / "sample.qjob")), 100))
        if (line.starts_with("velkor")) job_runs.push_back(line.substr(line.rfind(' ') + 1));
    Lines planned_runs;
    for (const Json& run : plan["runs"]) {
        const std::string name = run["name"];
        planned_runs.push_back(name);
        SCOPED_TRACE(name);
        const auto conditions = dataset_conditions(read_file(dir / (name + ".dat")));
        ASSERT_EQ(conditions.size(), run["conditions"].size());
        for (std::size_t k = 0; k < conditions.size(); ++k) {
            const Json& c = run["conditions"][k];
            std::string full = c["name"];
            if (!c["continues"].is_null()) full += " " + c["continues"].get<std::string>();
            EXPECT_EQ(conditions[k][0], full);
            const char* fields[] = {"speed", "heel", "yaw", "dkeel", "drudr"};
            for (std::size_t f = 0; f < 5; ++f)
                EXPECT_EQ(std::stod(trimmed(conditions[k][f + 1])), c[fields[f]].get<double>()) << fields[f];
        }
        // The kind, the group and the set, as the run's name tells them.
        const bool upright = name == "ku" || name == "nu";
        const bool follow_up = name[0] == 'n' || name[0] == 'w';
        const char* kind = upright ? (follow_up ? "upright follow-up" : "upright") : (follow_up ? "follow-up" : "base");
        EXPECT_EQ(run["kind"], kind);
        EXPECT_EQ(run["base"].is_null(), !follow_up);
        if (upright) {
            EXPECT_TRUE(run["group"].is_null() && run["heel"].is_null() && run["set"].is_null());
        } else {
            EXPECT_EQ(name.substr(1, 2), heel_tag(run["heel"].get<float>()));
            EXPECT_EQ(name.substr(3), set_label(run["set"].get<std::int32_t>()));
        }
    }
    EXPECT_EQ(planned_runs, job_runs);
    EXPECT_EQ(planned_runs.front(), "ku");  // study C has upright runs
}

// The matrix from the record's runs: each base run's group heel and set,
// each upright run's speeds.
TEST_F(RunSetRecord, AMatrixRebuiltFromTheRecordGivesTheSameRunSet) {
    ScratchDir first;
    const std::vector<std::string> options{"-m", source_path("examples/study-c.csv").string()};
    ASSERT_EQ(run_here(first.path(), {"-q", options[0], options[1], input("study-a.deck")}), "");
    const Json j = parse_record(first / record);

    std::string csv = "heel,set,speed,yaw,dkeel,drudr\n";
    for (const Json& run : j["runs"]) {
        for (const Json& c : run["conditions"]) {
            if (run["kind"] == "upright") {
                csv += "upright,," + c["knots"].dump() + ",,,\n";
            } else if (run["kind"] == "base") {
                csv += run["heel"].dump() + "," + run["set"].dump() + "," + c["knots"].dump() + "," +
                       c["yaw"].dump() + "," + c["dkeel"].dump() + "," + c["drudr"].dump() + "\n";
            }
        }
    }
    write_file(inputs_ / "rebuilt.csv", csv);
    ScratchDir second;
    ASSERT_EQ(run_here(second.path(), {"-q", "-m", input("rebuilt.csv"), input("study-a.deck")}), "");
    ASSERT_EQ(names_in(first.path()), names_in(second.path()));
    for (const std::string& name : list_dir(first.path())) {
        if (name == record) continue;
        EXPECT_EQ(read_file(second / name), read_file(first / name)) << name;
    }
    EXPECT_EQ(parse_record(second / record)["runs"], j["runs"]);
}

}  // namespace
}  // namespace casegen::testing
