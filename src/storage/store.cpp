/*
 * Holds each settings file as a JSON object in memory and moves it to and from disk as a whole.
 * Opening runs from the registry through load and read_entries to parse_store_text; saving runs
 * through store_text to an atomic write. Edits change only entries_ under mutex_, so they reach
 * the disk with the next save. Save and reload take file_mutex_ first and mutex_ second.
 */
#include "storage/store.h"

#include "storage/atomic_file.h"
#include "support/file_io.h"

namespace cobblestrand::storage {
namespace {

Result<Json, std::string> read_entries(const std::filesystem::path& file) {
    auto content = support::read_whole_file_if_present(file.string());
    if (!content.ok()) {
        return fail(std::move(content).error());
    }
    if (!content.value()) {
        return Json::object();
    }
    return parse_store_text(*content.value()).value_or(Json::object());
}

}  // namespace

Store::Store(std::filesystem::path file) : file_(std::move(file)) {}

Result<std::shared_ptr<Store>, std::string> Store::load(std::filesystem::path file) {
    auto store = std::make_shared<Store>(std::move(file));
    auto entries = read_entries(store->file_);
    if (!entries.ok()) {
        return fail(std::move(entries).error());
    }
    // No other thread can hold the store yet, so entries_ is filled without its lock.
    store->entries_ = std::move(entries).value();
    return store;
}

bool Store::has(std::string_view key) const {
    const std::lock_guard lock(mutex_);
    return entries_.contains(key);
}

std::optional<Json> Store::get(std::string_view key) const {
    const std::lock_guard lock(mutex_);
    const auto found = entries_.find(key);
    if (found == entries_.end()) {
        return std::nullopt;
    }
    return *found;
}

void Store::set(std::string_view key, Json value) {
    const std::lock_guard lock(mutex_);
    // A key already present keeps its place in the file's order; a new one goes to the end.
    entries_[std::string(key)] = std::move(value);
}

// Check and write share one lock. A key holding null counts as present and is left alone.
bool Store::insert_if_absent(std::string_view key, Json value) {
    const std::lock_guard lock(mutex_);
    if (entries_.contains(key)) {
        return false;
    }
    entries_[std::string(key)] = std::move(value);
    return true;
}

bool Store::remove(std::string_view key) {
    const std::lock_guard lock(mutex_);
    return entries_.erase(std::string(key)) > 0;
}

// Lets a caller undo its own insert: if it put in 1 and the key holds 2 by now, the 2 stays.
bool Store::remove_if_holding(std::string_view key, const Json& value) {
    const std::lock_guard lock(mutex_);
    const auto found = entries_.find(key);
    if (found == entries_.end() || *found != value) {
        return false;
    }
    entries_.erase(found);
    return true;
}

void Store::clear() {
    const std::lock_guard lock(mutex_);
    entries_ = Json::object();
}

std::vector<std::string> Store::keys() const {
    const std::lock_guard lock(mutex_);
    std::vector<std::string> keys;
    for (const auto& [key, value] : entries_.items()) {
        keys.push_back(key);
    }
    return keys;
}

std::vector<Json> Store::values() const {
    const std::lock_guard lock(mutex_);
    return std::vector<Json>(entries_.begin(), entries_.end());
}

// Pairs are copied under one lock, so they belong together; separate calls to keys and values
// could straddle an edit.
std::vector<std::pair<std::string, Json>> Store::entries() const {
    const std::lock_guard lock(mutex_);
    std::vector<std::pair<std::string, Json>> entries;
    for (const auto& [key, value] : entries_.items()) {
        entries.emplace_back(key, value);
    }
    return entries;
}

std::size_t Store::length() const {
    const std::lock_guard lock(mutex_);
    return entries_.size();
}

Result<void, std::string> Store::save() const {
    // The content is taken while the file is held, so the save that renames last wrote the
    // newer content; the entries are free again before the slow write begins.
    const std::lock_guard file_lock(file_mutex_);
    std::string text;
    {
        const std::lock_guard lock(mutex_);
        text = store_text(entries_);
    }
    std::error_code error;
    // A bare file name has no folder to create, and error then stays clear. A folder that exists
    // already is no error either.
    if (file_.has_parent_path()) {
        std::filesystem::create_directories(file_.parent_path(), error);
    }
    if (error) {
        return fail(support::system_error_text(error.value()));
    }
    return write_file_atomically(file_, text);
}

// The file is read before mutex_ is taken, so other calls need not wait for the disk, and a failed
// read leaves memory as it was. Success drops unsaved edits, including those made during the read.
Result<void, std::string> Store::reload() {
    const std::lock_guard file_lock(file_mutex_);
    auto entries = read_entries(file_);
    if (!entries.ok()) {
        return fail(std::move(entries).error());
    }
    const std::lock_guard lock(mutex_);
    entries_ = std::move(entries).value();
    return {};
}

bool is_bare_file_name(std::string_view name) {
    // The length 3 is given because the set contains a NUL, at which a plain C string would end.
    // "a.json" passes; "a/b.json" and ".." do not.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

StoreRegistry::StoreRegistry(DirectoryLookup data_directory)
    : data_directory_(std::move(data_directory)) {}

Result<std::shared_ptr<Store>, std::string> StoreRegistry::open(std::string_view file_name) {
    if (!is_bare_file_name(file_name)) {
        std::string text =
            "Store file names must be bare file names inside the application data folder: \"";
        text.append(file_name).append("\"");
        return fail(std::move(text));
    }
    // Held across the load, so two first opens of one name cannot create two stores that overwrite
    // each other's saves. The directory lookup runs under it too and must not call back into the
    // registry.
    const std::lock_guard lock(mutex_);
    if (const auto found = stores_.find(file_name); found != stores_.end()) {
        return found->second;
    }
    auto directory = data_directory_();
    if (!directory.ok()) {
        return fail(std::move(directory).error());
    }
    auto store = Store::load(directory.value() / file_name);
    // A failed load is not remembered, so the next open tries again.
    if (store.ok()) {
        stores_.emplace(std::string(file_name), store.value());
    }
    return store;
}

std::shared_ptr<Store> StoreRegistry::find(std::string_view file_name) const {
    const std::lock_guard lock(mutex_);
    const auto found = stores_.find(file_name);
    return found == stores_.end() ? nullptr : found->second;
}

}  // namespace cobblestrand::storage
