#include "track_files.h"

#include <charconv>
#include <fstream>
#include <string>

#include "webdriver.h"

namespace cobblestrand::e2e {
namespace {

void append_number(std::string& out, auto value) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    out.append(text, end);
}

void append_fixed(std::string& out, double value, int fraction_digits) {
    char text[64];
    const auto end =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, fraction_digits)
            .ptr;
    out.append(text, end);
}

// 2024-05-01T06:00:00Z plus `seconds`.
void append_time(std::string& out, std::size_t seconds) {
    const std::size_t since_midnight = 6 * 3600 + seconds;
    auto two_digits = [&out](std::size_t value) {
        out.push_back(static_cast<char>('0' + value / 10));
        out.push_back(static_cast<char>('0' + value % 10));
    };
    // The civil date of a day count from 1970-01-01 (the well-known algorithm for the proleptic
    // Gregorian calendar); 2024-05-01 is day 19844.
    const long days = 19844 + static_cast<long>(since_midnight / 86400) + 719468;
    const long era = days / 146097;
    const long day_of_era = days - era * 146097;
    const long year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const long day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const long month_index = (5 * day_of_year + 2) / 153;
    const long day = day_of_year - (153 * month_index + 2) / 5 + 1;
    const long month = month_index < 10 ? month_index + 3 : month_index - 9;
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

}  // namespace

void write_long_ride(const std::filesystem::path& path, std::size_t points) {
    std::ofstream file(path, std::ios::binary);
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<gpx creator=\"Cobblestrand tests\" version=\"1.1\" "
        "xmlns=\"http://www.topografix.com/GPX/1/1\" "
        "xmlns:gpxtpx=\"http://www.garmin.com/xmlschemas/TrackPointExtension/v1\">\n"
        "<trk><name>Long ride</name><trkseg>\n";
    for (std::size_t i = 0; i < points; ++i) {
        const double step = static_cast<double>(i);
        out.append("<trkpt lat=\"");
        append_fixed(out, 46.0 + step * 1.3e-6, 7);
        out.append("\" lon=\"");
        append_fixed(out, 14.0 + step * 1.7e-6, 7);
        out.append("\"><ele>");
        append_fixed(out, 300.0 + static_cast<double>(i % 700) * 0.2, 1);
        out.append("</ele><time>");
        append_time(out, i);
        out.append("</time><extensions><power>");
        append_number(out, 150 + i % 200);
        out.append("</power><gpxtpx:TrackPointExtension><gpxtpx:atemp>");
        append_number(out, 18 + i % 9);
        out.append("</gpxtpx:atemp><gpxtpx:hr>");
        append_number(out, 110 + i % 60);
        out.append("</gpxtpx:hr><gpxtpx:cad>");
        append_number(out, 70 + i % 30);
        out.append("</gpxtpx:cad></gpxtpx:TrackPointExtension></extensions></trkpt>\n");
        if (out.size() > (1 << 20)) {
            file << out;
            out.clear();
        }
    }
    out.append("</trkseg></trk>\n</gpx>\n");
    file << out;
    if (!file) {
        throw WebDriverError("cannot write " + path.string());
    }
}

}  // namespace cobblestrand::e2e
