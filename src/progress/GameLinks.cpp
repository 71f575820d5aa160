/*
 * Holds the process-wide links and builds the store page address from them. Setting replaces the
 * whole struct, so a field the caller leaves untouched goes back to its default.
 */
#include "progress/GameLinks.h"

#include <cstdio>
#include <utility>

#include "platform/core/ProcessStatic.h"
#include "platform/core/Services.h"

namespace savanna {

namespace {

engine::ProcessStatic<GameLinks>& links() {
  // Never destroyed, so scripts torn down at exit may still read it.
  static auto* current = new engine::ProcessStatic<GameLinks>{GameLinks{}};
  return *current;
}

std::string encodeQueryValue(std::string_view value) {
  std::string out;
  // Unsigned, so a byte above 127 does not turn negative and print as more than two hex digits.
  for (unsigned char c : value) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                            (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out += static_cast<char>(c);
    } else {
      // Room for the percent sign, two hex digits and the terminating null: a space becomes %20.
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      out += escaped;
    }
  }
  return out;
}

}  // namespace

const GameLinks& GameLinks::current() {
  return links().get();
}

void GameLinks::set(GameLinks value) {
  links() = std::move(value);
}

std::string GameLinks::appIdentifier(const engine::Services& services) const {
  return applicationId.empty() ? services.appIdentifier() : applicationId;
}

std::string GameLinks::appDetailsUrl(const engine::Services& services) const {
  // The path brings its own leading slash, so a host ending in one would double it.
  return storeHost + std::string(kAppDetailsPath) +
         "?id=" + encodeQueryValue(appIdentifier(services));
}

}  // namespace savanna
