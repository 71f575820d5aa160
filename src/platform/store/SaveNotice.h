// What the player must be told about the save when the game starts (a damaged
// file kept aside, for one). The host that opened the store posts it; the first
// menu the player sees takes it and shows it. Desktop players never see stderr.
#pragma once

#include <optional>
#include <string>

#include "platform/core/EngineSystem.h"

namespace engine {

class Engine;

class SaveNotice : public EngineSystem {
 public:
  struct Notice {
    std::string title;
    std::string message;
  };

  [[nodiscard]] static SaveNotice& of(Engine& engine);

  // Replaces any notice not yet taken.
  void post(std::string title, std::string message);
  // The notice, once; nothing afterwards or when none was posted.
  [[nodiscard]] std::optional<Notice> take();

 private:
  std::optional<Notice> pending_;
};

}  // namespace engine
