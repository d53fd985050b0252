// Audio-player stand-in: plays one sound file at a volume (the volume-feedback sound).
#pragma once

#include <memory>
#include <string>

namespace platform {

class SoundPlayer {
 public:
  // A player for the sound file at the absolute path; null with `error` set to
  // a readable description when the file cannot be opened.
  static std::shared_ptr<SoundPlayer> load(const std::string& path, std::string& error);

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
