/*
 * Spreads the content to its users: links to GameLinks and the engine's services, daily rewards to
 * their kit, and the content itself to the four scene and template registrations. setupGame loads
 * first and registers only on success, so a failed load leaves the engine as it was.
 */
#include "scenes/Game.h"

#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/kits/DailyRewards.h"
#include "progress/GameLinks.h"
#include "scenes/CommonTemplates.h"
#include "scenes/ContentLoader.h"
#include "scenes/DrivingScene.h"
#include "scenes/HuntScenes.h"
#include "scenes/MenuScenes.h"

namespace savanna::scenes {

void registerGame(engine::Engine& e, const content::Content& content) {
  GameLinks links;
  links.privacyPolicyUrl = content.links.privacyPolicyUrl;
  links.storeHost = content.links.storeHost;
  links.applicationId = content.links.applicationId;
  GameLinks::set(links);
  e.services().setAppIdentifier(content.links.applicationId);

  std::vector<engine::DailyRewardItem> days;
  for (const content::DailyReward& d : content.dailyRewards) days.push_back({d.unit, d.reward});
  engine::DailyRewards::of(e).setRewards(std::move(days));

  registerCommonTemplates(e, content);
  registerMenuScenes(e, content);
  registerHuntScenes(e, content);
  registerDrivingScene(e, content);
}

bool setupGame(engine::Engine& e, const std::filesystem::path& contentDir, std::string& firstScene,
               std::string& error) {
  auto content = content::loadContent(contentDir, error);
  if (!content) return false;
  // Scenes read the content whenever they are built, so it stays for the process.
  static std::vector<std::unique_ptr<const content::Content>> kept;
  // Each content is its own heap object, so a second setupGame that grows the vector moves only
  // the owners. Scenes registered earlier keep valid references.
  kept.push_back(std::make_unique<const content::Content>(std::move(*content)));
  registerGame(e, *kept.back());
  firstScene = std::string(kFirstScene);
  return true;
}

}  // namespace savanna::scenes
