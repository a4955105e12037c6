// Compact JSON text for every record the program sends. Members come out in the order they are
// written; an absent value is null; a float that is not finite is null; strings are escaped and
// invalid UTF-8 becomes U+FFFD, so writing never fails.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "support/utc_time.h"

namespace cobblestrand::support {

// Appends a JSON string literal (quotes included).
void append_json_string(std::string& out, std::string_view text);

// Appends a float in the program's JSON number form, or null when it is not finite.
void append_json_float(std::string& out, double value);

class JsonWriter {
  public:
    explicit JsonWriter(std::string& out) : out_(out) {}

    void begin_object() { open('{'); }
    void end_object() { close('}'); }
    void begin_array() { open('['); }
    void end_array() { close(']'); }

    void key(std::string_view name) {
        separate();
        append_json_string(out_, name);
        out_.push_back(':');
        need_comma_ = false;
    }

    void null() { raw("null"); }
    void boolean(bool value) { raw(value ? "true" : "false"); }
    void number(double value) {
        separate();
        append_json_float(out_, value);
        need_comma_ = true;
    }
    void integer(std::int64_t value);
    void unsigned_integer(std::uint64_t value);
    void string(std::string_view text) {
        separate();
        append_json_string(out_, text);
        need_comma_ = true;
    }
    // A time as its RFC 3339 time text.
    void time(UtcTime value) {
        separate();
        out_.push_back('"');
        append_time_text(out_, value);
        out_.push_back('"');
        need_comma_ = true;
    }
    // Text that is already valid JSON (a nested record written elsewhere).
    void raw(std::string_view json) {
        separate();
        out_.append(json);
        need_comma_ = true;
    }

    template <typename T>
    void value(const T& v) {
        if constexpr (std::is_same_v<T, bool>) {
            boolean(v);
        } else if constexpr (std::is_same_v<T, UtcTime>) {
            time(v);
        } else if constexpr (std::is_floating_point_v<T>) {
            number(static_cast<double>(v));
        } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
            integer(static_cast<std::int64_t>(v));
        } else if constexpr (std::is_integral_v<T>) {
            unsigned_integer(static_cast<std::uint64_t>(v));
        } else {
            string(std::string_view(v));
        }
    }
    template <typename T>
    void value(const std::optional<T>& v) {
        if (v.has_value()) {
            value(*v);
        } else {
            null();
        }
    }

    template <typename T>
    void member(std::string_view name, const T& v) {
        key(name);
        value(v);
    }
    void member(std::string_view name, const char* text) {
        key(name);
        string(text);
    }

    // The text written so far, for writers that append a record's members themselves; the next
    // value is separated from whatever they appended.
    std::string& raw_output() { return out_; }

  private:
    void separate() {
        if (need_comma_) {
            out_.push_back(',');
        }
    }
    void open(char bracket) {
        separate();
        out_.push_back(bracket);
        need_comma_ = false;
    }
    void close(char bracket) {
        out_.push_back(bracket);
        need_comma_ = true;
    }

    std::string& out_;
    bool need_comma_ = false;
};

// The JSON text of one record that writes itself with `write_json(JsonWriter&)`.
template <typename Record>
std::string json_text_of(const Record& record) {
    std::string out;
    JsonWriter json(out);
    record.write_json(json);
    return out;
}

// The JSON array of such records, in order.
template <typename Record>
std::string json_array_text_of(const std::vector<Record>& records) {
    std::string out;
    JsonWriter json(out);
    json.begin_array();
    for (const Record& record : records) {
        record.write_json(json);
    }
    json.end_array();
    return out;
}

}  // namespace cobblestrand::support
