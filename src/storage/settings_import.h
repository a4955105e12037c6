// Importing the language, the onboarding state and the recent files from the data folder of an
// earlier installation, without overwriting anything already set.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "commands/reply.h"
#include "error/result.h"
#include "storage/store.h"

namespace cobblestrand::storage {

// A source file larger than this is refused.
inline constexpr std::uintmax_t kMigrationFileLimit = 1'048'576;

// What the import needs of the shell.
class MigrationPlatform {
  public:
    virtual ~MigrationPlatform() = default;

    // Shows the folder picker and waits for the user: the chosen folder, nothing when cancelled,
    // or the error text when the choice is no file-system path.
    virtual Result<std::optional<std::filesystem::path>, std::string> pick_folder() = 0;
    virtual Result<std::filesystem::path, std::string> app_data_directory() = 0;
    // The store of the file name that the page uses too.
    virtual Result<std::shared_ptr<Store>, std::string> open_store(std::string_view file_name) = 0;
};

// The accepted value of `key` in `folder`/`file_name`, nothing when the file or the key is absent,
// or the failure's message.
Result<std::optional<Json>, std::string> read_value(const std::filesystem::path& folder,
                                                    std::string_view file_name,
                                                    std::string_view key);

// Sets `key` and saves the store, unless the store holds the key already (then nothing is
// written); a failed save takes the key out again, unless it holds another value by then. Answers
// whether the value was written.
Result<bool, std::string> restore_missing(Store& store, std::string_view key, Json value);

// The whole import: nothing when the user cancelled, else the number of settings restored.
Result<std::optional<std::uint32_t>, std::string> migrate_direct_data(MigrationPlatform& platform);

// The import's answer to the page: a number, null, or an IoError with the failure's message.
commands::Reply migrate_direct_data_reply(MigrationPlatform& platform);

}  // namespace cobblestrand::storage
