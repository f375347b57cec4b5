// The data dir's lock file (flock: released by the kernel when the process ends, however it ends) and
// the checks that the dir is a place where files can be made and written.
#include "platform/store/DataDirLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace shoreline {

namespace {

std::string Why(int error) { return std::strerror(error); }

// The game writes by making new files and renaming them, so a dir passes only if that works.
std::optional<std::string> ProbeWrite(const std::filesystem::path& dir) {
    std::filesystem::path probe = dir / (".shoreline-probe-" + std::to_string(::getpid()));
    int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return "cannot create files in it (" + Why(errno) + ")";
    const bool wrote = ::write(fd, "x", 1) == 1;
    const int writeError = errno;
    ::close(fd);
    ::unlink(probe.c_str());
    if (!wrote) return "cannot write files in it (" + Why(writeError) + ")";
    return std::nullopt;
}

} // namespace

DataDirLock::~DataDirLock() { Release(); }

void DataDirLock::Release() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

std::optional<std::string> DataDirLock::Problem(const std::filesystem::path& dir) {
    std::error_code ec;
    const auto status = std::filesystem::status(dir, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) return ec.message();
    if (!std::filesystem::exists(status)) return std::nullopt;
    if (!std::filesystem::is_directory(status)) return "it is not a directory";
    return ProbeWrite(dir);
}

DataDirLock::Result DataDirLock::Acquire(const std::filesystem::path& dir, std::string& message) {
    Release();
    auto unusable = [&](const std::string& reason) {
        message = "shoreline: cannot use the data dir " + dir.string() + ": " + reason;
        return Result::Unusable;
    };
    if (auto problem = Problem(dir)) return unusable(*problem);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return unusable("cannot create it (" + ec.message() + ")");
    if (auto problem = Problem(dir)) return unusable(*problem);
    const std::filesystem::path file = dir / kLockFileName;
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return unusable("cannot open its lock file " + file.string() + " (" + Why(errno) + ")");
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) {
            message = "Shoreline is already running with " + dir.string();
            return Result::Busy;
        }
        return unusable("cannot lock " + file.string() + " (" + Why(error) + ")");
    }
    m_fd = fd;
    return Result::Ok;
}

} // namespace shoreline
