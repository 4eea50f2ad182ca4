// The text of a file of records, made in memory before it goes out: write
// statements, and lines as they stand.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "record/write_statement.hpp"

namespace casegen {

class RecordText {
public:
    // F fields come from `memo` when one is given; it must outlive this.
    // The text goes on from `start` (handed over with its memory).
    explicit RecordText(FixedFieldMemo* memo = nullptr, std::string start = {})
        : memo_(memo), text_(std::move(start)) {}

    // One write statement: its records, each with its newline.
    void write(const RecordTemplate& tmpl, std::initializer_list<Item> items) {
        render_records(text_, tmpl, items, memo_);
    }

    // One line of text as it stands, and its newline: what write("(a)",
    // {line}) writes, without the template.
    void write_line(std::string_view line) {
        text_ += line;
        text_ += '\n';
    }

    // Lines as they stand, each with its newline.
    void write_text(std::string_view lines) { text_ += lines; }

    const std::string& text() const { return text_; }
    // The text, handed over.
    std::string take() { return std::move(text_); }

private:
    FixedFieldMemo* memo_;
    std::string text_;
};

}  // namespace casegen
