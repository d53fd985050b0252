// The small controls the Displays pane puts in its rows: borderless fields
// and labels at the offset the rows use, the views that hold them, small push
// buttons and small pop-ups; and what the row builders of a display's
// sections share.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/pref_key.h"
#include "platform/widgets/button.h"
#include "platform/widgets/grid_view.h"
#include "platform/widgets/popup_button.h"
#include "platform/widgets/text_field.h"

namespace orvane {

class Display;
class DisplaysViewController;
struct PaneGrid;

// A borderless field of the small system font, frame (0, -4, width, 18),
// editing the setting `key` of the device with tag number `tag` through
// `action` sent to `target`.
std::shared_ptr<platform::TextField> paneField(const std::string& text, double width, PrefKey key, std::int64_t tag,
                                               const std::string& action,
                                               const std::shared_ptr<platform::Responder>& target,
                                               platform::TextAlignment alignment);
// A borderless label of the small system font, frame (x, -4, width, 18).
std::shared_ptr<platform::TextField> paneRowLabel(const std::string& text, double x, double width);
// A label of the small system font, sized to its text.
std::shared_ptr<platform::TextField> smallPaneLabel(const std::string& text);
// A view `height` high and as wide as its views reach, holding them.
std::shared_ptr<platform::View> paneRowHolder(const std::vector<std::shared_ptr<platform::View>>& views, double height);
// A push button of the small system font acting on the device with tag number `tag`.
std::shared_ptr<platform::Button> smallPaneButton(const std::string& title, const std::string& action,
                                                  std::int64_t tag, const std::shared_ptr<platform::Responder>& target);
// A pop-up of the small control size and font, as wide as its longest item needs.
void stylePanePopUp(platform::PopUpButton& popUp);

// The base of the row builders of one display's sections: the pane, the grid
// being built (its running height and sections) and the display with its tag.
class DisplaySectionRows {
 public:
  // Ends the open section.
  void closeSection();

 protected:
  DisplaySectionRows(DisplaysViewController& pane, PaneGrid& build, Display& display);
  // A disclosure row of a per-device setting, sending `action`; whether it is open.
  bool disclosure(const std::string& title, PrefKey key, const char* action = "toggleDisplayPreference:");

  DisplaysViewController& pane_;
  PaneGrid& build_;
  platform::GridView& grid_;
  double& height_;
  Display& display_;
  const std::int64_t tag_;
  const std::shared_ptr<platform::Responder> self_;
};

}  // namespace orvane
