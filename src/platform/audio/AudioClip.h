// A sound asset: a name and a length in seconds. Headless runs have no sample
// data; the desktop host attaches its decoded samples through `samples`, which
// the engine layer never looks inside. Clips are shared and immutable.
#pragma once

#include <memory>
#include <string>

namespace engine {

class AudioClip;
using AudioClipRef = std::shared_ptr<const AudioClip>;

class AudioClip {
 public:
  // A clip; a negative length becomes 0.
  AudioClip(std::string name, double lengthSeconds, std::shared_ptr<const void> samples = {});

  // A shared clip, the form sources hold.
  [[nodiscard]] static AudioClipRef make(std::string name, double lengthSeconds,
                                         std::shared_ptr<const void> samples = {});

  // The clip's name, as events and logs show it.
  [[nodiscard]] const std::string& name() const { return name_; }
  // Seconds at pitch 1.
  [[nodiscard]] double length() const { return length_; }
  // The host's decoded data (null when headless).
  [[nodiscard]] const std::shared_ptr<const void>& samples() const { return samples_; }

 private:
  std::string name_;
  double length_;
  std::shared_ptr<const void> samples_;
};

}  // namespace engine
