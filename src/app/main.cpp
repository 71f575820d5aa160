// `savanna`: the game's command line.
//
//   savanna [--fullscreen] [--size WxH] [--mute]          the desktop window
//   savanna --screenshot FILE.png --frames N [SCRIPT]     render N frames to a PNG
//   savanna --headless [--autoplay] [--seconds S] [--frames N]
//   savanna drive [FILE|-]
//   savanna prefs list | get KEY | set KEY KIND VALUE | reset --yes
//
// Common options: --data-dir DIR, --seed N, --offline, --content DIR.
// Exit status: 0 success, 2 bad options or content, 1 a failure at run time.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <fstream>
#include <iostream>

#include "app/Driver.h"
#include "app/GameContent.h"
#include "app/GameSession.h"
#include "app/HeadlessRunner.h"
#include "app/PrefsCommand.h"
#include "app/desktop/DesktopHost.h"

using namespace savanna::app;

// Works from cheap checks to costly ones: parse, reject bad combinations, serve `prefs`, and only
// then open a session and hand it to the driver, the desktop window or the headless runner. A new
// option check belongs before the session is opened, so that bad input returns 2 without starting
// a game.
int main(int argc, char** argv) {
  CLI::App app{"Savanna Hunt: hunt the animals each level asks for, earn cash, buy characters.",
               "savanna"};
  app.set_version_flag("--version", std::string("savanna ") + SAVANNA_VERSION);
  // Lets an option that a subcommand does not know pass up to the main app, so `savanna drive
  // --seed 7 FILE` works. Subcommands inherit this setting when they are added, so it has to come
  // before them.
  app.fallthrough();

  std::optional<std::filesystem::path> dataDir;
  std::optional<std::filesystem::path> contentDir;
  uint64_t seed = 12345;
  bool offline = false;
  app.add_option("--data-dir", dataDir,
                 "where progress is kept (default $XDG_DATA_HOME/savanna-hunt)");
  app.add_option("--seed", seed,
                 "seed of every random choice (the same seed and inputs replay the same game)");
  app.add_flag("--offline", offline, "play as if the device had no internet connection");
  app.add_option("--content", contentDir, "the game's content folder");

  bool headless = false, autoplay = false;
  // Optional, so that an explicit 0 stays distinct from an option that was not given.
  std::optional<double> seconds;
  std::optional<long long> frames;
  app.add_flag("--headless", headless, "run without a window, on a fixed 60 Hz step");
  app.add_flag("--autoplay", autoplay, "let the bot play from first launch");
  int botMission = 0, botLevels = 3;
  app.add_option("--mission", botMission,
                 "with --autoplay: 0 plays the first main mission, 1 the second")
      ->check(CLI::Range(0, 1));
  app.add_option("--levels", botLevels,
                 "with --autoplay: levels to play before stopping (default 3)")
      ->check(CLI::PositiveNumber);
  app.add_option("--seconds", seconds, "simulated seconds to run")->check(CLI::NonNegativeNumber);
  app.add_option("--frames", frames, "frames to run")->check(CLI::NonNegativeNumber);

  savanna::desktop::DesktopOptions desktop;
  std::string size;
  std::optional<std::filesystem::path> screenshot, screenshotScript;
  app.add_flag("--fullscreen", desktop.fullscreen, "open the window full screen");
  app.add_option("--size", size, "window size in points, WIDTHxHEIGHT (default 1280x720)");
  app.add_flag("--mute", desktop.mute, "no sound");
  app.add_option("--screenshot", screenshot,
                 "render --frames frames (after SCRIPT) and write this PNG");
  app.add_option("script", screenshotScript,
                 "with --screenshot or --bench-frames: a driver script to run first");
  app.add_option("--bench-frames", desktop.benchFrames,
                 "after SCRIPT, time this many frames of the window loop (vsync off) and quit")
      ->check(CLI::PositiveNumber);
  app.add_option("--quality", desktop.quality, "the renderer's quality: low, medium or high")
      ->check(CLI::IsMember({"low", "medium", "high"}));

  auto* drive = app.add_subcommand(
      "drive", "the automation driver: one command per line, one JSON line back");
  std::string driveFile = "-";
  drive->add_option("file", driveFile, "a file of commands, or - for standard input");

  auto* prefs = app.add_subcommand("prefs", "inspect or edit the preference store");
  PrefsRequest prefsRequest;
  prefs->add_option("action", prefsRequest.action, "list, get, set or reset")->required();
  prefs->add_option("args", prefsRequest.args, "get: KEY; set: KEY KIND VALUE");
  prefs->add_flag("--yes", prefsRequest.yes, "confirm a reset");
  // Zero subcommands means playing the game; `drive` and `prefs` cannot be combined.
  app.require_subcommand(0, 1);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 also reports --help and --version by throwing. exit() prints the text and returns 0
    // for those two; its other codes are folded into the documented status 2.
    return app.exit(e) == 0 ? 0 : 2;
  }

  if (!size.empty()) {
    int w = 0, h = 0;
    char x = 0, extra = 0;
    // The fourth conversion catches trailing text: "1280x720" converts exactly three items,
    // "1280x720p" four and "1280" only one, so the last two are refused. The minimum applies to
    // each side, so "320x200" fails on its height.
    if (std::sscanf(size.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || x != 'x' || w < 320 ||
        h < 240 || w > 16384 || h > 16384) {
      std::cerr << "savanna: --size wants WIDTHxHEIGHT of at least 320x240, got \"" << size
                << "\"\n";
      return 2;
    }
    desktop.width = w;
    desktop.height = h;
    desktop.sizeGiven = true;
  }
  // --bench-frames accepts only positive numbers, so a 0 here cannot have come from the command
  // line.
  if (screenshotScript && !screenshot && desktop.benchFrames == 0) {
    std::cerr << "savanna: a script argument goes with --screenshot or --bench-frames (use "
                 "`savanna drive FILE` to "
                 "drive)\n";
    return 2;
  }
  // Returns before a session is opened, so the preferences can be inspected or edited without
  // starting the game.
  if (*prefs) return runPrefsCommand(dataDir, prefsRequest, std::cout, std::cerr);

  SessionOptions options;
  options.dataDir = dataDir;
  options.contentDir = contentDir ? *contentDir : defaultContentDir(argv[0]);
  options.seed = seed;
  options.offline = offline;

  std::ifstream file;
  // Opened ahead of the session, so an unreadable script ends with status 2 before any game data
  // is loaded.
  if (*drive && driveFile != "-") {
    file.open(driveFile);
    if (!file) {
      std::cerr << "savanna drive: cannot read " << driveFile << "\n";
      return 2;
    }
  }

  GameSession::OpenError error;
  auto session = GameSession::open(options, shippedGame(defaultNavCache()), error);
  // A null session means that opening failed; `error` then holds both the message and the exit
  // status to return.
  if (!session) {
    std::cerr << "savanna: " << error.message << "\n";
    return error.status;
  }

  // Tested before `headless`, so `drive` wins if both are given.
  if (*drive) {
    Driver driver(*session);
    driver.run(driveFile == "-" ? std::cin : file, std::cout);
    return 0;
  }
  // Only NoDisplay leaves this block; Ok and Failed return at once. On NoDisplay, control drops
  // through to the headless run at the end.
  if (!headless) {
    desktop.screenshot = screenshot;
    desktop.driveScript = screenshotScript;
    // Copied only when given, so the desktop options otherwise keep their own default.
    if (frames) desktop.frames = *frames;
    switch (savanna::desktop::runDesktop(*session, desktop, std::cerr)) {
      case savanna::desktop::DesktopResult::Ok:
        return 0;
      case savanna::desktop::DesktopResult::Failed:
        return 1;
      case savanna::desktop::DesktopResult::NoDisplay:
        break;
    }
    // The headless run is not passed the screenshot path, so falling back to it would end without
    // the requested PNG.
    if (screenshot) {
      std::cerr << "savanna: --screenshot needs a display (or SDL_VIDEODRIVER=offscreen)\n";
      return 1;
    }
    std::cerr << "savanna: no display here; running the headless game with the autoplay bot\n";
    // Nobody can steer without a window, so the bot is switched on here. An explicit --headless
    // leaves it as the user chose.
    autoplay = true;
  }
  HeadlessOptions run;
  run.autoplay = autoplay;
  run.mission = botMission;
  run.levels = botLevels;
  run.seconds = seconds;
  run.frames = frames;
  return runHeadless(*session, run, std::cout);
}
