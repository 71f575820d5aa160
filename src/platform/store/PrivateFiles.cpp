/*
 * Makes folders and replaces files with POSIX calls, setting each mode again after creation
 * because the umask filters the one given to mkdir or open. Both functions stop at the first
 * failure and return false with the system's message in the error text. On success that text is
 * left as it was.
 */
#include "platform/store/PrivateFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace engine {

namespace fs = std::filesystem;

bool makePrivateDirectories(const fs::path& dir, std::string& error) {
  fs::path current;
  // For /a/b this visits /, /a, then /a/b.
  for (const fs::path& part : dir) {
    current /= part;
    if (part.empty()) continue;  // after a trailing slash
    std::error_code ec;
    if (fs::is_directory(current, ec)) continue;
    if (::mkdir(current.c_str(), 0700) == 0) {
      // mkdir's mode passes through the umask, which may have taken owner bits too.
      if (::chmod(current.c_str(), 0700) != 0) {
        error = "cannot set mode 0700 on " + current.string() + ": " + std::strerror(errno);
        return false;
      }
      continue;
    }
    // Saved first because is_directory may change errno.
    const int err = errno;
    // Made meanwhile by another process.
    if (err == EEXIST && fs::is_directory(current, ec)) continue;
    error = "cannot create directory " + current.string() + ": " + std::strerror(err);
    return false;
  }
  return true;
}

bool writePrivateFile(const fs::path& file, std::span<const uint8_t> bytes, std::string& error) {
  const fs::path part = file.string() + ".part";
  const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = "cannot create " + part.string() + ": " + std::strerror(errno);
    return false;
  }
  // A leftover part file keeps its old mode through open, so the mode is set here before any byte
  // is written.
  bool ok = ::fchmod(fd, 0600) == 0;
  std::size_t done = 0;
  while (ok && done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  int err = ok ? 0 : errno;
  // Closing can report a delayed write error; an earlier error takes precedence.
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && std::rename(part.c_str(), file.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    error = "cannot write " + file.string() + ": " + std::strerror(err);
    ::unlink(part.c_str());
  }
  return ok;
}

}  // namespace engine
