// `savanna prefs list|get KEY|set KEY KIND VALUE|reset --yes`: the preference
// store from the command line, under the same data-directory lock as the game.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace savanna::app {

struct PrefsRequest {
  std::string action;             // list, get, set, reset
  std::vector<std::string> args;  // get: KEY; set: KEY KIND VALUE
  bool yes = false;               // reset confirmed
  bool force = false;             // set: allowed to change the kind of an existing key
};

// Returns the exit status: 0 done, 1 failed at run time (a write the store could
// not make, a kind change without `force`), 2 bad arguments.
int runPrefsCommand(const std::optional<std::filesystem::path>& dataDir,
                    const PrefsRequest& request, std::ostream& out, std::ostream& err);

}  // namespace savanna::app
