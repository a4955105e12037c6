// The key-value stores behind the settings files: one JSON object per file in the application
// data directory, shared by the page (through the store plug-in) and the settings import.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "error/result.h"
#include "storage/store_text.h"

namespace cobblestrand::storage {

// One store. Every operation may be called from any thread; the store is kept in memory and
// written to its file only by `save`.
class Store {
  public:
    // An empty store for `file`, which is neither read nor created.
    explicit Store(std::filesystem::path file);

    // The store as its file holds it. A missing file, or one whose content is not a JSON object
    // or nests too deeply (parse_store_text), gives an empty store; a file that exists but cannot
    // be read is an error (the system's text), so that a later save cannot replace settings that
    // were only unreadable.
    static Result<std::shared_ptr<Store>, std::string> load(std::filesystem::path file);

    const std::filesystem::path& file() const { return file_; }

    bool has(std::string_view key) const;
    std::optional<Json> get(std::string_view key) const;
    void set(std::string_view key, Json value);
    // Sets `key` unless it is there already, in one step, so that nobody's value set in between
    // is overwritten. Whether the value was set.
    bool insert_if_absent(std::string_view key, Json value);
    bool remove(std::string_view key);  // whether the key was there
    // Removes `key` only while it still holds `value`; whether it did.
    bool remove_if_holding(std::string_view key, const Json& value);
    void clear();
    std::vector<std::string> keys() const;
    std::vector<Json> values() const;
    std::vector<std::pair<std::string, Json>> entries() const;
    std::size_t length() const;

    // Writes the whole store as store_text words it, atomically; creates the folder when it is
    // missing. The store stays usable while the file is written: the content is taken first.
    Result<void, std::string> save() const;
    // Replaces what is in memory with what the file holds now.
    Result<void, std::string> reload();

  private:
    // Taken before `mutex_`, never the other way round: keeps two saves from renaming out of
    // order, and lets a reload read what a save under way writes.
    mutable std::mutex file_mutex_;
    mutable std::mutex mutex_;  // guards `entries_`
    std::filesystem::path file_;
    Json entries_ = Json::object();
};

// Whether `name` may name a store: a bare file name, without any folder part.
bool is_bare_file_name(std::string_view name);

// The stores of one run, by file name: every open of the same name yields the same store.
class StoreRegistry {
  public:
    using DirectoryLookup = std::function<Result<std::filesystem::path, std::string>()>;

    explicit StoreRegistry(DirectoryLookup data_directory);

    // The store of `file_name` in the data directory, loaded on its first open.
    Result<std::shared_ptr<Store>, std::string> open(std::string_view file_name);
    // The store of `file_name` when it has been opened already.
    std::shared_ptr<Store> find(std::string_view file_name) const;

  private:
    DirectoryLookup data_directory_;
    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<Store>, std::less<>> stores_;
};

}  // namespace cobblestrand::storage
