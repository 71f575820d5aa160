/*
 * Turns requests to open a URL, quit or keep the screen awake into stamped events in the shared
 * record, beside the state that a host can read back.
 */
#include "platform/core/Services.h"

#include "platform/core/EventRecord.h"

namespace engine {

void Services::openURL(const std::string& url) {
  if (url.empty()) return;
  Event e;
  e.kind = "url.open";
  e.subject = url;
  stamp_(e);
  events_.add(std::move(e));
  if (opener_) opener_(url);
}

void Services::quit() {
  // The flag is never cleared here, so repeated calls leave a single event.
  if (quitRequested_) return;
  quitRequested_ = true;
  Event e;
  e.kind = "app.quit";
  stamp_(e);
  events_.add(std::move(e));
}

void Services::setScreenNeverSleeps(bool on) {
  screenNeverSleeps_ = on;
  Event e;
  e.kind = "screen.neverSleep";
  e.value = on ? 1.0 : 0.0;
  stamp_(e);
  events_.add(std::move(e));
}

void Services::setScreenSize(int width, int height) {
  screenWidth_ = width;
  screenHeight_ = height;
  safeArea_ = Rect{0, 0, static_cast<float>(width), static_cast<float>(height)};
}

}  // namespace engine
