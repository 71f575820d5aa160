// Shared pieces of the ads tests, also used by the menu and in-level tests: an
// engine per test, a small popup template, a stand-in ad adapter and the ad
// requests that reached it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/AdsMediationScript.h"
#include "menus/GenericPopUp.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/ui/Text.h"

namespace savanna::test {

// A popup template: title, message, caption and exit-button texts under one root.
inline void registerPopUpTemplate(engine::Engine& e, const std::string& path) {
  e.registerTemplate(path, [](engine::Engine& eng, engine::Object* parent) {
    engine::Object* root = eng.createObject("PopUp", parent);
    auto text = [&](const char* name, engine::Object* under) {
      return eng.createObject(name, under)->addComponent<engine::Text>();
    };
    engine::Object* exit = eng.createObject("Exit", root);
    engine::Text* title = text("Title", root);
    engine::Text* msg = text("Message", root);
    engine::Text* caption = text("Caption", root);
    engine::Text* exitCaption = text("ExitCaption", exit);
    root->addComponentWith<GenericPopUp>([&](GenericPopUp& p) {
      p.popUpTitleText = title;
      p.MsgText = msg;
      p.ButtonText = caption;
      p.ExitButtonText = exitCaption;
      p.ExitButton = exit;
    });
    return root;
  });
}

// An adapter standing in for a linked ad service: it reports a rewarded video
// loaded while `videoLoaded` holds (from the start, unless a test says
// otherwise) and records the reward id of every video it is asked to show.
class FakeAdapter : public AdsMediationScript {
 public:
  [[nodiscard]] bool IsRewardedLoaded() const override { return videoLoaded; }
  void ShowAdRewarded(const std::string& reward) override {
    rewardType = reward;
    shown.push_back(reward);
  }
  bool videoLoaded = true;
  std::vector<std::string> shown;
};

class AdsTest : public ::testing::Test {
 protected:
  engine::Engine& engine() { return engine_; }

  // Adds a script of type T on a new object, `init` setting its editor data first.
  template <class T, class Init>
  T* make(Init&& init, const char* name = "Manager") {
    return engine_.createObject(name)->template addComponentWith<T>(std::forward<Init>(init));
  }
  template <class T>
  T* make(const char* name = "Manager") {
    return make<T>([](T&) {}, name);
  }

  // The "ad.request" subjects recorded so far, in order.
  std::vector<std::string> adRequests() {
    std::vector<std::string> out;
    for (const engine::Event& e : engine_.events().ofKind("ad.request")) out.push_back(e.subject);
    return out;
  }

  // The popups filled so far, by title.
  std::vector<engine::Event> popUps() { return engine_.events().ofKind("popup.open"); }

  // Runs frames of 1/60 s until `seconds` of real time have passed.
  void runFor(double seconds) { engine_.runFor(seconds); }

 private:
  engine::Engine engine_;
};

}  // namespace savanna::test
