/*
 * Holds the player at the consent panel until the stored state is kConsented, then runs the
 * loading as a sequence that waits in real time. LoadingScene is reached from onFirstFrame, when
 * consent is already stored or no panel is set, and from AcceptBtnClicked; loading_ lets only the
 * first call start the sequence.
 */
#include "menus/StarterScriptConsent.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/store/PrefStore.h"
#include "progress/GameLinks.h"

namespace savanna {

void StarterScriptConsent::onCreate() {
  engine::PrefStore& prefs = engine().prefs();
  // Written only when the key is missing, so an earlier acceptance survives later launches.
  if (!prefs.hasKey(kPrivacyPolicyKey)) prefs.setString(kPrivacyPolicyKey, kConsentRequired);
  if (engine::Object* screen = loadingPanel.get()) screen->setActive(false);
}

void StarterScriptConsent::onFirstFrame() {
  engine::Log::setDebugEnabled(false);
  engine().services().setScreenNeverSleeps(true);
  if (!panel || engine().prefs().getString(kPrivacyPolicyKey) == kConsented) {
    LoadingScene();
  } else {
    panel->setActive(true);
  }
}

void StarterScriptConsent::ReadBtnClicked() {
  engine().services().openURL(GameLinks::current().privacyPolicyUrl);
}

void StarterScriptConsent::AcceptBtnClicked() {
  // Stored before the loading starts, so the next launch goes straight past the panel.
  engine().prefs().setString(kPrivacyPolicyKey, kConsented);
  LoadingScene();
}

void StarterScriptConsent::LoadingScene() {
  // A second press while loading would create a second set of managers.
  if (loading_) return;
  loading_ = true;
  startSequence(loading());
}

engine::Sequence StarterScriptConsent::loading() {
  if (engine::Object* screen = loadingPanel.get()) screen->setActive(true);
  if (engine::Object* consent = panel.get()) consent->setActive(false);
  if (pluginMangers.empty()) {
    engine::Log::error(
        "StarterScriptConsent: no plugin-managers template is set; the ad managers will be "
        "missing");
  } else {
    engine().instantiate(pluginMangers);
  }
  co_await engine::waitRealSeconds(kManagersWait);
  load_ = engine().loadSceneAsync(kMainMenuScene);
  // The sequence holds its own reference, which keeps the load alive while it is polled.
  const std::shared_ptr<engine::AsyncSceneLoad> load = load_;
  // The bar reaches 0.9 before the menu replaces this scene.
  load->setAllowActivation(false);
  co_await engine::waitRealSeconds(kLoadStartWait);
  while (!load->isDone()) {
    // Drawn before activation is allowed, so the bar shows the latest progress before the menu may
    // take over.
    if (engine::Image* bar = loadingFiller.get()) bar->setFillAmount(load->progress());
    if (load->progress() >= kActivationProgress) load->setAllowActivation(true);
    co_await engine::waitRealSeconds(kPollInterval);
  }
}

}  // namespace savanna
