// Text entering the simulated Mac is Unicode, as a Mac's text system makes it:
// each route through the one decoder (core/unicode_text_test.cpp) with bytes
// in another encoding: typed into a field, answered into an alert or a panel,
// pasted, and a name in a machine description. Each route keeps or refuses
// U+0000 as it says, never cutting the text at it. (The settings store's
// route: defaults/user_defaults_test.cpp.)
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/sim/machine.h"
#include "platform/sim/widgets.h"
#include "platform/widgets/alert.h"
#include "platform/widgets/file_panel.h"
#include "platform/widgets/pasteboard.h"
#include "platform/widgets/text_field.h"
#include "platform/widgets/window.h"
#include "support/fresh_machine.h"
#include "support/recorded.h"
#include "support/results.h"

using namespace platform;

namespace {

const std::string kFFFD = "\xEF\xBF\xBD";

class TextEntry : public orvane_test::FreshMachine {};

// Typed into a field (by the person's hands or key by key): decoded; text
// with U+0000 is not typed at all, and no action is sent for it.
TEST_F(TextEntry, TypedTextIsDecodedAndANulIsNotTyped) {
  auto window = Window::create(Rect::make(0, 0, 300, 200), WindowStyle::titled);
  auto field = TextField::textFieldWithString("Dummy");
  window->contentView()->addSubview(field);
  std::vector<std::string> sent;
  field->onAction = [&](Control& c) { sent.push_back(c.stringValue); };

  ASSERT_TRUE(sim::typeInto(*field, "\xE9t\xE9"));
  EXPECT_EQ(field->stringValue, kFFFD + "t" + kFFFD);
  EXPECT_FALSE(sim::typeInto(*field, std::string("a\0b", 3)));
  EXPECT_EQ(field->stringValue, kFFFD + "t" + kFFFD);
  EXPECT_EQ(sent, std::vector<std::string>{kFFFD + "t" + kFFFD});

  ASSERT_TRUE(window->makeFirstResponder(field.get()));
  EXPECT_FALSE(field->editText(std::string("x\0", 2)));
  ASSERT_TRUE(field->editText("Caf"));
  field->keyDown(WidgetEvent::key(14, "\xE9"));
  field->keyDown(WidgetEvent::key(0, std::string(1, '\0')));
  field->keyDown(WidgetEvent::key(36, "\r"));
  EXPECT_EQ(sent.back(), "Caf" + kFFFD);
}

// Pasted: the pasteboard holds what another application copied as valid
// text, whole (a U+0000 and what follows it kept); a field pastes the decoded
// text, and pastes nothing that it could not hold.
TEST_F(TextEntry, ThePasteboardKeepsTextWholeAndAFieldPastesOnlyWhatItCanHold) {
  auto& board = Pasteboard::general();
  board.clearContents();
  board.setString("Caf\xE9 TV");
  EXPECT_EQ(board.stringForType(), "Caf" + kFFFD + " TV");

  auto window = Window::create(Rect::make(0, 0, 300, 200), WindowStyle::titled);
  auto field = TextField::textFieldWithString("");
  window->contentView()->addSubview(field);
  ASSERT_TRUE(window->makeFirstResponder(field.get()));
  EXPECT_TRUE(field->perform("paste:", nullptr));
  EXPECT_EQ(field->stringValue, "Caf" + kFFFD + " TV");

  board.clearContents();
  board.setString(std::string("one\0two\xFF", 8));
  EXPECT_EQ(board.stringForType(), std::string("one\0two", 7) + kFFFD);
  field->selectionStart = 0;
  field->selectionLength = field->stringValue.size();
  EXPECT_TRUE(field->perform("paste:", nullptr));
  EXPECT_EQ(field->stringValue, "Caf" + kFFFD + " TV");
}

// Answered into an alert's field: decoded; text with U+0000 leaves the field
// as it was, and the log says why.
TEST_F(TextEntry, AnAlertsFieldTakesTheAnswerDecodedAndRefusesANul) {
  for (const bool withNul : {false, true}) {
    SCOPED_TRACE(withNul ? "NUL" : "Latin-1");
    Alert alert;
    alert.messageText = "Rename Dummy";
    alert.addButton("OK");
    auto name = TextField::textFieldWithString("Dummy 16:9");
    name->setFrame(Rect::make(0, 0, 200, 24));
    alert.accessoryView = name;
    sim::AlertAnswer answer;
    answer.accessoryText = withNul ? std::string("\xE9t\0\xE9", 4) : std::string("\xE9t\xE9");
    sim::queueAlertAnswer(answer);
    markLog();
    EXPECT_EQ(alert.runModal(), kAlertFirstButtonReturn);
    if (withNul) {
      EXPECT_EQ(name->stringValue, "Dummy 16:9");
      EXPECT_TRUE(loggedContains("text with a NUL character cannot be typed; the field keeps \"Dummy 16:9\""));
    } else {
      EXPECT_EQ(name->stringValue, kFFFD + "t" + kFFFD);
    }
  }
}

// Answered into a panel's path: decoded; a path with U+0000, which no file
// can have, chooses nothing.
TEST_F(TextEntry, APanelsPathIsDecodedAndOneWithANulChoosesNothing) {
  sim::queuePanelAnswer({true, "/Users/Shared/caf\xE9.bin"});
  sim::queuePanelAnswer({true, std::string("/Users/Shared/a\0b.bin", 22)});
  SavePanel save;
  EXPECT_EQ(save.runModal(), ModalResponse::ok);
  EXPECT_EQ(save.path(), "/Users/Shared/caf" + kFFFD + ".bin");
  markLog();
  EXPECT_EQ(save.runModal(), ModalResponse::cancel);
  EXPECT_EQ(save.path(), std::nullopt);
  EXPECT_TRUE(loggedContains("savePanel chose nothing: text with a NUL character cannot be typed into its path"));
  const auto shown = sim::panelsShown();
  EXPECT_FALSE(orvane_test::lastRecorded(shown, "panels shown").answer.ok);
}

// A name in a machine description, read as text: a byte of another encoding
// becomes U+FFFD, where the JSON reader alone would refuse the whole file; a
// name with U+0000 is refused, naming the field, rather than cut short.
TEST_F(TextEntry, AMachineDescriptionsNamesAreDecodedAndANulIsRefused) {
  auto machine = [](const std::string& name) {
    return "{\"displays\": [{\"name\": \"" + name +
           "\", \"displayID\": 1, \"kind\": \"external\", \"modes\": [{\"width\": 1920, \"height\": 1080}]}]}";
  };
  const auto decoded = sim::parseMachineDescription(machine("Caf\xE9 TV"), "latin1.json");
  ASSERT_TRUE(orvane_test::succeeded(decoded));
  ASSERT_EQ(decoded->displays.size(), 1u);
  EXPECT_EQ(decoded->displays[0].name, "Caf" + kFFFD + " TV");

  const auto nul = sim::parseMachineDescription(machine("Caf\\u0000 TV"), "nul.json");
  EXPECT_FALSE(nul);
  EXPECT_EQ(orvane_test::reasonOf(nul), "nul.json: displays[0].name: expected a text without NUL characters");
}

}  // namespace
