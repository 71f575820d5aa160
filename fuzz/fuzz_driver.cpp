// The automation driver's command parser on the shipped game: each input is a
// few command lines. Every line answers one JSON object with "ok", errors are
// short, and the game goes on answering.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "app/Driver.h"
#include "app/GameContent.h"
#include "app/GameSession.h"
#include "platform/core/Log.h"

namespace {

using nlohmann::json;

struct Game {
  std::unique_ptr<savanna::app::GameSession> session;
  std::unique_ptr<savanna::app::Driver> driver;
};

Game start() {
  {
    static engine::Log::Capture quiet;
    savanna::app::SessionOptions o;
    o.memoryStore = true;
    o.contentDir = SAVANNA_SOURCE_CONTENT_DIR;
    savanna::app::GameSession::OpenError err;
    Game made;
    made.session = savanna::app::GameSession::open(o, savanna::app::shippedGame(), err);
    if (!made.session) {
      std::fprintf(stderr, "cannot start the game: %s\n", err.message.c_str());
      std::abort();
    }
    made.driver = std::make_unique<savanna::app::Driver>(*made.session);
    // Short waits keep each input quick; the parser is the same.
    made.driver->limit(120, 5);
    return made;
  }
}

// One game for all inputs, started again when an input quits it.
Game& game() {
  static Game g = start();
  if (g.session->quitRequested()) {
    g.driver.reset();
    g.session.reset();
    g = start();
  }
  return g;
}

void mustHold(bool ok, const char* what, std::string_view line, const json& answer) {
  if (ok) return;
  std::fprintf(stderr, "%s\nline: %.200s\nanswer: %.400s\n", what, std::string(line).c_str(),
               answer.dump(-1, ' ', false, json::error_handler_t::replace).c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Game& g = game();
  std::string_view input(reinterpret_cast<const char*>(data), size);
  int lines = 0;
  while (!input.empty() && lines++ < 16) {
    size_t end = input.find('\n');
    std::string_view line = input.substr(0, end);
    input = end == std::string_view::npos ? std::string_view{} : input.substr(end + 1);
    json a = g.driver->execute(line);
    if (a.is_null()) continue;
    mustHold(a.is_object() && a.contains("ok") && a["ok"].is_boolean(), "an answer without ok",
             line, a);
    if (!a["ok"].get<bool>()) {
      mustHold(a.contains("error") && a["error"].is_string(), "a failure without an error", line,
               a);
      mustHold(a["error"].get<std::string>().size() < 2000, "an error that echoes too much", line,
               a);
    }
    if (g.session->quitRequested()) break;  // the quit confirmation was tapped
  }
  if (g.session->quitRequested()) return 0;
  json s = g.driver->execute("state");
  mustHold(s.value("ok", false), "the driver stopped answering", "state", s);
  return 0;
}
