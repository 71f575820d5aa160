#include "ads/AdsMediationScript.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace savanna {

AdsMediationScript* AdsMediationScript::Instance() {
  return slot_.instance();
}

void AdsMediationScript::onCreate() {
  slot_.claimOrDestroy(this);
}

void AdsMediationScript::onFirstFrame() {
  InitServices();
}

// No service is linked: the initialisation has nothing to contact and ends in
// the call that starts it, without reporting either outcome.
void AdsMediationScript::InitServices() {}

void AdsMediationScript::InitializationComplete() {}

void AdsMediationScript::InitializationFailed(const std::exception& e) {
  engine::Log::debug(std::string("Initialization Failed: ") + e.what());
}

void AdsMediationScript::SetupAdInterstitial() {}

void AdsMediationScript::LoaddInterstitial() {}

void AdsMediationScript::LoadAdRewarded() {}

bool AdsMediationScript::IsInterstitialLoaded() const {
  return false;
}

void AdsMediationScript::ShowAdInterstitial() {}

bool AdsMediationScript::IsRewardedLoaded() const {
  return false;
}

void AdsMediationScript::ShowAdRewarded(const std::string& /*reward*/) {}

}  // namespace savanna
