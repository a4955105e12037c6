// Writing an open track to a GPX or FIT file.
#pragma once

#include <string>
#include <vector>

#include "commands/command_context.h"

namespace cobblestrand::commands::exporting {

inline constexpr std::string_view kFitDropsDescriptionText =
    "FIT export does not preserve the track description. Use GPX to keep it.";
inline constexpr std::string_view kFitDropsExtensionsText =
    "FIT export does not preserve custom GPX extensions. Use GPX to keep them.";

struct ExportResult {
    std::string path;  // as the caller gave it
    std::vector<std::string> strava_warnings;

    std::string to_reply_body() const;
};

Reply export_file(CommandContext& context, const Arguments& arguments);

}  // namespace cobblestrand::commands::exporting
