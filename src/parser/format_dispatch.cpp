#include "parser/format_dispatch.h"

#include "parser/fit_reader.h"
#include "parser/fit_writer.h"
#include "parser/gpx_reader.h"
#include "parser/gpx_writer.h"
#include "parser/path_parts.h"

namespace cobblestrand::parser {

Result<model::UnifiedTrack> parse_file(std::string_view bytes, std::string_view path) {
    auto parsed = extension_matches(path, "gpx") ? gpx_reader::parse_gpx(bytes)
                  : extension_matches(path, "fit")
                      ? fit_reader::parse_fit(bytes)
                      : Result<model::UnifiedTrack>(
                            fail(error::AppError::parse(std::string(kUnsupportedImportText))));
    if (!parsed.ok()) {
        return parsed;
    }
    model::UnifiedTrack track = std::move(parsed).value();
    if (!track.metadata.name.has_value()) {
        track.metadata.name = std::string(file_stem_of(path));
    }
    track.source_path = std::string(path);
    return track;
}

Result<std::string> write_file(const model::UnifiedTrack& track, std::string_view output_path) {
    if (extension_matches(output_path, "fit")) {
        return fit_writer::write_fit(track);
    }
    if (extension_matches(output_path, "gpx")) {
        return gpx_writer::write_gpx(track);
    }
    return fail(error::AppError::export_failure(std::string(kUnsupportedExportText)));
}

}  // namespace cobblestrand::parser
