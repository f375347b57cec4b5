// File-level chores shared by the stores: reading a whole file, writing one atomically,
// and setting an unreadable file aside so player data is never overwritten.
#include "platform/store/StoreFiles.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace shoreline {

namespace {

std::string ErrnoText(std::string_view what, const std::filesystem::path& file) {
    return std::string(what) + " " + file.string() + ": " + std::strerror(errno);
}

bool WriteFully(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

} // namespace

bool StoreFiles::SyncDirectory(const std::filesystem::path& dir, std::string& error) {
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = ErrnoText("cannot open directory", dir);
        return false;
    }
    bool ok = ::fsync(fd) == 0;
    if (!ok) error = ErrnoText("cannot fsync directory", dir);
    ::close(fd);
    return ok;
}

namespace {

bool PathTaken(const std::filesystem::path& base, std::span<const std::string_view> suffixes) {
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(base, ec))) return true;
    for (std::string_view suffix : suffixes) {
        std::filesystem::path p = base;
        p += suffix;
        if (std::filesystem::exists(std::filesystem::symlink_status(p, ec))) return true;
    }
    return false;
}

} // namespace

StoreFiles::ReadResult StoreFiles::ReadAll(const std::filesystem::path& file, std::string& bytes,
                                           std::string& error) {
    bytes.clear();
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return ReadResult::Missing;
        error = ErrnoText("cannot open", file);
        return ReadResult::Failed;
    }
    char buffer[16384];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            error = ErrnoText("cannot read", file);
            ::close(fd);
            return ReadResult::Failed;
        }
        bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return ReadResult::Ok;
}

bool StoreFiles::WriteAtomically(const std::filesystem::path& file, std::string_view bytes,
                                 std::string& error) {
    std::filesystem::path temp = file;
    temp += ".tmp";
    // A file the player made read-only stays as it is; any other keeps its permissions.
    mode_t mode = 0644;
    struct stat current {};
    if (::lstat(file.c_str(), &current) == 0 && S_ISREG(current.st_mode)) {
        if (!(current.st_mode & S_IWUSR)) {
            errno = EACCES;
            error = file.string() + " is read-only; it is not replaced";
            return false;
        }
        mode = current.st_mode & 07777;
    }
    // A leftover temp file, or a link planted under its name, is removed rather than written through:
    // O_EXCL|O_NOFOLLOW refuses anything that is already there.
    if (::unlink(temp.c_str()) != 0 && errno != ENOENT) {
        error = ErrnoText("cannot remove the old", temp);
        return false;
    }
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
        error = ErrnoText("cannot create", temp);
        return false;
    }
    ::fchmod(fd, mode); // not narrowed by the umask
    bool ok = WriteFully(fd, bytes);
    if (!ok) error = ErrnoText("cannot write", temp);
    if (ok && ::fsync(fd) != 0) {
        error = ErrnoText("cannot fsync", temp);
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        error = ErrnoText("cannot close", temp);
        ok = false;
    }
    if (ok && ::rename(temp.c_str(), file.c_str()) != 0) {
        error = ErrnoText("cannot rename onto", file);
        ok = false;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // The rename is only durable once the directory entry is on disk.
    return SyncDirectory(file.parent_path(), error);
}

std::filesystem::path StoreFiles::MoveAside(const std::filesystem::path& file,
                                            std::span<const std::string_view> companionSuffixes,
                                            std::string& error) {
    std::filesystem::path base = file;
    base += ".corrupt-" + Timestamp();
    // Two set-asides within one second must not clobber each other.
    std::filesystem::path target = base;
    for (int n = 2; PathTaken(target, companionSuffixes); ++n) {
        target = base;
        target += '-'; // appended in two steps: GCC 12 warns falsely on "-" + to_string
        target += std::to_string(n);
    }

    std::error_code ec;
    bool movedMain = false;
    if (std::filesystem::exists(std::filesystem::symlink_status(file, ec))) {
        std::filesystem::rename(file, target, ec);
        if (ec) {
            error = "cannot move " + file.string() + " to " + target.string() + ": " + ec.message();
            return {};
        }
        movedMain = true;
    }
    for (std::string_view suffix : companionSuffixes) {
        std::filesystem::path from = file;
        from += suffix;
        if (!std::filesystem::exists(std::filesystem::symlink_status(from, ec))) continue;
        std::filesystem::path to = target;
        to += suffix;
        std::filesystem::rename(from, to, ec);
        if (ec) {
            error = "cannot move " + from.string() + " to " + to.string() + ": " + ec.message();
            return {};
        }
    }
    std::string syncError; // the renames happened; a lost directory sync only risks seeing the old names
    SyncDirectory(file.parent_path(), syncError);
    return movedMain ? target : std::filesystem::path{};
}

std::string StoreFiles::Timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%S", &local);
    return text;
}

} // namespace shoreline
