// Where the game keeps its data, and the lock that keeps a second process out
// of it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace savanna::app {

// The game's folder of one kind in the user's home, by the XDG rule:
// $`variable`/savanna-hunt when that is an absolute path, otherwise
// ~/`fallback`/savanna-hunt ("XDG_DATA_HOME" with ".local/share",
// "XDG_CONFIG_HOME" with ".config", "XDG_CACHE_HOME" with ".cache"). Nothing
// when no home is known either.
[[nodiscard]] std::optional<std::filesystem::path> userDir(const char* variable,
                                                           const char* fallback);

// `override` when given; otherwise $XDG_DATA_HOME/savanna-hunt, then
// ~/.local/share/savanna-hunt. Nothing when no home is known either.
[[nodiscard]] std::optional<std::filesystem::path> resolveDataDir(
    const std::optional<std::filesystem::path>& override);

// An exclusive lock on the data directory itself, held while the object lives.
// A second process asking for the same directory is refused at once.
class DataDirLock {
 public:
  enum class Result { Locked, Busy, Unavailable };

  DataDirLock() = default;
  ~DataDirLock();
  DataDirLock(const DataDirLock&) = delete;
  DataDirLock& operator=(const DataDirLock&) = delete;

  // Creates the directory and its missing parents (mode 0700; an existing one
  // keeps its mode, with a warning when others may use it) and takes the lock.
  // Busy: another process holds it. Unavailable: the directory cannot be made
  // or opened; `error` says why.
  Result acquire(const std::filesystem::path& dir, std::string& error);
  [[nodiscard]] bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace savanna::app
