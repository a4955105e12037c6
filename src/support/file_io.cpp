#include "support/file_io.h"

#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>
#include <random>

#include "support/file_descriptor.h"
#include "support/memory_hint.h"
#include "support/number_text.h"
#include "support/temporary_name.h"

namespace cobblestrand::support {

namespace {

// A temporary name already taken (by chance, or by a writer that died) is tried again anew.
constexpr int kTemporaryNameAttempts = 8;

bool has_nul(std::string_view path) { return path.find('\0') != std::string_view::npos; }

Result<void, std::string> write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return fail(system_error_text(errno));
        }
        if (written == 0) {
            return fail(std::string(kShortWriteText));
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

// One read, retried when interrupted: the number of bytes read, 0 at the end of the file.
Result<std::size_t, std::string> read_some(int fd, char* data, std::size_t size) {
    for (;;) {
        const ssize_t got = ::read(fd, data, size);
        if (got >= 0) {
            return static_cast<std::size_t>(got);
        }
        if (errno != EINTR) {
            return fail(system_error_text(errno));
        }
    }
}

// Follows a chain of symbolic links to the path of the final entry, which may not exist yet.
std::string resolve_links(const std::string& path) {
    std::string current = path;
    for (int hop = 0; hop < 40; ++hop) {
        char target[4096];
        const ssize_t length = ::readlink(current.c_str(), target, sizeof target);
        if (length < 0 || static_cast<std::size_t>(length) >= sizeof target) {
            return current;
        }
        std::string next(target, static_cast<std::size_t>(length));
        if (next.empty()) {
            return current;
        }
        if (next.front() != '/') {
            const auto slash = current.rfind('/');
            next =
                (slash == std::string::npos ? std::string() : current.substr(0, slash + 1)) + next;
        }
        current = std::move(next);
    }
    return path;
}

// The longest file name that `folder` takes, as the file system there says.
std::size_t name_limit_of(const std::string& folder) {
    const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<std::size_t>(limit) : kCommonNameLimit;
}

std::string temporary_path_beside(const std::string& target) {
    static std::atomic<unsigned> counter{0};
    thread_local std::mt19937_64 random{std::random_device{}()};
    const auto slash = target.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string unique;
    append_integer(unique, static_cast<std::uint64_t>(random() ^ counter.fetch_add(1)));
    const std::size_t limit = name_limit_of(folder.empty() ? "." : folder);
    return folder + temporary_name_beside(name, unique, limit);
}

void sync_folder_of(const std::string& target) {
    const auto slash = target.rfind('/');
    const std::string folder =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
    FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.valid()) {
        ::fsync(fd.get());
    }
}

}  // namespace

std::string system_error_text(int error_number) {
    static const locale_t english = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    std::string text =
        english != static_cast<locale_t>(0) ? ::strerror_l(error_number, english) : "Unknown error";
    text += " (os error ";
    append_integer(text, static_cast<std::int64_t>(error_number));
    text += ")";
    return text;
}

std::string not_regular_file_text(std::string_view path) {
    while (!path.empty() && path.back() == '/') {
        path.remove_suffix(1);
    }
    const auto slash = path.rfind('/');
    std::string text(slash == std::string_view::npos ? path : path.substr(slash + 1));
    text += " is not a regular file (a pipe, socket or device)";
    return text;
}

Result<std::string, std::string> read_whole_file(std::string_view path_text) {
    auto content = read_whole_file_if_present(path_text);
    if (!content.ok()) {
        return fail(std::move(content).error());
    }
    if (!content.value().has_value()) {
        return fail(system_error_text(ENOENT));
    }
    return std::move(*content.value());
}

Result<std::optional<std::string>, std::string> read_whole_file_if_present(
    std::string_view path_text) {
    if (has_nul(path_text)) {
        return fail(std::string(kNulInPathText));
    }
    const std::string path(path_text);
    // Non-blocking open: opening a pipe without a writer must not wait.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid()) {
        if (errno == ENOENT) {
            return std::optional<std::string>();
        }
        return fail(system_error_text(errno));
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        return fail(system_error_text(errno));
    }
    if (S_ISDIR(info.st_mode)) {
        return fail(system_error_text(EISDIR));
    }
    if (!S_ISREG(info.st_mode)) {
        return fail(not_regular_file_text(path));
    }
    std::string content;
    try {
        content.reserve(static_cast<std::size_t>(info.st_size));
        prefer_huge_pages(content.data(), content.capacity());
        content.resize(static_cast<std::size_t>(info.st_size));
        std::size_t filled = 0;
        while (filled < content.size()) {
            const auto got = read_some(fd.get(), content.data() + filled, content.size() - filled);
            if (!got.ok()) {
                return fail(got.error());
            }
            if (got.value() == 0) {
                break;
            }
            filled += got.value();
        }
        // The file may have grown since, or report no size at all (as files under /proc do):
        // read on in pieces until its end, without moving what is already read for nothing.
        if (filled == content.size()) {
            char piece[65536];
            for (;;) {
                const auto got = read_some(fd.get(), piece, sizeof piece);
                if (!got.ok()) {
                    return fail(got.error());
                }
                if (got.value() == 0) {
                    break;
                }
                content.append(piece, got.value());
                filled += got.value();
            }
        }
        content.resize(filled);
    } catch (const std::bad_alloc&) {
        return fail(system_error_text(ENOMEM));
    } catch (const std::length_error&) {
        return fail(system_error_text(ENOMEM));
    }
    return std::optional<std::string>(std::move(content));
}

Result<void, std::string> replace_file_content(std::string_view path_text, std::string_view bytes) {
    if (has_nul(path_text)) {
        return fail(std::string(kNulInPathText));
    }
    const std::string target = resolve_links(std::string(path_text));

    // Only a regular file is written: a pipe, socket or device is refused before it is even
    // opened, since writing to one may wait on another process for ever (and opening a device
    // may act on it). A folder is left to the open below, which names it.
    if (struct stat info{};
        ::stat(target.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
        return fail(not_regular_file_text(path_text));
    }

    // An existing target must accept writing before anything is replaced: a read-only file is
    // refused as it would be by writing it directly.
    bool exists = false;
    mode_t mode = 0666;
    {
        FileDescriptor probe(::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
        if (!probe.valid()) {
            if (errno != ENOENT) {
                return fail(system_error_text(errno));
            }
        } else {
            struct stat info {};
            if (::fstat(probe.get(), &info) != 0) {
                return fail(system_error_text(errno));
            }
            if (!S_ISREG(info.st_mode)) {
                return fail(not_regular_file_text(path_text));
            }
            exists = true;
            mode = info.st_mode & 07777;
        }
    }

    // The old content stays untouched until the new one is whole on the disk: where no temporary
    // file can be made beside the target (a full disk, a folder the user may not write to), the
    // answer is the system's error, never a write in place that could leave only a fragment.
    std::string temporary;
    FileDescriptor fd;
    int open_error = 0;
    for (int attempt = 0; attempt < kTemporaryNameAttempts && !fd.valid(); ++attempt) {
        temporary = temporary_path_beside(target);
        fd.reset(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                        exists ? mode : 0666));
        open_error = errno;
        if (!fd.valid() && open_error != EEXIST) {
            break;
        }
    }
    if (!fd.valid()) {
        return fail(system_error_text(open_error));
    }
    if (exists) {
        ::fchmod(fd.get(), mode);
    }
    auto discard = [&temporary] { ::unlink(temporary.c_str()); };
    if (auto written = write_all(fd.get(), bytes); !written.ok()) {
        discard();
        return written;
    }
    if (::fsync(fd.get()) != 0 || fd.close() != 0) {
        const int error = errno;
        discard();
        return fail(system_error_text(error));
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        discard();
        return fail(system_error_text(error));
    }
    sync_folder_of(target);
    return {};
}

}  // namespace cobblestrand::support
