#include "app/DataDir.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace savanna::app {

namespace fs = std::filesystem;

std::optional<fs::path> userDir(const char* variable, const char* fallback) {
  const char* xdg = std::getenv(variable);
  if (xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / "savanna-hunt";
  const char* home = std::getenv("HOME");
  if (home && *home) return fs::path(home) / fallback / "savanna-hunt";
  return std::nullopt;
}

std::optional<fs::path> resolveDataDir(const std::optional<fs::path>& override) {
  if (override && !override->empty()) return *override;
  return userDir("XDG_DATA_HOME", ".local/share");
}

DataDirLock::~DataDirLock() {
  if (fd_ >= 0) ::close(fd_);
}

DataDirLock::Result DataDirLock::acquire(const fs::path& dir, std::string& error) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (!ec) fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
  const fs::path file = dir / "savanna.lock";
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = "cannot create " + file.string() + ": " + std::strerror(errno);
    return Result::Unavailable;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) {
      error = "another savanna process is using the data directory " + dir.string();
      return Result::Busy;
    }
    error = "cannot lock " + file.string() + ": " + std::strerror(err);
    return Result::Unavailable;
  }
  fd_ = fd;
  return Result::Locked;
}

}  // namespace savanna::app
