/*
 * Reads the user's global preferences property list from the home directory with libplist and
 * turns its tree into the platform's value types. That result decides whether the volume feedback
 * sound plays. convert walks the tree recursively and fails the whole read when any node has an
 * unsupported type or lies too deep, so a partial dictionary is never returned.
 * playVolumeFeedbackSound reads the file afresh on each call.
 */
#include "app/global_preferences.h"

#include <plist/plist.h>

#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>

#include "app/app_delegate.h"
#include "base/log.h"
#include "platform/core/paths.h"
#include "platform/system/sound_player.h"

namespace orvane {
namespace {

// Containers nested deeper than this are not real preferences; refusing them
// keeps a hostile file from exhausting the stack.
constexpr int kMaximumDepth = 64;

std::optional<platform::Value> convert(plist_t node, int depth) {
  // The root has depth 0, so containers up to depth 64 are accepted and one at 65 fails the read.
  if (!node || depth > kMaximumDepth) return std::nullopt;
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
      std::uint8_t b = 0;
      plist_get_bool_val(node, &b);
      return platform::Value(b != 0);
    }
    case PLIST_UINT: {
      std::uint64_t u = 0;
      plist_get_uint_val(node, &u);
      // Negative integers are kept as their two's complement.
      return platform::Value(static_cast<std::int64_t>(u));
    }
    case PLIST_REAL: {
      double d = 0;
      plist_get_real_val(node, &d);
      return platform::Value(d);
    }
    case PLIST_STRING:
    case PLIST_KEY: {
      char* s = nullptr;
      if (plist_get_node_type(node) == PLIST_STRING)
        plist_get_string_val(node, &s);
      else
        plist_get_key_val(node, &s);
      std::string text = s ? s : "";
      // libplist hands back a heap copy of the text, which is freed once it has been copied into
      // the string.
      free(s);
      return platform::Value(std::move(text));
    }
    case PLIST_DATA: {
      char* bytes = nullptr;
      std::uint64_t length = 0;
      plist_get_data_val(node, &bytes, &length);
      // The bytes are copied into the value before libplist's buffer is freed.
      platform::Data data(bytes, bytes + length);
      free(bytes);
      return platform::Value(std::move(data));
    }
    case PLIST_DATE: {
      std::int32_t sec = 0, usec = 0;
      // The microseconds become a fraction: 10 seconds and 500000 microseconds give 10.5.
      plist_get_date_val(node, &sec, &usec);
      // Seconds since the property-list epoch, as the store's dates count.
      return platform::Value(platform::Date{static_cast<double>(sec) + usec / 1e6});
    }
    case PLIST_ARRAY: {
      platform::Array array;
      const std::uint32_t n = plist_array_get_size(node);
      for (std::uint32_t i = 0; i < n; ++i) {
        auto item = convert(plist_array_get_item(node, i), depth + 1);
        // One unconvertible item fails the whole array, and with it every container above it.
        if (!item) return std::nullopt;
        array.push_back(std::move(*item));
      }
      return platform::Value(std::move(array));
    }
    case PLIST_DICT: {
      platform::Dictionary dict;
      plist_dict_iter it = nullptr;
      plist_dict_new_iter(node, &it);
      for (;;) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(node, it, &key, &value);
        // A null value ends the iteration; the key returned with it is still freed.
        if (!value) {
          free(key);
          break;
        }
        auto item = convert(value, depth + 1);
        // A missing key becomes an empty name, and a key that occurs again overwrites the earlier
        // entry.
        std::string name = key ? key : "";
        free(key);
        if (!item) {
          // The iterator is freed on the failing return as well as after a full walk.
          free(it);
          return std::nullopt;
        }
        dict[name] = std::move(*item);
      }
      free(it);
      return platform::Value(std::move(dict));
    }
    // Any other node type fails the conversion.
    default:
      return std::nullopt;
  }
}

}  // namespace

std::optional<platform::Dictionary> readGlobalPreferences() {
  const auto path = platform::homeDirectory() / "Library/Preferences/.GlobalPreferences.plist";
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  const std::string contents((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // An empty file fails, and so does one too long for libplist's 32-bit length.
  if (contents.empty() || contents.size() > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  plist_t root = nullptr;
  plist_from_memory(contents.data(), static_cast<std::uint32_t>(contents.size()), &root);
  // The parsed tree is freed on every return from here on, including after a failed conversion.
  std::unique_ptr<void, void (*)(plist_t)> owner(root, plist_free);
  std::optional<platform::Value> value = root ? convert(root, 0) : std::nullopt;
  if (!value) {
    log("Error reading system settings - The data couldn't be read because it isn't in the correct format.");
    return std::nullopt;
  }
  // Only a dictionary root is returned; any other root type gives nothing, without a log line.
  if (auto* dict = value->asDictionary()) return std::move(*dict);
  return std::nullopt;
}

void playVolumeFeedbackSound(bool invert) {
  const auto preferences = readGlobalPreferences();
  if (!preferences) return;
  // A missing setting, or one that gives no integer, plays nothing.
  auto it = preferences->find("com.apple.sound.beep.feedback");
  if (it == preferences->end()) return;
  const auto feedback = it->second.asInteger();
  if (!feedback) return;
  // Plays only when the setting is 1 and not inverted, or 0 and inverted; the setting 1 with
  // `invert` true stays silent, and so does any other value.
  if (!((*feedback == 1 && !invert) || (*feedback == 0 && invert))) return;
  std::string error;
  auto player = platform::SoundPlayer::load(kVolumeFeedbackSoundPath, error);
  if (!player) {
    log("AVAudioPlayer error - " + error);
    return;
  }
  // The delegate keeps a reference to the player beyond this call; without a delegate only the
  // local variable holds it.
  if (app) app->audioPlayer = player;
  player->setVolume(1.0f);
  player->play();
}

}  // namespace orvane
