// casegen's version: the plain one the run set record holds, and the line
// casegen --version prints.
#pragma once

#include <string>
#include <string_view>

namespace casegen {

// "1.0", without the commit.
std::string_view plain_version();

// "casegen 1.0 (g02d8c44)" for a program built from a git checkout, with
// "-dirty" after the commit when the tree had changes; "casegen 1.0" for one
// built from a tree without its own .git. No newline.
std::string version_line();

}  // namespace casegen
