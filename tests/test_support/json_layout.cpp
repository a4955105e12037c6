/*
 * Reformats JSON in one pass, with a cursor that moves through the input while the output grows.
 * Each value is either copied whole or opened and laid out member by member through recursion. The
 * scanning helpers look ahead without moving the cursor, which is how a container can be judged
 * before any of it is written. Nothing is validated, so the input must be well-formed.
 */
#include "test_support/json_layout.h"

#include <cstddef>

namespace cobblestrand::testing {

namespace {

// Holds the cursor and output of a single run; the text view must stay valid until text() returns.
class Layout {
  public:
    explicit Layout(std::string_view json) : json_(json) {}

    std::string text() {
        skip_space();
        value(0, /*in_array=*/false);
        out_.push_back('\n');
        // Moves the output away, so text() is meant to be called once per object.
        return std::move(out_);
    }

  private:
    void skip_space() {
        while (at_ < json_.size() && (json_[at_] == ' ' || json_[at_] == '\n' ||
                                      json_[at_] == '\r' || json_[at_] == '\t')) {
            ++at_;
        }
    }

    // The end of the string literal that starts at `from`.
    std::size_t string_end(std::size_t from) const {
        std::size_t i = from + 1;
        while (i < json_.size() && json_[i] != '"') {
            // A backslash takes the next character with it, so the escaped quote in "a\"b" does
            // not end the string.
            i += json_[i] == '\\' ? 2 : 1;
        }
        return i + 1;
    }

    // The end of the scalar or container that starts at `from`.
    std::size_t value_end(std::size_t from) const {
        if (json_[from] == '"') {
            return string_end(from);
        }
        if (json_[from] != '{' && json_[from] != '[') {
            std::size_t i = from;
            while (i < json_.size() && json_[i] != ',' && json_[i] != '}' && json_[i] != ']' &&
                   json_[i] != ' ' && json_[i] != '\n') {
                ++i;
            }
            return i;
        }
        // Braces and brackets share one counter, which is enough because valid JSON nests them
        // properly.
        int depth = 0;
        std::size_t i = from;
        while (i < json_.size()) {
            const char c = json_[i];
            if (c == '"') {
                // Strings are skipped whole, so a bracket inside one does not change the depth.
                i = string_end(i);
                continue;
            }
            if (c == '{' || c == '[') {
                ++depth;
            } else if ((c == '}' || c == ']') && --depth == 0) {
                return i + 1;
            }
            ++i;
        }
        return i;
    }

    // An empty container counts as holding only scalars.
    bool holds_only_scalars(std::size_t from, std::size_t end) const {
        for (std::size_t i = from + 1; i + 1 < end; ++i) {
            if (json_[i] == '"') {
                // Stops on the closing quote, since the loop's own increment then steps past it.
                i = string_end(i) - 1;
            } else if (json_[i] == '{' || json_[i] == '[') {
                return false;
            }
        }
        return true;
    }

    void new_line(int depth) {
        out_.push_back('\n');
        out_.append(static_cast<std::size_t>(depth) * 2, ' ');
    }

    void value(int depth, bool in_array) {
        const std::size_t end = value_end(at_);
        const char first = json_[at_];
        const bool container = first == '{' || first == '[';
        // In [[1,2],[3,4]] the outer array is broken over lines and each pair stays whole. A lone
        // [1,2] at the top, or as an object's member, is broken up because it is not an array
        // element.
        if (!container || (in_array && holds_only_scalars(at_, end))) {
            out_.append(json_.substr(at_, end - at_));
            at_ = end;
            return;
        }
        const bool object = first == '{';
        const char close = object ? '}' : ']';
        out_.push_back(first);
        ++at_;
        skip_space();
        // Handled before the loop, which expects at least one member; inner spaces are dropped, so
        // { } becomes {}.
        if (json_[at_] == close) {
            out_.push_back(close);
            ++at_;
            return;
        }
        while (true) {
            new_line(depth + 1);
            if (object) {
                const std::size_t key_end = string_end(at_);
                out_.append(json_.substr(at_, key_end - at_));
                out_.append(": ");
                at_ = key_end;
                skip_space();
                ++at_;  // the colon
                skip_space();
            }
            // Tells the nested value whether its parent is an array, which decides if it may stay
            // on one line.
            value(depth + 1, !object);
            skip_space();
            if (json_[at_] == close) {
                break;
            }
            out_.push_back(',');
            ++at_;
            skip_space();
        }
        new_line(depth);
        out_.push_back(close);
        ++at_;
    }

    std::string_view json_;
    std::size_t at_ = 0;
    std::string out_;
};

}  // namespace

std::string laid_out_json(std::string_view json) { return Layout(json).text(); }

}  // namespace cobblestrand::testing
