// Small helpers for reading what the program wrote, building decks line by
// line, and catching how a step failed.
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

// The lines, each followed by a newline.
std::string join_lines(const Lines& lines);
// The first `count` lines, the last one with a newline only when asked.
std::string join_lines(const Lines& lines, std::size_t count, bool final_newline);

// The first n lines of a text, each with its newline (all of it when it has
// fewer).
std::string first_lines(const std::string& text, std::size_t n);
// The first n lines of a list.
Lines first_lines(Lines lines, std::size_t n);

// The lines with line `number` (counted from 1) replaced by `text`.
Lines with_line(Lines lines, std::size_t number, const std::string& text);

// A text as a 255-character text field holds it: blank-padded on the right.
std::string padded(std::string_view text);

// The diagnostic of the Failure that `f` ends with, or "<no failure>".
std::string failure_of(const std::function<void()>& f);

}  // namespace casegen::testing
