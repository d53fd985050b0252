/*
 * Provides helpers that the dummy actions use. They find a dummy from the tag of the sender, run a
 * modal alert, and parse whole numbers strictly. They also build the two-field aspect dialog
 * around such an alert and refresh the menu, settings panes and stored serials after a change.
 */
#include "virtual/dummy_action_support.h"

#include <charconv>

#include "base/app_state.h"
#include "base/delegate_action.h"
#include "base/packed_tag.h"
#include "platform/widgets/menu_item.h"
#include "platform/widgets/text_field.h"
#include "virtual/dummy_services.h"

namespace orvane {
namespace {

// The aspect entry dialog's accessory: a width field, "by", a height field.
constexpr double kAspectFieldWidth = 50;
constexpr double kAspectLabelWidth = 30;
constexpr double kAspectRowHeight = 24;
constexpr double kAspectLabelHeight = 22;

// Places a field at x with a width of 50 and a height of 24, with its text centred.
std::shared_ptr<platform::TextField> aspectField(const std::string& text, double x) {
  auto field = std::make_shared<platform::TextField>(platform::makeRect(x, 0, kAspectFieldWidth, kAspectRowHeight));
  field->stringValue = text;
  field->alignment = platform::TextAlignment::center;
  return field;
}

}  // namespace

std::shared_ptr<Dummy> dummyOfSender(platform::Object* sender, TaggedSender kinds) {
  const std::int64_t tag = senderTag(sender, kinds);
  // A tag of 0 or below stands for no dummy. tagDevice takes the device field out of the tag.
  if (tag <= 0) return nullptr;
  return dummyWithTag(tagDevice(tag));
}

int runAlert(platform::AlertStyle style, std::string_view message, std::string_view information,
             const std::vector<std::string>& buttons, const std::shared_ptr<platform::View>& accessory) {
  platform::Alert alert;
  alert.alertStyle = style;
  alert.messageText = std::string(message);
  alert.informativeText = std::string(information);
  for (const auto& title : buttons) alert.addButton(title);
  alert.accessoryView = accessory;
  return alert.runModal();
}

std::optional<std::int64_t> parseWholeNumber(std::string_view text) {
  std::string_view digits = text;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  // Only ASCII digits may follow the sign, so a space, a dot or an empty field gives none.
  for (char c : digits)
    if (c < '0' || c > '9') return std::nullopt;
  // from_chars takes a minus but no plus; a number beyond 64 bits is out of range.
  const std::string_view number = text.front() == '+' ? digits : text;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  // A number too large for 64 bits makes from_chars report out of range, so none is returned.
  if (error != std::errc() || end != number.data() + number.size()) return std::nullopt;
  return value;
}

AspectEntry runAspectEntryDialog(const std::string& width, const std::string& height) {
  // The view is 2 × 50 + 30 = 130 wide. The fields sit at x 0 and x 80, with "by" between them.
  auto accessory = std::make_shared<platform::View>(
      platform::makeRect(0, 0, 2 * kAspectFieldWidth + kAspectLabelWidth, kAspectRowHeight));
  auto widthField = aspectField(width, 0);
  auto by = platform::TextField::labelWithString("by");
  by->setFrame(platform::makeRect(kAspectFieldWidth, 0, kAspectLabelWidth, kAspectLabelHeight));
  by->alignment = platform::TextAlignment::center;
  auto heightField = aspectField(height, kAspectFieldWidth + kAspectLabelWidth);
  accessory->addSubview(widthField);
  accessory->addSubview(by);
  accessory->addSubview(heightField);
  // Tab moves from the width field to the height field.
  widthField->nextKeyView = heightField;

  AspectEntry entry;
  entry.response = runAlert(platform::AlertStyle::warning, "Create a custom dummy",
                            "Please provide the desired aspect ratio or resolution!", {"OK", "Cancel"}, accessory);
  // Both fields are read whichever button was pressed; the caller goes by response.
  const auto w = parseWholeNumber(widthField->stringValue);
  const auto h = parseWholeNumber(heightField->stringValue);
  // "0", "-5" or a blank in either field leaves both terms unset.
  if (w && h && *w > 0 && *h > 0) {
    entry.width = w;
    entry.height = h;
  }
  return entry;
}

void refreshAfterDummiesChanged() {
  // The menu and panes are refreshed only when app exists; the serials are stored either way.
  if (app) {
    app->updateMenu();
    app->refreshSettingsPanes();
  }
  storeDummySerials();
}

}  // namespace orvane
