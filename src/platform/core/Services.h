// Operating-system facing services the game asks for: opening a URL, internet
// reachability, the application identifier, quitting, screen size and safe
// area. The engine records what is asked; a host (desktop, phone) acts on it.
#pragma once

#include <functional>
#include <string>

#include "platform/core/EventRecord.h"
#include "platform/core/HostSettings.h"
#include "platform/core/Math.h"

namespace engine {

enum class Reachability { NotReachable, ViaCarrierData, ViaLocalArea };

class Services {
 public:
  explicit Services(EventRecord& events, std::function<void(Event&)> stamp)
      : events_(events), stamp_(std::move(stamp)) {}

  // Records the request and hands the URL to the host, which opens it in the
  // browser without a shell. Empty URLs are ignored.
  void openURL(const std::string& url);
  void setUrlOpener(std::function<void(const std::string&)> opener) { opener_ = std::move(opener); }

  [[nodiscard]] Reachability reachability() const { return reachability_; }
  void setReachability(Reachability r) { reachability_ = r; }

  [[nodiscard]] const std::string& appIdentifier() const { return appId_; }
  void setAppIdentifier(std::string id) { appId_ = std::move(id); }

  // Keeps the screen from dimming or sleeping while the game runs (the host
  // applies it). Recorded as "screen.neverSleep" with value 1 or 0.
  void setScreenNeverSleeps(bool on);
  [[nodiscard]] bool screenNeverSleeps() const { return screenNeverSleeps_; }

  // Asks the host to quit at the end of the frame.
  void quit();
  [[nodiscard]] bool quitRequested() const { return quitRequested_; }

  [[nodiscard]] int screenWidth() const { return screenWidth_; }
  [[nodiscard]] int screenHeight() const { return screenHeight_; }
  // The part of the screen not covered by notches and rounded corners, in pixels.
  [[nodiscard]] Rect safeArea() const { return safeArea_; }
  // Sets the screen size; the safe area becomes the whole screen.
  void setScreenSize(int width, int height);
  void setSafeArea(Rect area) { safeArea_ = area; }

  // The player's settings as the host keeps them (in memory when headless).
  [[nodiscard]] HostSettings& hostSettings() { return hostSettings_; }
  // What the player last used; touch until the host says otherwise.
  [[nodiscard]] InputKind lastInput() const { return lastInput_; }
  void setLastInput(InputKind kind) { lastInput_ = kind; }

 private:
  EventRecord& events_;
  std::function<void(Event&)> stamp_;
  std::function<void(const std::string&)> opener_;
  Reachability reachability_ = Reachability::ViaLocalArea;
  std::string appId_ = "com.savannahunt.game";
  bool quitRequested_ = false;
  bool screenNeverSleeps_ = false;
  int screenWidth_ = 1280;
  int screenHeight_ = 720;
  Rect safeArea_{0, 0, 1280, 720};
  HostSettings hostSettings_;
  InputKind lastInput_ = InputKind::Touch;
};

}  // namespace engine
