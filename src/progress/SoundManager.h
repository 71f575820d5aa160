// The sound settings facade. The queries always answer "on", so no setting
// ever silences the game; the setters only record the player's choice.
#pragma once

#include <string_view>

namespace savanna {

class SoundManager {
 public:
  // Preference key of the last value given to setMusic.
  static constexpr std::string_view kMusicKey = "music";
  // Preference key of the last value given to setSound.
  static constexpr std::string_view kSoundKey = "sound";

  SoundManager() = delete;

  // Always true, whatever was stored.
  [[nodiscard]] static bool isSoundOn();
  // Always true, whatever was stored.
  [[nodiscard]] static bool isMusicOn();
  // Stores `val` under "music"; nothing reads it back.
  static void setMusic(int val);
  // Stores `val` under "sound"; nothing reads it back.
  static void setSound(int val);
};

}  // namespace savanna
