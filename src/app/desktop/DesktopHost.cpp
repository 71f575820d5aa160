/*
 * Runs the game in an SDL window with an OpenGL 3.3 core context: SDL events become engine input,
 * the engine steps, and the world and then the UI are drawn. runDesktop() builds a Host, whose
 * run() loads the settings, opens the window and then takes one of three paths: scripted frames
 * ending in a picture, a timed benchmark, or the interactive loop. The last two share loopOnce(),
 * and the first feeds made-up SDL events through the same handle(). Window positions are in points
 * with y down while the engine takes drawable pixels with y up, so positions are converted on the
 * way in. Escape and back have no logic of their own in the menus: they look for a bound button
 * the player could tap and press it.
 */
#include "app/desktop/DesktopHost.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <sys/resource.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <initializer_list>
#include <ostream>
#include <sstream>

#include "app/Driver.h"
#include "app/GameSession.h"
#include "app/Hierarchy.h"
#include "app/desktop/Mixer.h"
#include "app/desktop/Png.h"
#include "app/desktop/Settings.h"
#include "app/desktop/SettingsLink.h"
#include "app/desktop/UiRenderer.h"
#include "app/desktop/UrlOpener.h"
#include "app/desktop/WorldRenderer.h"
#include "menus/MainUIController.h"
#include "menus/SettingsScreen.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/input/Input.h"
#include "platform/input/Key.h"
#include "platform/kits/StickWidget.h"
#include "platform/kits/TouchField.h"
#include "platform/kits/TouchJoystickKit.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectLayout.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiGroup.h"
#include "platform/ui/UiSystem.h"

namespace savanna::desktop {

namespace {

// Works from scancodes, which are physical key positions, so the result does not follow the
// keyboard layout. The letter and digit runs rely on both enumerations being contiguous: the
// scancode of C is A + 2 and becomes Key::A + 2. Keys with no counterpart give nullopt.
std::optional<engine::Key> mapKey(SDL_Scancode sc) {
  using engine::Key;
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
    return static_cast<Key>(static_cast<int>(Key::A) + (sc - SDL_SCANCODE_A));
  // SDL orders the digits 1 to 9 and then 0, so the run starts at Num1 and 0 needs its own case
  // below.
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
    return static_cast<Key>(static_cast<int>(Key::Num1) + (sc - SDL_SCANCODE_1));
  switch (sc) {
    case SDL_SCANCODE_0:
      return Key::Num0;
    case SDL_SCANCODE_ESCAPE:
      return Key::Escape;
    case SDL_SCANCODE_SPACE:
      return Key::Space;
    case SDL_SCANCODE_RETURN:
      return Key::Return;
    case SDL_SCANCODE_TAB:
      return Key::Tab;
    case SDL_SCANCODE_BACKSPACE:
      return Key::Backspace;
    case SDL_SCANCODE_LSHIFT:
      return Key::LeftShift;
    case SDL_SCANCODE_RSHIFT:
      return Key::RightShift;
    case SDL_SCANCODE_LCTRL:
      return Key::LeftControl;
    case SDL_SCANCODE_RCTRL:
      return Key::RightControl;
    case SDL_SCANCODE_LALT:
      return Key::LeftAlt;
    case SDL_SCANCODE_RALT:
      return Key::RightAlt;
    case SDL_SCANCODE_UP:
      return Key::Up;
    case SDL_SCANCODE_DOWN:
      return Key::Down;
    case SDL_SCANCODE_LEFT:
      return Key::Left;
    case SDL_SCANCODE_RIGHT:
      return Key::Right;
    default:
      return std::nullopt;
  }
}

// What Escape, the gamepad's Start and its B press, each list in order of
// preference: the first control bound to one of them that the player could
// tap (shown, clickable, nothing drawn over it) is tapped.
//
// Whatever covers the screen closes first: a popup, the daily calendar, the
// quit question, the settings.
constexpr std::initializer_list<const char*> kCloseCover = {
    "GenericPopUp.ClosePopUp()", "DailyRewardsWindow.Close()", "MainUIController.NoBtnPressed()",
    "MainUIController.OpenMenu(\"ExitSettings\")"};
// In a level: resume when paused, else pause. A dialog or an offer over the
// level covers these, so they are out of reach until it closes.
constexpr std::initializer_list<const char*> kPauseOrResume = {
    "BaseUI.Resume()", "PauseMenuScript.closePauseBtnClick()", "InGameUIController.PauseMenu()",
    "PauseMenuScript.pauseBtnClick()"};
// In the menus: the back button of the screen shown.
constexpr std::initializer_list<const char*> kMenuBack = {"MainUIController.OpenMenu(\"MainMenu\")",
                                                          "MainUIController.BackButtonPressed()",
                                                          "MissionSelection.BackClicked()"};

// The screen point at the centre of a button's rectangle.
std::optional<engine::Vec2> centreOf(const engine::Button& b) {
  auto* rect = b.object().getComponent<engine::RectLayout>();
  auto* canvas = b.object().getComponentInParent<engine::Canvas>();
  // A button with no rectangle or no canvas above it has no screen position, and reachable() then
  // treats it as out of reach.
  if (!rect || !canvas) return std::nullopt;
  // The centre is taken in canvas units and converted last: a rectangle at (100, 20) sized 40 by
  // 10 gives (120, 25) before the conversion.
  engine::Rect r = rect->worldRect();
  return canvas->canvasToScreen({r.x + r.width / 2, r.y + r.height / 2});
}

// Asks the UI system which button a tap at this one's centre would hit and accepts only the same
// button. Only the centre is tested, so a button covered just at its edge still counts as
// reachable.
bool reachable(engine::Engine& eng, engine::Button& b) {
  if (!b.isClickable()) return false;
  auto* ui = eng.findSystem<engine::UiSystem>();
  std::optional<engine::Vec2> at = centreOf(b);
  return ui && at && ui->buttonAt(*at) == &b;
}

// The operations are the outer loop, so their order in the list wins over the order of the buttons
// on the screen. It returns straight after the click: the list of buttons was gathered beforehand
// and is not used again once the click has run. If click() refuses, the answer is false and no
// later operation is tried.
bool tapFirstReachable(engine::Engine& eng, std::initializer_list<const char*> operations) {
  const std::vector<engine::Button*> buttons = app::activeButtons(eng);
  for (const char* op : operations) {
    for (engine::Button* b : buttons) {
      if (app::boundTo(*b, op) && reachable(eng, *b)) return b->click();
    }
  }
  return false;
}

// The main menu has no back button of its own: back there is the navigator's
// (which asks whether to quit), while the main menu is what the player sees.
bool mainMenuBack(engine::Engine& eng) {
  // A reachable button that opens the quit panel is the sign that the main menu is in front. That
  // button is not clicked itself; the navigator's own back step is called instead, and without a
  // navigator the answer is false.
  for (engine::Button* b : app::activeButtons(eng)) {
    if (!app::boundTo(*b, "MainUIController.OpenMenu(\"QuitGamePanel\")") || !reachable(eng, *b))
      continue;
    if (auto* nav = eng.findObjectOfType<MainUIController>()) {
      nav->BackButtonPressed();
      return true;
    }
  }
  return false;
}

// The || chain stops at the first step that succeeds, so one press closes a popup without also
// sending the menu beneath it back.
bool menuBack(engine::Engine& eng) {
  return tapFirstReachable(eng, kCloseCover) || tapFirstReachable(eng, kMenuBack) ||
         mainMenuBack(eng);
}

// The help overlay, naming the keys as they are bound now.
std::string helpText(const DesktopSettings& s) {
  // A control with no binding is shown as "-" instead of leaving a gap in the line.
  auto key = [&](const char* button) {
    auto it = s.buttons.find(button);
    return it == s.buttons.end() ? std::string("-") : SettingsScreen::keyCaption(it->second);
  };
  // An axis keeps its pair of keys as negative first, positive second. With A and D on Horizontal
  // and S and W on Vertical, the four calls below read W A S D.
  auto axis = [&](const char* name, bool positive) {
    auto it = s.axes.find(name);
    if (it == s.axes.end()) return std::string("-");
    return SettingsScreen::keyCaption(positive ? it->second.second : it->second.first);
  };
  return axis("Vertical", true) + " " + axis("Horizontal", false) + " " + axis("Vertical", false) +
         " " + axis("Horizontal", true) + " / arrows  move      " + key("Sprint") +
         "  sprint      " + key("Jump") + "  jump\n" + key("Attack") +
         " / E / click  attack      " + key("Grenade") + "  grenade      right mouse held / " +
         key("Look") + "  look around\n" +
         "Esc  close, back, pause      F1  this help      F3  frame stats";
}

// Owns the window, the GL context, the renderers and the input devices for one run, and borrows
// the session and the error stream, which must outlive it. run() can return at many points, so the
// clean-up hangs on the destructor.
class Host {
 public:
  Host(app::GameSession& s, const DesktopOptions& o, std::ostream& err)
      : session_(s), options_(o), err_(err) {}
  ~Host() { shutdown(); }

  DesktopResult run();

 private:
  bool open();
  void shutdown();
  void applySettings();
  void handle(const SDL_Event& e);
  void frame(double dt);
  void render();
  [[nodiscard]] engine::Vec2 toEngine(float wx, float wy) const;
  bool screenshot(const std::filesystem::path& file);
  bool runScript();
  look::Quality chooseQuality();
  void loopOnce(double dt);
  DesktopResult bench();
  void syncScreen();
  void placeStick();
  void applyLive(const std::string& name);
  // (Re)starts the world's renderer with preset `q`, its shader variants
  // compiled before it draws; false (with `error`) when it cannot start.
  bool startWorld(look::Quality q, std::string& error);
  void noteInput(engine::InputKind kind);
  [[nodiscard]] bool keyIs(SDL_Scancode sc, const char* button) const;
  void captureLook(bool on);

  app::GameSession& session_;
  DesktopOptions options_;
  std::ostream& err_;
  DesktopSettings settings_;
  std::unique_ptr<SettingsLink> link_;
  SDL_Window* window_ = nullptr;
  SDL_GLContext gl_ = nullptr;
  SDL_AudioDeviceID audio_ = 0;
  SDL_GameController* pad_ = nullptr;
  // Not owned: open() hands the mixer to the engine's audio system and keeps this pointer for the
  // volume settings and the audio callback.
  Mixer* mixer_ = nullptr;
  std::unique_ptr<WorldRenderer> world_;
  std::unique_ptr<UiRenderer> ui_;
  // The drawable size in pixels and the window size in points. They differ on a high-density
  // display, for example 2560 by 1440 against 1280 by 720.
  int drawW_ = 0, drawH_ = 0, winW_ = 0, winH_ = 0;
  // In window points with y down, as SDL reports them; -1 until the first mouse event sets them.
  float mouseX_ = -1, mouseY_ = -1;
  // mouseOnUi_ records where the press began, on a button or slider or in the world, and decides
  // what the release does.
  bool mouseDown_ = false, mouseOnUi_ = false, help_ = false, stats_ = false;
  // The slider the mouse (or the finger `slidingFinger_`, when not -1) is dragging.
  engine::Ref<engine::Slider> sliding_;
  int64_t slidingFinger_ = -1;
  bool mouseSliding_ = false;
  // Where and when the mouse went down, in engine pixels and on clock_. The release compares
  // against both to tell a click from a drag.
  engine::Vec2 pressAt_;
  double pressTime_ = 0, clock_ = 0;
  // The time the last render() took, without the engine step or the buffer swap.
  double frameMs_ = 0;
  double uiMs_ = 0, swapMs_ = 0;  // summed while the world times its parts
  bool skipUi_ = false;
  // Counts down in frame(); Attack is let go when it reaches 0.
  int pendingAttackRelease_ = 0;
  // Mouse look: while captured the mouse's movement drags a pointer held in
  // the level's look field (right button held, or toggled by the Look key).
  bool lookHeld_ = false, lookToggled_ = false, lookCaptured_ = false;
  engine::Vec2 lookAt_;
  // Marks the end of the previous frame's GL commands; render() waits on it before queuing more.
  GLsync fence_ = nullptr;
  bool quit_ = false;
};

// The order matters: the GL context must exist before the renderers are made, and the screen size
// must be known before the UI scale and the quality probe use it. On failure it just returns
// false, and shutdown() releases whatever was opened.
bool Host::open() {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
    err_ << "savanna: cannot open a window: " << SDL_GetError() << "\n";
    return false;
  }
  // SDL reads these attributes when it creates the window and the context, so they must be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options_.screenshot) flags |= SDL_WINDOW_HIDDEN;
  // Fullscreen from the command line always applies. The stored choice gives way to an explicit
  // size or a screenshot, which need the size asked for.
  if (options_.fullscreen || (settings_.fullscreen && !options_.sizeGiven && !options_.screenshot))
    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  int w = options_.sizeGiven || options_.screenshot ? options_.width : settings_.width;
  int h = options_.sizeGiven || options_.screenshot ? options_.height : settings_.height;
  window_ =
      SDL_CreateWindow("Savanna Hunt", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (!window_) {
    err_ << "savanna: cannot open a window: " << SDL_GetError() << "\n";
    return false;
  }
  gl_ = SDL_GL_CreateContext(window_);
  if (!gl_) {
    err_ << "savanna: no OpenGL 3.3 context: " << SDL_GetError() << "\n";
    return false;
  }
  // Waiting for the display would cap a benchmark at its refresh rate and slow a screenshot run,
  // so both go without it.
  SDL_GL_SetSwapInterval(options_.vsync && !options_.screenshot && options_.benchFrames == 0 ? 1
                                                                                             : 0);
  syncScreen();
  std::string error;
  ui_ = std::make_unique<UiRenderer>();
  // The UI scale is the pixel density times the height relative to 720, never less than 1 for the
  // second factor. A 1920 by 1080 window at one pixel per point gives 1 * 1.5 = 1.5.
  float pixelScale = winH_ > 0 ? static_cast<float>(drawH_) / static_cast<float>(winH_) : 1.0f;
  if (!ui_->init(pixelScale * std::max(1.0f, static_cast<float>(drawH_) / 720.0f), error)) {
    err_ << "savanna: " << error << "\n";
    return false;
  }
  // The list is wrapped in commas so that "ui" matches only as a whole entry: "gui,sky" becomes
  // ",gui,sky," and does not contain ",ui,". This must be set before startWorld(), which leaves
  // out the UI occluders when the UI is skipped.
  if (const char* skip = std::getenv("SAVANNA_SKIP_PASSES"))
    skipUi_ = (std::string(",") + skip + ",").find(",ui,") != std::string::npos;
  if (!startWorld(chooseQuality(), error)) {
    err_ << "savanna: the renderer failed: " << error << "\n";
    return false;
  }
  ui_->warmUp(drawW_, drawH_);

  // Sound: a failed audio open is not fatal.
  auto mixer = std::make_unique<Mixer>();
  // The mixer is made even when no device will play it, so the engine gets one in every case.
  mixer->setMuted(options_.mute);
  mixer_ = mixer.get();
  // Screenshots are silent: no device is opened for them.
  if (!options_.mute && !options_.screenshot && SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    SDL_AudioSpec want{}, have{};
    want.freq = Mixer::kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 512;
    want.userdata = mixer_;
    // SDL calls this on its own audio thread, so the mixer must live until the device is closed.
    // The length is in bytes and a stereo float frame takes 8 of them: 4096 bytes ask for 512
    // frames.
    want.callback = [](void* user, Uint8* stream, int len) {
      static_cast<Mixer*>(user)->render(reinterpret_cast<float*>(stream),
                                        static_cast<size_t>(len) / (2 * sizeof(float)));
    };
    // With no allowed changes SDL converts to the device's own format, so the callback can count
    // on the one requested. Devices open paused and stay silent until they are unpaused.
    audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (audio_)
      SDL_PauseAudioDevice(audio_, 0);
    else
      engine::Log::warning(std::string("no sound: ") + SDL_GetError());
  }
  // Moving the unique_ptr does not move the mixer itself, so mixer_ and the callback's pointer
  // stay valid.
  session_.engine().system<engine::AudioSystem>().setMixer(std::move(mixer));
  session_.engine().services().setUrlOpener([](const std::string& url) { openUrl(url); });
  // Takes the first game controller found. One plugged in later arrives as an event and is opened
  // only if none is held.
  for (int i = 0; i < SDL_NumJoysticks() && !pad_; ++i)
    if (SDL_IsGameController(i)) pad_ = SDL_GameControllerOpen(i);
  return true;
}

// The command line's preset, else the settings file's, else one measured now
// (and kept in the settings file for the next start).
look::Quality Host::chooseQuality() {
  // A preset from the command line is returned without being written to the settings, so it lasts
  // for this run only.
  if (auto q = look::qualityFromName(options_.quality)) return *q;
  if (auto q = look::qualityFromName(settings_.quality)) return *q;
  if (!settings_.quality.empty())
    engine::Log::warning("the settings file names an unknown quality \"" + settings_.quality +
                         "\"; measuring this machine instead");
  // These runs skip the measurement, so their preset does not vary with a probe's result and
  // nothing is saved.
  if (options_.screenshot || options_.benchFrames > 0) return look::Quality::High;
  WorldRenderer probe;
  std::string error;
  // Low remains the answer when a renderer cannot even start at High, the preset the measurement
  // runs with.
  look::Quality q = look::Quality::Low;
  if (probe.init(error, look::Quality::High))
    q = look::qualityForProbe(probe.probe(drawW_, drawH_));
  settings_.quality = std::string(look::qualityName(q));
  if (auto file = settingsFile()) {
    if (!saveSettings(*file, settings_, error)) engine::Log::warning(error);
  }
  return q;
}

// Takes things down in dependency order: the audio device first, because its thread uses the
// mixer, then the GL objects while their context still exists, then the context, then the window.
// Each handle is tested and cleared, so this works after an open() that failed halfway.
void Host::shutdown() {
  if (audio_) {
    SDL_CloseAudioDevice(audio_);
    audio_ = 0;
  }
  // The engine keeps the mixer; with the device closed nothing calls it from another thread.
  mixer_ = nullptr;
  if (fence_) glDeleteSync(fence_);
  fence_ = nullptr;
  ui_.reset();
  world_.reset();
  if (pad_) SDL_GameControllerClose(pad_);
  pad_ = nullptr;
  if (gl_) SDL_GL_DeleteContext(gl_);
  gl_ = nullptr;
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  SDL_Quit();
}

// Pushes the loaded settings out to the keys, the mixer and the input kind. It runs after open(),
// which is what sets mixer_.
void Host::applySettings() {
  link_->applyKeys();
  if (mixer_) {
    mixer_->setHostVolume(settings_.volume);
    mixer_->setHostVolumes(settings_.musicVolume, settings_.effectsVolume);
  }
  // A desktop starts with the keyboard and the mouse: the touch controls wait for a touch.
  noteInput(engine::InputKind::Keyboard);
}

// The new renderer is built and warmed up in a local and replaces world_ only once it is ready. A
// failed change of quality therefore leaves the old one drawing.
bool Host::startWorld(look::Quality q, std::string& error) {
  auto world = std::make_unique<WorldRenderer>();
  if (!world->init(error, q)) return false;
  // The callback looks ui_ up when it is called, so it needs the UI renderer to exist then; open()
  // makes it before the first world.
  if (!skipUi_) world->setOccluders([this](int w, int h) { ui_->drawOccluders(w, h); });
  // Every shader variant compiled now, behind the first screen (or the
  // settings screen), not in the first frame that draws with it.
  world->warmUp();
  world_ = std::move(world);
  return true;
}

// A change made on the settings screen, taken into the settings: applied at
// once.
void Host::applyLive(const std::string& name) {
  if (name == "quality" && world_) {
    // An unknown name gives no preset and changes nothing, and choosing the preset already in use
    // does not rebuild the renderer.
    const auto q = look::qualityFromName(settings_.quality);
    std::string error;
    if (q && *q != world_->quality() && !startWorld(*q, error))
      engine::Log::warning("the renderer could not change its quality: " + error);
    return;
  }
  if (name == "volume" || name == "musicVolume" || name == "effectsVolume") {
    if (mixer_) {
      mixer_->setHostVolume(settings_.volume);
      mixer_->setHostVolumes(settings_.musicVolume, settings_.effectsVolume);
    }
  } else if (name == "fullscreen" && window_) {
    // The sizes are read again at once, so the next frame is drawn at the new size without waiting
    // for the window event.
    SDL_SetWindowFullscreen(window_, settings_.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    syncScreen();
  } else if ((name == "width" || name == "height") && window_ && !settings_.fullscreen) {
    SDL_SetWindowSize(window_, settings_.width, settings_.height);
    syncScreen();
  }
}

void Host::noteInput(engine::InputKind kind) {
  session_.engine().services().setLastInput(kind);
}

// Bindings are stored as key names, so the scancode is mapped to an engine key and its name
// compared. An unmapped key or a control without a binding is simply no match.
bool Host::keyIs(SDL_Scancode sc, const char* button) const {
  auto k = mapKey(sc);
  auto it = settings_.buttons.find(button);
  return k && it != settings_.buttons.end() && engine::keyName(*k) == it->second;
}

// The captured look holds pointer 0 in the level's look field and moves it
// with the mouse; off, the pointer is let go. Only in a level, where there is
// a field to look with.
void Host::captureLook(bool on) {
  engine::Engine& eng = session_.engine();
  auto& input = engine::Input::of(eng);
  auto* field = eng.findObjectOfType<engine::TouchField>();
  // Refused while a mouse press is under way, because that press uses pointer 0 too and the two
  // would move it against each other.
  on = on && field && !mouseDown_;
  // Asking for the state already in force does nothing, so callers can pass the combined
  // held-or-toggled state each time without the pointer jumping back to the centre.
  if (on == lookCaptured_) return;
  if (on) {
    // The area is in fractions of the screen and the drag starts at its middle: x 0.5 with width
    // 0.5 on a screen 1920 wide gives 0.75 * 1920 = 1440.
    engine::Rect a = field->area();
    lookAt_ = {(a.x + a.width * 0.5f) * static_cast<float>(drawW_),
               (a.y + a.height * 0.5f) * static_cast<float>(drawH_)};
    input.setPointer(0, lookAt_, true);
  } else {
    // Let go where the drag last was, so the release adds no movement.
    input.setPointer(0, lookAt_, false);
  }
  lookCaptured_ = on;
}

// Refreshes both sizes together, since toEngine() needs their ratio, and tells the engine the one
// in pixels.
void Host::syncScreen() {
  SDL_GL_GetDrawableSize(window_, &drawW_, &drawH_);
  SDL_GetWindowSize(window_, &winW_, &winH_);
  session_.engine().services().setScreenSize(drawW_, drawH_);
}

// Scales points to pixels and turns y upward. With a 1280 by 720 window over 2560 by 1440 pixels,
// (100, 50) becomes (200, 1440 - 100) = (200, 1340). A window size of 0 falls back to a scale of
// 1.
engine::Vec2 Host::toEngine(float wx, float wy) const {
  float sx = winW_ > 0 ? static_cast<float>(drawW_) / static_cast<float>(winW_) : 1.0f;
  float sy = winH_ > 0 ? static_cast<float>(drawH_) / static_cast<float>(winH_) : 1.0f;
  return {wx * sx, static_cast<float>(drawH_) - wy * sy};
}

// Turns one SDL event into engine input. The real event queue and the scripted input in run() both
// come through here, so a script exercises the same rules as a player. Pointer 0 belongs to the
// mouse and the captured look; fingers use higher numbers.
void Host::handle(const SDL_Event& e) {
  engine::Engine& eng = session_.engine();
  engine::Input& input = engine::Input::of(eng);
  auto& ui = eng.system<engine::UiSystem>();
  switch (e.type) {
    case SDL_QUIT:
      quit_ = true;
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) syncScreen();
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      bool down = e.type == SDL_KEYDOWN;
      const SDL_Scancode sc = e.key.keysym.scancode;
      if (down) noteInput(engine::InputKind::Keyboard);
      // The settings screen waiting for a key takes it, Escape included (which cancels).
      auto* screen = eng.findObjectOfType<SettingsScreen>();
      const bool rebinding = screen && screen->listening();
      // While a key is being rebound none of these shortcuts run, though the key still reaches
      // setKey() below. Repeats are left out so that holding a key flips a toggle once.
      if (!rebinding && down && !e.key.repeat) {
        if (sc == SDL_SCANCODE_F1) help_ = !help_;
        if (sc == SDL_SCANCODE_F3) stats_ = !stats_;
        // The grenade key presses the level's grenade control and Escape what
        // covers the screen, the level's pause (or resume) or the menu's back, as a tap would.
        if (keyIs(sc, "Grenade")) tapFirstReachable(eng, {"GrenadeThrower.ThrowGrenade()"});
        // The look stays captured while either the toggle is on or the right button is held, so
        // both are combined wherever one changes.
        if (keyIs(sc, "Look")) {
          lookToggled_ = !lookToggled_;
          captureLook(lookToggled_ || lookHeld_);
        }
        // Escape ends a toggled look, but one held with the right button goes on until the button
        // is let go.
        if (sc == SDL_SCANCODE_ESCAPE) {
          lookToggled_ = false;
          captureLook(lookHeld_);
          pressEscape(eng);
        }
      }
      // The engine sees one press and one release per key; the repeats SDL sends in between stop
      // here.
      if (e.key.repeat) break;
      if (auto k = mapKey(sc)) input.setKey(*k, down);
      break;
    }
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      if (lookCaptured_) {
        // Window points to pixels, scaled by the look speed; up looks up unless inverted.
        float sx = winW_ > 0 ? static_cast<float>(drawW_) / static_cast<float>(winW_) : 1.0f;
        float speed = settings_.lookSpeed * sx;
        // The offset adds up from event to event and is not kept within the window. SDL's yrel
        // grows downward: a move of 10 points up is -10, which at a speed of 2 raises y by 20.
        lookAt_.x += static_cast<float>(e.motion.xrel) * speed;
        lookAt_.y +=
            static_cast<float>(settings_.invertLook ? e.motion.yrel : -e.motion.yrel) * speed;
        input.setPointer(0, lookAt_, true);
        break;
      }
      mouseX_ = static_cast<float>(e.motion.x);
      mouseY_ = static_cast<float>(e.motion.y);
      // A slider being dragged takes the movement first, then a press that began in the world.
      // With neither, only the stored position changes, which render() passes to the UI.
      if (engine::Slider* s = sliding_.get(); s && mouseSliding_)
        engine::UiSystem::slide(*s, toEngine(mouseX_, mouseY_));
      else if (mouseDown_ && !mouseOnUi_)
        input.setPointer(0, toEngine(mouseX_, mouseY_), true);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) break;  // touches come as finger events
      noteInput(engine::InputKind::Mouse);
      if (e.button.button == SDL_BUTTON_RIGHT) {
        lookHeld_ = e.type == SDL_MOUSEBUTTONDOWN;
        captureLook(lookHeld_ || lookToggled_);
        break;
      }
      // Pointer 0 is busy holding the look field, so clicks stop here and reach neither the UI nor
      // the pointer.
      if (lookCaptured_) {
        // A click while looking around is a shot where the view is aimed.
        if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT) {
          input.setButton("Attack", true);
          pendingAttackRelease_ = 2;
        }
        break;
      }
      mouseX_ = static_cast<float>(e.button.x);
      mouseY_ = static_cast<float>(e.button.y);
      engine::Vec2 p = toEngine(mouseX_, mouseY_);
      if (e.type == SDL_MOUSEBUTTONDOWN) {
        mouseDown_ = true;
        pressAt_ = p;
        pressTime_ = clock_;
        // The hit may be a label or picture inside a button, so the parents are searched as well.
        engine::Object* hit = ui.hitTest(p);
        mouseOnUi_ = hit && hit->getComponentInParent<engine::Button>();
        // A bar a player can drag takes the press: it follows the mouse until let go.
        if (engine::Slider* s = mouseOnUi_ ? nullptr : ui.sliderAt(p)) {
          sliding_ = s;
          slidingFinger_ = -1;
          mouseSliding_ = true;
          engine::UiSystem::slide(*s, p);
          mouseOnUi_ = true;
        }
        // Only a press that began outside the UI becomes a pointer in the world, so using a button
        // does not also drag the view.
        if (!mouseOnUi_) input.setPointer(0, p, true);
      } else {
        // The release finishes whatever the press began. A button press is sent as a tap at the
        // point of release, so letting go somewhere else taps there and not where the press was.
        if (mouseSliding_) {
          sliding_ = nullptr;
          mouseSliding_ = false;
        } else if (mouseOnUi_) {
          ui.tap(p);
        } else {
          input.setPointer(0, p, false);
          // The distance is compared squared, so 100 means 10 pixels: a move of (6, 7) gives 85
          // and shoots, (8, 8) gives 128 and counts as a drag.
          engine::Vec2 d = p - pressAt_;
          // A short click in the world is a shot.
          if (e.button.button == SDL_BUTTON_LEFT && clock_ - pressTime_ < 0.3 &&
              d.x * d.x + d.y * d.y < 100) {
            input.setButton("Attack", true);
            pendingAttackRelease_ = 2;
          }
        }
        mouseDown_ = false;
        mouseOnUi_ = false;
      }
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Finger positions are fractions of the window with y down: 0.25 on a screen 720 high
      // becomes 0.75 * 720 = 540.
      engine::Vec2 p{e.tfinger.x * static_cast<float>(drawW_),
                     (1.0f - e.tfinger.y) * static_cast<float>(drawH_)};
      // The offset of 1 keeps fingers off pointer 0, which is the mouse's: finger 1003 becomes
      // pointer 4.
      int id = 1 + static_cast<int>(e.tfinger.fingerId % 1000);
      if (e.type == SDL_FINGERDOWN) noteInput(engine::InputKind::Touch);
      // Only the finger that took the slider moves it; other fingers carry on below as pointers.
      // sliding_ is shared with the mouse, hence the test that the mouse is not the one dragging.
      if (sliding_ && !mouseSliding_ &&
          slidingFinger_ == static_cast<int64_t>(e.tfinger.fingerId)) {
        if (e.type == SDL_FINGERUP)
          sliding_ = nullptr;
        else
          engine::UiSystem::slide(*sliding_.get(), p);
        break;
      }
      if (e.type == SDL_FINGERDOWN) {
        engine::Object* hit = ui.hitTest(p);
        // A finger taps a button as it lands, whereas the mouse does so on release.
        if (hit && hit->getComponentInParent<engine::Button>()) {
          ui.tap(p);
          break;
        }
        if (engine::Slider* s = ui.sliderAt(p)) {
          sliding_ = s;
          mouseSliding_ = false;
          slidingFinger_ = static_cast<int64_t>(e.tfinger.fingerId);
          engine::UiSystem::slide(*s, p);
          break;
        }
      }
      input.setPointer(id, p, e.type != SDL_FINGERUP);
      break;
    }
    case SDL_CONTROLLERDEVICEADDED:
      if (!pad_) pad_ = SDL_GameControllerOpen(e.cdevice.which);
      break;
    case SDL_CONTROLLERAXISMOTION: {
      auto& kit = engine::TouchJoystickKit::of(eng);
      // Scales the signed 16-bit reading to about -1 to 1. SDL's vertical axes grow downward, so
      // both Y values are negated below to make up positive.
      float v = static_cast<float>(e.caxis.value) / 32767.0f;
      // A stick pushed well past its rest, not its drift, is the pad taking over.
      if (std::abs(v) > 0.5f) noteInput(engine::InputKind::Gamepad);
      switch (e.caxis.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
          kit.setGamepadAxis(engine::GamepadAxis::LeftX, v);
          break;
        case SDL_CONTROLLER_AXIS_LEFTY:
          kit.setGamepadAxis(engine::GamepadAxis::LeftY, -v);
          break;
        case SDL_CONTROLLER_AXIS_RIGHTX:
          kit.setGamepadAxis(engine::GamepadAxis::RightX, v);
          break;
        case SDL_CONTROLLER_AXIS_RIGHTY:
          kit.setGamepadAxis(engine::GamepadAxis::RightY, -v);
          break;
        default:
          break;
      }
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      auto& kit = engine::TouchJoystickKit::of(eng);
      bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
      if (down) noteInput(engine::InputKind::Gamepad);
      switch (e.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_A:
          kit.setGamepadButton(engine::GamepadButton::South, down);
          break;
        case SDL_CONTROLLER_BUTTON_B:
          kit.setGamepadButton(engine::GamepadButton::East, down);
          // B is passed on as a button and also goes back, so a press does both.
          if (down) pressBack(eng);
          break;
        case SDL_CONTROLLER_BUTTON_X:
          kit.setGamepadButton(engine::GamepadButton::West, down);
          break;
        case SDL_CONTROLLER_BUTTON_Y:
          kit.setGamepadButton(engine::GamepadButton::North, down);
          break;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
          kit.setGamepadButton(engine::GamepadButton::LeftShoulder, down);
          break;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
          kit.setGamepadButton(engine::GamepadButton::RightShoulder, down);
          break;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
          kit.setGamepadButton(engine::GamepadButton::LeftStick, down);
          break;
        case SDL_CONTROLLER_BUTTON_START:
          // Start stands in for Escape twice over: as the key, for code that reads it, and as the
          // press that closes, pauses or resumes.
          input.setKey(engine::Key::Escape, down);
          if (down) pressEscape(eng);
          break;
        default:
          break;
      }
      break;
    }
    default:
      break;
  }
}

// Draws one frame into the back buffer without swapping it, which is what lets screenshot() read
// the picture afterwards. The order is UI layout, world, UI on top, then the fence for the next
// call.
void Host::render() {
  auto t0 = std::chrono::steady_clock::now();
  engine::Engine& eng = session_.engine();
  // At most one frame queued behind this one: without the wait a software
  // rasteriser falls behind and its queued frames pile up in memory.
  if (fence_) {
    // The wait is limited to 200 ms, after which the frame goes ahead regardless. The flush bit
    // makes sure the fence has been sent to the GPU; otherwise the wait could run to its limit for
    // nothing.
    glClientWaitSync(fence_, GL_SYNC_FLUSH_COMMANDS_BIT, 200'000'000);
    glDeleteSync(fence_);
    fence_ = nullptr;
  }
  std::string overlay;
  if (help_) overlay = helpText(settings_);
  if (stats_) {
    std::ostringstream s;
    // The text is put together before this frame is drawn, so its numbers describe the one before.
    s.precision(2);
    s << std::fixed << "frame " << frameMs_ << " ms   draws " << world_->lastDrawCalls()
      << "   instances " << world_->lastInstances() << "   scene " << eng.activeScene();
    overlay = overlay.empty() ? s.str() : overlay + "\n" + s.str();
  }
  float sx = winW_ > 0 ? static_cast<float>(drawW_) / static_cast<float>(winW_) : 1.0f;
  // The UI is laid out first: behind an opaque backdrop over the whole
  // screen the world is not drawn at all.
  if (!skipUi_) ui_->build(eng, drawW_, drawH_, mouseX_ * sx, mouseY_ * sx, mouseDown_, overlay);
  if (!skipUi_ && ui_->coversScreen())
    world_->skip(eng.realTime());
  else
    world_->draw(eng, drawW_, drawH_, eng.realTime());
  auto u0 = std::chrono::steady_clock::now();
  if (!skipUi_) ui_->present(drawW_, drawH_);
  // GL only queues commands, so timing a part means waiting for it to finish. That stalls the
  // pipeline, which is why it happens only while parts are being timed.
  if (world_->timingParts()) {
    glFinish();
    uiMs_ +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - u0).count();
  }
  world_->stats().add(look::Pass::Ui, ui_->lastTriangles(), ui_->lastDraws());
  // Placed after the last draw, so it signals when the whole frame is done.
  fence_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  frameMs_ =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// The level's joystick picture becomes a working stick where it is drawn
// (the picture alone does nothing); no picture, no stick.
void Host::placeStick() {
  // Runs before every step, so the stick follows the picture through resizes and changes of level.
  // The HUD on foot is looked up first, then the driving one.
  engine::Engine& eng = session_.engine();
  auto& kit = engine::TouchJoystickKit::of(eng);
  engine::Object* pad = eng.findObject("HUD/Controls/Joystick");
  if (!pad) pad = eng.findObject("DrivingHUD/Controls/Joystick");
  auto* rect = pad ? pad->getComponent<engine::RectLayout>() : nullptr;
  auto* canvas = pad ? pad->getComponentInParent<engine::Canvas>() : nullptr;
  // A stick hidden (the keyboard and the mouse in use) takes no drags either.
  if (!rect || !canvas || !pad->activeInHierarchy() ||
      engine::UiGroup::alphaInHierarchy(*pad) <= 0.0f) {
    // Cleared only when there is something to clear, since this point is reached on every frame
    // without a visible picture.
    if (!kit.sticks().empty() || !kit.buttons().empty()) kit.clearWidgets();
    return;
  }
  engine::Rect r = rect->worldRect();
  engine::Vec2 a = canvas->canvasToScreen({r.x, r.y});
  engine::Vec2 b = canvas->canvasToScreen({r.x + r.width, r.y + r.height});
  engine::Vec2 centre = (a + b) * 0.5f;
  // The shorter side sets the radius, so the circle stays inside the picture: 200 by 300 pixels
  // gives 200 * 0.45 = 90.
  float radius = std::min(std::abs(b.x - a.x), std::abs(b.y - a.y)) * 0.45f;
  if (kit.sticks().empty()) {
    kit.addStick(engine::StickWidget("Horizontal", "Vertical", centre, radius));
  } else if (!kit.sticks().front().held()) {
    // A stick in use keeps its place and size until it is let go, so the thumb's drag is not
    // disturbed.
    kit.sticks().front().setCentre(centre);
    kit.sticks().front().setRadius(radius);
  }
}

// Advances the game by one step of real time. The stick and the Attack release come before the
// step so that it sees them, and the cursor is set after it, from what the game has just asked
// for.
void Host::frame(double dt) {
  engine::Engine& eng = session_.engine();
  placeStick();
  // A click sets the count to 2. The next frame lowers it to 1 and steps with Attack down; the one
  // after reaches 0 and lets go before stepping. Exactly one step sees the button held.
  if (pendingAttackRelease_ > 0 && --pendingAttackRelease_ == 0)
    engine::Input::of(eng).setButton("Attack", false);
  eng.step(dt);
  // The cursor as the game wants it.
  auto& input = engine::Input::of(eng);
  // The look capture ends with the level (no look field left to drag).
  if (lookCaptured_ && !eng.findObjectOfType<engine::TouchField>()) {
    lookCaptured_ = false;
    lookToggled_ = false;
  }
  // Relative mode keeps reporting movement when the cursor would have reached the screen edge,
  // which a captured look depends on.
  SDL_SetRelativeMouseMode(
      input.cursorLock() == engine::CursorLock::Locked || lookCaptured_ ? SDL_TRUE : SDL_FALSE);
  SDL_ShowCursor(input.cursorVisible() ? SDL_ENABLE : SDL_DISABLE);
  reapOpeners();
}

// Reads the back buffer, so it must come after render() and before any swap, which leaves that
// buffer's contents undefined.
bool Host::screenshot(const std::filesystem::path& file) {
  std::vector<uint8_t> pixels(static_cast<size_t>(drawW_) * drawH_ * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, drawW_, drawH_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  std::vector<uint8_t> flipped(pixels.size());
  const size_t row = static_cast<size_t>(drawW_) * 4;
  // GL returns the bottom row first and the picture wants the top one first: at a height of 720,
  // row 0 is copied from row 719.
  for (int y = 0; y < drawH_; ++y)
    std::copy_n(pixels.data() + static_cast<size_t>(drawH_ - 1 - y) * row, row,
                flipped.data() + static_cast<size_t>(y) * row);
  // The alpha left by blending would make parts of the picture see-through, so every fourth byte
  // is set to opaque.
  for (size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
  if (options_.capture) *options_.capture = flipped;
  if (options_.captureWidth) *options_.captureWidth = drawW_;
  if (options_.captureHeight) *options_.captureHeight = drawH_;
  // An empty path means the caller wants only the pixels handed over above, and that counts as
  // success.
  if (file.empty()) return true;
  std::string error;
  if (!writePng(file, drawW_, drawH_, flipped, error)) {
    err_ << "savanna: " << error << "\n";
    return false;
  }
  return true;
}

// Having no script is a success and an unreadable one a failure. A positive result from the driver
// prints its answers to the error stream but does not stop the run.
bool Host::runScript() {
  if (!options_.driveScript) return true;
  std::ifstream script(*options_.driveScript);
  if (!script) {
    err_ << "savanna: cannot read " << options_.driveScript->string() << "\n";
    return false;
  }
  app::Driver driver(session_);
  std::ostringstream answers;
  if (driver.run(script, answers) > 0) err_ << answers.str();
  return true;
}

// Events are handled before the step, so input acts in the frame it arrives in. clock_ moves only
// after them, which means a press and release polled together are 0 seconds apart.
void Host::loopOnce(double dt) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) handle(e);
  clock_ += dt;
  frame(dt);
  render();
  auto s0 = std::chrono::steady_clock::now();
  SDL_GL_SwapWindow(window_);
  if (world_->timingParts()) {
    glFinish();
    swapMs_ +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - s0).count();
  }
}

DesktopResult Host::bench() {
  if (!runScript()) return DesktopResult::Failed;
  const auto frames = static_cast<size_t>(options_.benchFrames);
  std::vector<double> ms;
  ms.reserve(frames);
  const look::FrameStats& stats = world_->stats();
  look::FrameStats sum;
  // User and system time of the whole process, every thread included. Set against the main
  // thread's own time below, it shows how much work ran elsewhere.
  auto cpuSeconds = [] {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
  };
  auto mainThreadSeconds = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
  };
  const double cpu0 = cpuSeconds(), main0 = mainThreadSeconds();
  double parts0[WorldRenderer::kPartCount];
  // The world's counters keep running totals, so their values at the start are copied and
  // subtracted at the end. Drawing done before the loop then does not count.
  std::copy_n(world_->partMs(), WorldRenderer::kPartCount, parts0);
  double pixels0[WorldRenderer::kPartCount];
  std::copy_n(world_->partPixels(), WorldRenderer::kPartCount, pixels0);
  uiMs_ = swapMs_ = 0;
  const auto start = std::chrono::steady_clock::now();
  auto last = start;
  for (size_t i = 0; i < frames && !quit_; ++i) {
    auto now = std::chrono::steady_clock::now();
    // The cap limits only what the game is told; the frame times recorded below are the real ones.
    double dt = std::min(0.1, std::chrono::duration<double>(now - last).count());
    last = now;
    loopOnce(dt);
    sum += stats;
    ms.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - now).count());
  }
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpu = cpuSeconds() - cpu0, mainCpu = mainThreadSeconds() - main0;
  // Counts the frames actually run, which are fewer when the window is closed early, and is at
  // least 1 so the averages do not divide by zero.
  const double n = static_cast<double>(std::max<size_t>(1, ms.size()));
  std::vector<double> sorted = ms;
  std::sort(sorted.begin(), sorted.end());
  // Picks a frame time by rank, without interpolating: 200 frames and p = 0.5 give index 100 of
  // the sorted list. The index is kept within the list, and an empty list gives 0.
  auto pct = [&](double p) {
    return sorted.empty() ? 0.0 : sorted[std::min(sorted.size() - 1, static_cast<size_t>(p * n))];
  };
  long rssPages = 0, ignore = 0;
  // The second field is the resident size in pages; the first is read only to get past it. Without
  // this file the size is printed as 0.
  if (std::ifstream statm("/proc/self/statm"); statm) statm >> ignore >> rssPages;
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  // The slowest frame's number comes from the unsorted list, so it is its position in the run.
  // Linux gives the peak size in kilobytes, hence the division by 1024, while the current size is
  // pages times the page size.
  std::printf(
      "frames %zu  fps %.1f  median %.2f ms  p95 %.2f ms  max %.2f ms (frame %zu)  cpu %.2f "
      "ms/frame (main thread %.2f)  rss %ld MB  peak rss %ld MB  quality %s\n",
      ms.size(), n / wall, pct(0.5), pct(0.95), sorted.empty() ? 0.0 : sorted.back(),
      static_cast<size_t>(std::max_element(ms.begin(), ms.end()) - ms.begin()), 1000.0 * cpu / n,
      1000.0 * mainCpu / n, rssPages * sysconf(_SC_PAGESIZE) / (1 << 20), u.ru_maxrss / 1024,
      std::string(look::qualityName(world_->quality())).c_str());
  std::printf("per frame: %s\n", sum.describe(n).c_str());
  if (world_->timingParts()) {
    std::printf("ms by part (finished after each):");
    for (int p = 0; p < WorldRenderer::kPartCount; ++p)
      std::printf("  %s %.2f", WorldRenderer::partName(p), (world_->partMs()[p] - parts0[p]) / n);
    std::printf("  ui %.2f  present %.2f\nscreens of pixels by part:", uiMs_ / n, swapMs_ / n);
    // Dividing by the screen's area turns pixels into overdraw: 1,382,400 pixels a frame at 1280
    // by 720 prints as 1.50.
    const double screen = static_cast<double>(drawW_) * static_cast<double>(drawH_);
    for (int p = 0; p < WorldRenderer::kPartCount; ++p)
      std::printf("  %s %.2f", WorldRenderer::partName(p),
                  (world_->partPixels()[p] - pixels0[p]) / n / screen);
    std::printf("\n");
  }
  std::fflush(stdout);
  return DesktopResult::Ok;
}

// The settings are read first because open() takes the window size, fullscreen and quality from
// them.
DesktopResult Host::run() {
  if (auto file = settingsFile()) {
    std::string warning;
    settings_ = loadSettings(*file, warning);
    if (!warning.empty()) engine::Log::warning(warning);
  }
  // Screenshots and benchmarks change nothing in the player's file.
  const bool ownRun = !options_.screenshot && options_.benchFrames == 0;
  link_ = std::make_unique<SettingsLink>(session_.engine(), settings_,
                                         ownRun ? settingsFile() : std::nullopt);
  // Set before open(), so applyLive() checks that the window, mixer and world exist before it
  // touches them.
  link_->onApplied = [this](const std::string& name) { applyLive(name); };
  if (!open()) return displayAvailable() ? DesktopResult::Failed : DesktopResult::NoDisplay;
  // The settings screen shows the preset in use, also when the command line chose it.
  if (!look::qualityFromName(settings_.quality)) {
    settings_.quality = std::string(look::qualityName(world_->quality()));
    link_->republish();
  }
  applySettings();

  if (options_.screenshot) {
    if (!runScript()) return DesktopResult::Failed;
    // Scripted entries give a state, not an event, so the state of the previous one is remembered
    // to tell a press from a drag.
    bool held = false;
    float lastX = 0, lastY = 0;
    // At least one frame is drawn, so there is a picture to read. Each frame's scripted input is
    // handled before its step and so acts in it.
    for (long long i = 0; i < std::max(1LL, options_.frames); ++i) {
      for (const auto& k : options_.keys) {
        if (k.frame != i) continue;
        SDL_Event e{};
        e.type = k.down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = SDL_GetScancodeFromName(k.key.c_str());
        handle(e);
      }
      for (const auto& m : options_.mouse) {
        if (m.frame != i) continue;
        SDL_Event e{};
        if (m.touch) {
          // Three touch entries of down, down, up become finger down, motion and up.
          e.type = m.down ? (held ? SDL_FINGERMOTION : SDL_FINGERDOWN) : SDL_FINGERUP;
          // handle() expects fractions of the window here; the lower bound of 1 keeps an empty
          // window from dividing by zero.
          e.tfinger.x = m.x / static_cast<float>(std::max(1, winW_));
          e.tfinger.y = m.y / static_cast<float>(std::max(1, winH_));
          held = m.down;
        } else if (m.down != held) {
          e.type = m.down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
          e.button.button = m.right ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT;
          e.button.x = static_cast<Sint32>(m.x);
          e.button.y = static_cast<Sint32>(m.y);
          held = m.down;
        } else {
          e.type = SDL_MOUSEMOTION;
          e.motion.x = static_cast<Sint32>(m.x);
          e.motion.y = static_cast<Sint32>(m.y);
          // A captured look reads only the relative movement, so it is worked out from the
          // previous entry's position, which starts at (0, 0).
          e.motion.xrel = static_cast<Sint32>(m.x - lastX);
          e.motion.yrel = static_cast<Sint32>(m.y - lastY);
        }
        lastX = m.x;
        lastY = m.y;
        handle(e);
      }
      placeStick();
      // The session's own step replaces frame() here, so the picture does not depend on how long
      // each frame really took.
      session_.step();
      render();
      if (options_.afterFrame) options_.afterFrame(i);
    }
    glFinish();
    return screenshot(*options_.screenshot) ? DesktopResult::Ok : DesktopResult::Failed;
  }

  if (options_.benchFrames > 0) return bench();
  auto last = std::chrono::steady_clock::now();
  while (!quit_ && !session_.quitRequested()) {
    auto now = std::chrono::steady_clock::now();
    // Real time, capped so a stall (a debugger, a slow load) does not jump the game.
    double dt = std::min(0.1, std::chrono::duration<double>(now - last).count());
    last = now;
    loopOnce(dt);
  }
  // The size is kept only for a normal window; in fullscreen it would be the desktop's and would
  // replace the one the player chose. The mask includes SDL's plain fullscreen bit, so both kinds
  // are caught.
  if (auto file = settingsFile();
      file && !(SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP)) {
    settings_.width = winW_;
    settings_.height = winH_;
    std::string error;
    if (!saveSettings(*file, settings_, error)) engine::Log::warning(error);
  }
  return DesktopResult::Ok;
}

}  // namespace

// Looks only at the environment and opens nothing. A variable that is set but empty counts as
// missing, and naming an SDL video driver is enough on its own, since some drivers need no display
// server.
bool displayAvailable() {
  for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    const char* s = std::getenv(v);
    if (s && *s) return true;
  }
  return false;
}

// Without a display it answers before a Host exists, so SDL is not started at all. Otherwise the
// Host is destroyed on return, which closes the window before the caller gets the result.
DesktopResult runDesktop(app::GameSession& session, const DesktopOptions& options,
                         std::ostream& err) {
  if (!displayAvailable()) return DesktopResult::NoDisplay;
  Host host(session, options, err);
  return host.run();
}

// Tries what covers the screen, then the level's pause or resume, then the menu's back, and stops
// at the first that works; false means nothing could be pressed.
bool pressEscape(engine::Engine& engine) {
  // A key row waiting for its key is what Escape closes first.
  if (auto* screen = engine.findObjectOfType<SettingsScreen>(); screen && screen->listening()) {
    // handle() does not call this for the keyboard's Escape while a key is awaited, but the
    // gamepad's Start does come here and cancels the wait.
    screen->CancelListening();
    return true;
  }
  return tapFirstReachable(engine, kCloseCover) || tapFirstReachable(engine, kPauseOrResume) ||
         menuBack(engine);
}

// The same as Escape without the pause and resume step, so B in a level does not press the pause
// button.
bool pressBack(engine::Engine& engine) {
  return menuBack(engine);
}

}  // namespace savanna::desktop
