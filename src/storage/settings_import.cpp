#include "storage/settings_import.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "storage/store_text.h"
#include "support/file_io.h"
#include "support/number_text.h"

namespace cobblestrand::storage {
namespace {

struct ImportRow {
    std::string_view file_name;
    std::string_view key;
};

// In this order; never "analyticsConsent".
constexpr std::array<ImportRow, 3> kImportTable{{
    {"settings.json", "language"},
    {"onboarding.json", "completed"},
    {"recent-files.json", "recent"},
}};

constexpr std::size_t kMaxRecentFiles = 10;

std::string invalid_text(std::string_view key, std::string_view file_name) {
    std::string text = "Invalid ";
    text.append(key).append(" in ").append(file_name);
    return text;
}

std::string not_regular_text(std::string_view file_name) {
    return std::string(file_name) + " must be a regular JSON file smaller than 1 MiB";
}

// A source file is read without keeping the order of its members: an object that keeps it looks
// through every member before each one it adds, so a file of a hundred thousand keys would keep
// the import busy for seconds. Only the value taken is stored, in the store's own form.
using SourceJson = nlohmann::json;

// The value in the form it is stored, or nothing when it breaks the key's rule.
std::optional<Json> accepted_value(std::string_view key, const SourceJson& value) {
    if (key == "language") {
        if (value.is_string()) {
            const auto& code = value.get_ref<const std::string&>();
            if (code == "en" || code == "es" || code == "de" || code == "fr") {
                return Json(value);
            }
        }
        return std::nullopt;
    }
    if (key == "completed") {
        return value.is_boolean() ? std::optional<Json>(Json(value)) : std::nullopt;
    }
    if (key == "recent") {
        if (!value.is_array() || value.size() > kMaxRecentFiles) {
            return std::nullopt;
        }
        Json rebuilt = Json::array();
        for (const SourceJson& entry : value) {
            Json kept = Json::object();
            for (const char* member : {"path", "name", "lastOpened"}) {
                if (!entry.is_object() || !entry.contains(member) || !entry[member].is_string()) {
                    return std::nullopt;
                }
                kept[member] = Json(entry[member]);
            }
            rebuilt.push_back(std::move(kept));
        }
        return rebuilt;
    }
    return std::nullopt;
}

// Reads at most `limit` + 1 bytes of a source file that lstat found to be a regular file within
// the limit. It is opened without following a link and without blocking, then checked again, so
// that nothing swapped in between the look and the open is read.
Result<std::string, std::string> read_source(const std::filesystem::path& path,
                                             std::string_view file_name,
                                             const struct stat& looked_at) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        return fail(support::system_error_text(errno));
    }
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) {
        const int error = errno;
        ::close(fd);
        return fail(support::system_error_text(error));
    }
    if (!S_ISREG(opened.st_mode) || opened.st_dev != looked_at.st_dev ||
        opened.st_ino != looked_at.st_ino ||
        static_cast<std::uintmax_t>(opened.st_size) > kMigrationFileLimit) {
        ::close(fd);
        return fail(not_regular_text(file_name));
    }
    std::string content;
    content.resize(kMigrationFileLimit + 1);
    std::size_t filled = 0;
    while (filled < content.size()) {
        const ssize_t count = ::read(fd, content.data() + filled, content.size() - filled);
        if (count == 0) break;
        if (count < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            ::close(fd);
            return fail(support::system_error_text(error));
        }
        filled += static_cast<std::size_t>(count);
    }
    ::close(fd);
    if (filled > kMigrationFileLimit) {
        return fail(std::string("Migration file is too large"));
    }
    content.resize(filled);
    return content;
}

Result<void, std::string> check_existing_store_file(const std::filesystem::path& folder,
                                                    std::string_view file_name) {
    auto content = support::read_whole_file_if_present((folder / file_name).string());
    if (!content.ok()) {
        return fail(std::move(content).error());
    }
    // What the store would read as empty, and a save would then replace.
    if (content.value() && !parse_store_text(*content.value()).has_value()) {
        std::string text = "Existing ";
        text.append(file_name).append(" is invalid; migration stopped");
        return fail(std::move(text));
    }
    return {};
}

}  // namespace

Result<std::optional<Json>, std::string> read_value(const std::filesystem::path& folder,
                                                    std::string_view file_name,
                                                    std::string_view key) {
    const std::filesystem::path path = folder / file_name;
    struct stat looked_at {};
    if (::lstat(path.c_str(), &looked_at) != 0) {
        if (errno == ENOENT) {
            return std::optional<Json>();
        }
        return fail(support::system_error_text(errno));
    }
    if (!S_ISREG(looked_at.st_mode) ||
        static_cast<std::uintmax_t>(looked_at.st_size) > kMigrationFileLimit) {
        return fail(not_regular_text(file_name));
    }
    auto content = read_source(path, file_name, looked_at);
    if (!content.ok()) {
        return fail(std::move(content).error());
    }
    const SourceJson document = SourceJson::parse(content.value(), nullptr, false);
    if (document.is_discarded()) {
        return fail("Invalid JSON in " + std::string(file_name));
    }
    if (!document.is_object() || !document.contains(key)) {
        return std::optional<Json>();
    }
    auto value = accepted_value(key, document[std::string(key)]);
    if (!value) {
        return fail(invalid_text(key, file_name));
    }
    return std::optional<Json>(std::move(*value));
}

Result<bool, std::string> restore_missing(Store& store, std::string_view key, Json value) {
    // The page may set the same key at any moment: the test and the set are one step, and the
    // rollback leaves a value that the page set meanwhile.
    if (!store.insert_if_absent(key, value)) {
        return false;
    }
    auto saved = store.save();
    if (!saved.ok()) {
        store.remove_if_holding(key, value);
        return fail(std::move(saved).error());
    }
    return true;
}

Result<std::optional<std::uint32_t>, std::string> migrate_direct_data(MigrationPlatform& platform) {
    auto picked = platform.pick_folder();
    if (!picked.ok()) {
        return fail(std::move(picked).error());
    }
    if (!picked.value()) {
        return std::optional<std::uint32_t>();
    }
    const std::filesystem::path folder = *picked.value();

    std::array<std::optional<Json>, kImportTable.size()> values;
    for (std::size_t row = 0; row < kImportTable.size(); ++row) {
        auto value = read_value(folder, kImportTable[row].file_name, kImportTable[row].key);
        if (!value.ok()) {
            return fail(std::move(value).error());
        }
        values[row] = std::move(value).value();
    }
    if (!values[0] && !values[1] && !values[2]) {
        return fail(std::string("No supported Cobblestrand settings found in the selected folder"));
    }

    auto data_directory = platform.app_data_directory();
    if (!data_directory.ok()) {
        return fail(std::move(data_directory).error());
    }
    for (const ImportRow& row : kImportTable) {
        auto checked = check_existing_store_file(data_directory.value(), row.file_name);
        if (!checked.ok()) {
            return fail(std::move(checked).error());
        }
    }

    std::uint32_t restored = 0;
    for (std::size_t row = 0; row < kImportTable.size(); ++row) {
        if (!values[row]) {
            continue;
        }
        auto store = platform.open_store(kImportTable[row].file_name);
        if (!store.ok()) {
            return fail(std::move(store).error());
        }
        auto written =
            restore_missing(*store.value(), kImportTable[row].key, std::move(*values[row]));
        if (!written.ok()) {
            return fail(std::move(written).error());
        }
        restored += written.value() ? 1 : 0;
    }
    return std::optional<std::uint32_t>(restored);
}

commands::Reply migrate_direct_data_reply(MigrationPlatform& platform) {
    auto result = migrate_direct_data(platform);
    if (!result.ok()) {
        return commands::Reply::error(error::AppError::io(std::move(result).error()));
    }
    if (!result.value()) {
        return commands::Reply::value("null");
    }
    std::string count;
    support::append_integer(count, static_cast<std::uint64_t>(*result.value()));
    return commands::Reply::value(std::move(count));
}

}  // namespace cobblestrand::storage
