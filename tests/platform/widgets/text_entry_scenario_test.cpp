// Text entering the simulated Mac is Unicode, as a Mac's text system makes it:
// the one decoder (a malformed stretch becomes U+FFFD, a maximal subpart at a
// time) and each route through it with bytes in another encoding: typed into
// a field, answered into an alert or a panel, pasted, and a name in a machine
// description. Each route keeps or refuses U+0000 as it says, never cutting
// the text at it. (The settings store's route: user_defaults_test.cpp.)
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/core/unicode_text.h"
#include "platform/sim/machine.h"
#include "platform/sim/widgets.h"
#include "platform/widgets/alert.h"
#include "platform/widgets/file_panel.h"
#include "platform/widgets/pasteboard.h"
#include "platform/widgets/text_field.h"
#include "platform/widgets/window.h"
#include "support/fresh_machine.h"
#include "support/recorded.h"

using namespace platform;

namespace {

const std::string kFFFD = "\xEF\xBF\xBD";

TEST(UnicodeText, EachMalformedStretchBecomesOneReplacementCharacter) {
  struct Case {
    std::string bytes, text;
  };
  const std::string r = kFFFD;
  const Case cases[] = {
      {"\xE9t\xE9", r + "t" + r},                       // Latin-1 "été"
      {"\xC3\x28", r + "("},                            // a lead byte without its follower
      {"Caf\xE9 TV", "Caf" + r + " TV"},                // nothing after the bad byte is cut
      {"\xC0\xAF", r + r},                              // an overlong form: no byte starts a sequence
      {"\xE0\x80\xAF", r + r + r},                      // overlong in three bytes
      {"\xED\xA0\x80", r + r + r},                      // a surrogate
      {"\xF4\x90\x80\x80", r + r + r + r},              // beyond U+10FFFF
      {"\xF5\xFF\x80", r + r + r},                      // bytes that never start a sequence
      {"\xE2\x82", r},                                  // a sequence cut short at the end: one
      {"\xF0\x9F\x98" "a", r + "a"},                    // ...or before another character
      // The standard's own example of the practice (U+FFFD per maximal subpart).
      {"a\xF1\x80\x80\xE1\x80\xC2" "b\x80" "c\x80\xBF" "d", "a" + r + r + r + "b" + r + "c" + r + r + "d"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(validUtf8(c.bytes), c.text);
    std::string inPlace = c.bytes;
    EXPECT_TRUE(makeValidUtf8(inPlace));
    EXPECT_EQ(inPlace, c.text);
  }
  // Valid text, U+0000 and the replacement character included, is left as it is.
  for (const std::string& valid : {std::string("\xC3\xA9t\xC3\xA9"), std::string("a\xF0\x9F\x98\x80" "b"), kFFFD,
                                  std::string("\xF4\x8F\xBF\xBF"), std::string("a\0b", 3), std::string()}) {
    std::string inPlace = valid;
    EXPECT_FALSE(makeValidUtf8(inPlace)) << valid;
    EXPECT_EQ(inPlace, valid);
  }
}

// Taken apart a character at a time: a well-formed sequence gives its scalar
// and length (and encodes back to the same bytes); a byte that starts none
// gives no character, or U+FFFD standing for that one byte.
TEST(UnicodeText, EachCharacterIsReadWithItsLengthOrNotAtAll) {
  struct Case {
    std::string text;
    std::size_t at;
    std::optional<char32_t> scalar;
    std::size_t length;
  };
  const Case cases[] = {
      {"A", 0, U'A', 1},
      {"a\xC3\xA9", 1, U'\u00E9', 2},
      {"\xE2\x80\xAF", 0, U'\u202F', 3},
      {"\xEF\xBF\xBD", 0, U'\uFFFD', 3},  // the replacement character itself is a character
      {"\xF0\x9F\x98\x80", 0, U'\U0001F600', 4},
      {"\xF4\x8F\xBF\xBF", 0, U'\U0010FFFF', 4},
      {std::string("\0", 1), 0, U'\0', 1},
      {"\xC0\xAF", 0, std::nullopt, 1},          // overlong
      {"\xE0\x80\xAF", 0, std::nullopt, 1},      // overlong in three bytes
      {"\xED\xA0\x80", 0, std::nullopt, 1},      // a surrogate
      {"\xF4\x90\x80\x80", 0, std::nullopt, 1},  // beyond U+10FFFF
      {"\xF5\x80\x80\x80", 0, std::nullopt, 1},  // a byte that never starts a sequence
      {"\x80", 0, std::nullopt, 1},                // a follower alone
      {"\xC3\x28", 0, std::nullopt, 1},            // a lead byte without its follower
      {"x\xE2\x82", 1, std::nullopt, 1},           // cut short at the end
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto character = utf8CharacterAt(c.text, c.at);
    const auto [scalar, length] = decodeUtf8At(c.text, c.at);
    EXPECT_EQ(length, c.length);
    if (!c.scalar) {
      EXPECT_FALSE(character.has_value());
      EXPECT_EQ(scalar, U'\uFFFD');
      continue;
    }
    ASSERT_TRUE(character.has_value());
    EXPECT_EQ(character->scalar, *c.scalar);
    EXPECT_EQ(character->length, c.length);
    EXPECT_EQ(scalar, *c.scalar);
    std::string encoded;
    appendUtf8(encoded, *c.scalar);
    EXPECT_EQ(encoded, c.text.substr(c.at, c.length));
  }
}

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
  std::string error;
  const auto decoded = sim::parseMachineDescription(machine("Caf\xE9 TV"), "latin1.json", error);
  ASSERT_TRUE(decoded) << error;
  ASSERT_EQ(decoded->displays.size(), 1u);
  EXPECT_EQ(decoded->displays[0].name, "Caf" + kFFFD + " TV");

  EXPECT_FALSE(sim::parseMachineDescription(machine("Caf\\u0000 TV"), "nul.json", error));
  EXPECT_EQ(error, "nul.json: displays[0].name: expected a text without NUL characters");
}

}  // namespace
