/*
 * Builds the object trees behind the shared templates and registers each builder under its
 * resource path, so that instantiating a path runs the matching function. Authored content is
 * copied into the manager scripts through set-up callbacks, while the popup and banner scripts are
 * added last because their callbacks need the finished widgets. The scripts refer to other
 * templates by path only, so those paths must be registered before use. Clips come from one cache
 * shared by the managers and the creature calls.
 */
#include "scenes/CommonTemplates.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <string>

#include "ads/AdsMediationScript.h"
#include "ads/CustomAdsController.h"
#include "ads/CustomAdsURL.h"
#include "ads/UltimatePluginManager.h"
#include "menus/GenericPopUp.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/ui/Canvas.h"
#include "progress/AnimalsStoreController.h"
#include "progress/MissionManager.h"
#include "progress/SoundController.h"
#include "progress/StoreManager.h"
#include "scenes/Content.h"
#include "scenes/UiBuilder.h"

namespace savanna::scenes {

namespace {

using ui::Place;

// The popup's closing: a 0.4 s scale-out once "closeDialog" is set.
class PopUpAnimation : public engine::AnimatorController {
 public:
  // The first update finds no state and starts "Open". Once the flag is set, "Close" starts a
  // single time: the isInState test keeps later frames from restarting it, and the non-empty state
  // keeps them out of the second branch. A flag set before the first update goes straight to
  // "Close".
  void update(engine::Animator& animator, double) override {
    if (animator.getBool(GenericPopUp::kCloseDialogFlag) && !animator.isInState("Close")) {
      animator.setCurrentState("Close", 0.4, false);
    } else if (animator.currentState().empty()) {
      animator.setCurrentState("Open", 0.35, false);
    }
  }
};

// Each level adds one element to all five arrays, which keeps them the same length; an index valid
// for MSG, which gives the level count, is then valid for the others too.
std::vector<MissionManager::Mission> catalogue(const content::Content& c) {
  std::vector<MissionManager::Mission> out;
  for (const content::Mission& m : c.missions) {
    MissionManager::Mission r;
    r.MissionName = m.name;
    for (const content::MissionLevel& l : m.levels) {
      r.SceneName.push_back(l.scene);
      r.reward.push_back(l.reward);
      r.Xp.push_back(l.xp);
      r.MSG.push_back(l.message);
      r.ObjectiveTimeOrKill.push_back(l.timeOrKill);
    }
    out.push_back(std::move(r));
  }
  return out;
}

std::vector<AnimalsStoreController::Weapons> arsenal(const content::Content& c) {
  std::vector<AnimalsStoreController::Weapons> out;
  for (const content::Gun& g : c.characters.guns) {
    // The values are matched by position, and the four bars are all floats, so a swapped pair
    // could go unnoticed by the compiler.
    out.push_back({g.name, g.price, g.damageBar, g.accuracyBar, g.clipBar, g.fireRateBar});
  }
  return out;
}

//   PluginManagers
//     MissionManager, StoreManager, AnimalsStoreController,
//     SoundController (with its music channel), UltimatePluginManager, AdsMediationScript,
//     CustomAdsController
engine::Object* buildPluginManagers(engine::Engine& e, engine::Object* parent,
                                    const content::Content& c) {
  engine::Object* root = e.createObject(std::string(kPluginManagers), parent);
  // Each manager gets a child object of its own, because a duplicate StoreManager or
  // SoundController destroys the object it sits on and must not take its siblings along.
  e.createObject("MissionManager", root)->addComponentWith<MissionManager>([&](MissionManager& m) {
    m.TotalMissions = catalogue(c);
  });
  e.createObject("StoreManager", root)->addComponent<StoreManager>();
  e.createObject("AnimalsStoreController", root)
      ->addComponentWith<AnimalsStoreController>([&](AnimalsStoreController& a) {
        a.AllWeapons = arsenal(c);
        a.GrenadePrice = c.characters.grenadePrice;
        a.GrenadeCount = c.characters.grenadeCount;
      });
  // The controller takes the source already on its object as its music and
  // click channel, so the source comes first.
  engine::Object* soundObject = e.createObject("SoundController", root);
  soundObject->addComponent<engine::AudioSource>()->setLoop(true);
  soundObject->addComponentWith<SoundController>([](SoundController& s) {
    s.buttonClickClip = sound("click");
    s.mainMenuBg = sound("menuMusic");
    s.inGameBg = sound("levelMusic");
    s.HitSound = sound("hit");
    s.typeSound = sound("typing");
    s.playerHitByEnemy = sound("growl");
    // sound() returns the cached clip, so the change, pick-up and button effects share the one
    // "click" clip.
    s.vehicleChangeClip = sound("click");
    s.nitroCollectClip = sound("click");
    s.nitroSound = sound("engine");
  });
  e.createObject("UltimatePluginManager", root)
      ->addComponentWith<UltimatePluginManager>([](UltimatePluginManager& u) {
        // A template path, not an object: it has to match the key used in registerCommonTemplates.
        u.genericPopUpWithCanvas = std::string(kPopUpWithCanvas);
        u.adsOnMissions = std::make_shared<AdsOnMission>();
      });
  e.createObject("AdsMediationScript", root)->addComponent<AdsMediationScript>();
  e.createObject("CustomAdsController", root)
      ->addComponentWith<CustomAdsController>([&](CustomAdsController& h) {
        h.adsDisplayTemplate = std::string(kHouseAd);
        // Banners keep their content order here; the priority is only passed along, not sorted on.
        for (const content::Banner& b : c.banners)
          h.adsData.push_back({b.image, b.url, b.priority});
      });
  return root;
}

//   PopUp              GenericPopUp; full-screen dimmer that takes the taps below
//                      (or GenericPopUpWithCanvas, with a child "Dim")
//     Dialog           the animator with "closeDialog"
//       Title, Message
//       MainButton     the action's caption
//       ExitButton     "EXIT" or "LATER"
// With its own canvas (above every screen) the canvas is the popup's root, so
// the popup's removal takes the canvas too.
engine::Object* buildPopUp(engine::Engine& e, engine::Object* parent, bool ownCanvas) {
  engine::Object* root =
      ownCanvas ? ui::canvas(e, "GenericPopUpWithCanvas", 40, parent) : ui::layer(parent, "PopUp");
  if (ownCanvas) {
    ui::backdrop(root, "Dim", ui::color::kDim);
  } else {
    // Opened under an object outside every canvas (the menu's navigator), the
    // popup is drawn and tapped as a canvas of its own, above the screens.
    if (!parent || !parent->getComponentInParent<engine::Canvas>()) {
      auto* own = root->addComponent<engine::Canvas>();
      own->setReferenceSize(ui::kReference);
      own->setSortOrder(40);
    }
    root->addComponent<engine::Image>()->setColor(ui::color::kDim);
  }
  engine::Image* dialog =
      ui::panel(root, "Dialog", Place::center(0, 0, 720, 420), ui::color::kPanelSolid);
  engine::Object* d = &dialog->object();
  // The animator sits on the dialog rather than the root, so the dimmer is not part of the
  // animated object.
  d->addComponent<engine::Animator>()->setController(std::make_shared<PopUpAnimation>());
  engine::Text* title = ui::label(d, "Title", "", Place::topCenter(24, 660, 64), 48, true);
  engine::Text* msg = ui::label(d, "Message", "", Place::center(0, 20, 640, 180), 26);
  engine::Button* main = ui::button(d, "MainButton", "", Place::bottomCenter(36, 260, 80));
  // Both buttons are centred 76 above the dialog's bottom edge: 44 + 64/2 here and 36 + 80/2 for
  // the main button. This one ends at x = 196, clear of the main button's left edge at 360 - 130 =
  // 230.
  engine::Button* exit = ui::button(d, "ExitButton", "EXIT", Place::bottomLeft(36, 44, 160, 64),
                                    ui::color::kSecondary, 26);
  root->addComponentWith<GenericPopUp>([&](GenericPopUp& p) {
    p.popUpTitleText = title;
    p.MsgText = msg;
    p.ButtonText = ui::caption(main);
    p.ExitButtonText = ui::caption(exit);
    p.ExitButton = &exit->object();
    // The main button goes first; both arguments have the same type, so swapping them would
    // compile and exchange the two actions.
    p.connectButtons(main, exit);
  });
  return root;
}

//   HouseAdBanner      own canvas above the screens
//     Banner           the picture ("PLAY NOW"); tapping opens the link
//     CloseButton      "X"
engine::Object* buildHouseAd(engine::Engine& e, engine::Object* parent) {
  // Order 50 against the popup's 40 puts the banner above an open popup.
  engine::Object* root = ui::canvas(e, "HouseAdBanner", 50, parent);
  // The close button's position depends on these numbers: half the width is 364 and the top edge
  // is at 12 + 90 = 102, which gives its centre (364, 102). A change of size or offset here has to
  // be repeated there.
  engine::Object* banner = ui::rect(root, "Banner", Place::bottomCenter(12, 728, 90));
  auto* picture = banner->addComponent<engine::Image>();
  // Behind the banner's picture, in the game's panel colour, so its white caption reads.
  picture->setColor(ui::color::kPanelSolid);
  auto* open = banner->addComponent<engine::Button>();
  ui::label(banner, "Label", "PLAY NOW", Place::at({1, 0.5f}, {-24, 0}, {160, 40}), 24, true);
  // The close button on the banner's top-right corner.
  engine::Button* close =
      ui::button(root, "CloseButton", "X", Place{{0.5f, 0.0f}, {364, 102}, {40, 40}, {0.5f, 0.5f}},
                 ui::color::kDark, 24);
  root->addComponentWith<CustomAdsURL>([&](CustomAdsURL& u) {
    u.graphicImage = picture;
    u.connectButtons(open, close);
  });
  return root;
}

}  // namespace

engine::AudioClipRef sound(std::string_view name) {
  static std::map<std::string, engine::AudioClipRef, std::less<>> clips;
  // The transparent comparator std::less<> lets the map be searched with a string_view, without
  // building a std::string for each call.
  auto it = clips.find(name);
  if (it != clips.end()) return it->second;
  static const std::map<std::string, double, std::less<>> lengths = {
      {"click", 0.03},    {"typing", 0.02},    {"hit", 0.25},         {"gunshot", 0.4},
      {"growl", 1.2},     {"menuMusic", 48.0}, {"levelMusic", 34.28}, {"engine", 2.0},
      {"ambience", 24.0}, {"explosion", 2.2},  {"footstep", 0.08},    {"footstep_heavy", 0.12},
  };
  auto len = lengths.find(name);
  // A name without a listed length gets 0.5 s. The "call_" names from creatureCall take this path,
  // and so would a misspelt name, which yields a clip of its own rather than an error.
  auto clip = engine::AudioClip::make(std::string(name), len == lengths.end() ? 0.5 : len->second);
  clips.emplace(std::string(name), clip);
  return clip;
}

// Kind names are lowered before the lookup, so "deerStag" becomes "call_deerstag". A kind outside
// 0..12 has an empty name and yields a clip called just "call_".
engine::AudioClipRef creatureCall(int kind) {
  std::string name = "call_" + std::string(content::kindName(kind));
  // The lambda takes an unsigned char because std::tolower is undefined for the negative values a
  // plain char may hold.
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  return sound(name);
}

void registerCommonTemplates(engine::Engine& e, const content::Content& content) {
  // The template keeps this pointer and reads the content whenever the managers are built, so the
  // caller's Content must outlive the registration; a temporary would leave it dangling. The
  // lambda copies the pointer itself, since this local ends with the function.
  const content::Content* c = &content;
  e.registerTemplate(std::string(kPluginManagers), [c](engine::Engine& en, engine::Object* parent) {
    return buildPluginManagers(en, parent, *c);
  });
  e.registerTemplate(std::string(kPopUp), [](engine::Engine& en, engine::Object* parent) {
    return buildPopUp(en, parent, false);
  });
  e.registerTemplate(std::string(kPopUpWithCanvas), [](engine::Engine& en, engine::Object* parent) {
    return buildPopUp(en, parent, true);
  });
  e.registerTemplate(std::string(kHouseAd), [](engine::Engine& en, engine::Object* parent) {
    return buildHouseAd(en, parent);
  });
}

}  // namespace savanna::scenes
