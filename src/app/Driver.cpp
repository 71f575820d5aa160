/*
 * Runs a game session from a text script: one command per line goes in, and one line of JSON comes
 * back for each command. The run loop reads a bounded line, execute() splits off the command word
 * and turns exceptions into failed answers, and dispatch() checks the arguments before it touches
 * the game. Waits, presses and drags step the game through frame(), where the autoplay bot, when
 * switched on, sets its input ahead of the step. Axes, held buttons and taps are set between
 * frames, so a script has to let frames pass before the game acts on that input.
 */
#include "app/Driver.h"

#include <charconv>
#include <cmath>
#include <istream>
#include <ostream>

#include "app/AutoplayBot.h"
#include "app/GameSession.h"
#include "app/GameState.h"
#include "app/Hierarchy.h"
#include "app/Monkey.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/input/Input.h"
#include "platform/input/Key.h"
#include "platform/store/PrefStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace savanna::app {

using nlohmann::json;

namespace {

// The result is a view into the caller's buffer, so it lives no longer than that text. Carriage
// returns count as blanks, which lets scripts with CRLF line ends work.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// Splits off the first word of `s`.
std::string_view nextWord(std::string_view& s) {
  // With "axis Horizontal 0.5" this returns "axis" and leaves "Horizontal 0.5" in `s`. On empty
  // input both the word and the remainder are empty, which callers use to detect a missing
  // argument.
  s = trim(s);
  size_t end = s.find_first_of(" \t");
  std::string_view word = s.substr(0, end);
  s = end == std::string_view::npos ? std::string_view{} : trim(s.substr(end));
  return word;
}

bool parseDouble(std::string_view s, double& out) {
  if (s.empty()) return false;
  // The whole text must be consumed, so "5s" is refused. from_chars also accepts "inf" and "nan",
  // hence the finite check.
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}

bool parseInt(std::string_view s, long long& out) {
  if (s.empty()) return false;
  // A number too big for long long sets an error code and is refused rather than wrapped.
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

// Input echoed in an answer, cut so that a huge line never comes back whole.
std::string echo(std::string_view s) {
  // The cut is made at a byte count and may split a UTF-8 character; run() writes its answers with
  // a handler that replaces such broken bytes.
  if (s.size() <= Driver::kMaxEcho) return std::string(s);
  return std::string(s.substr(0, Driver::kMaxEcho)) + "... (" + std::to_string(s.size()) +
         " bytes)";
}

std::string inQuotes(std::string_view s) {
  return "\"" + echo(s) + "\"";
}

// A text that may be written in double quotes (to keep outer spaces).
std::string_view unquote(std::string_view s) {
  // At least two characters are needed so that a lone quote is not taken as both the opening and
  // the closing one. Quotes inside the text stay as they are: OpenMenu("StartGame") ends in a
  // bracket and passes through whole.
  s = trim(s);
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
  return s;
}

json fail(std::string message) {
  return json{{"ok", false}, {"error", std::move(message)}};
}

json extra(const std::string& command, std::string_view rest) {
  return fail(command + ": unexpected " + inQuotes(rest) + " after the arguments");
}

// Seconds as whole frames, within the driver's cap; false when out of range.
bool secondsToFrames(double seconds, long long maxFrames, long long& frames) {
  // The range is tested before rounding, so llround never gets a value it cannot represent.
  // Writing the test as a negated >= also turns away NaN.
  if (!(seconds >= 0) || seconds > static_cast<double>(maxFrames) * GameSession::kFrameStep)
    return false;
  // Rounds to the nearest frame: at a step of 1/60 s, 0.51 s would be 30.6 and so 31 frames.
  frames = std::llround(seconds / GameSession::kFrameStep);
  return frames <= maxFrames;
}

bool onOff(std::string_view word, bool& out) {
  // The comma operator stores the value and then yields true; for any other word `out` is left
  // untouched.
  if (word == "on") return out = true, true;
  if (word == "off") return out = false, true;
  return false;
}

json eventJson(const engine::Event& e) {
  return json{{"kind", e.kind},         {"subject", e.subject}, {"detail", e.detail},
              {"value", e.value},       {"frame", e.frame},     {"time", e.time},
              {"real_time", e.realTime}};
}

}  // namespace

// The bot exists from the start with its default options, three levels and no reporter, so bot_
// can be used without a null check.
Driver::Driver(GameSession& session)
    : session_(session), bot_(std::make_unique<AutoplayBot>(session)) {}

// Defined here because a unique_ptr needs the complete AutoplayBot type to delete it.
Driver::~Driver() = default;

// The bot goes first so that the step that follows already sees the input it chose for this frame.
void Driver::frame() {
  if (botOn_) bot_->beforeFrame();
  session_.step();
}

namespace {

// One line of at most `kMaxLine` bytes; the rest of a longer line is skipped
// (`length` counts the whole line) so that memory stays bounded.
bool readLine(std::istream& in, std::string& line, size_t& length) {
  line.clear();
  length = 0;
  std::streambuf* buf = in.rdbuf();
  bool any = false;
  for (;;) {
    int c = buf->sbumpc();
    if (c == std::char_traits<char>::eof()) {
      in.setstate(std::ios::eofbit);
      // A last line without a newline still counts as a line; false comes back when the input ends
      // before a single byte was read.
      return any;
    }
    any = true;
    // The newline is neither stored nor counted, so a blank line returns true with a length of 0.
    if (c == '\n') return true;
    if (line.size() < Driver::kMaxLine) line.push_back(static_cast<char>(c));
    ++length;
  }
}

}  // namespace

int Driver::run(std::istream& in, std::ostream& out) {
  int failures = 0;
  std::string line;
  size_t length = 0;
  // The quit request is tested before reading, so no further line is taken from the input once the
  // game wants to close.
  while (!session_.quitRequested() && readLine(in, line, length)) {
    // An overlong line is answered with an error and not executed, since `line` then holds just
    // its beginning and could pass for a different command.
    json answer = length > kMaxLine ? fail("the line is " + std::to_string(length) +
                                           " bytes long; lines are at most " +
                                           std::to_string(kMaxLine) + " bytes")
                                    : execute(line);
    // Blank lines and # comments yield null: they get no answer and do not count as failures.
    if (answer.is_null()) continue;
    if (!answer.value("ok", false)) ++failures;
    // The default handler throws on invalid UTF-8, which echoed input may contain. An indent of -1
    // keeps each answer on one line, as newlines inside strings are escaped.
    out << answer.dump(-1, ' ', false, json::error_handler_t::replace) << '\n';
    // Flushed per answer so that a program on the other end of a pipe can read it before sending
    // its next command.
    out.flush();
  }
  return failures;
}

json Driver::execute(std::string_view line) {
  line = trim(line);
  if (line.empty() || line.front() == '#') return nullptr;
  std::string_view rest = line;
  std::string command(nextWord(rest));
  try {
    return dispatch(command, rest);
  } catch (const std::exception& e) {
    // A command that throws becomes a failed answer, and run() carries on with the next line.
    return fail(echo(command) + ": " + e.what());
  }
}

json Driver::dispatch(const std::string& command, std::string_view rest) {
  engine::Engine& eng = session_.engine();
  engine::Input& input = engine::Input::of(eng);

  if (command == "wait" || command == "frames") {
    std::string_view arg = nextWord(rest);
    if (!rest.empty()) return extra(command, rest);
    long long frames = 0;
    if (command == "wait") {
      double seconds = 0;
      if (!parseDouble(arg, seconds) || !secondsToFrames(seconds, maxFrames_, frames))
        return fail("wait: expected a number of seconds from 0 to " + json(maxSeconds()).dump() +
                    ", got " + inQuotes(arg));
    } else if (!parseInt(arg, frames) || frames < 0 || frames > maxFrames_) {
      return fail("frames: expected a frame count from 0 to " + std::to_string(maxFrames_) +
                  ", got " + inQuotes(arg));
    }
    // A quit request ends the wait early. The answer repeats the count asked for, while "frame" is
    // the engine's own counter afterwards.
    for (long long i = 0; i < frames && !session_.quitRequested(); ++i) frame();
    return json{{"ok", true}, {"frames", frames}, {"frame", eng.frameCount()}};
  }
  if (command == "wait-for") return waitFor(rest);
  if (command == "monkey") {
    std::string_view countArg = nextWord(rest);
    std::string_view seedArg = nextWord(rest);
    if (!rest.empty()) return extra(command, rest);
    long long count = 0;
    uint64_t seed = 1;
    if (!parseInt(countArg, count) || count < 0 || count > maxActions_)
      return fail("monkey: expected an action count from 0 to " + std::to_string(maxActions_) +
                  ", got " + inQuotes(countArg));
    // The seed is optional and defaults to 1. It is parsed as an unsigned 64-bit number, so a
    // minus sign is refused and values beyond the range of long long are accepted.
    if (!seedArg.empty()) {
      auto [p, ec] = std::from_chars(seedArg.data(), seedArg.data() + seedArg.size(), seed);
      if (ec != std::errc() || p != seedArg.data() + seedArg.size())
        return fail("monkey: expected a whole number as the seed, got " + inQuotes(seedArg));
    }
    // The bot is switched off for the run so that frames stepped through frame() do not have it
    // setting input as well; its earlier state is put back afterwards.
    const bool wasOn = botOn_;
    botOn_ = false;
    json answer = Monkey(session_, *this, seed).run(count);
    botOn_ = wasOn;
    return answer;
  }
  if (command == "tap" || command == "tap-label" || command == "tap-action")
    return tapButton(command, rest);
  if (command == "axis") {
    std::string name(nextWord(rest));
    double v = 0;
    // The value must be everything after the name, so a stray word behind the number is refused
    // too.
    if (name.empty() || !parseDouble(trim(rest), v) || v < -1 || v > 1)
      return fail("axis: expected NAME VALUE (a value from -1 to 1), got " +
                  inQuotes(name + " " + std::string(rest)));
    input.setAxis(name, static_cast<float>(v));
    return json{{"ok", true}, {"axis", name}, {"value", v}};
  }
  if (command == "press" || command == "key") {
    // The whole remainder is the name, so it may contain spaces, unlike the single word that
    // "hold" takes.
    std::string name(unquote(rest));
    if (name.empty()) return fail(command + ": expected a name");
    if (command == "key") {
      auto k = engine::keyFromName(name);
      if (!k) return fail("key: unknown key " + inQuotes(name));
      input.setKey(*k, true);
      frame();
      input.setKey(*k, false);
    } else {
      // The button is down for one step and released right after it. When the bot is on, it writes
      // its own input inside frame(), after this line and before the step.
      input.setButton(name, true);
      frame();
      input.setButton(name, false);
    }
    return json{{"ok", true}, {command, name}, {"frame", eng.frameCount()}};
  }
  if (command == "hold") {
    std::string name(nextWord(rest));
    bool on = false;
    if (name.empty() || !onOff(trim(rest), on)) return fail("hold: expected NAME on|off");
    // No frame runs here: the button is left down for later commands until "hold NAME off" or
    // other input code releases it.
    input.setButton(name, on);
    return json{{"ok", true}, {"hold", name}, {"on", on}};
  }
  if (command == "drag") {
    double dx = 0, dy = 0;
    std::string_view a = nextWord(rest);
    if (!parseDouble(a, dx) || !parseDouble(trim(rest), dy) || std::abs(dx) > kMaxDrag ||
        std::abs(dy) > kMaxDrag)
      return fail("drag: expected DX DY, each from -" + std::to_string(kMaxDrag) + " to " +
                  std::to_string(kMaxDrag) + " pixels");
    auto& sv = eng.services();
    // A drag on the right half of the screen, where the camera's touch field lies.
    engine::Vec2 start{sv.screenWidth() * 0.75f, sv.screenHeight() * 0.5f};
    constexpr int kPointer = 7;
    // Three frames: pressed at the start, moved while still down, and lifted at the same place so
    // that the release adds no movement. On a screen 1280 wide the drag starts at x 960, and a DX
    // of 100 ends it at 1060.
    input.setPointer(kPointer, start, true);
    frame();
    input.setPointer(kPointer, {start.x + static_cast<float>(dx), start.y + static_cast<float>(dy)},
                     true);
    frame();
    input.setPointer(kPointer, {start.x + static_cast<float>(dx), start.y + static_cast<float>(dy)},
                     false);
    frame();
    return json{{"ok", true}, {"drag", {dx, dy}}};
  }
  if (command == "online") {
    bool on = false;
    if (!onOff(trim(rest), on)) return fail("online: expected on|off");
    eng.services().setReachability(on ? engine::Reachability::ViaLocalArea
                                      : engine::Reachability::NotReachable);
    return json{{"ok", true}, {"online", on}};
  }
  if (command == "autoplay") {
    bool on = false;
    std::string_view word = nextWord(rest);
    std::string_view levelsArg = nextWord(rest);
    long long levels = 0;
    // A count goes with "on" alone, so "off 3" is refused. Since 0 is refused as well, `levels`
    // staying 0 means that no count was given.
    if (!onOff(word, on) || !rest.empty() ||
        (!levelsArg.empty() &&
         (!on || !parseInt(levelsArg, levels) || levels < 1 || levels > kMaxFrames)))
      return fail("autoplay: expected on [LEVELS] (1 to " + std::to_string(kMaxFrames) +
                  ") or off");
    // A count of levels starts a new bot that plays that many before it rests.
    if (levels > 0) {
      // What the old bot pressed is stored in the input system, not in the bot, so destroying it
      // would not let go of anything.
      bot_->release();
      bot_ = std::make_unique<AutoplayBot>(
          session_, AutoplayBot::Options{0, static_cast<int>(levels)}, AutoplayBot::Reporter{});
    }
    // Plain "on" resumes the present bot with its tallies. One that has finished its levels keeps
    // resting until a count replaces it.
    botOn_ = on;
    if (!on) bot_->release();
    return json{{"ok", true}, {"autoplay", on}};
  }
  const bool bare =
      command == "scene" || command == "prefs" || command == "events" || command == "state";
  if (bare && !trim(rest).empty()) return extra(command, rest);
  if (command == "scene") return json{{"ok", true}, {"scene", eng.activeScene()}};
  if (command == "text") {
    std::string path(unquote(rest));
    engine::Object* o = findByPath(eng, path);
    if (!o) return fail("text: no object at " + inQuotes(path));
    auto* t = o->getComponent<engine::Text>();
    // The object's own text is preferred; a label on a child is the fallback, as with a button
    // whose caption is a separate object.
    if (!t) t = o->getComponentInChildren<engine::Text>(true);
    if (!t) return fail("text: " + inQuotes(path) + " has no text");
    return json{
        {"ok", true}, {"path", path}, {"text", t->text()}, {"active", o->activeInHierarchy()}};
  }
  if (command == "dump") {
    // Without a path `root` stays null, and the dump is not tied to one object.
    std::string path(unquote(rest));
    engine::Object* root = nullptr;
    if (!path.empty()) {
      root = findByPath(eng, path);
      if (!root) return fail("dump: no object at " + inQuotes(path));
    }
    return json{{"ok", true}, {"objects", dump(eng, root)}};
  }
  if (command == "prefs") {
    json entries = json::array();
    for (const auto& e : eng.prefs().entries())
      entries.push_back(
          {{"key", e.key}, {"kind", engine::prefKindName(e.kind)}, {"value", e.text}});
    return json{{"ok", true}, {"prefs", std::move(entries)}};
  }
  if (command == "events") {
    json list = json::array();
    for (const auto& e : eng.events().drain()) list.push_back(eventJson(e));
    return json{{"ok", true}, {"events", std::move(list)}};
  }
  if (command == "state") {
    json s = gameState(eng);
    s["ok"] = true;
    return s;
  }
  return fail(
      "unknown command " + inQuotes(command) +
      " (commands: wait, frames, wait-for, tap, tap-label, tap-action, axis, press, "
      "hold, key, drag, online, autoplay, monkey, scene, text, dump, prefs, events, state)");
}

json Driver::waitFor(std::string_view rest) {
  engine::Engine& eng = session_.engine();
  std::string_view args = trim(rest);
  double timeout = 10.0;
  // A trailing number is the timeout.
  size_t lastSpace = args.find_last_of(" \t");
  // The last word is taken as the timeout if it parses as a number, so an object called Level 3
  // must be quoted: its last word is then 3 with a quote mark, which does not parse, and the name
  // stays whole. A single word is never a timeout.
  if (lastSpace != std::string_view::npos) {
    double t = 0;
    long long frames = 0;
    if (parseDouble(args.substr(lastSpace + 1), t)) {
      // `frames` serves the range check alone; the limit is worked out below, where it also covers
      // the default timeout.
      if (!secondsToFrames(t, maxFrames_, frames))
        return fail("wait-for: the timeout must be from 0 to " + json(maxSeconds()).dump() + " s");
      timeout = t;
      args = trim(args.substr(0, lastSpace));
    }
  }
  bool sceneWait = false;
  std::string target;
  {
    std::string_view a = args;
    std::string_view first = nextWord(a);
    // "scene" with nothing behind it is looked up as an object path. The timeout is already gone
    // by now, so "scene 5" waits for an object named scene.
    if (first == "scene" && !a.empty()) {
      sceneWait = true;
      target = std::string(unquote(a));
    } else {
      target = std::string(unquote(args));
    }
  }
  if (target.empty()) return fail("wait-for: expected PATH [TIMEOUT] or scene NAME [TIMEOUT]");
  // The path is looked up afresh on every check, because stepping a frame can create or destroy
  // objects and a kept pointer could dangle.
  auto reached = [&] {
    if (sceneWait) return eng.activeScene() == target;
    engine::Object* o = findByPath(eng, target);
    return o && o->activeInHierarchy();
  };
  const long long limit = std::llround(timeout / GameSession::kFrameStep);
  long long waited = 0;
  // The target is checked before the first frame, so one already reached answers with 0 frames and
  // a timeout of 0 checks once. With a limit of 3 there are up to four checks, the last one after
  // the third frame.
  while (!reached()) {
    if (waited >= limit || session_.quitRequested()) {
      return fail("wait-for: " + std::string(sceneWait ? "scene " : "") + inQuotes(target) +
                  " not reached within " + json(timeout).dump() + " s" +
                  (sceneWait ? " (scene is " + inQuotes(eng.activeScene()) + ")" : ""));
    }
    frame();
    ++waited;
  }
  return json{{"ok", true}, {"frames", waited}, {"seconds", waited * GameSession::kFrameStep}};
}

json Driver::tapButton(std::string_view how, std::string_view what) {
  engine::Engine& eng = session_.engine();
  std::string key(unquote(what));
  if (key.empty()) return fail(std::string(how) + ": expected what to tap");
  engine::Button* target = nullptr;
  bool sawUnclickable = false;
  if (how == "tap") {
    engine::Object* o = findByPath(eng, key);
    if (!o) return fail("tap: no object at " + inQuotes(key));
    target = o->getComponent<engine::Button>();
    if (!target) return fail("tap: " + inQuotes(key) + " is not a button");
    if (!target->isClickable())
      return fail("tap: " + inQuotes(key) + " is not interactable" +
                  (o->activeInHierarchy() ? "" : " (the object is not active)"));
  } else {
    // The first clickable match wins. Matches that cannot be clicked are passed over and
    // remembered, so that the error can tell a disabled button from a missing one.
    for (engine::Button* b : activeButtons(eng)) {
      bool match = false;
      if (how == "tap-label") {
        // The label must match exactly, including upper and lower case.
        match = labelOf(*b) == key;
      } else {
        match = boundTo(*b, key);
      }
      if (!match) continue;
      if (b->isClickable()) {
        target = b;
        break;
      }
      sawUnclickable = true;
    }
    if (!target) {
      std::string kind = how == "tap-label" ? "labelled" : "bound to";
      return fail(std::string(how) + ": " +
                  (sawUnclickable
                       ? "the active button " + kind + " " + inQuotes(key) + " is not interactable"
                       : "no active button " + kind + " " + inQuotes(key)));
    }
  }
  // Taken before the click, whose handlers may destroy the button or change the scene.
  std::string path = pathOf(target->object());
  target->click();
  return json{{"ok", true}, {"tapped", path}};
}

}  // namespace savanna::app
