// The custom EDID of a display model's override configuration: bytes uploaded
// from a file or pasted as Base64 text, removed, or exported to a file. The
// bytes are kept as Base64 text under the override key and taken as they
// are: no header or checksum test, and no length test but the one bound of
// every EDID (256 blocks of 128 bytes), which keeps a huge file out of the
// settings. An upload, paste or delete is an
// override edit (undo snapshot first); the export changes nothing.
#include <algorithm>
#include <cctype>

#include "base/log.h"
#include "base/prefs.h"
#include "display/display.h"
#include "display/display_lookup.h"
#include "display/display_overrides.h"
#include "display/edid_parser.h"
#include "platform/core/base64.h"
#include "platform/core/data_file.h"
#include "platform/widgets/file_panel.h"
#include "platform/widgets/pasteboard.h"
#include "settings/displays_pane.h"
#include "settings/edid_export.h"
#include "ui/gui_confirm.h"

namespace orvane {
namespace {

std::shared_ptr<Display> displayOfCustomEDIDSender(platform::Object* sender) {
  auto* view = dynamic_cast<platform::View*>(sender);
  return view ? displayWithTag(view->tag) : nullptr;
}

std::string customEDIDKey(const Display& display) {
  return prefsKey(PrefKey::EDIDOverrideData, display.overridePrefsId);
}

void storeCustomEDID(const Display& display, const std::string& base64) {
  DisplayOverrides::prepareChange(display);
  prefs().set(customEDIDKey(display), base64);
}

// The most Base64 letters an EDID's bytes take (four for every three bytes, padded).
constexpr std::size_t kMaxEDIDBase64Length = (kMaxEDIDBytes + 2) / 3 * 4;

// The text without white space (what the regular expression \s matches), up
// to one letter past `limit`: text that long is refused without going on.
std::string withoutWhiteSpace(const std::string& text, std::size_t limit) {
  std::string out;
  for (char c : text) {
    if (std::isspace(static_cast<unsigned char>(c))) continue;
    out += c;
    if (out.size() > limit) break;
  }
  return out;
}

}  // namespace

void DisplaysViewController::uploadCustomEDID(platform::Object* sender) {
  if (isApplyingOverrides) return;
  auto display = displayOfCustomEDIDSender(sender);
  if (!display) return;
  platform::OpenPanel panel;
  panel.allowsMultipleSelection = false;
  panel.canChooseDirectories = false;
  panel.canCreateDirectories = false;
  panel.canChooseFiles = true;
  panel.title = "Select EDID data file";
  if (panel.runModal() != platform::ModalResponse::ok) return;
  // More bytes than an EDID can hold is no EDID: refused before the file is
  // read whole (a huge file would fill the settings past what they can hold).
  const auto bytes = panel.path() ? platform::dataFromFile(*panel.path(), kMaxEDIDBytes) : std::nullopt;
  if (!bytes) {
    showPaneAlert(platform::AlertStyle::critical, "Unable to read the selected file!");
    return;
  }
  storeCustomEDID(*display, platform::encodeBase64(*bytes));
  rebuildPane();
}

void DisplaysViewController::uploadCustomEDIDbase64(platform::Object* sender) {
  if (isApplyingOverrides) return;
  auto display = displayOfCustomEDIDSender(sender);
  if (!display) return;
  const auto pasted = platform::Pasteboard::general().stringForType(platform::kPasteboardTypeString);
  const std::optional<std::string> candidate =
      pasted ? std::optional(withoutWhiteSpace(*pasted, kMaxEDIDBase64Length)) : std::nullopt;
  // Text longer than an EDID's takes is refused without being decoded.
  const bool tooLong = candidate && candidate->size() > kMaxEDIDBase64Length;
  // Only whether the text encodes bytes is accepted: a strict decoding that
  // gives the same text when encoded again (no stray bits in the last letter),
  // of no more bytes than an EDID holds.
  const auto bytes = tooLong ? std::nullopt : platform::decodeBase64(candidate.value_or(""));
  const bool accepted =
      candidate && bytes && bytes->size() <= kMaxEDIDBytes && platform::encodeBase64(*bytes) == *candidate;
  // The pasteboard may hold anything the user copied (a password too): the
  // log tells only its size and whether it was accepted.
  if (tooLong)
    log("Clipboard data:", "more than " + std::to_string(kMaxEDIDBase64Length) + " characters,",
        "more than an EDID holds");
  else if (candidate)
    log("Clipboard data:", std::to_string(candidate->size()) + " characters,",
        accepted ? "valid Base64" : "not valid Base64");
  else
    log("Clipboard data:", "no text");
  if (!accepted) {
    GUI::confirm("Could not paste Base64 data",
                 "The information found in the clipboard does not seem to be a proper Base64 representation of a "
                 "binary data.",
                 platform::AlertStyle::critical, std::nullopt, true);
    return;
  }
  storeCustomEDID(*display, platform::encodeBase64(*bytes));
  rebuildPane();
}

void DisplaysViewController::deleteCustomEDID(platform::Object* sender) {
  if (isApplyingOverrides) return;
  auto display = displayOfCustomEDIDSender(sender);
  if (!display) return;
  DisplayOverrides::prepareChange(*display);
  prefs().remove(customEDIDKey(*display));
  rebuildPane();
}

void DisplaysViewController::saveCustomEDID(platform::Object* sender) {
  if (isApplyingOverrides) return;
  auto display = displayOfCustomEDIDSender(sender);
  const auto bytes =
      display ? platform::decodeBase64(prefs().stringForKey(customEDIDKey(*display)).value_or("")) : std::nullopt;
  if (!bytes) {
    showPaneAlert(platform::AlertStyle::critical, "Unable to acquire the required data!");
    return;
  }
  exportEDIDBytes(*bytes, display->name + "_EDID_override.bin",
                  "The EDID override data file was created in the selected folder.");
}

}  // namespace orvane
