// Opens web addresses with the desktop's handler (xdg-open), started through
// posix_spawn with an argument vector, never a shell. Only http and https
// addresses are opened.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace savanna::desktop {

// True when `url` is an http or https address without control characters.
[[nodiscard]] bool openableUrl(const std::string& url);
// Starts the handler; false (and nothing started) for a refused address or a failed start.
bool openUrl(const std::string& url);
// Collects handlers that have finished (called once a frame by the host).
void reapOpeners();

// Starts `argv` (looked up on PATH) with standard input and output on
// /dev/null, standard error shared, and no other descriptor of ours: a
// driver script, a pipe or the store's lock never reach the child, whether
// or not they were opened close-on-exec. Returns the child's id, or -1.
pid_t spawnDetached(const std::vector<std::string>& argv);

}  // namespace savanna::desktop
