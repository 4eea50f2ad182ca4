// Small helpers for reading what the program wrote and how it failed.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace casegen::testing {

using Lines = std::vector<std::string>;

// The lines of a text without their newlines, each followed by `end_marker`
// (so that trailing blanks show when it is "|"); a last line without a
// newline also gets "<no newline>".
Lines split_lines(const std::string& content, std::string_view end_marker = "");

// The diagnostic of the Failure that `f` ends with, or "<no failure>".
std::string failure_of(const std::function<void()>& f);

}  // namespace casegen::testing
