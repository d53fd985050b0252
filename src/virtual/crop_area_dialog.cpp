/*
 * Asks, in a modal alert, for a stream's crop area on a display: its width and height and its
 * top-left origin, each as a percentage of the screen. The alert's accessory view holds four
 * fields prefilled from the stored fractions. On OK, each field must parse as plain decimal text,
 * and one that does not drops the whole edit. The percentages become fractions, clamped so the
 * area keeps a minimum size and stays inside the screen. They are stored under the chosen kind's
 * keys, and the matching picture-in-picture or full-screen stream is told to pick them up.
 */
#include "virtual/crop_area_dialog.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/app_state.h"
#include "base/prefs.h"
#include "display/display.h"
#include "platform/widgets/alert.h"
#include "platform/widgets/text_field.h"
#include "platform/widgets/view.h"
#include "virtual/stream_crop_settings.h"
#include "virtual/stream_windows.h"

namespace orvane {
namespace {

// The accessory view's size; every frame below follows from it.
constexpr double kAccessoryWidth = 280;
constexpr double kAccessoryHeight = 130;
// The smallest crop side: a thinner one would capture no whole pixel.
constexpr float kMinimumSize = 0.01f;

// The alert's title and the preference keys for one crop kind.
struct CropAreaDialogKind {
  const char* message;
  StreamCropKeys keys;
};

// PIP has its own title and keys; every other kind gets the full-screen stream's.
CropAreaDialogKind dialogKind(CropAreaKind kind) {
  if (kind == CropAreaKind::pip) return {"Set Up PIP Crop Area", kPipCropKeys};
  return {"Set Up Stream Crop Area", kFullScreenCropKeys};
}

// A read-only caption with no border, bezel or background, so it reads as plain text on the alert.
std::shared_ptr<platform::TextField> label(platform::View& accessory, const char* text, platform::Rect frame,
                                           platform::TextAlignment alignment) {
  auto field = std::make_shared<platform::TextField>(frame);
  field->stringValue = text;
  field->isEditable = false;
  field->isBordered = false;
  field->isBezeled = false;
  field->drawsBackground = false;
  field->alignment = alignment;
  accessory.addSubview(field);
  return field;
}

// A field showing a stored fraction as a percentage with two decimals.
std::shared_ptr<platform::TextField> percentField(platform::View& accessory, float fraction, platform::Rect frame) {
  auto field = std::make_shared<platform::TextField>(frame);
  char text[64];
  // A stored 0.5 shows as "50.00"; 64 bytes hold even the largest float this way.
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(fraction * 100.0f));
  field->stringValue = text;
  field->alignment = platform::TextAlignment::center;
  accessory.addSubview(field);
  return field;
}

// A percentage as the person typed it: plain decimal text (an optional sign,
// digits with an optional "." and fraction) and nothing before or after it.
// Forms such as "50%", "12,5", " 5", "1e1", "nan", "inf" or "0x10", and
// numbers beyond single precision, are not numbers here.
std::optional<float> percentage(std::string_view text) {
  std::size_t i = 0;
  // std::from_chars takes no leading '+', so the sign is skipped before parsing and applied
  // afterwards.
  const bool negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  const std::size_t start = i;
  const auto digits = [&] {
    const std::size_t from = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return i - from;
  };
  // Digits on both sides of the point count together, so ".5" and "5." pass, but a lone "." or
  // sign does not.
  std::size_t mantissa = digits();
  if (i < text.size() && text[i] == '.') {
    ++i;
    mantissa += digits();
  }
  // Any leftover character, such as '%' or a space, stops i short of the end.
  if (mantissa == 0 || i != text.size()) return std::nullopt;
  double magnitude = 0;
  const auto [end, error] = std::from_chars(text.data() + start, text.data() + text.size(), magnitude);
  // Only digits and at most one point remain here, so this mainly catches a value beyond double
  // range.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  const auto value = static_cast<float>(negative ? -magnitude : magnitude);
  // A value too large for a float is refused as not finite.
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

// The four fractions are kept under the display's own keys, so each display has its own area for
// each kind.
void showCropAreaDialog(Display& display, CropAreaKind kind) {
  const CropAreaDialogKind dialog = dialogKind(kind);
  const StreamCropKeys& keys = dialog.keys;

  platform::Alert alert;
  alert.messageText = dialog.message;
  alert.addButton("OK");
  alert.addButton("Cancel");

  // Rows from the top: the size's caption, the two size fields, the origin's
  // caption, the two origin fields; within a row each control starts 2
  // points after the one before it ends.
  constexpr double W = kAccessoryWidth, H = kAccessoryHeight;
  auto accessory = std::make_shared<platform::View>(platform::makeRect(0, 0, W, H));
  using platform::makeRect;
  using Align = platform::TextAlignment;
  // With H = 130, captions sit at y 108 and 42 and fields at 79 and 13, so y grows upward and the
  // lowest field stays inside the view.
  const double sizeCaptionY = H - 22;
  const double sizeFieldY = sizeCaptionY - 29;
  const double originCaptionY = sizeFieldY - 37;
  const double originFieldY = originCaptionY - 29;
  // fieldX = 65 and secondFieldX = 159 (a 55-point field, 2, a 35-point label, 2); the last "%"
  // ends at 159 + 57 + 20 = 236 of 280.
  const double fieldX = W - 215;
  const double secondFieldX = fieldX + 55 + 2 + 35 + 2;

  label(*accessory, "Area size relative to screen size:", makeRect(0, sizeCaptionY, W, 22), Align::center);
  auto width = percentField(*accessory, storedCropFraction(display, keys.width, 1.0f),
                            makeRect(fieldX, sizeFieldY, 55, 24));
  label(*accessory, "% by", makeRect(fieldX + 57, sizeFieldY - 2, 35, 22), Align::left);
  auto height = percentField(*accessory, storedCropFraction(display, keys.height, 1.0f),
                             makeRect(secondFieldX, sizeFieldY, 55, 24));
  label(*accessory, "%", makeRect(secondFieldX + 57, sizeFieldY - 2, 20, 22), Align::left);

  label(*accessory, "Origin (top-left) point relative to screen size:", makeRect(0, originCaptionY, W, 22),
        Align::center);
  // "X:" spans 47 to 63, ending 2 points before the first field at 65.
  label(*accessory, "X:", makeRect(W - 233, originFieldY - 2, 16, 22), Align::left);
  auto originX = percentField(*accessory, storedCropFraction(display, keys.originX, 0.0f),
                              makeRect(fieldX, originFieldY, 55, 24));
  label(*accessory, "%, Y:", makeRect(fieldX + 57, originFieldY - 2, 35, 22), Align::left);
  auto originY = percentField(*accessory, storedCropFraction(display, keys.originY, 0.0f),
                              makeRect(secondFieldX, originFieldY, 55, 24));
  label(*accessory, "%", makeRect(secondFieldX + 57, originFieldY - 2, 20, 22), Align::left);

  // Tab order runs width, height, X, Y.
  width->nextKeyView = height;
  height->nextKeyView = originX;
  originX->nextKeyView = originY;
  alert.accessoryView = accessory;

  // Cancel, or any return but the first button, leaves the stored area untouched.
  if (alert.runModal() != platform::kAlertFirstButtonReturn) return;

  std::array<float, 4> typed{};
  const std::array<const platform::TextField*, 4> fields{width.get(), height.get(), originX.get(), originY.get()};
  // One unparsable field returns before anything is stored, so a partly typed area never reaches
  // the preferences.
  for (std::size_t i = 0; i < fields.size(); ++i) {
    auto value = percentage(fields[i]->stringValue);
    if (!value) return;
    typed[i] = *value;
  }
  // Percentages above 100 cap at the whole screen: 150 gives 1.0, 25 gives 0.25.
  const auto fraction = [](float percent) { return std::min(percent / 100.0f, 1.0f); };
  const auto size = [&](float percent) {
    const float f = fraction(percent);
    // Sizes at or below 1%, including zero and negatives, become 0.01.
    return f <= kMinimumSize ? kMinimumSize : f;
  };
  const auto origin = [&](float percent, float side) {
    const float f = fraction(percent);
    // Negative origins become 0, and an origin is pulled back so that origin plus side fits: width
    // 0.8 with X 50% stores X of about 0.2.
    return std::min(f <= 0 ? 0.0f : f, 1.0f - side);
  };
  // Sizes come first because each origin is clamped against its stored size.
  const float storedWidth = size(typed[0]);
  const float storedHeight = size(typed[1]);
  auto& store = prefs();
  store.set(display.prefsKey(keys.width), platform::Value(storedWidth));
  store.set(display.prefsKey(keys.height), platform::Value(storedHeight));
  store.set(display.prefsKey(keys.originX), platform::Value(origin(typed[2], storedWidth)));
  store.set(display.prefsKey(keys.originY), platform::Value(origin(typed[3], storedHeight)));

  // PIP restarts its stream and then applies its window settings again; the full-screen stream is
  // only updated.
  if (kind == CropAreaKind::pip) {
    streamWindows(display).restartPipStream();
    streamWindows(display).applyPipWindowSettings({});
  } else {
    streamWindows(display).updateFullScreenStream();
  }
  // Both calls need the app object; without one the stored area still stands.
  if (app) app->updateMenu();
  if (app) app->closeStatusMenu();
}

}  // namespace orvane
