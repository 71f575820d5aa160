// The persistent audio controller: one music channel (on which the button
// click also plays, so the click follows the music volume), a hit channel,
// three typing channels for the result screen's counters and a nitro channel,
// with one operation per game sound.
#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Ref.h"
#include "platform/core/Script.h"
#include "platform/core/Singleton.h"

namespace savanna {

class SoundController : public engine::Script {
 public:
  // Music channel volume in the menus.
  static constexpr float kMenuMusicVolume = 0.7f;
  // Music channel volume in a level.
  static constexpr float kInGameMusicVolume = 0.25f;

  engine::AudioClipRef buttonClickClip;    // button click
  engine::AudioClipRef vehicleChangeClip;  // change effect
  engine::AudioClipRef nitroCollectClip;   // pick-up effect
  engine::AudioClipRef mainMenuBg;         // menu music
  engine::AudioClipRef inGameBg;           // level music
  engine::AudioClipRef nitroSound;         // clip of the nitro channel
  engine::AudioClipRef playerHitByEnemy;   // player-death effect
  // The music channel: the audio source already on the controller's object.
  engine::Ref<engine::AudioSource> musicAudioSource;
  // The click channel: the same source as musicAudioSource.
  engine::Ref<engine::AudioSource> btnClickAudioSource;
  engine::AudioClipRef HitSound;                      // hit effect of the result screen
  engine::AudioClipRef typeSound;                     // typing tick of the result screen's counters
  engine::Ref<engine::AudioSource> hitSoundSource;    // effect channel, added at creation
  engine::Ref<engine::AudioSource> typeSoundSource;   // first typing channel, added at creation
  engine::Ref<engine::AudioSource> typeSoundSource2;  // second typing channel, added at creation
  engine::Ref<engine::AudioSource> typeSoundSource3;  // third typing channel, added at creation
  engine::Ref<engine::AudioSource> nitroSource;       // nitro channel, added at creation

  // The registered controller, or the first one found among the loaded objects; may be null.
  [[nodiscard]] static SoundController* Instance();

  // Music channel: menu music at 0.7 from the start.
  void PlayMainMenuMusic();
  // Music channel: level music at 0.25 from the start.
  void PlayInGameMusic();
  // Stops the music channel only.
  void StopMusic();
  // One-shot click on the music channel, heard at the music volume.
  void PlayButtonClick();
  // One-shot hit effect on the hit channel.
  void PlayHitSound();
  // One-shot player-death effect on the hit channel.
  void PlayerDeathSound();
  // One-shot change effect on the hit channel.
  void PlayVehicleChangeSound();
  // One-shot pick-up effect on the hit channel.
  void PlayNitroCollectSound();
  // Nitro channel: its clip from the start.
  void PlayNitroSound();
  // Stops the nitro channel.
  void stopNitroSound();
  // One typing tick on channel 1, dropped while that channel is sounding.
  void PlaytypeSound();
  // One typing tick on channel 2, dropped while that channel is sounding.
  void PlaytypeSound2();
  // One typing tick on channel 3, dropped while that channel is sounding.
  void PlaytypeSound3();

 protected:
  // Registers the first copy (a later one destroys its object); both then set up the channels.
  void onCreate() override;
  // First frame of the registered copy: the menu music.
  void onFirstFrame() override;

 private:
  // Sets the music channel's clip and volume and starts it from the beginning.
  void playMusic(const engine::AudioClipRef& clip, float volume);
  // Plays `clip` once on `channel` (an absent channel or clip plays nothing).
  static void playOnce(const engine::Ref<engine::AudioSource>& channel,
                       const engine::AudioClipRef& clip);
  // A typing tick: started only when `channel` is silent, otherwise dropped.
  void playTick(const engine::Ref<engine::AudioSource>& channel);

  // `_instance` and the `isCreated` flag.
  static inline engine::SingletonSlot<SoundController> slot_;
};

}  // namespace savanna
