/*
 * Compares each creature's and the player's state with what was stored the frame before, and turns
 * the differences into timed cues. A cue is mostly a deadline in real time: the two watchers set
 * it, and the later steps of onLateFrame show or hide the widgets by comparing it with now. The
 * watchers must run first, so that a blow shows in the frame it is seen and placeHurtBars reads
 * fresh records. Slow motion alone reaches beyond the HUD, and slowing_ tells whether the current
 * beat was started here.
 */
#include "level/CombatFeedback.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "level/AnimalType.h"
#include "level/GameManager.h"
#include "level/PlayerHealth.h"
#include "level/animalScript.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/kits/creature/Creature.h"
#include "platform/kits/creature/CreatureSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectLayout.h"
#include "platform/ui/Shown.h"

namespace savanna {

namespace {

constexpr engine::Color kEdge{0.78f, 0.1f, 0.08f, 0.0f};

std::string upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

std::string trimmed(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return std::string(s);
}

// The clamp lets callers pass sums above 1, such as 0.55 + 0.6. At 0.01 or less the object is
// switched off as well, so an invisible image does not stay active.
void setAlpha(const engine::Ref<engine::Image>& image, float alpha) {
  if (engine::Image* i = image.get()) {
    engine::Color c = i->color();
    c.a = std::clamp(alpha, 0.0f, 1.0f);
    i->setColor(c);
    i->object().setActive(c.a > 0.01f);
  }
}

// A bar's fill sits in its track: the track is what moves and shows.
engine::Object& barHolder(engine::Image& fill) {
  engine::Object* parent = fill.object().parent();
  return parent ? *parent : fill.object();
}

}  // namespace

void CombatFeedback::onEnable() {
  watched_.clear();
  // -1 means no reading yet, so the first health value seen after enabling cannot pass for a hit.
  lastHealth_ = -1;
  deathShown_ = false;
  slowing_ = false;
  flareUntil_ = {};
  bannerUntil_ = markerUntil_ = slowUntil_ = 0;
  setShown(hitMarker, false);
  if (engine::Text* t = killBanner.get()) t->object().setActive(false);
  if (engine::Text* t = deathBanner.get()) t->object().setActive(false);
  for (auto& e : edges) setAlpha(e, 0);
  for (auto& b : hurtBars)
    if (engine::Image* i = b.get()) barHolder(*i).setActive(false);
}

void CombatFeedback::onDisable() {
  // A beat of slow motion never outlives the feedback that started it.
  if (slowing_ && engine().timeScale() == static_cast<double>(slowMotionScale))
    engine().setTimeScale(1.0);
  slowing_ = false;
}

void CombatFeedback::onLateFrame() {
  const double now = engine().realTime();
  watchCreatures(now);
  watchPlayer(now);
  placeHurtBars(now);
  setShown(hitMarker, now < markerUntil_);
  if (engine::Text* t = killBanner.get()) t->object().setActive(now < bannerUntil_);
  endSlowMotion(now);
}

void CombatFeedback::watchCreatures(double now) {
  const auto& all = engine::CreatureSystem::of(engine()).creatures();
  // Records whose creature reference has gone empty are dropped first, so the map does not keep
  // growing as animals come and go.
  std::erase_if(watched_, [](const auto& entry) { return entry.second.creature.empty(); });
  for (engine::Creature* c : all) {
    auto [it, added] = watched_.try_emplace(c->object().id());
    // The first sight of a creature only stores a baseline: one that appears already hurt or dead
    // brings no marker and no banner.
    if (added) {
      it->second = {engine::Ref<engine::Creature>(c), c->health(), c->isDead(), 0};
      continue;
    }
    Watched& w = it->second;
    // Death is tested before the health drop, so a killing blow gets the longer marker (0.18 * 1.6
    // = 0.288 seconds by default) and its bar goes at once instead of lingering.
    if (c->isDead() && !w.dead) {
      w.dead = true;
      w.hurtUntil = 0;
      markerUntil_ = now + markerSeconds * 1.6;
      kill(*c, now);
    } else if (!c->isDead() && w.dead) {
      w.dead = false;  // a pooled body reborn: a new life at full health
    } else if (!c->isDead() && c->health() < w.health) {
      markerUntil_ = now + markerSeconds;
      w.hurtUntil = now + hurtBarSeconds;
    }
    // Stored whether health rose or fell, so after healing the next blow is measured from the
    // higher value.
    w.health = c->health();
  }
}

// Only reads the level's tally; GameManager::GetAnimalToKillCount is what raises it. A kind the
// level does not require gets a banner with its name alone.
void CombatFeedback::kill(engine::Creature& creature, double now) {
  GameManager* game = GameManager::Instance();
  auto* record = creature.getComponent<animalScript>();
  if (!game || !record) return;
  std::string banner = upper(trimmed(killPanelLabel(record->nam)));
  if (banner.empty()) banner = upper(creature.kind().name);
  bool required = false;
  for (const auto& p : game->uiAnimalKillStatsPanels) {
    if (p.type != record->nam) continue;
    // Capped at the goal, so a fourth kill out of three still reads "3 / 3".
    banner += " " + std::to_string(std::min(p.currentKillCount, p.totalKill)) + " / " +
              std::to_string(p.totalKill);
    required = true;
    break;
  }
  lastBanner_ = banner;
  if (engine::Text* t = killBanner.get()) t->setText(banner);
  bannerUntil_ = now + bannerSeconds;
  // showComplete raises isMissionComplete at once and leaves the dialog to a delayed call, so the
  // flag can already be seen here on the deciding kill.
  if (required && game->isMissionComplete) slowMotion(now);
}

void CombatFeedback::watchPlayer(double now) {
  GameManager* game = GameManager::Instance();
  engine::Object* player = game ? game->PlayerObject.get() : nullptr;
  auto* health = player ? player->getComponent<PlayerHealth>() : nullptr;
  if (!health) return;
  const float hp = std::max(0.0f, health->currentHealth);
  // The 0.01 margin keeps tiny float changes from counting as a hit.
  if (lastHealth_ >= 0 && hp < lastHealth_ - 0.01f) {
    const int side = sideOfThreat(*player);
    if (side >= 0) flareUntil_[static_cast<size_t>(side)] = now + flareSeconds;
  }
  lastHealth_ = hp;
  // The edges deepen as health falls, and the side of a hit flares over that.
  const float hurt = 1.0f - hp / PlayerHealth::kFullHealth;
  // The first fifth of lost health shows nothing, then the red grows evenly: at half health it is
  // 0.55 * 0.3 / 0.8, about 0.21, and at zero 0.55.
  const float base = hurt < 0.2f ? 0.0f : 0.55f * (hurt - 0.2f) / 0.8f;
  for (size_t i = 0; i < edges.size(); ++i) {
    const double left = flareUntil_[i] - now;
    // Fades evenly from 0.6 to nothing; with half of flareSeconds left it adds 0.3.
    const float flare = left > 0 ? static_cast<float>(0.6 * left / flareSeconds) : 0.0f;
    setAlpha(edges[i], base + flare);
  }
  if (health->isDead && !deathShown_) {
    deathShown_ = true;
    if (engine::Text* t = deathBanner.get()) {
      t->setText(kKilledText);
      t->object().setActive(true);
    }
    slowMotion(now);
  }
}

// Only the health value is watched, so the side is inferred from the nearest living creature that
// targets the player. The result indexes edges: 0 left, 1 right, 2 top for ahead, 3 bottom for
// behind, or -1 when there is no such creature or no camera.
int CombatFeedback::sideOfThreat(engine::Object& player) const {
  engine::Camera* camera = engine::Camera::main(engine());
  const engine::Vec3 at = player.transform().position();
  const engine::Creature* nearest = nullptr;
  float best = 1e9f;
  for (engine::Creature* c : engine::CreatureSystem::of(engine()).creatures()) {
    if (c->isDead() || c->target() != &player) continue;
    const float d = distance(c->transform().position(), at);
    if (d < best) {
      best = d;
      nearest = c;
    }
  }
  if (!nearest || !camera) return -1;
  const engine::Vec3 local =
      camera->object().transform().inverseTransformPoint(nearest->transform().position());
  // The larger camera-space offset decides: (-3, 0, 2) gives left, (1, 0, -4) gives bottom.
  if (std::abs(local.x) > std::abs(local.z)) return local.x < 0 ? 0 : 1;
  return local.z >= 0 ? 2 : 3;
}

// Bars are handed out afresh each frame in the map's order, so a bar belongs to no creature for
// longer than a frame. When the pool runs out, the remaining hurt animals go without.
void CombatFeedback::placeHurtBars(double now) {
  engine::Camera* camera = engine::Camera::main(engine());
  engine::Canvas* hud = canvas.get();
  size_t used = 0;
  if (camera && hud) {
    const auto w = static_cast<float>(engine().services().screenWidth());
    const auto h = static_cast<float>(engine().services().screenHeight());
    for (const auto& [id, watched] : watched_) {
      if (used >= hurtBars.size()) break;
      engine::Creature* c = watched.creature.get();
      if (!c || watched.dead || now >= watched.hurtUntil) continue;
      const engine::Vec3 top =
          c->transform().position() + engine::Vec3{0, c->kind().eyeHeight + 0.6f, 0};
      const engine::Vec3 local = camera->object().transform().inverseTransformPoint(top);
      // Leaves out animals behind the camera or almost at it, and those too far off for a bar to
      // help.
      if (local.z < 0.5f || local.z > 60.0f) continue;
      const engine::Vec2 screen = camera->viewToScreen(local, w, h);
      engine::Image* bar = hurtBars[used].get();
      if (!bar) continue;
      engine::Object& holder = barHolder(*bar);
      auto* place = holder.getComponent<engine::RectLayout>();
      if (place) {
        // Taking off half the canvas size turns the point into an offset from the middle:
        // mid-canvas becomes (0, 0).
        const engine::Vec2 p = hud->screenToCanvas(screen) - hud->size() * 0.5f;
        place->setAnchoredPosition(p);
      }
      // At least 1, so a kind with no health set cannot cause a division by zero.
      const float full = static_cast<float>(std::max(1, c->kind().health));
      bar->setFillAmount(std::clamp(static_cast<float>(c->health()) / full, 0.0f, 1.0f));
      holder.setActive(true);
      ++used;
    }
  }
  // Without a camera or a canvas used is still 0, and the whole pool is hidden.
  for (size_t i = used; i < hurtBars.size(); ++i)
    if (engine::Image* b = hurtBars[i].get()) barHolder(*b).setActive(false);
}

void CombatFeedback::slowMotion(double now) {
  if (engine().timeScale() != 1.0) return;  // frozen or already slowed: leave it be
  engine().setTimeScale(slowMotionScale);
  slowing_ = true;
  slowUntil_ = now + slowMotionSeconds;
}

void CombatFeedback::endSlowMotion(double now) {
  if (!slowing_ || now < slowUntil_) return;
  slowing_ = false;
  // An end dialog may have set the scale to 0 during the beat; then only the flag is cleared and
  // the freeze stays.
  if (engine().timeScale() == static_cast<double>(slowMotionScale)) engine().setTimeScale(1.0);
}

}  // namespace savanna
