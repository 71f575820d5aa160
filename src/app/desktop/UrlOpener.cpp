#include "app/desktop/UrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>

#include "platform/core/Log.h"

extern char** environ;

namespace savanna::desktop {

bool openableUrl(const std::string& url) {
  auto starts = [&](const char* p) { return url.rfind(p, 0) == 0; };
  if (!starts("http://") && !starts("https://")) return false;
  for (unsigned char c : url)
    if (c < 0x21 || c == 0x7F) return false;
  return url.size() > 8;
}

bool openUrl(const std::string& url) {
  if (!openableUrl(url)) {
    engine::Log::warning("not opening \"" + url + "\": only http and https addresses are opened");
    return false;
  }
  std::string prog = "xdg-open";
  char* argv[] = {prog.data(), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid = 0;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 0, 0);
  int rc = posix_spawnp(&pid, "xdg-open", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    engine::Log::warning("could not start xdg-open to open " + url);
    return false;
  }
  return true;
}

void reapOpeners() {
  int status = 0;
  while (waitpid(-1, &status, WNOHANG) > 0) {
  }
}

}  // namespace savanna::desktop
