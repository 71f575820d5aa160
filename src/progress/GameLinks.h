// The addresses and the identifier the game opens pages with: the
// privacy-policy page, the app store's host and this application's
// identifier. One process-wide holder, filled from the content at start-up
// and read by every screen that opens one of these pages.
#pragma once

#include <string>
#include <string_view>

namespace engine {
class Services;
}  // namespace engine

namespace savanna {

struct GameLinks {
  // The app store's address used until the content names another.
  static constexpr std::string_view kDefaultStoreHost = "https://play.google.com";
  // The path of the store's app-details page; the query key "id" names the application.
  static constexpr std::string_view kAppDetailsPath = "/store/apps/details";

  std::string privacyPolicyUrl;                            // "" opens nothing
  std::string storeHost = std::string(kDefaultStoreHost);  // in front of kAppDetailsPath
  std::string applicationId;  // "" means the identifier the host reports

  // The links of this process. Like every process static they start afresh with
  // each new engine, so set them once the engine exists.
  [[nodiscard]] static const GameLinks& current();
  // Replaces the links of this process.
  static void set(GameLinks links);

  // This application's identifier: applicationId, or the host's when that is empty.
  [[nodiscard]] std::string appIdentifier(const engine::Services& services) const;
  // The store's app-details page for this application, its identifier percent-encoded
  // so that it can never add query keys or a fragment.
  [[nodiscard]] std::string appDetailsUrl(const engine::Services& services) const;
};

}  // namespace savanna
