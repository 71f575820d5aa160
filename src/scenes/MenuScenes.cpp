/*
 * Builds the game's three menu scenes in code: the consent scene, the main menu and the
 * level-selection scene. Each builder makes a canvas, adds controls to it, hands those controls to
 * menu scripts as fields, and binds clicks to script methods, so layout lives here and behaviour
 * in the scripts. The main menu creates its navigator first because the screens bind to it, and
 * gives it the finished screens at the end. The 3D backdrop comes last, since it moves the
 * carousel's models, viewpoints and camera. Registration at the bottom stores the builders for the
 * engine to call.
 */
#include "scenes/MenuScenes.h"

#include <algorithm>
#include <array>
#include <string>

#include "level/PauseMenuScript.h"
#include "menus/AnimalUIController.h"
#include "menus/CarouselStats.h"
#include "menus/DailyBonusIntegration.h"
#include "menus/MainMenuTutorial.h"
#include "menus/MainUIController.h"
#include "menus/MenuButtons.h"
#include "menus/MissionManagerUI.h"
#include "menus/MissionSelection.h"
#include "menus/MissionSelectionUI.h"
#include "menus/SettingsScreen.h"
#include "menus/StarterScriptConsent.h"
#include "menus/StoreController.h"
#include "menus/Turntable.h"
#include "menus/WeaponSelectionUI.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/kits/DailyRewardsWindow.h"
#include "platform/ui/Scrollbar.h"
#include "platform/ui/Shown.h"
#include "platform/ui/Slider.h"
#include "scenes/Appearance.h"
#include "scenes/CommonTemplates.h"
#include "scenes/LevelStarter.h"
#include "scenes/MenuBackdrop.h"
#include "scenes/ShowWhenNoneShown.h"
#include "scenes/UiBuilder.h"

namespace savanna::scenes {

namespace {

using ui::Place;
namespace color = ui::color;

// The screens over the live savanna keep their full-screen backdrop (it
// still takes the taps that miss every button) but draw nothing there: the
// outlined text reads over the world, and a full-screen blend would cost the
// software renderer about 3 ms a frame.
constexpr engine::Color kWorldShade{0.10f, 0.07f, 0.04f, 0.0f};

// Gives the text that names a click binding, such as
// "MissionSelectionUI.LevelSelectionPressed(3)". The work itself is done by the lambda passed
// beside it, and nothing ties the two together: when a handler changes, change its text by hand as
// well.
std::string call(const char* script, const char* op, const std::string& arg = {}) {
  return std::string(script) + "." + op + "(" + arg + ")";
}

// ---- the first scene ---------------------------------------------------------------------

//   ConsentCanvas
//     Background
//     ConsentPanel        Title, Message, ReadButton, AcceptButton
//     LoadingPanel        Title, LoadingBar/Fill
//   ConsentGate           StarterScriptConsent
void buildStarter(engine::Engine& e) {
  // The consent panel and the loading layer are both built here, and the script made at the end
  // receives references to both, so it can switch between them. The buttons can only be bound
  // after that script exists, which is why their clicks come last.
  engine::Object* canvas = ui::canvas(e, "ConsentCanvas", 0);
  ui::backdrop(canvas, "Background", {0x6F / 255.0f, 0xA3 / 255.0f, 0xD8 / 255.0f, 1.0f});
  engine::Image* panel = ui::panel(canvas, "ConsentPanel", Place::center(0, 0, 820, 460));
  engine::Object* p = &panel->object();
  // The consent panel starts hidden while the loading layer is left as built, so the scene does
  // not open on the question. The gate script sits on an object of its own outside this panel, so
  // hiding the panel does not switch the script off.
  p->setActive(false);
  ui::label(p, "Title", "PRIVACY POLICY", Place::topCenter(28, 760, 64), 48, true);
  ui::label(p, "Message",
            "Savanna Hunt stores your progress on this device. Please read our privacy policy and "
            "accept it to continue.",
            Place::center(0, 30, 740, 160), 26);
  engine::Button* read =
      ui::button(p, "ReadButton", "READ", Place::bottomLeft(60, 40, 300, 84), color::kSecondary);
  engine::Button* accept =
      ui::button(p, "AcceptButton", "ACCEPT", Place::bottomRight(60, 40, 300, 84));

  engine::Object* loading = ui::layer(canvas, "LoadingPanel");
  ui::backdrop(loading, "Background", {0x3B / 255.0f, 0x2A / 255.0f, 0x1A / 255.0f, 1.0f});
  ui::label(loading, "Title", "SAVANNA HUNT", Place::center(0, 120, 900, 100), 56, true);
  ui::label(loading, "Hint", "LOADING...", Place::center(0, -40, 600, 40), 26);
  engine::Image* bar =
      ui::bar(loading, "LoadingBar", Place::center(0, -100, 800, 28), color::kGold, 0);

  engine::Object* gate = e.createObject("ConsentGate");
  // The callback fills the script's fields as part of adding it. The fill bar given here is built
  // at 0, so the loading bar is empty until the script moves it.
  auto* consent = gate->addComponentWith<StarterScriptConsent>([&](StarterScriptConsent& s) {
    s.pluginMangers = std::string(kPluginManagers);
    s.panel = p;
    s.loadingPanel = loading;
    s.loadingFiller = bar;
  });
  bindClick(read, consent, call("StarterScriptConsent", "ReadBtnClicked"),
            [](StarterScriptConsent& s) { s.ReadBtnClicked(); });
  bindClick(accept, consent, call("StarterScriptConsent", "AcceptBtnClicked"),
            [](StarterScriptConsent& s) { s.AcceptBtnClicked(); });
}

// ---- the main menu ---------------------------------------------------------------------------

struct MainMenuParts {
  // What the main menu's builders share. Both pointers must be set before the first builder runs,
  // because the builders parent their layers to the canvas and bind clicks to the navigator
  // without testing either for null.
  MainUIController* nav = nullptr;
  engine::Object* canvas = nullptr;
};

// Wires a button to one of the navigator's menu ids.
void openMenu(engine::Button* b, MainUIController* nav, std::string_view id) {
  // The id arrives as a view, so it is copied into a string that the click handler then captures
  // by value. The handler runs long after this call has returned and must not depend on the
  // caller's characters.
  std::string menu(id);
  bindClick(b, nav, call("MainUIController", "OpenMenu", quoted(menu)),
            [menu](MainUIController& n) { n.OpenMenu(menu); });
}

// The coin counter at the top right of a screen.
engine::Text* coinCounter(engine::Object* screen) {
  // Returns only the amount text, which starts at "0". Nothing here keeps it up to date: the main
  // screen's counter goes to the navigator's TotalCoins and the store's to StoreController's
  // TotalCoins, so each screen has a counter of its own with its own owner.
  engine::Image* box = ui::panel(screen, "Coins", Place::topRight(20, 20, 240, 60));
  ui::image(&box->object(), "Icon", Place::at({0, 0.5f}, {16, 0}, {40, 40}), "icons/coin",
            color::kGold);
  return ui::label(&box->object(), "Amount", "0", Place::at({1, 0.5f}, {-20, 0}, {160, 50}), 28,
                   true, engine::TextAlignment::MiddleRight);
}

//   MissionSelectionLayer  (beneath the screens; shown while none of them is)
//     Title, BasicMissionButton, AdvancedMissionButton, SurvivalButton,
//     LevelModeButton, BackButton, SurvivalLoading (Slider)
void buildMissionLayer(const content::Content& c, MainMenuParts& m) {
  // Built before the three screens and, unlike them, not built hidden; from then on
  // ShowWhenNoneShown, added in buildMainMenu, decides when it is seen. The catalogue must hold at
  // least two missions, because the first two buttons take their names from entries 0 and 1
  // without a size test.
  engine::Object* layer = ui::layer(m.canvas, "MissionSelectionLayer");
  ui::backdrop(layer, "Background", kWorldShade);
  ui::label(layer, "Title", "CHOOSE YOUR HUNT", Place::topCenter(40, 1000, 70), 52, true);
  engine::Button* basic = ui::button(layer, "BasicMissionButton", c.missions[0].name,
                                     Place::center(-300, 90, 460, 110));
  engine::Button* advanced = ui::button(layer, "AdvancedMissionButton", c.missions[1].name,
                                        Place::center(300, 90, 460, 110));
  engine::Button* survival = ui::button(layer, "SurvivalButton", "SURVIVAL",
                                        Place::center(-300, -60, 460, 110), color::kSecondary);
  engine::Button* levelMode = ui::button(layer, "LevelModeButton", "ALL MISSIONS",
                                         Place::center(300, -60, 460, 110), color::kSecondary);
  engine::Button* back = ui::button(layer, "BackButton", "BACK", Place::bottomLeft(40, 40, 220, 80),
                                    color::kSecondary);
  // The loading overlay is a child of this layer, so it disappears whenever the layer is hidden.
  // It has its own slider and is separate from the canvas-wide LoadingPanel that the navigator
  // uses.
  engine::Object* loading = ui::layer(layer, "SurvivalLoading", false);
  ui::backdrop(loading, "Dim", color::kDim);
  ui::label(loading, "Title", "LOADING SURVIVAL...", Place::center(0, 60, 800, 60), 40, true);
  engine::Object* sliderObject = ui::rect(loading, "LoadingBar", Place::center(0, -30, 800, 28));
  auto* slider = sliderObject->addComponent<engine::Slider>();
  slider->setInteractable(false);  // a progress bar, not a control

  // The script sits on the layer itself and takes only the survival and all-missions buttons. The
  // two named missions go through the navigator instead, with the same calls as the buttons of the
  // same name on the main screen, so a change to one pair should be matched in the other.
  auto* modes = layer->addComponentWith<MissionSelection>([&](MissionSelection& s) {
    s.loadingPanel = loading;
    s.LoadingBar = slider;
  });
  bindClick(basic, m.nav, call("MainUIController", "SelectAndLoadBasicMission"),
            [](MainUIController& n) { n.SelectAndLoadBasicMission(); });
  bindClick(advanced, m.nav, call("MainUIController", "SelectAndLoadAdvancedMission"),
            [](MainUIController& n) { n.SelectAndLoadAdvancedMission(); });
  bindClick(survival, modes, call("MissionSelection", "LoadSurvivalMode"),
            [](MissionSelection& s) { s.LoadSurvivalMode(); });
  bindClick(levelMode, modes, call("MissionSelection", "LoadLevelMode"),
            [](MissionSelection& s) { s.LoadLevelMode(); });
  // The layer is reached with no screen open (after a level, or from the main
  // menu's modes button), so the navigator may still remember the main menu as
  // open; forgetting it lets the main menu open again.
  bindClick(back, m.nav, call("MainUIController", "OpenMenu", quoted("MainMenu")),
            [](MainUIController& n) {
              n.LastMenu.clear();
              n.OpenMenu(std::string(MainUIController::kMainMenu));
            });
}

//   MainMenu (screen 0)
//     Title, Coins, BasicMissionButton, AdvancedMissionButton, ModesButton,
//     StoreButton, CashStoreButton, DailyBonusButton, FreeCashButton,
//     SettingsButton, RateUsButton, PrivacyButton, MoreGamesButton, QuitButton, DrivingButton,
//     NoAdsBadge
engine::Object* buildMainScreen(const content::Content& c, MainMenuParts& m, engine::Object*& noAds,
                                engine::Text*& coins, engine::Button*& daily,
                                engine::Button*& drive) {
  // Builds the screen hidden and returns it. The four reference parameters carry out the parts
  // that later steps need: the badge and coin text for the navigator's fields, and two buttons
  // whose handlers do not exist yet. The same two-mission minimum as in the mission layer applies.
  engine::Object* s = ui::layer(m.canvas, "MainMenu", false);
  ui::backdrop(s, "Background", kWorldShade);
  ui::label(s, "Title", "SAVANNA HUNT", Place::topCenter(100, 900, 90), 56, true);
  coins = coinCounter(s);
  engine::Button* basic =
      ui::button(s, "BasicMissionButton", c.missions[0].name, Place::center(0, 112, 440, 96));
  engine::Button* advanced =
      ui::button(s, "AdvancedMissionButton", c.missions[1].name, Place::center(0, 0, 440, 96));
  engine::Button* modes = ui::button(s, "ModesButton", "MORE MODES",
                                     Place::center(0, -110, 440, 90), color::kSecondary);
  // The bottom row, left to right: ANIMALS, STORE, SAFARI DRIVE, FREE CASH, DAILY BONUS.
  engine::Button* store = ui::button(s, "StoreButton", "ANIMALS",
                                     Place::bottomLeft(40, 40, 200, 90), color::kSecondary);
  // The left part of the row keeps 20-unit gaps: 40 to 240, 260 to 460, then 480 to 740 for the
  // drive button. From the right edge, the daily bonus takes 40 to 280 and free cash 300 to 520.
  // The two parts together need 740 + 520 = 1260 units of canvas width before they touch.
  engine::Button* cash = ui::button(s, "CashStoreButton", "STORE",
                                    Place::bottomLeft(260, 40, 200, 90), color::kSecondary);
  // Left without a click handler here. buildDailyBonus binds it once the script that opens the
  // bonus window has been created.
  daily = ui::button(s, "DailyBonusButton", "DAILY BONUS", Place::bottomRight(40, 40, 240, 90));
  engine::Button* freeCash =
      ui::button(s, "FreeCashButton", "FREE CASH", Place::bottomRight(300, 40, 220, 90));
  // The top row follows the same spacing. Its left buttons end at 840 units, and from the right
  // edge the coin box ends at 260 and the quit button runs from 280 to 420, so this row also needs
  // 1260 units. Widening a button here means checking both rows.
  engine::Button* settings = ui::button(s, "SettingsButton", "SETTINGS",
                                        Place::topLeft(20, 20, 200, 64), color::kSecondary, 26);
  engine::Button* rate = ui::button(s, "RateUsButton", "RATE US", Place::topLeft(240, 20, 180, 64),
                                    color::kSecondary, 26);
  engine::Button* privacy = ui::button(s, "PrivacyButton", "PRIVACY",
                                       Place::topLeft(440, 20, 180, 64), color::kSecondary, 26);
  engine::Button* moreGames = ui::button(s, "MoreGamesButton", "MORE GAMES",
                                         Place::topLeft(640, 20, 200, 64), color::kSecondary, 26);
  engine::Button* quit =
      ui::button(s, "QuitButton", "QUIT", Place::topRight(280, 20, 140, 64), color::kSecondary, 26);
  // Also left unbound: buildMainMenu connects it to the PauseMenuScript that starts the driving
  // mode, which needs the shared loading panel and is therefore made later.
  drive = ui::button(s, "DrivingButton", "SAFARI DRIVE", Place::bottomLeft(480, 40, 260, 90),
                     color::kSecondary);
  engine::Text* badge =
      ui::label(s, "NoAdsBadge", "NO ADS OFFER", Place::topRight(20, 86, 240, 32), 22, true);
  noAds = &badge->object();

  bindClick(basic, m.nav, call("MainUIController", "SelectAndLoadBasicMission"),
            [](MainUIController& n) { n.SelectAndLoadBasicMission(); });
  bindClick(advanced, m.nav, call("MainUIController", "SelectAndLoadAdvancedMission"),
            [](MainUIController& n) { n.SelectAndLoadAdvancedMission(); });
  // Nothing opens the mission layer directly. Closing the screens is enough, because
  // ShowWhenNoneShown brings that layer up as soon as none of the three is shown.
  bindClick(modes, m.nav, call("MainUIController", "DisablAllScreens"),
            [](MainUIController& n) { n.DisablAllScreens(); });
  openMenu(store, m.nav, MainUIController::kWeaponStore);
  openMenu(cash, m.nav, MainUIController::kCashStore);
  bindClick(freeCash, m.nav, call("MainUIController", "ShowRewardVideos"),
            [](MainUIController& n) { n.ShowRewardVideos(); });
  openMenu(settings, m.nav, MainUIController::kSettings);
  openMenu(rate, m.nav, MainUIController::kRateUs);
  bindClick(privacy, m.nav, call("MainUIController", "PrivacyPolicyURL"),
            [](MainUIController& n) { n.PrivacyPolicyURL(); });
  openMenu(moreGames, m.nav, MainUIController::kMoreGames);
  openMenu(quit, m.nav, MainUIController::kQuitGamePanel);
  return s;
}

// The carousel's 3D side: one model per gun, each turning slowly, and a
// camera viewpoint per gun. The stage is turned so that the viewpoints look
// away from the afternoon sun: the models are lit from the front, and their
// shadows fall behind them.
//   StoreStage
//     <gun name>...        the models (Appearance, Turntable)
//     Viewpoints/<gun name>
//   StoreCamera
void buildStoreStage(engine::Engine& e, const content::Content& c, AnimalUIController& carousel) {
  // Runs from inside the carousel's setup callback and fills its AllAnimals, pos and cam. Models
  // and viewpoints are placed in the stage's local frame, so the single yaw given to the stage
  // turns the whole arrangement without touching any offset.
  constexpr float kStageYaw = 150.0f;
  const engine::Quat stageTurn = engine::Quat::fromEuler(0, kStageYaw, 0);
  engine::Object* stage = e.createObject("StoreStage");
  stage->transform().setRotation(stageTurn);
  engine::Object* views = e.createObject("Viewpoints", stage);
  float x = 0.0f;
  for (const content::Gun& g : c.characters.guns) {
    engine::Object* model = e.createObject(g.name, stage);
    // Models stand in a line along the stage's local x axis, 8 units apart: the first at 0, the
    // second at 8, the third at 16.
    model->transform().setLocalPosition({x, 0, 0});
    // Turned three-quarters toward the camera.
    model->transform().setLocalRotation(engine::Quat::fromEuler(0, 230, 0));
    auto* a = model->addComponent<Appearance>();
    a->kind = Appearance::Kind::Character;
    a->model = g.avatar;
    a->look = g.look;
    model->addComponent<Turntable>();
    engine::Object* view = e.createObject(g.name, views);
    // Each viewpoint repeats one offset from its own model, so for the second model at x = 8 it is
    // at 6.5. From there the model lies 1.5 to the right and 6.5 ahead, a bearing of about 13
    // degrees; with the view turned 14 degrees left, the model appears roughly 27 degrees right of
    // centre.
    view->transform().setLocalPosition({x - 1.5f, 1.6f, -6.5f});
    // Looking past the model so that it stands in the carousel, right of the level grid.
    view->transform().setLocalRotation(engine::Quat::fromEuler(6, -14, 0));
    // The two lists are parallel: entry i of each belongs to gun i of the catalogue.
    // buildMenuBackdrop relies on this when it raises viewpoint i by the same height as model i,
    // so always add to both together.
    carousel.AllAnimals.emplace_back(model);
    carousel.pos.emplace_back(view);
    x += 8.0f;
  }
  engine::Object* camObject = e.createObject("StoreCamera");
  camObject->setTag(engine::Camera::kMainCameraTag);
  // The camera is not a child of the stage, so its pose is turned by hand to match the first
  // viewpoint, where x is 0. This works because the stage is rotated but not moved. The offset and
  // angles repeat those used for the viewpoints and must change with them.
  camObject->transform().setPosition(stageTurn * engine::Vec3{-1.5f, 1.6f, -6.5f});
  camObject->transform().setRotation(stageTurn * engine::Quat::fromEuler(6, -14, 0));
  // This one camera serves both the carousel and the backdrop: buildMenuBackdrop reads it from the
  // carousel, and BackdropCamera drives it whenever the carousel's object is not active.
  carousel.cam = camObject->addComponent<engine::Camera>();
}

//   LevelSelection (screen 1): the level grid on the left, the carousel on the right
//     Title, Grid/Level<n> (Lock, Number, Locked), Reward, PlayButton,
//     Carousel/PreviousButton, NextButton, Price/Amount, BuyButton, StartButton,
//     BackButton, RateUsButton
engine::Object* buildLevelScreen(engine::Engine& e, const content::Content& c, MainMenuParts& m,
                                 MissionSelectionUI*& gridOut, AnimalUIController*& carouselOut) {
  // Fills the two output pointers with the grid's script and the carousel's script, which the
  // navigator and the backdrop need later. The 3D stage is created on the way, as part of setting
  // up the carousel.
  engine::Object* s = ui::layer(m.canvas, "LevelSelection", false);
  ui::label(s, "Title", "CHOOSE LEVEL AND ANIMAL", Place::topCenter(24, 900, 64), 44, true);

  // The grid is shared by the missions, so it gets as many buttons as the longest one has levels.
  // With missions of 6, 10 and 8 levels that makes 10 buttons. With no missions the count stays 0
  // and the grid has no level buttons.
  size_t levelButtons = 0;
  for (const content::Mission& mission : c.missions) {
    levelButtons = std::max(levelButtons, mission.levels.size());
  }
  engine::Image* gridPanel = ui::panel(s, "Grid", Place::at({0, 0.5f}, {40, -10}, {520, 470}));
  engine::Object* grid = &gridPanel->object();
  std::vector<engine::Button*> levelButtonsList;
  auto* selection = grid->addComponentWith<MissionSelectionUI>([&](MissionSelectionUI& g) {
    g.ref_MainUIController = m.nav;
    g.Typesound = sound("typing");
    for (size_t i = 0; i < levelButtons; ++i) {
      // Four buttons to a row: index 5 gives column 1 and row 1, which places it at 150, 140. The
      // third row ends at 340 in a panel 470 high, and the play button begins at 390, so there is
      // room for 12 levels; a fourth row would run from 360 to 450 and overlap the bottom strip.
      float col = static_cast<float>(i % 4), row = static_cast<float>(i / 4);
      engine::Button* b = ui::button(grid, "Level" + std::to_string(i + 1), "",
                                     Place::topLeft(30 + col * 120, 30 + row * 110, 100, 90));
      engine::Text* number = ui::caption(b);
      number->setText(std::to_string(i + 1));
      engine::Object* lock =
          &ui::image(&b->object(), "Lock", Place::center(0, 0, 56, 56), "icons/lock", color::kText)
               ->object();
      engine::Object* locked =
          &ui::image(&b->object(), "Locked", Place::center(0, 0, 100, 90), "", color::kDim)
               ->object();
      // These four lists are parallel, with entry i in each belonging to level i. The lock icon
      // and the dim cover are separate objects, so the script can switch each on its own.
      g.SelectionButtons.emplace_back(b);
      g.lockIMG.emplace_back(lock);
      g.levelText.emplace_back(&number->object());
      g.levelLock.emplace_back(locked);
      // Kept in a local list because the clicks need a pointer to the finished script, and that
      // pointer is not assigned until addComponentWith has returned.
      levelButtonsList.push_back(b);
    }
    engine::Object* reward = ui::rect(grid, "Reward", Place::bottomLeft(30, 20, 300, 50));
    ui::label(reward, "Caption", "REWARD", Place::at({0, 0.5f}, {0, 0}, {130, 40}), 24, true,
              engine::TextAlignment::MiddleLeft);
    g.CashText = ui::label(reward, "Amount", "0", Place::at({0, 0.5f}, {135, 0}, {130, 40}), 28,
                           true, engine::TextAlignment::MiddleLeft);
  });
  // Handlers pass the level counted from 0 while the captions count from 1, so the button marked 3
  // calls LevelSelectionPressed(2).
  for (size_t i = 0; i < levelButtonsList.size(); ++i) {
    int level = static_cast<int>(i);
    bindClick(levelButtonsList[i], selection,
              call("MissionSelectionUI", "LevelSelectionPressed", std::to_string(level)),
              [level](MissionSelectionUI& g) { g.LevelSelectionPressed(level); });
  }
  engine::Button* play =
      ui::button(grid, "PlayButton", "PLAY", Place::bottomRight(30, 16, 180, 64));
  openMenu(play, m.nav, MainUIController::kStartGame);

  engine::Object* car = ui::rect(s, "Carousel", Place::at({1, 0.5f}, {-40, -10}, {560, 470}));
  engine::Button* prev = ui::button(
      car, "PreviousButton", "<", Place::at({0, 0.5f}, {10, 40}, {80, 120}), color::kSecondary, 48);
  engine::Button* next = ui::button(
      car, "NextButton", ">", Place::at({1, 0.5f}, {-10, 40}, {80, 120}), color::kSecondary, 48);
  // Over the model its name and ratings; under it the price and the buy
  // button, or the start button.
  engine::Text* shownName = ui::label(car, "Name", "", Place::topCenter(0, 440, 40), 34, true);
  // The name label, the ratings, the price and the buttons are laid out around the middle of the
  // carousel, which is left free because the 3D model is seen through it.
  engine::Image* statsPanel = ui::panel(car, "Stats", Place::topCenter(42, 460, 84));
  // The ratings are there to be read and not pressed, so the panel is taken out of hit testing and
  // does not catch pointer input over the model. The price panel below is treated the same way.
  statsPanel->setRaycastTarget(false);
  std::array<engine::Image*, 4> statBars{};
  {
    // First the object name, then the visible caption. The row order matters: the bars are later
    // given to CarouselStats by index alone, so reordering these rows would put captions over the
    // wrong bars.
    static constexpr const char* kStats[][2] = {{"Damage", "DAMAGE"},
                                                {"Accuracy", "ACCURACY"},
                                                {"Clip", "CLIP"},
                                                {"FireRate", "FIRE RATE"}};
    for (size_t i = 0; i < 4; ++i) {
      // Lays the four cells out two by two: indices 0 and 1 at x 20 and 240 on the line at y 6,
      // indices 2 and 3 below them at y 44.
      const float x = i % 2 ? 240.0f : 20.0f, y = i < 2 ? 6.0f : 44.0f;
      engine::Object* cell =
          ui::rect(&statsPanel->object(), kStats[i][0], Place::topLeft(x, y, 200, 40));
      ui::label(cell, "Caption", kStats[i][1], Place::topLeft(0, 0, 200, 18), 16, true,
                engine::TextAlignment::MiddleLeft);
      statBars[i] = ui::bar(cell, "Bar", Place::topLeft(0, 20, 200, 12), color::kGold, 0);
    }
  }
  engine::Object* price = &ui::panel(car, "Price", Place::bottomLeft(20, 32, 220, 56))->object();
  price->getComponent<engine::Image>()->setRaycastTarget(false);
  ui::image(price, "Icon", Place::center(-65, 0, 40, 40), "icons/coin", color::kGold);
  engine::Text* priceText =
      ui::label(price, "Amount", "0", Place::center(25, 0, 140, 44), 30, true);
  engine::Button* buy = ui::button(car, "BuyButton", "BUY", Place::bottomRight(20, 20, 260, 80));
  engine::Button* start = ui::button(car, "StartButton", "START", Place::bottomCenter(20, 260, 80));
  // The animal on show first is the one played, owned: its buy button and price
  // stay hidden until the carousel shows one to buy.
  buy->object().setActive(false);
  price->setActive(false);
  engine::Button* back =
      ui::button(s, "BackButton", "BACK", Place::bottomLeft(40, 20, 200, 70), color::kSecondary);
  engine::Button* rate = ui::button(s, "RateUsButton", "RATE US",
                                    Place::bottomLeft(260, 20, 200, 70), color::kSecondary);
  bindClick(rate, selection, call("MissionSelectionUI", "RateUsPop"),
            [](MissionSelectionUI& g) { g.RateUsPop(); });

  // The stage is built inside this callback so that the models, viewpoints and camera are filled
  // in along with the carousel's other fields, not at some later point. The carousel's object is
  // also what BackdropCamera checks to learn whether the camera is taken.
  auto* carousel = car->addComponentWith<AnimalUIController>([&](AnimalUIController& a) {
    a.GenericPopUp = std::string(kPopUp);
    a.Canvas = m.canvas;
    a.buyTextObjectParent = price;
    a.VehiclePriceText = priceText;
    a.buyBtn = buy;
    a.leftBtn = &prev->object();
    a.rightBtn = &next->object();
    a.startgamebtn = start;
    a.ref_MainUIController = m.nav;
    buildStoreStage(e, c, a);
  });
  car->addComponentWith<CarouselStats>([&](CarouselStats& st) {
    st.carousel = carousel;
    st.nameText = shownName;
    for (size_t i = 0; i < statBars.size(); ++i) st.bars[i] = statBars[i];
  });
  bindClick(prev, carousel, call("AnimalUIController", "PreWeapon"),
            [](AnimalUIController& a) { a.PreWeapon(); });
  bindClick(next, carousel, call("AnimalUIController", "NextWeopon"),
            [](AnimalUIController& a) { a.NextWeopon(); });
  bindClick(buy, carousel, call("AnimalUIController", "PurchaseWeapon"),
            [](AnimalUIController& a) { a.PurchaseWeapon(); });
  // Start plays the animal on show: equip it, then start the level.
  bindClick(start, carousel, call("AnimalUIController", "EquipWeapon"),
            [](AnimalUIController& a) { a.EquipWeapon(); });
  // A second handler on the same button. It has to stay after the equip binding, since the design
  // counts on the handlers running in the order they were added: the level must start with the
  // animal that was just equipped.
  openMenu(start, m.nav, MainUIController::kStartGame);
  bindClick(back, m.nav, call("MainUIController", "BackButtonPressed"),
            [](MainUIController& n) { n.BackButtonPressed(); });
  gridOut = selection;
  carouselOut = carousel;
  return s;
}

//   CashStore (screen 2): the list store and the grenade offer
//     Title, Coins, Rows/<gun name> (Name, Price, BuyButton, EquipButton, Equipped),
//     Grenades (Caption, BuyButton), WatchVideoButton, NotEnoughCoins, VideoPanel, BackButton
engine::Object* buildCashStore(const content::Content& c, MainMenuParts& m) {
  // One row per gun, with a WeaponSelectionUI for the rows and grenades and a StoreController on
  // the screen for the coin text and the two dialogs. The dialogs are made before the controller
  // because it takes references to them.
  engine::Object* s = ui::layer(m.canvas, "CashStore", false);
  ui::backdrop(s, "Background", kWorldShade);
  ui::label(s, "Title", "STORE", Place::topCenter(24, 600, 64), 48, true);
  engine::Text* balance = coinCounter(s);
  engine::Image* rowsPanel = ui::panel(s, "Rows", Place::at({0.5f, 1}, {0, -110}, {1040, 410}));
  engine::Object* rows = &rowsPanel->object();
  engine::Object* notEnough =
      &ui::dialogPanel(s, "NotEnoughCoins", Place::center(0, 0, 600, 300))->object();
  ui::label(notEnough, "Message", "NOT ENOUGH CASH", Place::center(0, 40, 560, 80), 36, true);
  engine::Button* notEnoughOk =
      ui::button(notEnough, "OkButton", "OK", Place::bottomCenter(30, 200, 70));
  engine::Object* video =
      &ui::dialogPanel(s, "VideoPanel", Place::center(0, 0, 600, 300))->object();
  ui::label(video, "Message", "WATCH A VIDEO FOR FREE CASH", Place::center(0, 40, 560, 80), 30,
            true);
  engine::Button* videoWatch =
      ui::button(video, "WatchButton", "WATCH", Place::bottomLeft(40, 30, 220, 70));
  engine::Button* videoClose = ui::button(video, "CloseButton", "CLOSE",
                                          Place::bottomRight(40, 30, 220, 70), color::kSecondary);

  WeaponSelectionUI* list = nullptr;
  // Each button is remembered with its gun's name, because the handlers need the finished script
  // and are bound after the rows are built.
  std::vector<std::pair<engine::Button*, std::string>> buys, equips;
  list = rows->addComponentWith<WeaponSelectionUI>([&](WeaponSelectionUI& w) {
    w.ref_MainUIController = m.nav;
    // Rows are 56 high and start 62 apart, the first at 20. Six fit in the 410-high panel, the
    // sixth ending at 386; a seventh would end at 448, outside it.
    float y = 20;
    for (const content::Gun& g : c.characters.guns) {
      engine::Object* row = ui::rect(rows, g.name, Place::topLeft(20, y, 1000, 56));
      ui::label(row, "Name", g.name, Place::at({0, 0.5f}, {40, 0}, {300, 48}), 28, true,
                engine::TextAlignment::MiddleLeft);
      engine::Text* priceText = ui::label(row, "Price", std::to_string(g.price),
                                          Place::at({0, 0.5f}, {380, 0}, {180, 48}), 28, false,
                                          engine::TextAlignment::MiddleLeft);
      engine::Button* buy = ui::button(
          row, "BuyButton", "BUY", Place::at({1, 0.5f}, {-220, 0}, {180, 52}), color::kButton, 26);
      engine::Button* equip =
          ui::button(row, "EquipButton", "EQUIP", Place::at({1, 0.5f}, {-20, 0}, {180, 52}),
                     color::kSecondary, 26);
      // Takes exactly the place and size of the equip button, so only one of the two should be
      // visible in a row at a time. The script receives both lists and can swap them.
      engine::Object* equipped = &ui::label(row, "Equipped", "EQUIPPED",
                                            Place::at({1, 0.5f}, {-20, 0}, {180, 52}), 24, true)
                                      ->object();
      // All five lists grow by one entry per gun and so share the catalogue's index.
      w.WeaponPriceText.emplace_back(priceText);
      w.WeaponBuyBtn.emplace_back(&buy->object());
      w.WeaponEquipButton.emplace_back(&equip->object());
      w.WeaponEquipped.emplace_back(equipped);
      // The buy button's object goes into two lists, WeaponBuyBtn and UnlockButtons. Both refer to
      // the same object, so hiding it through one list hides it for the other too.
      w.UnlockButtons.emplace_back(&buy->object());
      buys.emplace_back(buy, g.name);
      equips.emplace_back(equip, g.name);
      y += 62;
    }
  });
  // The name is copied into a string of its own and captured by value: the list of pairs ends with
  // this function, while the handler stays with the button.
  for (auto& [b, name] : buys) {
    std::string gun = name;
    bindClick(b, list, call("WeaponSelectionUI", "PurchaseWeapon", quoted(gun)),
              [gun](WeaponSelectionUI& w) { w.PurchaseWeapon(gun); });
  }
  for (auto& [b, name] : equips) {
    std::string gun = name;
    bindClick(b, list, call("WeaponSelectionUI", "EquipWeapon", quoted(gun)),
              [gun](WeaponSelectionUI& w) { w.EquipWeapon(gun); });
  }
  engine::Object* grenades = ui::rect(s, "Grenades", Place::bottomCenter(110, 1040, 70));
  // Count and price both come from the catalogue, so a count of 5 at a price of 500 reads "5
  // GRENADES FOR 500" and needs no edit here when the offer changes.
  ui::label(grenades, "Caption",
            std::to_string(c.characters.grenadeCount) + " GRENADES FOR " +
                std::to_string(c.characters.grenadePrice),
            Place::at({0, 0.5f}, {60, 0}, {600, 56}), 30, true, engine::TextAlignment::MiddleLeft);
  engine::Button* buyGrenades =
      ui::button(grenades, "BuyButton", "BUY", Place::at({1, 0.5f}, {-40, 0}, {220, 64}));
  bindClick(buyGrenades, list, call("WeaponSelectionUI", "PurchaseGrenade"),
            [](WeaponSelectionUI& w) { w.PurchaseGrenade(); });
  engine::Button* watch = ui::button(s, "WatchVideoButton", "FREE CASH",
                                     Place::bottomRight(40, 20, 240, 70), color::kSecondary);
  engine::Button* back =
      ui::button(s, "BackButton", "BACK", Place::bottomLeft(40, 20, 200, 70), color::kSecondary);

  auto* store = s->addComponentWith<StoreController>([&](StoreController& st) {
    st.TotalCoins = balance;
    st.NotEnoughCoins = notEnough;
    st.rewardedVideoPanel = video;
  });
  bindClick(notEnoughOk, store, call("StoreController", "notEnoughCoinsExit"),
            [](StoreController& st) { st.notEnoughCoinsExit(); });
  // FREE CASH opens the store's video panel; its WATCH hands over to the
  // navigator's free-cash offer, which is where the video is asked for.
  engine::Ref<engine::Object> videoRef(video);
  bindClick(watch, m.nav, call("MainUIController", "ButtonClickMusic"),
            [](MainUIController& n) { n.ButtonClickMusic(); });
  // Showing the panel is done by a plain handler rather than a script method. It captures a Ref
  // instead of the raw pointer because the handler is kept after this function returns.
  watch->addOnClick("Show(VideoPanel)", [videoRef] { setShown(videoRef, true); });
  bindClick(videoWatch, store, call("StoreController", "watchVideoClicked"),
            [](StoreController& st) { st.watchVideoClicked(); });
  // WATCH carries three handlers: the store is told first, then the panel is hidden, then the
  // navigator makes its offer. Hiding the panel before the last step keeps it from staying up
  // while the offer is on screen.
  videoWatch->addOnClick("Hide(VideoPanel)", [videoRef] { setShown(videoRef, false); });
  bindClick(videoWatch, m.nav, call("MainUIController", "ShowRewardVideos"),
            [](MainUIController& n) { n.ShowRewardVideos(); });
  bindClick(videoClose, store, call("StoreController", "RewardVideoPanelExit"),
            [](StoreController& st) { st.RewardVideoPanelExit(); });
  // The store's own back only hides the screen; the navigator's back returns to
  // the screen before it.
  bindClick(back, m.nav, call("MainUIController", "BackButtonPressed"),
            [](MainUIController& n) { n.BackButtonPressed(); });
  return s;
}

//   DailyBonusCanvas (over the menu when it starts online, until closed; then the
//                     daily-bonus button opens it)
//     Window: Title, Days/Day<n> (Label), CloseButton, Scrollbar
void buildDailyBonus(engine::Engine& e, const content::Content& c, MainMenuParts& m,
                     engine::Button* open) {
  // The canvas is created with order 20 against the menu canvas's 0, which puts it over the menu.
  // It is a separate canvas, so the bonus can be shown or hidden without affecting the menu's own
  // objects.
  engine::Object* bonusCanvas = ui::canvas(e, "DailyBonusCanvas", 20, nullptr, true);
  ui::backdrop(bonusCanvas, "Dim", color::kDim);
  engine::Object* window =
      &ui::panel(bonusCanvas, "Window", Place::center(0, 0, 1100, 520), color::kPanelSolid)
           ->object();
  ui::label(window, "Title", "DAILY BONUS", Place::topCenter(20, 900, 64), 48, true);
  engine::Object* days = ui::rect(window, "Days", Place::center(0, 0, 1040, 260));
  engine::Button* close = ui::button(window, "CloseButton", "CLOSE",
                                     Place::bottomCenter(24, 220, 70), color::kSecondary);
  engine::Object* scrollObject = ui::rect(window, "Scrollbar", Place::bottomCenter(104, 1000, 16));
  auto* scroll = scrollObject->addComponent<engine::Scrollbar>();
  window->addComponentWith<engine::DailyRewardsWindow>([&](engine::DailyRewardsWindow& w) {
    // The 1040-unit strip is shared equally among the days. With 7 rewards a slot is about 148.6
    // wide, and each button is 16 narrower and starts 8 in, so the second one begins near 156.6.
    // With no rewards the division gives infinity, but the loop does not run and nothing uses it.
    float width = 1040.0f / static_cast<float>(c.dailyRewards.size());
    for (size_t i = 0; i < c.dailyRewards.size(); ++i) {
      const content::DailyReward& r = c.dailyRewards[i];
      engine::Button* b = ui::button(
          days, "Day" + std::to_string(i + 1), "DAY " + std::to_string(i + 1),
          Place::at({0, 0.5f}, {width * static_cast<float>(i) + 8, 30}, {width - 16, 150}),
          color::kButton, 24);
      // The negative offset puts the reward text below the button's lower edge. It is still a
      // child of the button, so it moves with it, and it uses the full slot width, slightly more
      // than the button's own.
      engine::Text* l = ui::label(&b->object(), "Reward", std::to_string(r.reward) + " " + r.unit,
                                  Place::bottomCenter(-70, width, 40), 22, true);
      w.dayButtons.emplace_back(b);
      w.dayLabels.emplace_back(l);
    }
    w.closeButton = close;
    w.canvas = bonusCanvas;
    w.scrollbar = scroll;
  });
  // The script that opens the window lives on a root object outside the bonus canvas. The
  // daily-bonus button must still reach an active script while that canvas is hidden.
  engine::Object* host = e.createObject("DailyBonus");
  auto* integration = host->addComponentWith<DailyBonusIntegration>([&](DailyBonusIntegration& d) {
    d.MainCanvas = m.canvas;
    d.canvas = bonusCanvas;
    d.custmPopUp = std::string(kPopUp);
    d.DailyBonusWindow = window;
    d.scrollbarGObj = scroll;
  });
  bindClick(open, integration, call("DailyBonusIntegration", "OpenDailyBonusWindow"),
            [](DailyBonusIntegration& d) { d.OpenDailyBonusWindow(); });
}

// The settings panel's rows under the two toggles, each a caption and its control:
//   Options/<row>     MusicVolume, EffectsVolume, LookSpeed (LessButton, Bar, MoreButton, Value),
//                     InvertLook, Quality, Window, Size, TouchControls (Button)
//   Keys/<action>     Forward, Back, Left, Right, Jump, Attack, Run, Grenade, Look (Button)
//   Prompt            "PRESS THE NEW KEY" while a key row waits
void buildSettingsRows(engine::Object* panel, SettingsScreen& screen) {
  // Rows start 170 down, clear of the two toggles that end at 152, and follow every 46 units. The
  // ninth key row runs from 538 to 578. A tenth would end at 624 and meet the close button, whose
  // top is at 616 in the 700-high panel, so another row needs a new layout.
  constexpr float kRowTop = 170, kRowStep = 46, kRowWidth = 540, kRowHeight = 40;
  engine::Object* options = ui::rect(panel, "Options", Place::center(-285, 0, kRowWidth, 700));
  engine::Object* keys = ui::rect(panel, "Keys", Place::center(285, 0, kRowWidth, 700));
  // Adds an empty row with its caption at the left and returns it; the caller puts the control at
  // the right. The index counts from the top of the given column.
  auto row = [&](engine::Object* column, const std::string& name, const std::string& caption,
                 int index) {
    engine::Object* r = ui::rect(
        column, name,
        Place::topCenter(kRowTop + kRowStep * static_cast<float>(index), kRowWidth, kRowHeight));
    ui::label(r, "Caption", caption, Place::at({0, 0.5f}, {0, 0}, {230, kRowHeight}), 22, true,
              engine::TextAlignment::MiddleLeft);
    return r;
  };
  // The control at the right of a row: a button filling the rest of it.
  auto rowButton = [](engine::Object* r) {
    return ui::button(r, "Button", "", Place::at({1, 0.5f}, {0, 0}, {300, 38}), color::kSecondary,
                      22);
  };

  // One slider row: the object name, the caption, the key of the setting, then the range and the
  // amount one press of the side buttons moves it.
  struct BarRow {
    const char* name;
    const char* caption;
    const char* setting;
    float low, high, step;
  };
  // The volumes go from 0 to 1 in ten steps. Look speed starts at 0.2 and not 0, and reaches 3 in
  // fourteen steps of 0.2.
  const BarRow barRows[] = {
      {"MusicVolume", "MUSIC VOLUME", "musicVolume", 0, 1, 0.1f},
      {"EffectsVolume", "EFFECTS VOLUME", "effectsVolume", 0, 1, 0.1f},
      {"LookSpeed", "LOOK SPEED", "lookSpeed", 0.2f, 3, 0.2f},
  };
  int index = 0;
  for (const BarRow& b : barRows) {
    engine::Object* r = row(options, b.name, b.caption, index++);
    // The parts are measured from the row's right edge: value text 0 to 50, plus button 50 to 90,
    // bar 100 to 250, minus button 260 to 300. Together they fill the same 300 units as the single
    // buttons of the other rows.
    engine::Button* less = ui::button(
        r, "LessButton", "-", Place::at({1, 0.5f}, {-260, 0}, {40, 38}), color::kSecondary, 26);
    auto* slider = ui::rect(r, "Bar", Place::at({1, 0.5f}, {-100, 0}, {150, 22}))
                       ->addComponent<engine::Slider>();
    engine::Button* more = ui::button(
        r, "MoreButton", "+", Place::at({1, 0.5f}, {-50, 0}, {40, 38}), color::kSecondary, 26);
    engine::Text* value = ui::label(r, "Value", "", Place::at({1, 0.5f}, {0, 0}, {50, kRowHeight}),
                                    20, true, engine::TextAlignment::MiddleRight);
    // The index is taken before the entry is added, so it is the position of the new entry.
    // Handlers keep this index and not a pointer to the entry, because the list may move its
    // contents as it grows.
    const size_t at = screen.bars.size();
    screen.bars.push_back({b.setting, b.low, b.high, b.step, 1.0f, slider, value});
    bindClick(less, &screen, call("SettingsScreen", "StepBar", std::to_string(at) + ", -1"),
              [at](SettingsScreen& x) { x.StepBar(at, -1); });
    bindClick(more, &screen, call("SettingsScreen", "StepBar", std::to_string(at) + ", 1"),
              [at](SettingsScreen& x) { x.StepBar(at, 1); });
    // The slider's callback receives a value, so it is attached directly rather than through
    // bindClick. It looks the script up through a Ref on each change and does nothing if the
    // script is gone.
    engine::Ref<SettingsScreen> owner = &screen;
    slider->addOnValueChanged(call("SettingsScreen", "SetBar", std::to_string(at)),
                              [owner, at](float v) {
                                if (SettingsScreen* x = owner.get()) x->SetBar(at, v);
                              });
  }
  // A row that steps through fixed choices with one button. Where both lists are given they match
  // by position, so "medium" in words goes with "MEDIUM" in shown. The on-off rows leave words
  // empty, and the window size leaves shown empty.
  struct ChoiceRow {
    const char* name;
    const char* caption;
    const char* setting;
    std::vector<std::string> words, shown;
  };
  const ChoiceRow choiceRows[] = {
      {"InvertLook", "INVERT LOOK", "invertLook", {}, {"OFF", "ON"}},
      {"Quality", "QUALITY", "quality", {"low", "medium", "high"}, {"LOW", "MEDIUM", "HIGH"}},
      {"Window", "WINDOW", "fullscreen", {}, {"WINDOWED", "FULLSCREEN"}},
      {"Size", "WINDOW SIZE", "size", {"1280x720", "1600x900", "1920x1080"}, {}},
      {"TouchControls",
       "TOUCH CONTROLS",
       "touchControls",
       {"auto", "always", "never"},
       {"AUTO", "ALWAYS", "NEVER"}},
  };
  for (const ChoiceRow& c : choiceRows) {
    engine::Button* b = rowButton(row(options, c.name, c.caption, index++));
    const size_t at = screen.choices.size();
    // The button is built with a blank caption, and that caption is handed to the settings script
    // as the place to write the current choice.
    screen.choices.push_back({c.setting, c.words, c.shown, ui::caption(b)});
    bindClick(b, &screen, call("SettingsScreen", "NextChoice", std::to_string(at)),
              [at](SettingsScreen& x) { x.NextChoice(at); });
  }
  struct KeyRow {
    const char* name;
    const char* caption;
    const char* setting;
  };
  // The movement rows set one end of an axis each, marked + or - after the axis name, so forward
  // and back share Vertical while left and right share Horizontal. The remaining rows have one key
  // per action.
  const KeyRow keyRows[] = {
      {"Forward", "FORWARD", "key.Vertical+"},
      {"Back", "BACK", "key.Vertical-"},
      {"Left", "LEFT", "key.Horizontal-"},
      {"Right", "RIGHT", "key.Horizontal+"},
      {"Jump", "JUMP", "key.Jump"},
      {"Attack", "ATTACK", "key.Attack"},
      {"Run", "RUN", "key.Sprint"},
      {"Grenade", "GRENADE", "key.Grenade"},
      {"Look", "LOOK (TOGGLE)", "key.Look"},
  };
  // Counting starts again because these rows go into the second column. The choice rows above
  // instead carried on from the sliders, since those share a column.
  index = 0;
  for (const KeyRow& k : keyRows) {
    engine::Button* b = rowButton(row(keys, k.name, k.caption, index++));
    const size_t at = screen.keys.size();
    screen.keys.push_back({k.setting, ui::caption(b)});
    bindClick(b, &screen, call("SettingsScreen", "ListenForKey", std::to_string(at)),
              [at](SettingsScreen& x) { x.ListenForKey(at); });
  }
  // Starts empty and is handed to the settings script, which owns its text from here on.
  screen.prompt = ui::label(panel, "Prompt", "", Place::bottomLeft(40, 30, 360, 40), 24, true);
}

//   MenuCanvas
//     MissionSelectionLayer, MainMenu, LevelSelection, CashStore (the three screens),
//     SettingsPanel, ExitPanel, Tutorial, LoadingPanel
//   MainUIController
//   DailyBonusCanvas, DailyBonus, StoreStage, StoreCamera
void buildMainMenu(engine::Engine& e, const content::Content& c) {
  // The order here follows from who needs whom. The canvas and navigator come first because the
  // builders bind to them; the screens and panels follow; the navigator's own references are
  // filled once all of those exist; the driving mode, daily bonus and backdrop come last because
  // they use results of the earlier steps.
  MainMenuParts m;
  m.canvas = ui::canvas(e, "MenuCanvas", 0);
  engine::Object* navObject = e.createObject("MainUIController");
  m.nav = navObject->addComponentWith<MainUIController>([](MainUIController& n) {
    n.PopUp = std::string(kPopUp);
    n.PopUp2 = std::string(kPopUp);
  });

  // Made first among the canvas's layers so that the screens added afterwards lie over it.
  buildMissionLayer(c, m);
  engine::Object* noAds = nullptr;
  engine::Text* coins = nullptr;
  engine::Button* daily = nullptr;
  engine::Button* drive = nullptr;
  engine::Object* mainScreen = buildMainScreen(c, m, noAds, coins, daily, drive);
  MissionSelectionUI* grid = nullptr;
  AnimalUIController* carousel = nullptr;
  engine::Object* levelScreen = buildLevelScreen(e, c, m, grid, carousel);
  engine::Object* cashScreen = buildCashStore(c, m);

  // Settings and quit panels.
  engine::Object* settings =
      &ui::dialogPanel(m.canvas, "SettingsPanel", Place::center(0, 0, 1180, 700), false)->object();
  ui::label(settings, "Title", "SETTINGS", Place::topCenter(14, 560, 56), 44, true);
  // Both toggles are anchored to the panel's top centre, 120 to either side. At 200 wide each,
  // that leaves 40 units between them.
  engine::Button* music = ui::button(settings, "MusicButton", "MUSIC",
                                     Place{{0.5f, 1}, {-120, -76}, {200, 76}, {0.5f, 1}});
  engine::Button* soundBtn = ui::button(settings, "SoundButton", "SOUND",
                                        Place{{0.5f, 1}, {120, -76}, {200, 76}, {0.5f, 1}});
  // Each toggle's state under its caption.
  auto toggleState = [](engine::Button* b) {
    // "ON" is only the starting text. Both state labels are given to the navigator, which can then
    // make them agree with the real setting.
    return ui::label(&b->object(), "State", "ON", Place::bottomCenter(2, 180, 24), 20, true);
  };
  engine::Text* musicState = toggleState(music);
  engine::Text* soundState = toggleState(soundBtn);
  engine::Button* closeSettings = ui::button(settings, "CloseButton", "CLOSE",
                                             Place::bottomCenter(20, 220, 64), color::kSecondary);
  // Added with its lists still empty and filled by the very next call, so the script cannot count
  // on its rows at the moment it is created. buildSettingsRows needs the script first because
  // every handler is bound to it.
  SettingsScreen* screen = settings->addComponent<SettingsScreen>();
  buildSettingsRows(settings, *screen);
  engine::Object* exitPanel =
      &ui::dialogPanel(m.canvas, "ExitPanel", Place::center(0, -20, 640, 320), false)->object();
  ui::label(exitPanel, "Message", "DO YOU WANT TO QUIT?", Place::center(0, 50, 580, 80), 36, true);
  engine::Button* yes =
      ui::button(exitPanel, "YesButton", "YES", Place::bottomLeft(60, 30, 220, 80));
  engine::Button* no = ui::button(exitPanel, "NoButton", "NO", Place::bottomRight(60, 30, 220, 80),
                                  color::kSecondary);

  // The tutorial overlay (shown only while the equipped id reads "NON").
  engine::Object* tutorial = ui::layer(m.canvas, "Tutorial", false);
  ui::backdrop(tutorial, "Dim", color::kDim);
  std::vector<engine::Ref<engine::Object>> stepObjects;
  const char* stepTexts[] = {"PICK A HUNT", "CHOOSE YOUR ANIMAL", "CLAIM YOUR DAILY BONUS"};
  for (size_t i = 0; i < 3; ++i) {
    // All steps occupy the same spot and are built hidden, so they must be shown one at a time.
    // Their order in the list is the order of the tutorial, and the loop's count must match the
    // number of texts.
    engine::Object* step =
        ui::rect(tutorial, "Step" + std::to_string(i + 1), Place::center(0, 200, 800, 80), false);
    ui::label(step, "Text", stepTexts[i], Place::center(0, 0, 800, 80), 40, true);
    stepObjects.emplace_back(step);
  }
  engine::Button* nextStep =
      ui::button(tutorial, "NextButton", "NEXT", Place::bottomCenter(40, 240, 80));
  engine::Button* grant = ui::button(tutorial, "UnlockAllButton", "UNLOCK ALL",
                                     Place::bottomRight(40, 40, 280, 80), color::kSecondary);
  // The tutorial's script decides on its first frame whether to show the
  // (hidden) tutorial layer, so it sits on an object of its own that is active.
  engine::Object* tutorialControl = m.canvas->engine().createObject("TutorialController", m.canvas);
  auto* tut = tutorialControl->addComponentWith<MainMenuTutorial>([&](MainMenuTutorial& t) {
    t.TutorialPanel = tutorial;
    t.AllButtons = stepObjects;
  });

  // One loading panel for the whole canvas. The navigator and the driving mode both receive it
  // with its bar, so a change to its layout shows up in both.
  engine::Object* loading = ui::layer(m.canvas, "LoadingPanel", false);
  ui::backdrop(loading, "Background", {0x3B / 255.0f, 0x2A / 255.0f, 0x1A / 255.0f, 1.0f});
  ui::label(loading, "Title", "LOADING...", Place::center(0, 60, 800, 80), 48, true);
  engine::Image* bar =
      ui::bar(loading, "LoadingBar", Place::center(0, -40, 800, 28), color::kGold, 0);

  // The mission-selection layer lies beneath the three screens and shows
  // whenever none of them does.
  engine::Object* layer = m.canvas->find("MissionSelectionLayer");
  // The watcher sits on the navigator's object and not on the layer it controls: a script on a
  // hidden layer would not run to bring that layer back.
  navObject->addComponentWith<ShowWhenNoneShown>([&](ShowWhenNoneShown& w) {
    w.target = layer;
    // Only the three screens count. The settings, exit and loading panels are not watched, so
    // opening one of them does not by itself make the mission layer appear.
    w.watched = {engine::Ref<engine::Object>(mainScreen), engine::Ref<engine::Object>(levelScreen),
                 engine::Ref<engine::Object>(cashScreen)};
  });

  // The navigator's references.
  MainUIController& n = *m.nav;
  // These are set after the navigator was added, not in its setup callback, because the two sides
  // need each other: the screens wanted the navigator's pointer for their clicks, and it wants the
  // finished screens. Anything it does while being created must not rely on these fields.
  n.ExitPanel = exitPanel;
  n.SoundSettingPanel = settings;
  n.Music = music->getComponent<engine::Image>();
  n.Sound = soundBtn->getComponent<engine::Image>();
  n.MusicState = musicState;
  n.SoundState = soundState;
  n.TotalCoins = coins;
  // The position in this list is the screen's number: 0 is the main menu, 1 the level selection
  // and 2 the cash store. Adding or reordering entries changes what those numbers mean.
  n.MenuScreens = {engine::Ref<engine::Object>(mainScreen),
                   engine::Ref<engine::Object>(levelScreen),
                   engine::Ref<engine::Object>(cashScreen)};
  n.ref_AnimalUIController = carousel;
  n.LoadingPanle = loading;
  n.LoadingBar = bar;
  n.ref_SelectionUI = grid;
  n.disableWhenNoAds = noAds;

  bindClick(music, m.nav, call("MainUIController", "MusicClicked"),
            [](MainUIController& x) { x.MusicClicked(); });
  bindClick(soundBtn, m.nav, call("MainUIController", "SoundClicked"),
            [](MainUIController& x) { x.SoundClicked(); });
  openMenu(closeSettings, m.nav, MainUIController::kExitSettings);
  bindClick(yes, m.nav, call("MainUIController", "YesBtnPressed"),
            [](MainUIController& x) { x.YesBtnPressed(); });
  bindClick(no, m.nav, call("MainUIController", "NoBtnPressed"),
            [](MainUIController& x) { x.NoBtnPressed(); });
  bindClick(nextStep, tut, call("MainMenuTutorial", "ShowNextStep"),
            [](MainMenuTutorial& t) { t.ShowNextStep(); });
  bindClick(grant, tut, call("MainMenuTutorial", "ForVideoUnlockAll"),
            [](MainMenuTutorial& t) { t.ForVideoUnlockAll(); });

  // The driving mode starts the way its own restart does: "GamePlay" behind the loading bar.
  auto* driving = navObject->addComponentWith<PauseMenuScript>([&](PauseMenuScript& p) {
    p.LoadingPanle = loading;
    p.LoadingBar = bar;
  });
  // The handler is chosen by its name as text, so the compiler will not notice if the script's
  // name for it changes. The button is passed by reference and must be non-null, which
  // buildMainScreen ensures by setting it.
  driving->connectButton(*drive, "restartButtonClicked");

  buildDailyBonus(e, c, m, daily);
  // Must follow buildLevelScreen. It works out where the savanna goes from the stage's viewpoints,
  // then lifts the models, their viewpoints and the camera onto the ground, so the stage has to be
  // complete by now.
  buildMenuBackdrop(e, c, carousel);
}

// ---- the level-selection scene
// -------------------------------------------------------------------

//   LevelSelectionCanvas
//     Missions/<mission name>      one button per catalogue mission
//     MissionPanel                 MissionManagerUI: Name, Level, Objective, Xp, Cash,
//                                  PreviousButton, NextButton
//     StartButton, BackButton, LoadingPanel
void buildLevelSelection(engine::Engine& e, const content::Content& c) {
  // A scene of its own, with no navigator: its buttons go to three scripts made here, one for
  // choosing a mission and level, one for starting it and one for going back.
  engine::Object* canvas = ui::canvas(e, "LevelSelectionCanvas", 0);
  ui::backdrop(canvas, "Background", {0.42f, 0.33f, 0.20f, 1.0f});
  ui::label(canvas, "Title", "MISSIONS", Place::topCenter(24, 800, 64), 48, true);
  engine::Object* list = ui::rect(canvas, "Missions", Place::at({0, 0.5f}, {40, 0}, {340, 520}));
  std::vector<std::pair<engine::Button*, std::string>> missionButtons;
  // One button per mission, 84 high and 100 apart. Five fit in the 520-high list, the fifth ending
  // at 484. The mission's name serves as the object's name, as the caption and as the value passed
  // on when it is pressed, so names need to be distinct.
  for (size_t i = 0; i < c.missions.size(); ++i) {
    engine::Button* b = ui::button(list, c.missions[i].name, c.missions[i].name,
                                   Place::topLeft(0, static_cast<float>(i) * 100.0f, 340, 84),
                                   color::kSecondary, 26);
    missionButtons.emplace_back(b, c.missions[i].name);
  }
  engine::Object* panel =
      &ui::panel(canvas, "MissionPanel", Place::at({1, 0.5f}, {-40, 20}, {780, 470}))->object();
  engine::Text* name = ui::label(panel, "Name", "", Place::topCenter(24, 700, 60), 40, true);
  engine::Text* counter = ui::label(panel, "Level", "", Place::topCenter(90, 300, 44), 30, true);
  engine::Text* objective =
      ui::label(panel, "Objective", "", Place::center(0, 20, 700, 160), 28, false);
  engine::Text* xp = ui::label(panel, "Xp", "", Place::bottomLeft(40, 110, 300, 44), 28, true,
                               engine::TextAlignment::MiddleLeft);
  engine::Text* cash = ui::label(panel, "Cash", "", Place::bottomRight(40, 110, 300, 44), 28, true,
                                 engine::TextAlignment::MiddleRight);
  ui::label(panel, "XpCaption", "XP", Place::bottomLeft(40, 154, 300, 30), 22, false,
            engine::TextAlignment::MiddleLeft);
  ui::label(panel, "CashCaption", "REWARD", Place::bottomRight(40, 154, 300, 30), 22, false,
            engine::TextAlignment::MiddleRight);
  engine::Button* prev = ui::button(panel, "PreviousButton", "<",
                                    Place::bottomLeft(40, 24, 120, 70), color::kSecondary, 40);
  engine::Button* next = ui::button(panel, "NextButton", ">", Place::bottomRight(40, 24, 120, 70),
                                    color::kSecondary, 40);
  // This variable shares its name with the ui namespace, yet the ui:: calls further down still
  // compile, because a name before :: is looked up only among namespaces and types. Used alone, ui
  // means this script for the rest of the function.
  auto* ui = panel->addComponentWith<MissionManagerUI>([&](MissionManagerUI& m) {
    m.MissionNameText = name;
    m.LevelNoText = counter;
    m.MSG = objective;
    m.XPText = xp;
    m.CashText = cash;
    m.Typesound = sound("typing");
    // No navigator here: the rate-us popup opens over this scene's canvas.
    m.PopUp = std::string(kPopUp);
    m.PopUpParent = canvas;
  });
  engine::Button* start =
      ui::button(canvas, "StartButton", "START", Place::bottomRight(40, 30, 260, 90));
  engine::Button* back = ui::button(canvas, "BackButton", "BACK",
                                    Place::bottomLeft(40, 30, 220, 90), color::kSecondary);
  engine::Object* loading = ui::layer(canvas, "LoadingPanel", false);
  ui::backdrop(loading, "Background", {0x3B / 255.0f, 0x2A / 255.0f, 0x1A / 255.0f, 1.0f});
  ui::label(loading, "Title", "LOADING...", Place::center(0, 60, 800, 80), 48, true);
  engine::Image* bar =
      ui::bar(loading, "LoadingBar", Place::center(0, -40, 800, 28), color::kGold, 0);

  // Holds the scene's flow scripts on a root object apart from the canvas, so showing or hiding
  // parts of the canvas leaves them running.
  engine::Object* flow = e.createObject("LevelSelection");
  auto* starter = flow->addComponentWith<LevelStarter>([&](LevelStarter& s) {
    s.LoadingPanle = loading;
    s.LoadingBar = bar;
  });
  // Added without a loading panel or bar, unlike the one on the main menu's mission layer. Only
  // its BackClicked is bound in this scene; binding one of its loading methods here would mean
  // setting those fields first.
  auto* modes = flow->addComponent<MissionSelection>();

  for (auto& [b, mission] : missionButtons) {
    std::string m = mission;
    bindClick(b, ui, call("MissionManagerUI", "SelectedMission", quoted(m)),
              [m](MissionManagerUI& x) { x.SelectedMission(m); });
  }
  bindClick(prev, ui, call("MissionManagerUI", "SelectPreLevel"),
            [](MissionManagerUI& x) { x.SelectPreLevel(); });
  bindClick(next, ui, call("MissionManagerUI", "SelectNextLevel"),
            [](MissionManagerUI& x) { x.SelectNextLevel(); });
  bindClick(start, starter, call("LevelStarter", "StartSelectedLevel"),
            [](LevelStarter& s) { s.StartSelectedLevel(); });
  bindClick(back, modes, call("MissionSelection", "BackClicked"),
            [](MissionSelection& s) { s.BackClicked(); });
}

}  // namespace

// Only records how to build each scene; nothing is created until the engine runs a stored
// function. Those functions keep a pointer to the content and not a copy, so the caller's content
// object must stay alive for as long as the scenes can be loaded.
void registerMenuScenes(engine::Engine& e, const content::Content& content) {
  const content::Content* c = &content;
  e.registerScene(std::string(kStarterScene), [](engine::Engine& en) { buildStarter(en); });
  e.registerScene(std::string(kMainMenuScene), [c](engine::Engine& en) { buildMainMenu(en, *c); });
  e.registerScene(std::string(kLevelSelectionScene),
                  [c](engine::Engine& en) { buildLevelSelection(en, *c); });
}

}  // namespace savanna::scenes
