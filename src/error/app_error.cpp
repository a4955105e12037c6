/*
 * Turns an error into a JSON object with a single member, whose key is the name of the kind and
 * whose value is the message.
 */
#include "error/app_error.h"

#include "support/json_writer.h"

namespace cobblestrand::error {

// These names are the keys of the reply, so changing one changes what the receiver gets.
std::string_view kind_name(AppErrorKind kind) {
    switch (kind) {
        case AppErrorKind::ParseError:
            return "ParseError";
        case AppErrorKind::IoError:
            return "IoError";
        case AppErrorKind::TrackNotFound:
            return "TrackNotFound";
        case AppErrorKind::ExportError:
            return "ExportError";
        case AppErrorKind::EditError:
            return "EditError";
    }
    return "EditError";
}

std::string AppError::to_error_reply() const {
    std::string out;
    support::JsonWriter json(out);
    json.begin_object();
    json.member(kind_name(kind), message);
    json.end_object();
    return out;
}

}  // namespace cobblestrand::error
