// The handlers of the configuration override section and the banner over the
// Displays pane. An edit snapshots the model's override settings (the undo
// copies) before it stores, so the banner turns red until the edits are
// applied through the administrator prompt or undone; after an apply a blue
// banner shows until the next system start or a dismissal.
#include <algorithm>

#include "base/number_text.h"
#include "base/packed_tag.h"
#include "base/prefs.h"
#include "display/display.h"
#include "display/display_lookup.h"
#include "display/display_overrides.h"
#include "platform/core/date_description.h"
#include "platform/core/dispatch.h"
#include "platform/system/system_info.h"
#include "platform/system/workspace.h"
#include "platform/widgets/application.h"
#include "platform/widgets/named_colors.h"
#include "platform/widgets/window.h"
#include "settings/displays_pane.h"
#include "settings/displays_pane_overrides.h"
#include "settings/settings_window.h"

namespace orvane {
namespace {

// The banner's height, which addApplyChangesBanner returns so that the caller can add it to the
// pane's height. It returns 0 when no banner is shown.
constexpr double kBannerHeight = 35;
constexpr char kCSRInfoURL[] =
    "https://developer.apple.com/documentation/security/disabling_and_enabling_system_integrity_protection";

// Which kind of control an override handler takes, and where its display's tag number is.
enum class SenderKind { button, textField };
// With whole, the view's tag is the display's tag number. With packed, tagDevice takes the display
// from the tag, and overrideRadioButton reads the chosen value from the same tag with tagValue.
enum class TagForm { whole, packed };

// The display and the setting an override control edits; none when the
// sender is of another kind, its tag finds no present display or its
// identifier names no setting.
struct OverrideTarget {
  platform::View* view = nullptr;
  std::shared_ptr<Display> display;
  // overrideTarget fills this from the view's identifier in every target it returns.
  PrefKey key = PrefKey::value;
};

// Casts the sender to the kind the handler expects, so a text field sent to a button handler, or a
// button sent to a text-field handler, gives no target. The handler then only rebuilds the pane.
std::optional<OverrideTarget> overrideTarget(platform::Object* sender, SenderKind kind, TagForm form) {
  platform::View* view = nullptr;
  if (kind == SenderKind::button)
    view = dynamic_cast<platform::Button*>(sender);
  else
    view = dynamic_cast<platform::TextField*>(sender);
  if (!view) return std::nullopt;
  // Looks up the display by the packed device part or by the whole tag, as the handler's TagForm
  // says.
  auto display = displayWithTag(form == TagForm::packed ? tagDevice(view->tag) : view->tag);
  if (!display || !view->identifier) return std::nullopt;
  // The identifier must be the raw value of a PrefKey case. Any other string gives no target, so
  // nothing is stored.
  auto key = initRawValue<PrefKey>(*view->identifier);
  if (!key) return std::nullopt;
  return OverrideTarget{view, display, *key};
}

// The key is built from the display's overridePrefsId, not its tag number, so the setting belongs
// to the display model rather than to one connected display.
std::string overrideKeyOf(const Display& display, PrefKey key) { return prefsKey(key, display.overridePrefsId); }

// Stores `value` as the display model's setting, after the undo snapshot.
void storeOverride(const OverrideTarget& target, platform::Value value) {
  // The snapshot comes before the write so that the undo copies hold the value from before the
  // edit. If the two steps were swapped, the snapshot would copy the new value and undo would
  // restore nothing.
  DisplayOverrides::prepareChange(*target.display);
  prefs().set(overrideKeyOf(*target.display, target.key), std::move(value));
}

// For example, 1920 and 1080 give "1920,1080". overrideRemoveResolution builds its entry the same
// way, so the strings must match exactly for the removal to find the entry.
std::string manualResolutionEntry(std::int64_t width, std::int64_t height) {
  return std::to_string(width) + "," + std::to_string(height);
}

// Replaces the whole stored list. An empty list is stored as an empty array, and the undo snapshot
// is taken first here too.
void storeManualResolutions(const Display& display, const std::vector<std::string>& list) {
  platform::Array array;
  for (const auto& entry : list) array.emplace_back(entry);
  DisplayOverrides::prepareChange(display);
  prefs().set(overrideKeyOf(display, PrefKey::overrideManualResolutions), std::move(array));
}

// The named system colour, resolved for the app's current appearance, at 90% opacity.
platform::Color bannerColor(platform::NamedColor name) {
  return platform::withAlpha(
      platform::resolveColor(name, platform::Application::shared()->effectiveAppearance()), 0.9);
}

}  // namespace

void DisplaysViewController::overrideTogglePreference(platform::Object* sender) {
  // Like every override handler, this returns without rebuilding while an apply runs. Otherwise it
  // rebuilds the pane even when the sender gives no target.
  if (isApplyingOverrides) return;
  if (auto target = overrideTarget(sender, SenderKind::button, TagForm::whole))
    storeOverride(*target, !prefs().boolForKey(overrideKeyOf(*target->display, target->key)));
  rebuildPane();
}

void DisplaysViewController::overrideRadioButton(platform::Object* sender) {
  if (isApplyingOverrides) return;
  // The chosen option's value travels in the radio button's packed tag.
  if (auto target = overrideTarget(sender, SenderKind::button, TagForm::packed))
    storeOverride(*target, tagValue(target->view->tag));
  rebuildPane();
}

void DisplaysViewController::overrideSaveInt(platform::Object* sender) {
  if (isApplyingOverrides) return;
  // Text that decimalInteger cannot parse stores nothing. The rebuild then redraws the pane from
  // the stored settings.
  if (auto target = overrideTarget(sender, SenderKind::textField, TagForm::whole))
    if (auto value = decimalInteger(static_cast<platform::TextField*>(target->view)->stringValue))
      storeOverride(*target, *value);
  rebuildPane();
}

void DisplaysViewController::overrideSaveString(platform::Object* sender) {
  if (isApplyingOverrides) return;
  if (auto target = overrideTarget(sender, SenderKind::textField, TagForm::whole))
    storeOverride(*target, static_cast<platform::TextField*>(target->view)->stringValue);
  rebuildPane();
}

void DisplaysViewController::overrideAddResolution(platform::Object* sender) {
  if (isApplyingOverrides) return;
  auto* view = dynamic_cast<platform::View*>(sender);
  auto display = view ? displayWithTag(view->tag) : nullptr;
  if (!display) return rebuildPane();
  // The typed width and height fields are kept per display, keyed by the display's identifier.
  auto field = [&](const std::map<std::uint32_t, std::shared_ptr<platform::TextField>>& fields) {
    auto it = fields.find(display->identifier);
    return it != fields.end() ? it->second : nullptr;
  };
  auto widthField = field(addManualResolutionWidth);
  auto heightField = field(addManualResolutionHeight);
  // A missing field is read as "0", and the entry is stored only if isManualResolutionSize accepts
  // the pair.
  const auto width = decimalInteger(widthField ? widthField->stringValue : "0");
  const auto height = decimalInteger(heightField ? heightField->stringValue : "0");
  if (width && height && isManualResolutionSize(*width, *height)) {
    auto list = storedManualResolutions(*display).value_or(std::vector<std::string>{});
    const std::string entry = manualResolutionEntry(*width, *height);
    // A size already in the list is not added again, but the list is still stored, and the undo
    // snapshot is still taken.
    if (std::find(list.begin(), list.end(), entry) == list.end()) list.push_back(entry);
    storeManualResolutions(*display, list);
  }
  // Both fields are emptied whether or not the size was stored.
  for (auto& typed : {widthField, heightField})
    if (typed) typed->stringValue.clear();
  rebuildPane();
}

void DisplaysViewController::overrideRemoveResolution(platform::Object* sender) {
  if (isApplyingOverrides) return;
  auto* view = dynamic_cast<platform::View*>(sender);
  auto display = view ? displayWithTag(tagDevice(view->tag)) : nullptr;
  if (!display) return rebuildPane();
  // The tag packs the display, the width (read with tagValue) and the height (the 16 bits from bit
  // 48). For example, width 2560 and height 1440 give "2560,1440".
  const std::string entry = manualResolutionEntry(tagValue(view->tag), tagField(view->tag, 48, 16));
  auto list = storedManualResolutions(*display).value_or(std::vector<std::string>{});
  // Removes every copy of the entry. If the entry is absent, the unchanged list is stored anyway.
  std::erase(list, entry);
  storeManualResolutions(*display, list);
  rebuildPane();
}

double DisplaysViewController::addApplyChangesBanner() {
  // Removes the previous banner first, so that repeated rebuilds do not stack banners.
  if (overrideWarning) {
    overrideWarning->removeFromSuperview();
    overrideWarning.reset();
  }
  auto paneView = view();
  if (!paneView) return 0;
  const bool global = appPrefsBool(PrefKey::isOverrideSettingsRequireApply);
  bool displayPending = false;
  // Memento displays are skipped. A single present display with pending edits is enough to turn
  // the banner red.
  for (const auto& device : devices())
    if (auto display = std::dynamic_pointer_cast<Display>(device); display && !display->isMemento)
      displayPending =
          displayPending || prefs().boolForKey(overrideKeyOf(*display, PrefKey::isOverrideSettingsRequireApply));
  const bool red = global || displayPending;
  if (!red) {
    const auto applied = prefs().stringForKey(prefsKey(PrefKey::overrideSettingsLastChangedBootID)).value_or("");
    // The blue banner shows only while the stored boot ID equals the current one. After a restart,
    // or a dismissal, the values differ and no banner is added.
    if (applied != DisplayOverrides::currentBootID()) return 0;
  }

  struct ButtonSpec {
    std::string title;
    std::string action;
    double offset;
  };
  const std::string message = red ? "⚠️ When done configuring, apply changes (the system will ask for your credentials)!"
                                  : "✅ Configuration applied. Changes will become active after a reboot!";
  // The offsets place each button from the right edge: x = width − buttonWidth − offset. The
  // second red button reads "Undo" when a display has pending edits, and "Skip" when only the
  // global flag is set.
  const ButtonSpec buttons[] = {
      red ? ButtonSpec{"Apply Changes", "applyOverrides:", 123} : ButtonSpec{"Activate Without Reboot", "activateOverride:", 140},
      red ? ButtonSpec{displayPending ? "Undo" : "Skip", "cancelOverrides:", 50} : ButtonSpec{"Dismiss", "dismissBanner:", 50},
  };

  const double width = paneView->frame().size.width;
  auto box = std::make_shared<platform::Box>(platform::makeRect(0, 0, width, kBannerHeight));
  box->boxType = platform::BoxType::custom;
  box->borderWidth = 0;
  box->fillColor = bannerColor(red ? platform::NamedColor::systemRed : platform::NamedColor::systemBlue);

  auto text = platform::TextField::labelWithString(message);
  text->textColor = platform::Color::white();
  text->font = platform::Font::systemFont(12);
  text->isBordered = false;
  text->drawsBackground = false;
  text->isEditable = false;
  text->alignment = platform::TextAlignment::left;
  // The message starts 50 points in, and its width leaves 280 points on the right for the buttons.
  text->setFrame(platform::makeRect(50, 0, width - 280, text->fittingSize().height));
  box->addSubview(text);

  auto self = shared_from_this();
  for (const auto& entry : buttons) {
    auto button = paneButton(entry.title, entry.action, self);
    // While an apply runs, the banner is still rebuilt, but its buttons are disabled.
    button->isEnabled = !isApplyingOverrides;
    const double buttonWidth = button->frame().size.width;
    button->setFrameOrigin({width - buttonWidth - entry.offset, -4});
    box->addSubview(button);
  }
  paneView->addSubview(box);
  overrideWarning = box;
  return kBannerHeight;
}

void DisplaysViewController::applyOverrides(platform::Object* sender) {
  // One apply at a time: the banner's buttons are disabled while one runs.
  if (isApplyingOverrides) return;
  auto paneView = view();
  auto* window = paneView ? paneView->window() : nullptr;
  // The sender is a button of the banner that the rebuilds below replace.
  auto* senderView = dynamic_cast<platform::View*>(sender);
  // Holds the sender in a shared pointer so that it stays alive after the rebuild removes the
  // banner that contains it.
  const auto keepSender = senderView ? senderView->shared_from_this() : nullptr;
  auto* senderResponder = static_cast<platform::Responder*>(keepSender.get());
  // Brings the settings window back in front of the system's prompt.
  auto reopenWindow = [] {
    if (auto controller = settingsWindowController()) {
      controller->close();
      controller->show();
    }
  };
  // From macOS 11 the install runs on a background queue, and its result is handled back on the
  // main queue.
  if (platform::isOperatingSystemAtLeast(11)) {
    // Ends any text editing in the pane, which commits it before the snapshot.
    if (window && senderResponder) window->makeFirstResponder(senderResponder);
    // The installation is prepared on the main thread after the edits are committed, and before
    // the flag disables the controls.
    auto installation = std::make_shared<const DisplayOverrides::Installation>(DisplayOverrides::prepareInstallation());
    isApplyingOverrides = true;
    rebuildPane();
    // The weak reference lets a controller that has gone away be freed. finishInstallation still
    // runs in that case, but nothing is rebuilt.
    std::weak_ptr<platform::ViewController> weakSelf = shared_from_this();
    platform::globalQueue(platform::QoS::defaultQoS).async([installation, weakSelf, reopenWindow] {
      auto error = DisplayOverrides::install(*installation);
      platform::mainQueue().async([installation, error, weakSelf, reopenWindow] {
        DisplayOverrides::finishInstallation(*installation, error);
        auto self = std::static_pointer_cast<DisplaysViewController>(weakSelf.lock());
        if (!self) return;
        self->isApplyingOverrides = false;
        self->rebuildPane();
        if (auto paneView = self->view())
          if (auto* window = paneView->window()) window->makeFirstResponder(paneView.get());
        reopenWindow();
      });
    });
    return;
  }
  // Before macOS 11 the apply blocks the main thread; the prompt's modal loop
  // still runs the app's main-queue work, so the controls are disabled meanwhile.
  isApplyingOverrides = true;
  rebuildPane();
  // Blocks the main thread until the apply ends, and only then clears the flag and rebuilds.
  DisplayOverrides::applyOverrides();
  isApplyingOverrides = false;
  rebuildPane();
  if (window) window->makeFirstResponder(paneView.get());
  reopenWindow();
  if (paneView && paneView->window() && senderResponder) paneView->window()->makeFirstResponder(senderResponder);
}

void DisplaysViewController::cancelOverrides(platform::Object*) {
  if (isApplyingOverrides) return;
  // Drops the pending edits. The rebuild then takes away the red banner unless other pending state
  // remains.
  DisplayOverrides::cancelPendingChanges();
  rebuildPane();
}

void DisplaysViewController::dismissBanner(platform::Object*) {
  if (isApplyingOverrides) return;
  // Stores a date description instead of a boot ID. It differs from currentBootID, so the blue
  // banner stays hidden from then on.
  prefs().set(prefsKey(PrefKey::overrideSettingsLastChangedBootID), platform::dateDescription(platform::distantPast()));
  rebuildPane();
}

// What activating an applied configuration without a reboot would do is not
// decided: the button is shown and does nothing.
void DisplaysViewController::activateOverride(platform::Object*) {}

void DisplaysViewController::openCSRInfo(platform::Object*) {
  // The page opens only when platform::formsURL accepts the string.
  if (platform::formsURL(kCSRInfoURL)) platform::openURL(kCSRInfoURL);
}

}  // namespace orvane
