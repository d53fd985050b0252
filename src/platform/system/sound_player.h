// Audio-player stand-in: plays one sound file at a volume (the volume-feedback sound).
#pragma once

#include <memory>
#include <string>

#include "platform/core/result.h"

namespace platform {

class SoundPlayer {
 public:
  // A player for the sound file at the absolute path, or a readable
  // description of why the file cannot be opened.
  static Result<std::shared_ptr<SoundPlayer>> load(const std::string& path);

  const std::string& path() const { return path_; }
  float volume() const { return volume_; }
  // Clamped to 0...1.
  void setVolume(float volume);
  // Starts playing from the beginning; answers whether it started.
  bool play();

  explicit SoundPlayer(std::string path) : path_(std::move(path)) {}

 private:
  std::string path_;
  float volume_ = 1.0f;
};

}  // namespace platform
