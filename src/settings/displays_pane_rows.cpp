/*
 * Builds the small controls shared by the Displays pane's section builders, plus the
 * DisplaySectionRows base they derive from. Fields, labels and buttons get the small system font.
 * paneRowHolder gathers controls already placed in a row into one view. DisplaySectionRows keeps
 * the pane, the grid under construction, the display and its tag for a derived builder. It also
 * opens disclosure sections through disclosure and ends them with closeSection.
 */
#include "settings/displays_pane_rows.h"

#include <algorithm>

#include "display/display.h"
#include "settings/displays_pane.h"
#include "settings/pane_view_controller.h"
#include "ui/gui_sections.h"

namespace orvane {
namespace {

platform::Font rowFont() { return platform::Font::systemFont(platform::Font::smallSystemFontSize); }

constexpr double kRowControlY = -4;
constexpr double kRowControlHeight = 18;

}  // namespace

// The field's frame starts at x 0. Its identifier is the setting's raw key name, and its action is
// sent to target with the given tag.
std::shared_ptr<platform::TextField> paneField(const std::string& text, double width, PrefKey key, std::int64_t tag,
                                               const std::string& action,
                                               const std::shared_ptr<platform::Responder>& target,
                                               platform::TextAlignment alignment) {
  auto field = platform::TextField::textFieldWithString(text);
  field->isBordered = false;
  field->isBezeled = false;
  field->font = rowFont();
  field->alignment = alignment;
  field->setFrame(platform::makeRect(0, kRowControlY, width, kRowControlHeight));
  field->identifier = std::string(rawValue(key));
  field->tag = tag;
  field->setTarget(target);
  field->action = action;
  return field;
}

std::shared_ptr<platform::TextField> paneRowLabel(const std::string& text, double x, double width) {
  auto label = platform::TextField::labelWithString(text);
  label->isBordered = false;
  label->font = rowFont();
  label->setFrame(platform::makeRect(x, kRowControlY, width, kRowControlHeight));
  return label;
}

std::shared_ptr<platform::TextField> smallPaneLabel(const std::string& text) {
  auto label = platform::TextField::labelWithString(text);
  label->font = rowFont();
  label->sizeToFit();
  return label;
}

// The holder is as wide as the furthest right edge of any view and as high as asked. An empty list
// gives a zero-width holder.
std::shared_ptr<platform::View> paneRowHolder(const std::vector<std::shared_ptr<platform::View>>& views,
                                              double height) {
  double width = 0;
  for (auto& view : views) width = std::max(width, view->frame().maxX());
  auto holder = std::make_shared<platform::View>(platform::makeRect(0, 0, width, height));
  for (auto& view : views) holder->addSubview(view);
  return holder;
}

// Width is the title's width in the small font plus 28 points of padding, at a height of 18.
std::shared_ptr<platform::Button> smallPaneButton(const std::string& title, const std::string& action,
                                                  std::int64_t tag, const std::shared_ptr<platform::Responder>& target) {
  auto button = paneButton(title, action, target);
  button->font = rowFont();
  button->controlSize = platform::ControlSize::small;
  button->setFrameSize({button->font.sizeOf(title).width + 28, 18});
  button->tag = tag;
  return button;
}

// The pop-up is sized to its widest item title plus 36 points, at a height of 16.
void stylePanePopUp(platform::PopUpButton& popUp) {
  popUp.controlSize = platform::ControlSize::small;
  popUp.font = rowFont();
  double widest = 0;
  for (auto& title : popUp.itemTitles()) widest = std::max(widest, popUp.font.sizeOf(title).width);
  popUp.setFrameSize({widest + 36, 16});
}

DisplaySectionRows::DisplaySectionRows(DisplaysViewController& pane, PaneGrid& build, Display& display)
    : pane_(pane),
      build_(build),
      grid_(*build.grid),
      height_(build.height),
      display_(display),
      tag_(display.tagNumber),
      self_(pane.shared_from_this()) {}

void DisplaySectionRows::closeSection() { GUI::closeSection(height_, build_.sections, grid_); }

// Adds the disclosure row and reports whether the display's stored setting for key says the
// section is open. The caller then builds the content and calls closeSection.
bool DisplaySectionRows::disclosure(const std::string& title, PrefKey key, const char* action) {
  GUI::addDisclosureRow(height_, build_.sections, grid_, {.title = title, .key = key, .tag = tag_, .action = action});
  return display_.prefsBool(key);
}

}  // namespace orvane
