/*
 * Starts voices through AudioSystem, keeps their ids, and works out from the engine's real time
 * whether they have ended. play() stores the clip, looping and pitch it started with, so
 * isPlaying() and time() stay right when the settings change later. Each one-shot carries its own
 * end time and is dropped lazily, when the list is next used for adding, counting or a volume
 * change. Disabling and detaching both lead to stopVoices(), which forgets main voice and
 * one-shots together.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace engine {
namespace {
// Must stay above 0, because clip lengths are divided by pitch: a 2 s clip at 0.01 lasts 200 s.
constexpr float kMinPitch = 0.01f;
constexpr float kMaxPitch = 3.0f;
}  // namespace

AudioSource::~AudioSource() = default;

void AudioSource::setClip(AudioClipRef clip) {
  // Setting the same clip again leaves the main voice running.
  if (clip == clip_) return;
  clip_ = std::move(clip);
  // The main voice belongs to the old clip; letting it run on would make isPlaying and
  // time() describe a clip the source no longer has.
  if (voice_ != 0) {
    engine().system<AudioSystem>().stopVoice(voice_);
    voice_ = 0;
    playingClip_.reset();
  }
}

void AudioSource::setVolume(float volume) {
  volume_ = std::isnan(volume) ? 0.0f : clamp01(volume);
  AudioSystem& audio = engine().system<AudioSystem>();
  if (isPlaying()) audio.setVoiceVolume(voice_, mixVolume(1.0f));
  pruneOneShots();
  // Each one-shot keeps its own scale: volume 0.5 with scale 0.8 gives 0.4, or 0 while muted.
  for (const OneShot& s : oneShots_) audio.setVoiceVolume(s.voice, mixVolume(s.scale));
}

void AudioSource::setMute(bool mute) {
  if (mute == mute_) return;
  mute_ = mute;
  // Sends the unchanged volume again so that mixVolume() applies the new mute state to live
  // voices; volume_ itself survives for unmuting.
  setVolume(volume_);
}

void AudioSource::setDistances(float minDistance, float maxDistance) {
  minDistance_ = std::isnan(minDistance) ? 3.0f : std::max(0.01f, minDistance);
  // Keeps the maximum at least 1% beyond the minimum, so the range never collapses: (200, 50)
  // becomes 200 and 202.
  maxDistance_ = std::isnan(maxDistance) ? 150.0f : std::max(minDistance_ * 1.01f, maxDistance);
}

void AudioSource::setPitch(float pitch) {
  pitch_ = std::isnan(pitch) ? 1.0f : std::clamp(pitch, kMinPitch, kMaxPitch);
}

bool AudioSource::canPlay(const char* operation) const {
  if (isActiveAndEnabled()) return true;
  Log::warning(std::string("AudioSource.") + operation + " on \"" + object().path() +
               "\": the source is inactive or disabled; nothing plays");
  return false;
}

void AudioSource::play() {
  if (!clip_ || !canPlay("play")) return;
  AudioSystem& audio = engine().system<AudioSystem>();
  // Stop the old voice first: the next line overwrites the only id held for it.
  audio.stopVoice(voice_);
  voice_ = audio.startVoice(*clip_, mixVolume(1.0f), loop_, pitch_);
  playingClip_ = clip_;
  // Start of the clock isPlaying() uses: a 3 s clip at pitch 1.5 begun at 10 ends at 12.
  startedAt_ = engine().realTime();
  if (spatial_)
    audio.placeVoice(engine(), voice_, Ref<Object>(&object()), minDistance_, maxDistance_, loop_,
                     startedAt_ + clip_->length() / pitch_);
  playingLoop_ = loop_;
  playingPitch_ = pitch_;
  // Records volume_ rather than the mixed volume, so a muted play still shows its set volume.
  engine().record("sound.play", clip_->name(), object().path(), volume_);
}

void AudioSource::playOneShot(const AudioClipRef& clip, float volumeScale) {
  if (!clip || !canPlay("playOneShot")) return;
  // Has no upper limit, so a scale above 1 can lift the mixed volume past 1.
  const float scale = std::isnan(volumeScale) ? 0.0f : std::max(0.0f, volumeScale);
  pruneOneShots();
  AudioSystem& audio = engine().system<AudioSystem>();
  OneShot shot;
  shot.voice = audio.startVoice(*clip, mixVolume(scale), false, pitch_);
  shot.scale = scale;
  shot.endsAt = engine().realTime() + clip->length() / pitch_;
  oneShots_.push_back(shot);
  if (spatial_)
    audio.placeVoice(engine(), shot.voice, Ref<Object>(&object()), minDistance_, maxDistance_,
                     false, shot.endsAt);
  engine().record("sound.oneshot", clip->name(), object().path(), volume_ * scale);
}

void AudioSource::stop() {
  // Both values are read before stopVoices() clears them. Stopping one-shots alone records no
  // event.
  const bool wasPlaying = isPlaying();
  const std::string clipName = playingClip_ ? playingClip_->name() : std::string();
  stopVoices(engine().system<AudioSystem>());
  if (wasPlaying) engine().record("sound.stop", clipName, object().path(), 0.0);
}

void AudioSource::stopVoices(AudioSystem& audio) {
  audio.stopVoice(voice_);
  voice_ = 0;
  playingClip_.reset();
  for (const OneShot& s : oneShots_) audio.stopVoice(s.voice);
  oneShots_.clear();
}

bool AudioSource::isPlaying() const {
  // voice_ keeps its id after a clip runs out, so a nonzero id alone does not mean it is playing.
  if (voice_ == 0 || !playingClip_) return false;
  if (playingLoop_) return true;
  // Derived from the clock rather than counted down per frame: no work while playing,
  // and exact whatever the frame lengths were.
  return engine().realTime() - startedAt_ < playingClip_->length() / playingPitch_;
}

double AudioSource::time() const {
  if (!isPlaying()) return 0.0;
  // Real seconds times pitch gives clip seconds: 5 s at pitch 1.5 is 7.5, which a looping 2 s clip
  // wraps to 1.5.
  double t = (engine().realTime() - startedAt_) * playingPitch_;
  const double len = playingClip_->length();
  // fmod by a zero length would give NaN.
  if (playingLoop_) t = len > 0.0 ? std::fmod(t, len) : 0.0;
  return t;
}

size_t AudioSource::playingOneShots() const {
  pruneOneShots();
  return oneShots_.size();
}

void AudioSource::pruneOneShots() const {
  const double now = engine().realTime();
  // At the exact end time a one-shot counts as over, matching the strict comparison in
  // isPlaying().
  std::erase_if(oneShots_, [now](const OneShot& s) { return now >= s.endsAt; });
}

void AudioSource::onEnable() {
  if (playOnAwake_ && clip_) play();
}

void AudioSource::onDisable() {
  if (voice_ != 0 || !oneShots_.empty()) stop();
}

void AudioSource::onDetached() {
  // Normally onDisable has stopped everything; this covers a source removed while its
  // object was inactive and the engine's own teardown, so the host keeps no orphan voice.
  if (voice_ == 0 && oneShots_.empty()) return;
  // Calls stopVoices() rather than stop(), so no event is recorded, and findSystem avoids creating
  // a system during teardown.
  if (auto* audio = engine().findSystem<AudioSystem>()) stopVoices(*audio);
}

}  // namespace engine
