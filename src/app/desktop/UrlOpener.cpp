/*
 * Checks an address, hands it to a child process and returns without waiting, so success means
 * only that the child started. A finished child stays a zombie until reapOpeners collects it,
 * which is why that must be called repeatedly.
 */
#include "app/desktop/UrlOpener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cctype>

#include "platform/core/Log.h"

extern char** environ;

namespace savanna::desktop {

bool openableUrl(const std::string& url) {
  auto starts = [&](const char* p) { return url.rfind(p, 0) == 0; };
  if (!starts("http://") && !starts("https://")) return false;
  // Unsigned, so UTF-8 bytes from 0x80 up pass instead of comparing as negative; a space (0x20) is
  // refused.
  for (unsigned char c : url)
    if (c < 0x21 || c == 0x7F) return false;
  return url.size() > 8;
}

pid_t spawnDetached(const std::vector<std::string>& argv) {
  if (argv.empty()) return -1;
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  // These pointers borrow argv's strings, which must outlive the spawn call.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  // Whatever else is open here, inherited or not marked close-on-exec, stays ours.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

bool openUrl(const std::string& url) {
  if (!openableUrl(url)) {
    engine::Log::warning("not opening \"" + url + "\": only http and https addresses are opened");
    return false;
  }
  if (spawnDetached({"xdg-open", url}) < 0) {
    engine::Log::warning("could not start xdg-open to open " + url);
    return false;
  }
  return true;
}

void reapOpeners() {
  int status = 0;
  // Matches every child of the process, not just openers; stops at 0 (others still running) or -1
  // (none left).
  while (waitpid(-1, &status, WNOHANG) > 0) {
  }
}

}  // namespace savanna::desktop
