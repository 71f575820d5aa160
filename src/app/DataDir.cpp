#include "app/DataDir.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "platform/core/Log.h"
#include "platform/store/PrivateFiles.h"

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
  // Only what is made here gets a mode; a folder the player chose keeps its own.
  if (!engine::makePrivateDirectories(dir, error)) return Result::Unavailable;
  // The lock is held on the folder itself: a lock file could be deleted while
  // the game runs and a second process would then lock a new one.
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot open the data directory " + dir.string() + ": " + std::strerror(errno);
    return Result::Unavailable;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) {
      error = "another savanna process is using the data directory " + dir.string();
      return Result::Busy;
    }
    error = "cannot lock the data directory " + dir.string() + ": " + std::strerror(err);
    return Result::Unavailable;
  }
  struct stat st {};
  if (::fstat(fd, &st) == 0 && (st.st_mode & 077) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    engine::Log::warning("the data directory " + dir.string() + " is open to other users (mode " +
                         mode + "): they can " + ((st.st_mode & 022) != 0 ? "change" : "read") +
                         " the saved game in it");
  }
  fd_ = fd;
  return Result::Locked;
}

}  // namespace savanna::app
