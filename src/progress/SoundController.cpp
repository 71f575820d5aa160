/*
 * Plays the game's music and effects through six audio sources on the controller's own object.
 * onCreate fills the channel fields, and the public methods then go through three small helpers or
 * straight to a source. The helpers differ in how they treat a sound still playing: music is
 * replaced, one-shot effects overlap, and a typing tick is dropped.
 */
#include "progress/SoundController.h"

#include "platform/core/Engine.h"
#include "platform/core/Object.h"

namespace savanna {

SoundController* SoundController::Instance() {
  return slot_.instance();
}

void SoundController::onCreate() {
  if (slot_.created()) {
    engine().destroy(&object());
  } else {
    slot_.setCreated();
    slot_.registerIfEmpty(this);
    engine().keepAcrossLoads(&object());
  }
  // A doomed copy still sets up its channels; it is gone before it can play.
  musicAudioSource = object().getComponent<engine::AudioSource>();
  btnClickAudioSource = musicAudioSource;
  hitSoundSource = object().addComponent<engine::AudioSource>();
  typeSoundSource = object().addComponent<engine::AudioSource>();
  typeSoundSource2 = object().addComponent<engine::AudioSource>();
  typeSoundSource3 = object().addComponent<engine::AudioSource>();
  nitroSource = object().addComponent<engine::AudioSource>();
  nitroSource->setClip(nitroSound);
}

void SoundController::onFirstFrame() {
  PlayMainMenuMusic();
}

void SoundController::playMusic(const engine::AudioClipRef& clip, float volume) {
  engine::AudioSource* music = musicAudioSource.get();
  if (!music) return;
  music->setClip(clip);
  // The volume stays on the source and also governs the click that shares it: clicks sound at 0.7
  // after PlayMainMenuMusic and at 0.25 after PlayInGameMusic, even once StopMusic has run.
  music->setVolume(volume);
  music->play();
}

void SoundController::playOnce(const engine::Ref<engine::AudioSource>& channel,
                               const engine::AudioClipRef& clip) {
  if (engine::AudioSource* source = channel.get(); source && clip) source->playOneShot(clip);
}

// Each typing method tests its own channel, so three counters can tick together without silencing
// one another. With a 0.02 s clip and 60 calls a second, a tick begun at 0 still sounds at 0.017,
// so that call is dropped and the one at 0.033 plays.
void SoundController::playTick(const engine::Ref<engine::AudioSource>& channel) {
  engine::AudioSource* source = channel.get();
  if (!source) return;
  // A channel sounds while its main voice or a one-shot of it plays. Counters
  // tick every frame; a tick that would overlap the last one is dropped, not queued.
  if (source->isPlaying() || source->playingOneShots() > 0) return;
  playOnce(channel, typeSound);
}

void SoundController::PlayMainMenuMusic() {
  playMusic(mainMenuBg, kMenuMusicVolume);
}

void SoundController::PlayInGameMusic() {
  playMusic(inGameBg, kInGameMusicVolume);
}

void SoundController::StopMusic() {
  if (engine::AudioSource* music = musicAudioSource.get()) music->stop();
}

void SoundController::PlayButtonClick() {
  playOnce(btnClickAudioSource, buttonClickClip);
}

void SoundController::PlayHitSound() {
  playOnce(hitSoundSource, HitSound);
}

void SoundController::PlayerDeathSound() {
  playOnce(hitSoundSource, playerHitByEnemy);
}

void SoundController::PlayVehicleChangeSound() {
  playOnce(hitSoundSource, vehicleChangeClip);
}

void SoundController::PlayNitroCollectSound() {
  playOnce(hitSoundSource, nitroCollectClip);
}

void SoundController::PlayNitroSound() {
  if (engine::AudioSource* nitro = nitroSource.get()) {
    // The clip is set again at each start, so a nitroSound replaced after onCreate is used from
    // the next call.
    nitro->setClip(nitroSound);
    nitro->play();
  }
}

void SoundController::stopNitroSound() {
  if (engine::AudioSource* nitro = nitroSource.get()) nitro->stop();
}

void SoundController::PlaytypeSound() {
  playTick(typeSoundSource);
}

void SoundController::PlaytypeSound2() {
  playTick(typeSoundSource2);
}

void SoundController::PlaytypeSound3() {
  playTick(typeSoundSource3);
}

}  // namespace savanna
