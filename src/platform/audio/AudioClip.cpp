/*
 * Builds a clip from moved-in parts, turning a negative or NaN length into 0 so that end times
 * worked out from it never precede the start.
 */
#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <utility>

namespace engine {

AudioClip::AudioClip(std::string name, double lengthSeconds, std::shared_ptr<const void> samples)
    : name_(std::move(name)), length_(std::max(0.0, lengthSeconds)), samples_(std::move(samples)) {}

AudioClipRef AudioClip::make(std::string name, double lengthSeconds,
                             std::shared_ptr<const void> samples) {
  return std::make_shared<const AudioClip>(std::move(name), lengthSeconds, std::move(samples));
}

}  // namespace engine
