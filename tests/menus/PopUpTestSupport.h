// A popup template for the popup tests, laid out over a full-screen button
// that stands for the screen the popup covers.
//
//   Canvas
//     Under            full-screen button below the popup
//     PopUp            GenericPopUp, full-screen background
//       Dialog         first child: the animator (or not, per AnimatorPlace)
//         Title, Message
//         MainButton   centre, caption "Caption"
//         ExitButton   lower left, caption "ExitCaption"
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "menus/GenericPopUp.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectLayout.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

namespace savanna::test {

// Where the template puts the animator with the "closeDialog" flag.
enum class AnimatorPlace { FirstChild, Deeper, None };

// Plays a 0.5 s "Close" state once "closeDialog" is set.
class CloseDialogController : public engine::AnimatorController {
 public:
  void update(engine::Animator& animator, double) override {
    if (animator.getBool("closeDialog") && !animator.isInState("Close")) {
      animator.setCurrentState("Close", 0.5, false);
    }
  }
};

inline constexpr const char* kPopUpPath = "PrefabUI/PopUp";

class PopUpTest : public ::testing::Test {
 protected:
  PopUpTest() {
    canvas_ = engine_.createObject("Canvas");
    canvas_->addComponent<engine::Canvas>();
    engine::Object* under = engine_.createObject("Under", canvas_);
    under->addComponent<engine::RectLayout>()->stretchToParent();
    under->addComponent<engine::Image>();
    under->addComponent<engine::Button>()->addOnClick("Test.Under()", [this] { ++underClicks; });
  }

  engine::Engine& engine() { return engine_; }

  // Registers the popup template with its animator at `place`.
  void registerPopUp(AnimatorPlace place = AnimatorPlace::FirstChild) {
    engine_.registerTemplate(kPopUpPath, [place](engine::Engine& e, engine::Object* parent) {
      auto rect = [](engine::Object* o, engine::Vec2 anchorMin, engine::Vec2 anchorMax) {
        auto* r = o->addComponent<engine::RectLayout>();
        r->setAnchors(anchorMin, anchorMax);
        r->setOffsets({0, 0}, {0, 0});
      };
      engine::Object* root = e.createObject("PopUp", parent);
      rect(root, {0, 0}, {1, 1});
      root->addComponent<engine::Image>();
      engine::Object* dialog = e.createObject("Dialog", root);
      rect(dialog, {0, 0}, {1, 1});
      engine::Object* animated = dialog;
      if (place == AnimatorPlace::Deeper) {
        animated = e.createObject("Inner", e.createObject("Frame", dialog));
      }
      if (place != AnimatorPlace::None) {
        animated->addComponent<engine::Animator>()->setController(
            std::make_shared<CloseDialogController>());
      }
      auto text = [&](const char* name, engine::Object* under) {
        return e.createObject(name, under)->addComponent<engine::Text>();
      };
      engine::Text* title = text("Title", dialog);
      engine::Text* msg = text("Message", dialog);
      engine::Object* main = e.createObject("MainButton", dialog);
      rect(main, {0.4f, 0.4f}, {0.6f, 0.6f});
      main->addComponent<engine::Image>();
      auto* mainButton = main->addComponent<engine::Button>();
      engine::Text* caption = text("Caption", main);
      engine::Object* exit = e.createObject("ExitButton", dialog);
      rect(exit, {0.0f, 0.0f}, {0.1f, 0.1f});
      exit->addComponent<engine::Image>();
      auto* exitButton = exit->addComponent<engine::Button>();
      engine::Text* exitCaption = text("ExitCaption", exit);
      auto* popUp = root->addComponentWith<GenericPopUp>([&](GenericPopUp& p) {
        p.popUpTitleText = title;
        p.MsgText = msg;
        p.ButtonText = caption;
        p.ExitButtonText = exitCaption;
        p.ExitButton = exit;
        p.privacyPolicyUrl = "https://savannahunt.example/privacy";
      });
      popUp->connectButtons(mainButton, exitButton);
      return root;
    });
  }

  // Opens a popup under the canvas and fills it with SetPopUp.
  GenericPopUp* open(const std::string& action, bool hasExit = true,
                     const std::string& title = "Title") {
    engine::Object* root = engine_.instantiate(kPopUpPath, canvas_);
    auto* p = root->getComponent<GenericPopUp>();
    p->SetPopUp(title, "Message", "Go", action, hasExit);
    return p;
  }

  static engine::Button* mainButton(GenericPopUp* p) {
    return p->object().find("Dialog/MainButton")->getComponent<engine::Button>();
  }
  static engine::Button* exitButton(GenericPopUp* p) {
    return p->object().find("Dialog/ExitButton")->getComponent<engine::Button>();
  }
  // A tap at the middle of the screen (where the main button sits).
  bool tapCentre() {
    return engine_.system<engine::UiSystem>().tap(
        {engine_.services().screenWidth() / 2.0f, engine_.services().screenHeight() / 2.0f});
  }

  int underClicks = 0;

 private:
  engine::Engine engine_;
  engine::Object* canvas_ = nullptr;
};

}  // namespace savanna::test
