/*
 * Builds GPX text in memory from a TrackShape and edits single points of existing GPX files as
 * plain text, without an XML parser. Both track_document and write_track go through make_document,
 * which asks the shape for one point a second and has append_point write it; only the second
 * passes a flush, so that a long track reaches the disk in parts. The small append functions all
 * add to the end of one shared string, so the order of calls is the order of the document. The two
 * editing functions read a whole file, locate a point by counting its opening tags, and write the
 * altered text out.
 */
#include "track_files.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "webdriver.h"

namespace cobblestrand::e2e {
namespace {

void append_number(std::string& out, auto value) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    out.append(text, end);
}

// Fixed digits keep trailing zeros: 46.0 with seven digits is "46.0000000".
void append_fixed(std::string& out, double value, int fraction_digits) {
    char text[64];
    const auto end =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, fraction_digits)
            .ptr;
    out.append(text, end);
}

// 2024-05-01T00:00:00Z plus `seconds`.
void append_time(std::string& out, std::size_t seconds) {
    // The count may run past a day: 90000 gives 2024-05-02T01:00:00Z, as the date takes the whole
    // days and the hour is reduced modulo 24.
    const std::size_t since_midnight = seconds;
    auto two_digits = [&out](std::size_t value) {
        out.push_back(static_cast<char>('0' + value / 10));
        out.push_back(static_cast<char>('0' + value % 10));
    };
    // The civil date of a day count from 1970-01-01 (the well-known algorithm for the proleptic
    // Gregorian calendar); 2024-05-01 is day 19844.
    const long days = 19844 + static_cast<long>(since_midnight / 86400) + 719468;
    // Eras are 400 years long and start on 1 March, which puts a leap day at the end of its year.
    // For zero seconds, days is 739312, era 5 and day_of_era 8827.
    const long era = days / 146097;
    const long day_of_era = days - era * 146097;
    // Leap days are taken out before dividing by 365: (8827 - 6) / 365 is year 24 of the era.
    const long year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const long day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    // Months count from March as 0, and five of them from there span 153 days. Day 61 of the year
    // gives month_index 2 and day 1, so 1 May.
    const long month_index = (5 * day_of_year + 2) / 153;
    const long day = day_of_year - (153 * month_index + 2) / 5 + 1;
    const long month = month_index < 10 ? month_index + 3 : month_index - 9;
    // January and February end a year that began in March, so they belong to the next calendar
    // year.
    append_number(out, year_of_era + era * 400 + (month <= 2 ? 1 : 0));
    out.push_back('-');
    two_digits(static_cast<std::size_t>(month));
    out.push_back('-');
    two_digits(static_cast<std::size_t>(day));
    out.push_back('T');
    two_digits(since_midnight / 3600 % 24);
    out.push_back(':');
    two_digits(since_midnight / 60 % 60);
    out.push_back(':');
    two_digits(since_midnight % 60);
    out.push_back('Z');
}

void append_decimal(std::string& out, double value, std::optional<int> fraction_digits) {
    if (fraction_digits.has_value()) {
        append_fixed(out, value, *fraction_digits);
    } else {
        append_number(out, value);
    }
}

// <tag>value</tag>, and the end of its line when every element has a line of its own.
void append_element(std::string& out, std::string_view tag, std::string_view line_end,
                    auto&& append_value) {
    out.push_back('<');
    out.append(tag);
    out.push_back('>');
    append_value();
    out.append("</");
    out.append(tag);
    out.push_back('>');
    out.append(line_end);
}

void append_point(std::string& out, const TrackShape& shape, const MadePoint& point,
                  std::size_t second, std::string_view line_end) {
    out.append("<trkpt lat=\"");
    append_decimal(out, point.lat, shape.position_digits);
    out.append("\" lon=\"");
    append_decimal(out, point.lon, shape.position_digits);
    out.append("\">");
    out.append(line_end);
    if (point.elevation.has_value()) {
        append_element(out, "ele", line_end,
                       [&] { append_decimal(out, *point.elevation, shape.elevation_digits); });
    }
    append_element(out, "time", line_end, [&] { append_time(out, second); });
    // Power stands directly in the extensions element, while these four share a wrapper. Testing
    // them apart keeps a point with power alone from getting an empty wrapper.
    const bool point_extension = point.temperature.has_value() || point.heart_rate.has_value() ||
                                 point.cadence.has_value() || point.speed.has_value();
    if (point_extension || point.power.has_value()) {
        out.append("<extensions>");
        out.append(line_end);
        if (point.power.has_value()) {
            append_element(out, "power", line_end, [&] { append_number(out, *point.power); });
        }
        if (point_extension) {
            out.append("<gpxtpx:TrackPointExtension>");
            out.append(line_end);
            // Generic because the channels are optionals of both double and int.
            auto append_channel = [&](std::string_view tag, const auto& value) {
                if (value.has_value()) {
                    append_element(out, tag, line_end, [&] { append_number(out, *value); });
                }
            };
            append_channel("gpxtpx:atemp", point.temperature);
            append_channel("gpxtpx:hr", point.heart_rate);
            append_channel("gpxtpx:cad", point.cadence);
            append_channel("gpxtpx:speed", point.speed);
            out.append("</gpxtpx:TrackPointExtension>");
            out.append(line_end);
        }
        out.append("</extensions>");
        out.append(line_end);
    }
    // This line break does not depend on line_end, so points stay on separate lines in the compact
    // form too.
    out.append("</trkpt>\n");
}

// Makes the document in `out`, handing it to `flush` (when given) each time it has grown past a
// mebibyte and once more at its end.
void make_document(const TrackShape& shape, std::string& out,
                   const std::function<void(std::string&)>& flush) {
    const std::string_view line_end = shape.element_per_line ? "\n" : "";
    out.append(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<gpx creator=\"Cobblestrand tests\" version=\"1.1\" "
        "xmlns=\"http://www.topografix.com/GPX/1/1\" "
        "xmlns:gpxtpx=\"http://www.garmin.com/xmlschemas/TrackPointExtension/v1\">\n"
        "<trk>");
    out.append(line_end);
    // The name is copied as it stands, so it must already be valid as XML text.
    append_element(out, "name", line_end, [&] { out.append(shape.name); });
    out.append("<trkseg>\n");
    for (std::size_t i = 0; i < shape.points; ++i) {
        // The zero test must come before the remainder, which would otherwise divide by zero.
        // Breaking before a point, and not before the first, leaves no empty segment: five points
        // at two a segment give 2, 2 and 1.
        if (i > 0 && shape.points_per_segment > 0 && i % shape.points_per_segment == 0) {
            out.append("</trkseg>");
            out.append(line_end);
            out.append("<trkseg>\n");
        }
        const std::size_t second = shape.first_second + i;
        append_point(out, shape, shape.point(second), second, line_end);
        // Checked between points, so a part ends with a complete point. Clearing here means that
        // flush need not empty the string itself.
        if (flush && out.size() > (1 << 20)) {
            flush(out);
            out.clear();
        }
    }
    out.append("</trkseg>");
    out.append(line_end);
    out.append("</trk>\n</gpx>\n");
    // Without a flush the whole text stays in `out`, which track_document relies on.
    if (flush) {
        flush(out);
        out.clear();
    }
}

std::string text_of(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Where the point `index` of a GPX document begins.
std::size_t point_start(const std::string& gpx, std::size_t index) {
    std::size_t at = 0;
    // Starting one past the last hit moves the search on to the next tag; index 0 takes one
    // search, hence the `<=`.
    for (std::size_t n = 0; n <= index; ++n)
        at = gpx.find("<trkpt ", at + 1);
    return at;
}

}  // namespace

std::string track_document(const TrackShape& shape) {
    std::string out;
    make_document(shape, out, nullptr);
    return out;
}

void write_track(const std::filesystem::path& path, const TrackShape& shape) {
    std::ofstream file(path, std::ios::binary);
    std::string out;
    make_document(shape, out, [&file](std::string& part) { file << part; });
    // Stream errors persist, so one test here covers a failed open and any write failure noted by
    // then.
    if (!file) {
        throw WebDriverError("cannot write " + path.string());
    }
}

TrackShape long_ride(std::size_t points) {
    constexpr std::size_t kStart = 6 * 3600;
    TrackShape shape;
    shape.name = "Long ride";
    shape.points = points;
    shape.first_second = kStart;
    shape.position_digits = 7;
    shape.elevation_digits = 1;
    // Values depend on the second alone, so equal calls give equal files. first_second must not
    // fall below kStart, or the subtraction wraps. For i = 1000 the point has elevation 360,
    // temperature 19, heart rate 150, cadence 80 and power 150.
    shape.point = [](std::size_t second) {
        const std::size_t i = second - kStart;
        const double step = static_cast<double>(i);
        MadePoint point;
        point.lat = 46.0 + step * 1.3e-6;
        point.lon = 14.0 + step * 1.7e-6;
        point.elevation = 300.0 + static_cast<double>(i % 700) * 0.2;
        point.temperature = static_cast<double>(18 + i % 9);
        point.heart_rate = static_cast<int>(110 + i % 60);
        point.cadence = static_cast<int>(70 + i % 30);
        point.power = static_cast<int>(150 + i % 200);
        return point;
    };
    return shape;
}

void write_long_ride(const std::filesystem::path& path, std::size_t points) {
    write_track(path, long_ride(points));
}

void write_with_point_moved(const std::filesystem::path& source, const std::filesystem::path& path,
                            std::size_t index, std::string_view attribute, std::string_view value) {
    std::string gpx = text_of(source);
    // The leading space makes the whole attribute name match, not the end of a longer one.
    const std::string key = " " + std::string(attribute) + "=\"";
    // Searching from the point's own tag skips earlier points; adding the key's size lands just
    // after the opening quote. The point must exist and carry the attribute.
    const std::size_t start = gpx.find(key, point_start(gpx, index)) + key.size();
    gpx.replace(start, gpx.find('"', start) - start, value);
    std::ofstream(path, std::ios::binary) << gpx;
}

void write_without_point(const std::filesystem::path& source, const std::filesystem::path& path,
                         std::size_t index) {
    std::string gpx = text_of(source);
    const std::size_t start = point_start(gpx, index);
    constexpr std::string_view kEnd = "</trkpt>";
    // Removes from the opening tag through the closing one, so the point needs a closing tag of
    // its own. A line break after it stays.
    gpx.erase(start, gpx.find(kEnd, start) + kEnd.size() - start);
    std::ofstream(path, std::ios::binary) << gpx;
}

}  // namespace cobblestrand::e2e
