// The current directory locked as a run set's for a test: its warnings
// gathered, its staged files put in place (unsynced) when the test says.
#pragma once

#include <string>
#include <vector>

#include "files/run_set_directory.hpp"

namespace casegen::testing {

struct TestDirectory {
    explicit TestDirectory(FileFaults* faults = nullptr)
        : directory(RunSetDirectory::lock(".", [this](const std::string& text) { warnings.push_back(text); }, faults)) {}

    void commit() { directory.commit({}, {}, false); }

    std::vector<std::string> warnings;
    RunSetDirectory directory;
};

}  // namespace casegen::testing
