/*
 * Cuts the text of a description into logical lines, one character at a time, without copying the
 * data, so that text must outlive the reader. The position, line count and line-start flag live on
 * between calls, and each call to next resumes where the last one stopped.
 */
#include "patchedit/lang/line_reader.h"

namespace patchedit::lang {

LineReader::LineReader(std::string_view data) : data_(data) {
    std::size_t eof = data_.find('\x1A');
    if (eof != std::string_view::npos) data_ = data_.substr(0, eof);
}

bool LineReader::next(LogicalLine& line) {
    while (pos_ < data_.size()) {
        line = LogicalLine{};
        bool continuing = false;
        bool has_text = false;
        while (pos_ < data_.size()) {
            // A NUL byte counts as a space: names and texts never hold one.
            const char c = data_[pos_] == '\0' ? ' ' : data_[pos_];
            // Tested before the flag is cleared, so ";" opens a comment only in the first column.
            // `continuing` is left alone, so a continued line goes on after the comment.
            if (at_line_start_ && c == ';') {
                std::size_t lf = data_.find('\n', pos_);
                pos_ = lf == std::string_view::npos ? data_.size() : lf + 1;
                ++physical_;
                continue;
            }
            at_line_start_ = false;
            ++pos_;
            if (c == '\r' && pos_ < data_.size() && data_[pos_] == '\n') continue;
            if (c == '\n') {
                ++physical_;
                at_line_start_ = true;
                if (continuing) {
                    continuing = false;
                    continue;
                }
                break;
            }
            if (c == '\\') continuing = true;
            if (!has_text && !is_separator(c)) {
                has_text = true;
                line.number = physical_;
            }
            if (line.text.size() < LINE_MAX_CHARS) line.text += c;
            else line.too_long = true;
        }
        // With only separators collected, the outer loop clears the line and tries again.
        if (has_text) return true;
    }
    return false;
}

}  // namespace patchedit::lang
