// The whole game on a headless engine with an empty preference store, driven
// the way the automation driver does: by tapping buttons found by path.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "ContentFixture.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/store/PrefStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "scenes/Game.h"

namespace scenestest {

class Game {
 public:
  explicit Game(std::string_view firstScene = savanna::scenes::kFirstScene) {
    savanna::scenes::registerGame(e, shippedContent());
    e.loadScene(firstScene);
    frames(2);  // the switch, then the scene's first frame
  }

  engine::Engine e;
  engine::Log::Capture log{true};

  void frames(int n) { e.run(n, 1.0 / 60.0); }

  // Runs frames until `scene` is the active scene (and one frame more), at most `limit`.
  bool runUntilScene(std::string_view scene, int limit = 600) {
    for (int i = 0; i < limit; ++i) {
      if (e.activeScene() == scene) {
        frames(1);
        return true;
      }
      frames(1);
    }
    return e.activeScene() == scene;
  }

  [[nodiscard]] engine::Object* find(std::string_view path) const { return e.findObject(path); }

  // Taps the active button at `path` and runs one frame; false when it is not there or not
  // tappable.
  bool tap(std::string_view path) {
    engine::Object* o = e.findObject(path);
    if (!o) {
      ADD_FAILURE() << "no active object " << path;
      return false;
    }
    auto* b = o->getComponent<engine::Button>();
    if (!b) {
      ADD_FAILURE() << path << " is not a button";
      return false;
    }
    bool clicked = b->click();
    if (!clicked) ADD_FAILURE() << path << " did not take the tap";
    frames(1);
    return clicked;
  }

  [[nodiscard]] std::string text(std::string_view path) const {
    engine::Object* o = e.findObject(path);
    if (!o) return "<missing " + std::string(path) + ">";
    auto* t = o->getComponent<engine::Text>();
    return t ? t->text() : "<no text>";
  }

  // Every error line logged so far.
  [[nodiscard]] std::string errors() const {
    std::string out;
    for (const auto& l : log.lines()) {
      if (l.level == engine::LogLevel::Error) out += l.text + "\n";
    }
    return out;
  }
};

// From a fresh install to the main menu, by the real buttons.
inline void toMainMenu(Game& g) {
  ASSERT_TRUE(g.tap("ConsentCanvas/ConsentPanel/AcceptButton"));
  ASSERT_TRUE(g.runUntilScene("MainMenuUI"));
}

// From the main menu into the first mission's selected level, by the real buttons.
inline void playSelectedLevel(Game& g) {
  ASSERT_TRUE(g.tap("MenuCanvas/MainMenu/BasicMissionButton"));
  ASSERT_TRUE(g.tap("MenuCanvas/LevelSelection/Grid/PlayButton"));
  ASSERT_TRUE(g.runUntilScene("GamePlay-Light"));
}

// From a fresh install into the first level of the first mission.
inline void toFirstLevel(Game& g) {
  toMainMenu(g);
  playSelectedLevel(g);
}

}  // namespace scenestest
