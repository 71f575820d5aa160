/*
 * Registers three templates, the pause panel and the two result panels, each built under whatever
 * parent the engine passes in when the template is created. Every builder works in the same order:
 * root and body, the controls, an inactive loading screen, a BaseUI given references to those
 * parts, and finally the buttons, connected to that BaseUI by operation name. Both result panels
 * come from one builder, steered by a flag for completion or failure. The content is remembered by
 * address, so it must outlive every use of the templates.
 */
#include "scenes/ResultPanels.h"

#include <string>

#include "level/BaseUI.h"
#include "level/FailureAdvice.h"
#include "level/InGameUIController.h"
#include "platform/core/Engine.h"
#include "platform/ui/Slider.h"
#include "scenes/CommonTemplates.h"
#include "scenes/UiBuilder.h"

namespace savanna::scenes {

namespace {

using ui::Place;
namespace color = ui::color;

// The two pieces of a loading screen that a BaseUI is handed: the whole layer, and the bar's fill
// image rather than its track.
struct Loading {
  engine::Object* panel;
  engine::Image* bar;
};

// The layer starts inactive with its bar at 0. Its backdrop has alpha 1, unlike the 0.45 dimmer on
// the panel root, so nothing it covers shows through.
Loading loadingScreen(engine::Object* root) {
  engine::Object* loading = ui::layer(root, "LoadingPanel", false);
  ui::backdrop(loading, "Background", {0x3B / 255.0f, 0x2A / 255.0f, 0x1A / 255.0f, 1.0f});
  ui::label(loading, "Title", "LOADING...", Place::center(0, 60, 800, 80), 48, true);
  return {loading, ui::bar(loading, "LoadingBar", Place::center(0, -40, 800, 28), color::kGold, 0)};
}

//   PausePanel        BaseUI; dims the level
//     PanelRoot       Title, ResumeButton, ReplayButton, HomeButton, Sensitivity (Slider)
//     LoadingPanel
engine::Object* buildPause(engine::Object* parent) {
  engine::Object* root = ui::layer(parent, "PausePanel");
  root->addComponent<engine::Image>()->setColor(color::kDim);
  // The trailing false creates the body inactive, so a new pause panel is only a dimmer until the
  // body is activated through the reference BaseUI gets below.
  engine::Object* body =
      &ui::panel(root, "PanelRoot", Place::center(0, 0, 640, 480), color::kPanel, false)->object();
  ui::label(body, "Title", "PAUSED", Place::topCenter(24, 560, 70), 52, true);
  // The three button centres are 95 apart (70, -25, -120) and each is 80 high, which leaves gaps
  // of 15.
  engine::Button* resume =
      ui::button(body, "ResumeButton", "RESUME", Place::center(0, 70, 320, 80));
  engine::Button* replay = ui::button(body, "ReplayButton", "RESTART",
                                      Place::center(0, -25, 320, 80), color::kSecondary);
  engine::Button* home =
      ui::button(body, "HomeButton", "HOME", Place::center(0, -120, 320, 80), color::kSecondary);
  // Place::at uses the anchor as the pivot too, so the caption grows from the left edge and the
  // slider from the right: 170 + 290 of the 480 width, with 20 between them.
  engine::Object* sens = ui::rect(body, "Sensitivity", Place::bottomCenter(24, 480, 40));
  ui::label(sens, "Caption", "LOOK SPEED", Place::at({0, 0.5f}, {0, 0}, {170, 36}), 22, true,
            engine::TextAlignment::MiddleLeft);
  auto* slider = ui::rect(sens, "Slider", Place::at({1, 0.5f}, {0, 0}, {290, 24}))
                     ->addComponent<engine::Slider>();
  Loading l = loadingScreen(root);
  // The callback fills the fields as part of adding the script, so every object it refers to has
  // to be built before this point.
  auto* base = root->addComponentWith<BaseUI>([&](BaseUI& b) {
    b.PanelRoot = body;
    b.SensitivityBar = slider;
    b.LoadingPanle = l.panel;
    b.LoadingBar = l.bar;
    b.PopUp = std::string(kPopUp);
  });
  // Operations are named by string, so the compiler does not catch a misspelled one.
  base->connectButton(*resume, "Resume");
  base->connectButton(*replay, "Replay");
  base->connectButton(*home, "Home");
  return root;
}

//   MissionCompleted / MissionFailed    BaseUI
//     MainPanel       Title, TotalKill (Value), TotalReward (Value), the buttons
//     LoadingPanel
engine::Object* buildResult(engine::Object* parent, bool completed,
                            const content::Content& content) {
  // Completion and failure differ in the root name, the title, the right-hand button and what the
  // video button offers; the rest of the layout is shared.
  engine::Object* root = ui::layer(parent, completed ? "MissionCompleted" : "MissionFailed");
  root->addComponent<engine::Image>()->setColor(color::kDim);
  engine::Object* body = &ui::panel(root, "MainPanel", Place::center(0, 0, 760, 520))->object();
  engine::Object* title =
      &ui::label(body, "Title", completed ? "MISSION COMPLETE" : "MISSION FAILED",
                 Place::topCenter(24, 700, 70), 52, true)
           ->object();
  // Measured from the top of the 520-high body, the title covers 24 to 94, the reason 96 to 134
  // and the advice 138 to 168. The kills row starts at 170, so a taller line here would overlap
  // it.
  addResultAdvice(body, content, completed, Place::topCenter(96, 700, 38),
                  Place::topCenter(138, 720, 30));
  engine::Object* kills = ui::rect(body, "TotalKill", Place::center(0, 60, 600, 60));
  ui::label(kills, "Caption", "KILLS", Place::at({0, 0.5f}, {100, 0}, {200, 50}), 30, true);
  // Caption and value meet in the middle of the 600-wide row: the caption covers 100 to 300 and
  // the value 300 to 500.
  engine::Text* killText =
      ui::label(kills, "Value", "0", Place::at({1, 0.5f}, {-100, 0}, {200, 50}), 34, true);
  engine::Object* rewardRow = ui::rect(body, "TotalReward", Place::center(0, -10, 600, 60));
  ui::label(rewardRow, "Caption", "REWARD", Place::at({0, 0.5f}, {100, 0}, {200, 50}), 30, true);
  engine::Text* rewardText =
      ui::label(rewardRow, "Value", "0", Place::at({1, 0.5f}, {-100, 0}, {200, 50}), 34, true);
  engine::Button* home =
      ui::button(body, "HomeButton", "HOME", Place::bottomLeft(40, 30, 200, 80), color::kSecondary);
  engine::Button* onward =
      completed ? ui::button(body, "NextButton", "NEXT", Place::bottomRight(40, 30, 200, 80))
                : ui::button(body, "ReplayButton", "RESTART", Place::bottomRight(40, 30, 200, 80));
  // The video button fills the gap between the other two. Across the 760-wide body they cover 40
  // to 240, 260 to 500 and 520 to 720.
  engine::Button* video =
      ui::button(body, "VideoButton", completed ? "DOUBLE REWARD" : "UNLOCK NEXT",
                 Place::bottomCenter(30, 240, 80), color::kSecondary, 24);
  Loading l = loadingScreen(root);
  auto* base = root->addComponentWith<BaseUI>([&](BaseUI& b) {
    b.Go_MainPanel = body;
    b.GO_Title = title;
    b.GO_TotalKill = kills;
    b.Go_TotalReward = rewardRow;
    b.TotalKillText = killText;
    b.TotalRewardText = rewardText;
    b.uiButtons = {engine::Ref<engine::Object>(&home->object()),
                   engine::Ref<engine::Object>(&onward->object()),
                   engine::Ref<engine::Object>(&video->object())};
    // The one video button goes into a different BaseUI field for each outcome, as a button on
    // completion and as a list of objects on failure; the other field keeps its default.
    if (completed) {
      b.rewardVideoButton = video;
    } else {
      b.watchVideoOnLevelFailed = {engine::Ref<engine::Object>(&video->object())};
    }
    b.LoadingPanle = l.panel;
    b.LoadingBar = l.bar;
    b.PopUp = std::string(kPopUp);
  });
  base->connectButton(*home, "Home");
  base->connectButton(*onward, completed ? "LoadNextLevel" : "Replay");
  // Both outcomes connect the same operation, and the extra argument tells it which reward the
  // video is for.
  base->connectButton(*video, "WatchVideoButtonClicked",
                      completed ? BaseUI::kDoubleReward : BaseUI::kUnlockLevel);
  return root;
}

}  // namespace

void addResultAdvice(engine::Object* dialog, const content::Content& content, bool completed,
                     const ui::Place& reasonAt, const ui::Place& adviceAt) {
  engine::Text* reason = ui::label(dialog, "Reason", "", reasonAt, 30, true);
  engine::Text* advice = ui::label(dialog, "Advice", "", adviceAt, 22, false);
  // The labels start empty and are handed to FailureAdvice, together with one name and price entry
  // per gun, in the content's order.
  dialog->addComponentWith<FailureAdvice>([&](FailureAdvice& f) {
    f.won = completed;
    f.reason = reason;
    f.advice = advice;
    for (const content::Gun& g : content.characters.guns) f.store.push_back({g.name, g.price});
  });
  if (completed) {
    // Only the two labels are switched off. FailureAdvice sits on the dialog itself and is added
    // for a win as well, because a win has to end the run of losses.
    reason->object().setActive(false);
    advice->object().setActive(false);
  }
}

void registerResultPanels(engine::Engine& e, const content::Content& content) {
  // The lambdas run after this function has returned, so they copy a pointer to the content
  // instead of capturing the local parameter by reference.
  const content::Content* c = &content;
  e.registerTemplate(std::string(InGameUIController::kPausePanelPath),
                     [](engine::Engine&, engine::Object* parent) { return buildPause(parent); });
  e.registerTemplate(
      std::string(InGameUIController::kMissionFailedPath),
      [c](engine::Engine&, engine::Object* parent) { return buildResult(parent, false, *c); });
  e.registerTemplate(
      std::string(InGameUIController::kMissionCompletedPath),
      [c](engine::Engine&, engine::Object* parent) { return buildResult(parent, true, *c); });
}

}  // namespace savanna::scenes
