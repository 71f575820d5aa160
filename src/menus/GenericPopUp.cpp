/*
 * Fills one popup instance, maps its action id to an effect and takes it through closing. Both
 * SetPopUp variants go through fill(), which stores the id that PopUpAction later compares. Its
 * branches end in ClosePopUp, except when no video can be had or the id is unknown. closing_ turns
 * true once and is not reset, so an instance serves for one message and is not reopened.
 */
#include "menus/GenericPopUp.h"

#include "ads/UltimatePluginManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/ButtonWiring.h"
#include "platform/ui/UiGroup.h"
#include "progress/ClickSound.h"

namespace savanna {

namespace {

void setText(const engine::Ref<engine::Text>& label, const std::string& text) {
  if (engine::Text* t = label.get()) t->setText(text);
}

}  // namespace

void GenericPopUp::SetPopUp(const std::string& Title, const std::string& Msg,
                            const std::string& buttonText, const std::string& Action,
                            bool HasExitButton) {
  fill(Title, Msg, buttonText, Action, HasExitButton, "EXIT");
}

void GenericPopUp::SetPopUpWithExit(const std::string& Title, const std::string& Msg,
                                    const std::string& buttonText, const std::string& Action,
                                    bool HasExitButton) {
  fill(Title, Msg, buttonText, Action, HasExitButton, "LATER");
}

// Labels missing from the template are skipped, so a popup without an exit caption still fills.
void GenericPopUp::fill(const std::string& Title, const std::string& Msg,
                        const std::string& buttonText, const std::string& Action,
                        bool HasExitButton, std::string_view exitCaption) {
  setText(popUpTitleText, Title);
  setText(MsgText, Msg);
  setText(ButtonText, buttonText);
  setText(ExitButtonText, std::string(exitCaption));
  ButtonAction = Action;
  if (engine::Object* exit = ExitButton.get()) exit->setActive(HasExitButton);
  engine().record("popup.open", Title, Msg);
}

void GenericPopUp::PopUpAction() {
  // The object lives on for 1.2 s of game time after closing starts; this stops a late tap from
  // repeating the action, such as opening the store page twice.
  if (closing_) return;
  if (ButtonAction == kWatchVideo) {
    UltimatePluginManager* ads = UltimatePluginManager::Instance();
    // On true the popup closes; on false it stays open with ButtonAction unchanged.
    if (ads && ads->isAnyRewardedVideoAvailable(std::string(kWatchVideoReward))) {
      ClosePopUp();
    } else {
      // Only the message changes, so the same button can try again.
      setText(MsgText, std::string(kNoVideoMessage));
    }
  } else if (ButtonAction == kOk) {
    ClosePopUp();
  } else if (ButtonAction == kRateUs) {
    engine().services().openURL(appDetailsUrl());
    ClosePopUp();
  } else if (ButtonAction == kPrivacyPolicy) {
    engine().services().openURL(privacyPolicyUrl);
    ClosePopUp();
  }
}

void GenericPopUp::ClosePopUp() {
  if (closing_) return;
  // Set before anything else, so a second call neither repeats the click sound nor schedules
  // another removal.
  closing_ = true;
  engine::Log::debug("closePopUp");
  playButtonClick();

  // The popup may close over a frozen screen (time scale 0), where its removal
  // waits for game time. Until then it must neither react nor cover the
  // buttons below it, and its animation runs on real time so it is seen to close.
  engine::UiGroup* group = object().getComponent<engine::UiGroup>();
  // The template need not carry a group; one is added so that input can be switched off for the
  // whole popup at once.
  if (!group) group = object().addComponent<engine::UiGroup>();
  group->setInteractable(false);
  group->setBlocksInput(false);

  // Scheduled before the animator is looked up, so a popup without one is still removed.
  engine().destroy(&object(), kCloseSeconds);

  if (engine::Animator* animator = closingAnimator()) {
    animator->setUpdateMode(engine::Animator::UpdateMode::UnscaledTime);
    animator->setBool(kCloseDialogFlag, true);
  }
}

void GenericPopUp::connectButtons(engine::Button* mainButton, engine::Button* exitButton) {
  bindClick(mainButton, this, "GenericPopUp.PopUpAction()",
            [](GenericPopUp& p) { p.PopUpAction(); });
  bindClick(exitButton, this, "GenericPopUp.ClosePopUp()", [](GenericPopUp& p) { p.ClosePopUp(); });
}

std::string GenericPopUp::appDetailsUrl() {
  // A copy, so this popup's own storeHost replaces the address without changing the game's shared
  // links.
  GameLinks links = GameLinks::current();
  links.storeHost = storeHost;
  return links.appDetailsUrl(engine().services());
}

// The first child is preferred because a search of the whole popup could meet some other animator
// first; the wider search is the fallback.
engine::Animator* GenericPopUp::closingAnimator() const {
  if (engine::Object* first = object().child(0)) {
    if (auto* animator = first->getComponent<engine::Animator>()) return animator;
  }
  return object().getComponentInChildren<engine::Animator>();
}

}  // namespace savanna
