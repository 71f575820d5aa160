// What a host implements to make sound: voices started, re-volumed and stopped
// by id. The engine decides when voices start and stop; a voice that is not
// looping also ends by itself after its clip's length over its pitch. Calls
// about an unknown or already ended voice must be ignored.
#pragma once

#include <cstdint>

#include "platform/audio/AudioClip.h"

namespace engine {

using VoiceId = uint64_t;

class AudioMixer {
 public:
  virtual ~AudioMixer() = default;
  // Starts `clip` from its beginning on a new voice (ids are never reused).
  virtual void startVoice(VoiceId voice, const AudioClip& clip, float volume, bool loop,
                          float pitch) = 0;
  // Stops a voice at once.
  virtual void stopVoice(VoiceId voice) = 0;
  // Changes a playing voice's volume (0 silences it; it keeps its place in the clip).
  virtual void setVoiceVolume(VoiceId voice, float volume) = 0;
  // The listener's volume, 0..1, applied over every voice.
  virtual void setMasterVolume(float volume) = 0;
  // Places a voice in the world as the listener hears it: `gain` (0..1) over its
  // volume, `pan` from -1 (left) to 1 (right), `muffle` from 0 (clear) to 1 (only
  // the lows). A voice never placed plays centred and clear. Hosts without
  // stereo may ignore it.
  virtual void setVoiceSpatial(VoiceId /*voice*/, float /*gain*/, float /*pan*/, float /*muffle*/) {
  }
};

}  // namespace engine
