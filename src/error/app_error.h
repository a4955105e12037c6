// The one error type of every command, and its JSON form on the message bridge.
#pragma once

#include <string>
#include <string_view>

namespace cobblestrand::error {

enum class AppErrorKind {
    ParseError,     // a reader or the choice of reader refused the file
    IoError,        // the file system refused a read or write; the system's own text
    TrackNotFound,  // no open track has the id; the message is the id
    ExportError,    // a writer or the choice of writer refused the track
    EditError,      // an edit, undo, redo, split or merge refused; a plain message
};

std::string_view kind_name(AppErrorKind kind);

struct AppError {
    AppErrorKind kind;
    std::string message;

    static AppError parse(std::string message) {
        return {AppErrorKind::ParseError, std::move(message)};
    }
    static AppError io(std::string message) { return {AppErrorKind::IoError, std::move(message)}; }
    static AppError track_not_found(std::string id) {
        return {AppErrorKind::TrackNotFound, std::move(id)};
    }
    static AppError export_failure(std::string message) {
        return {AppErrorKind::ExportError, std::move(message)};
    }
    static AppError edit(std::string message) {
        return {AppErrorKind::EditError, std::move(message)};
    }

    // {"Kind":"message"}: the value with which the bridge rejects the call.
    std::string to_error_reply() const;

    bool operator==(const AppError&) const = default;
};

}  // namespace cobblestrand::error
