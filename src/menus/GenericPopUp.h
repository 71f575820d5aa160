// The game's one modal message box: created fresh from a template, filled once
// with a title, a message, a main button that carries out a string action id,
// and an optional exit button. It closes itself with an animation and removes
// itself from the scene.
//
// The template's main button calls PopUpAction and its exit button ClosePopUp
// (connectButtons wires both). Its first child, or some object below the popup,
// carries an animator with the boolean "closeDialog" that plays the closing
// animation. Each fill is recorded as "popup.open" (subject the title, detail
// the message).
#pragma once

#include <string>
#include <string_view>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Script.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "progress/GameLinks.h"

namespace engine {
class Animator;
}  // namespace engine

namespace savanna {

class GenericPopUp : public engine::Script {
 public:
  // Action: ask for the free-cash video; close if it started, else say it is not available.
  static constexpr std::string_view kWatchVideo = "WatchVideo";
  // Action: just close.
  static constexpr std::string_view kOk = "OK";
  // Action: open this game's store page, then close.
  static constexpr std::string_view kRateUs = "RATEUS";
  // Action: open the privacy-policy page, then close.
  static constexpr std::string_view kPrivacyPolicy = "PrivacyPolicy";
  // The message that replaces the body when no video can be started.
  static constexpr std::string_view kNoVideoMessage =
      "VIDEO ADS ARE NOT CURRENTLY AVAILABLE TRY LATER";
  // The reward id asked for by the "WatchVideo" action.
  static constexpr std::string_view kWatchVideoReward = "FreeCash200";
  // Seconds of game time between closing and removal, the length allowed for the animation.
  static constexpr double kCloseSeconds = 1.2;
  // The animator flag that plays the closing animation.
  static constexpr std::string_view kCloseDialogFlag = "closeDialog";
  // The app store's address used until the content names another.
  static constexpr std::string_view kDefaultStoreHost = GameLinks::kDefaultStoreHost;
  // The path of the store's app-details page; the query key "id" names the application.
  static constexpr std::string_view kAppDetailsPath = GameLinks::kAppDetailsPath;

  engine::Ref<engine::Text> popUpTitleText;  // the title
  engine::Ref<engine::Text> MsgText;         // the message body
  engine::Ref<engine::Text> ButtonText;      // the main button's caption
  engine::Ref<engine::Text> ExitButtonText;  // the exit button's caption
  std::string ButtonAction;                  // the action id the main button carries out
  engine::Ref<engine::Object> ExitButton;    // the exit button, shown or hidden per popup
  // The app store's address; the game's links when the popup is made.
  std::string storeHost = GameLinks::current().storeHost;
  // The privacy-policy page's address ("" opens nothing); the game's links when the popup is made.
  std::string privacyPolicyUrl = GameLinks::current().privacyPolicyUrl;

  // Fills the popup; the exit button, shown exactly when `HasExitButton`, reads "EXIT".
  void SetPopUp(const std::string& Title, const std::string& Msg, const std::string& buttonText,
                const std::string& Action, bool HasExitButton);
  // As SetPopUp, with the exit button reading "LATER".
  void SetPopUpWithExit(const std::string& Title, const std::string& Msg,
                        const std::string& buttonText, const std::string& Action,
                        bool HasExitButton);
  // The main button: carries out ButtonAction (exact ids; any other does nothing).
  void PopUpAction();
  // Closes: click sound, closing animation, removal after 1.2 s of game time. From
  // then on the popup takes no input and lets taps through to what lies below.
  void ClosePopUp();

  // Wires the template's buttons: `mainButton` to PopUpAction, `exitButton` to ClosePopUp.
  void connectButtons(engine::Button* mainButton, engine::Button* exitButton);
  // True once ClosePopUp has run.
  [[nodiscard]] bool isClosing() const { return closing_; }

 private:
  void fill(const std::string& Title, const std::string& Msg, const std::string& buttonText,
            const std::string& Action, bool HasExitButton, std::string_view exitCaption);
  // The store's app-details page for this application.
  [[nodiscard]] std::string appDetailsUrl();
  // The animator that plays the closing animation, or null.
  [[nodiscard]] engine::Animator* closingAnimator() const;

  bool closing_ = false;
};

}  // namespace savanna
