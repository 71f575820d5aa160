/*
 * Hands a single pending notice from poster to taker through one optional slot.
 */
#include "platform/store/SaveNotice.h"

#include <utility>

#include "platform/core/Engine.h"

namespace engine {

SaveNotice& SaveNotice::of(Engine& engine) {
  return engine.system<SaveNotice>();
}

void SaveNotice::post(std::string title, std::string message) {
  pending_ = Notice{std::move(title), std::move(message)};
}

std::optional<SaveNotice::Notice> SaveNotice::take() {
  std::optional<Notice> out = std::move(pending_);
  // A moved-from optional still counts as holding a value, so it is cleared explicitly.
  pending_.reset();
  return out;
}

}  // namespace engine
