// The player's grenade control: with at least one grenade in stock it spends
// one and throws it along an arc in the character's facing; with none it
// opens the grenade video offer. The throw's numbers are data.
#pragma once

#include <functional>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/core/Math.h"
#include "platform/core/Script.h"

namespace engine {
class Button;
}  // namespace engine

namespace savanna {

class Grenade;

class GrenadeThrower : public engine::Script {
 public:
  // Template of the grenade ("" throws a plain object carrying a Grenade).
  std::string grenadeTemplate;
  engine::AudioClipRef burstSound;  // the blast, heard from where it bursts
  float throwSpeed = 14.0f;         // metres per second at release
  float throwAngle = 35.0f;         // degrees above the character's forward
  float releaseHeight = 1.5f;       // above the character's origin
  float fuseSeconds = 2.5f;
  float blastRadius = 6.0f;
  int blastDamage = 120;
  float edgeDamageFraction = 0.25f;
  bool burstOnImpact = true;
  // Opens the grenade video offer (the level's UI sets it).
  std::function<void()> openGrenadeOffer;

  // The control: throws one grenade, or opens the offer when the stock is empty;
  // does nothing once the character has died. Returns the grenade thrown, or null.
  Grenade* ThrowGrenade();
  // Wires the level's grenade button to ThrowGrenade.
  void connectButton(engine::Button* button);
};

}  // namespace savanna
