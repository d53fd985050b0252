/*
 * Tests the menu-item factories of GUI under simulated system versions chosen with setSystem.
 * makeMenuItem takes a system symbol or the app's own image by name and drops only the action when
 * disabled. makeStateMenuItem shows its state with an image rather than the check mark.
 * makeInfoMenuItem gives an imaged item the "none:" action, which an app delegate answers once the
 * item is in a menu.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/widgets/application.h"
#include "platform/widgets/menu.h"
#include "ui/gui_menu_items.h"
#include "ui_fixture.h"

using namespace orvane;
using platform::ControlState;

namespace {

class MenuItems : public orvane_test::UiTest {};

TEST_F(MenuItems, AnItemShowsItsSymbolOrTheAppsImageOfThatName) {
  // On 13 system symbols are available, so a symbol name resolves to a symbol image.
  setSystem(13);
  auto item = GUI::makeMenuItem({.title = "Power", .tag = 7, .action = "powerClicked:", .keyEquivalent = "p",
                                 .imageName = "power.circle"});
  EXPECT_EQ(item->title, "Power");
  EXPECT_EQ(item->tag, 7);
  EXPECT_EQ(item->action, "powerClicked:");
  EXPECT_EQ(item->keyEquivalent(), "p");
  ASSERT_TRUE(item->image);
  EXPECT_TRUE(item->image->isSymbol);
  EXPECT_EQ(item->image->name, "power.circle");

  // No symbol of that name: the app's own image of exactly that name.
  auto input = GUI::makeMenuItem({.title = "HDMI", .action = "input:", .imageName = "input_hdmi"});
  ASSERT_TRUE(input->image);
  EXPECT_FALSE(input->image->isSymbol);
  EXPECT_EQ(input->image->name, "input_hdmi");
  // Neither: no image; an empty name asks for none.
  EXPECT_FALSE(GUI::makeMenuItem({.title = "X", .imageName = "no.such.image"})->image);
  EXPECT_FALSE(GUI::makeMenuItem({.title = "X"})->image);
}

TEST_F(MenuItems, ADisabledItemKeepsEverythingButItsAction) {
  auto target = std::make_shared<platform::Responder>();
  auto item = GUI::makeMenuItem({.title = "Disconnect", .tag = 3, .action = "disconnect:", .target = target,
                                 .imageName = "xmark", .enabled = false});
  EXPECT_EQ(item->title, "Disconnect");
  EXPECT_EQ(item->tag, 3);
  EXPECT_EQ(item->image->name, "xmark");
  // Disabled: the action is emptied while the target, tag, title and image stay.
  EXPECT_EQ(item->action, platform::emptySelector());
  EXPECT_EQ(item->target(), target);
  EXPECT_FALSE(item->isEnabled);

  auto state = GUI::makeStateMenuItem({.on = true, .title = "HDR", .tag = 4, .action = "hdr:", .enabled = false});
  EXPECT_EQ(state->title, "HDR");
  EXPECT_EQ(state->tag, 4);
  // The on-state image is chosen even for a disabled item.
  EXPECT_EQ(state->image->name, "checkmark.circle");
  EXPECT_EQ(state->action, platform::emptySelector());
  EXPECT_FALSE(state->isEnabled);
}

struct StateCase {
  bool on;
  bool radioStyle;
  const char* image;
};

TEST_F(MenuItems, AStateItemShowsItsStateAsASymbolNeverTheCheckMark) {
  // Each case runs on 13 and on 10, to cover both image namings.
  for (int major : {13, 10}) {
    setSystem(major);
    // On gives checkmark.circle, or record.circle in radio style; off is circle in both styles.
    for (const auto& c : {StateCase{true, false, "checkmark.circle"}, StateCase{true, true, "record.circle"},
                          StateCase{false, false, "circle"}, StateCase{false, true, "circle"}}) {
      auto item = GUI::makeStateMenuItem(
          {.on = c.on, .title = "60 Hz", .identifier = "l,2", .action = "setRefresh:", .radioStyle = c.radioStyle});
      // Before macOS 11 the app's images carry "_" for ".".
      std::string expected = c.image;
      // For example checkmark.circle is expected as checkmark_circle on 10.
      if (major < 11) std::replace(expected.begin(), expected.end(), '.', '_');
      ASSERT_TRUE(item->image) << major;
      EXPECT_EQ(item->image->name, expected);
      EXPECT_EQ(item->state, c.on ? ControlState::on : ControlState::off);
      // No onStateImage, so the menu draws no check mark of its own beside the state image.
      EXPECT_FALSE(item->onStateImage);
      EXPECT_EQ(item->identifier, "l,2");
      EXPECT_EQ(item->action, "setRefresh:");
      EXPECT_EQ(item->keyEquivalent(), "");
      // No target: the action goes up the responder chain.
      EXPECT_FALSE(item->target());
    }
  }
}

TEST_F(MenuItems, AnInfoItemWithAnImageLooksEnabled) {
  const auto header = platform::Color{0.3, 0.3, 0.3, 1};
  // bold with no fontSize gives the bold system font at 13; the plain item below asks for 11.
  auto item = GUI::makeInfoMenuItem({.title = "Displays", .imageName = "display", .textColor = header, .bold = true});
  ASSERT_TRUE(item->attributedTitle);
  EXPECT_EQ(item->attributedTitle->text, "Displays");
  EXPECT_EQ(item->attributedTitle->color, header);
  EXPECT_EQ(item->attributedTitle->font, platform::Font::boldSystemFont(13));
  EXPECT_EQ(item->image->name, "display");
  // The imaged item gets the "none:" action so that it can be enabled.
  EXPECT_EQ(item->action, "none:");

  // In a menu: the image item's "none:" is answered by the app's delegate; the plain one has no action.
  auto delegate = std::make_shared<platform::Responder>();
  // The delegate answers "none:", so an item sending it counts as enabled.
  delegate->setActionHandler("none:", [](platform::Object*) {});
  platform::Application::shared()->setDelegate(delegate);
  auto plain = GUI::makeInfoMenuItem({.title = "Built-in", .textColor = header, .fontSize = 11});
  EXPECT_EQ(plain->attributedTitle->font, platform::Font::systemFont(11));
  EXPECT_FALSE(plain->action);
  EXPECT_FALSE(plain->image);
  auto menu = std::make_shared<platform::Menu>();
  menu->addItem(item);
  menu->addItem(plain);
  EXPECT_TRUE(item->effectiveEnabled());
  // The plain item has no action, so the menu shows it disabled.
  EXPECT_FALSE(plain->effectiveEnabled());
}

}  // namespace
