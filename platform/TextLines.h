// platform::TextLines: walks a text line by line, numbering the lines from 1
// for error messages. '\n' ends a line; the last line needs none, and an empty
// piece after the last '\n' is no line. The lines are views into the text,
// which must outlive the walk. Header-only; not shared between threads.
#pragma once

#include <string_view>

namespace platform {

class TextLines {
  public:
    explicit TextLines(std::string_view text) : text_(text) {}

    // The next line into line (without its '\n'); false after the last one.
    bool next(std::string_view& line) {
        if (at_ >= text_.size()) {
            return false;
        }
        size_t end = text_.find('\n', at_);
        if (end == std::string_view::npos) {
            end = text_.size();
        }
        line = text_.substr(at_, end - at_);
        at_ = end + 1;
        ++number_;
        return true;
    }
    // The number of the line next gave last.
    int number() const { return number_; }

  private:
    std::string_view text_;
    size_t at_ = 0;
    int number_ = 0;
};

}  // namespace platform
