// Opens web addresses with the desktop's handler (xdg-open), started through
// posix_spawn with an argument vector, never a shell. Only http and https
// addresses are opened.
#pragma once

#include <string>

namespace savanna::desktop {

// True when `url` is an http or https address without control characters.
[[nodiscard]] bool openableUrl(const std::string& url);
// Starts the handler; false (and nothing started) for a refused address or a failed start.
bool openUrl(const std::string& url);
// Collects handlers that have finished (called once a frame by the host).
void reapOpeners();

}  // namespace savanna::desktop
