// The crop-area dialog of both kinds of stream: what it shows, what it stores
// for what the person types, and what follows for the stream and the menu.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "base/prefs.h"
#include "menu/status_menu.h"
#include "platform/sim/widgets.h"
#include "platform/widgets/application.h"
#include "platform/widgets/menu_item.h"
#include "platform/widgets/text_field.h"
#include "stream_fixture.h"
#include "virtual/crop_area_dialog.h"
#include "support/recorded.h"
#include "virtual/stream_windows.h"

namespace orvane_test {
namespace {

using orvane::CropAreaKind;
using orvane::PrefKey;
using platform::Rect;
namespace sim = platform::sim;

// The accessory's four fields among its eleven controls: width, height, X, Y.
constexpr std::array<std::size_t, 4> kFields{1, 3, 7, 9};

// One row per kind of crop area: the dialog kind, the message its alert must show, and the four
// settings keys its width, height and origin land in.
struct Kind {
  CropAreaKind kind;
  const char* message;
  PrefKey width, height, originX, originY;
};
const Kind kKinds[] = {
    {CropAreaKind::pip, "Set Up PIP Crop Area", PrefKey::pipWindowPartialWidth, PrefKey::pipWindowPartialHeight,
     PrefKey::pipWindowPartialOriginX, PrefKey::pipWindowPartialOriginY},
    {CropAreaKind::fullScreen, "Set Up Stream Crop Area", PrefKey::fullScreenWindowPartialWidth,
     PrefKey::fullScreenWindowPartialHeight, PrefKey::fullScreenWindowPartialOriginX,
     PrefKey::fullScreenWindowPartialOriginY},
};

// Each test drives the dialog for the display held in `velmor`, whose size the expected source
// rects show as 1920 by 1080.
class CropAreaDialogTest : public StreamTest {
 protected:
  void SetUp() override {
    StreamTest::SetUp();
    velmor = display(kVelmor);
  }
  // The person types the four texts and presses OK (button 0) or Cancel (1).
  static void answer(const std::array<std::string, 4>& texts, int button = 0) {
    // Each edit names a control by its index in the accessory, so the four texts go to controls 1,
    // 3, 7 and 9 in the order width, height, X, Y.
    sim::AlertAnswer a;
    a.button = button;
    for (std::size_t i = 0; i < kFields.size(); ++i) a.edits.push_back({std::nullopt, kFields[i], texts[i], std::nullopt});
    sim::queueAlertAnswer(a);
  }
  // Reads a stored fraction for this display; a missing key or one that holds no real number both
  // give nullopt, so a cleared area compares equal to four nullopts.
  std::optional<float> stored(PrefKey key) const {
    auto value = orvane::prefs().object(velmor->prefsKey(key));
    if (!value || !value->asReal()) return std::nullopt;
    return static_cast<float>(*value->asReal());
  }
  std::array<std::optional<float>, 4> area(const Kind& k) const {
    return {stored(k.width), stored(k.height), stored(k.originX), stored(k.originY)};
  }
  // Clears the four keys so that each case starts from no stored area and a value found afterwards
  // can only come from the dialog.
  void forget(const Kind& k) const {
    for (auto key : {k.width, k.height, k.originX, k.originY}) orvane::prefs().remove(velmor->prefsKey(key));
  }
  void set(PrefKey key, platform::Value value) const { orvane::prefs().set(velmor->prefsKey(key), std::move(value)); }
  // A running count; tests take it before a call and compare after, so a rise of one means that
  // call closed the open status menu.
  static int menuCloses() { return orvane::statusMenu()->cancelTrackingWithoutAnimationCalls(); }

  std::shared_ptr<orvane::Display> velmor;
};

TEST_F(CropAreaDialogTest, ShowsTheStoredAreaInElevenControlsAtTheirFramesWithTabbingThroughTheFields) {
  struct Control {
    std::string text;
    Rect frame;
    bool editable;
  };
  for (const auto& k : kKinds) {
    SCOPED_TRACE(k.message);
    // Cancel is queued, so the dialog is shown with whatever it reads for the area while this test
    // stores nothing.
    answer({"100", "100", "0", "0"}, 1);
    orvane::showCropAreaDialog(*velmor, k.kind);
    auto shown = lastRecorded(sim::alertsShown(), "the alerts shown");
    EXPECT_EQ(shown.messageText, k.message);
    EXPECT_EQ(shown.buttons, (std::vector<std::string>{"OK", "Cancel"}));
    // Index order is layout order: the first five controls are the size row near the top, the last
    // six the origin row, since the frame y values run upward.
    const std::vector<Control> expected = {
        {"Area size relative to screen size:", Rect::make(0, 108, 280, 22), false},
        {"100.00", Rect::make(65, 79, 55, 24), true},
        {"% by", Rect::make(122, 77, 35, 22), false},
        {"100.00", Rect::make(159, 79, 55, 24), true},
        {"%", Rect::make(216, 77, 20, 22), false},
        {"Origin (top-left) point relative to screen size:", Rect::make(0, 42, 280, 22), false},
        {"X:", Rect::make(47, 11, 16, 22), false},
        {"0.00", Rect::make(65, 13, 55, 24), true},
        {"%, Y:", Rect::make(122, 11, 35, 22), false},
        {"0.00", Rect::make(159, 13, 55, 24), true},
        {"%", Rect::make(216, 11, 20, 22), false},
    };
    ASSERT_EQ(shown.accessory.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(shown.accessory[i].text, expected[i].text) << i;
      EXPECT_EQ(shown.accessory[i].frame, expected[i].frame) << i;
      EXPECT_EQ(shown.accessory[i].editable, expected[i].editable) << i;
    }
    // Tab order runs width, height, X, Y and skips every label between them.
    EXPECT_EQ(shown.accessory[1].nextKeyView, 3u);
    EXPECT_EQ(shown.accessory[3].nextKeyView, 7u);
    EXPECT_EQ(shown.accessory[7].nextKeyView, 9u);
    EXPECT_EQ(area(k), (std::array<std::optional<float>, 4>{})) << "cancelled: nothing stored";
  }

  // Stored fractions show as percentages; the captions are centred, the units left-aligned, the fields centred.
  set(PrefKey::pipWindowPartialWidth, platform::Value(0.5f));
  set(PrefKey::pipWindowPartialOriginX, platform::Value(0.125f));
  std::vector<platform::TextAlignment> alignments;
  // The responder runs while the alert is still on screen, the only point at which the live text
  // fields and their alignment can be read.
  sim::setAlertResponder([&](const sim::AlertRecord&) {
    // Inside the dialog's modal loop: a missing field is reported, never thrown through it.
    const auto* alert = sim::alertOnScreen();
    if (!alert || !alert->accessoryView) {
      ADD_FAILURE() << "no accessory view on the alert shown";
      return sim::AlertAnswer::pressing(1);
    }
    for (auto& view : alert->accessoryView->subviews())
      if (auto field = platform::objectAs<platform::TextField>(view))
        alignments.push_back(field->alignment);
      else
        ADD_FAILURE() << "the accessory view holds a " << view->kind();
    return sim::AlertAnswer::pressing(1);
  });
  orvane::showCropAreaDialog(*velmor, CropAreaKind::pip);
  const auto shown = lastRecorded(sim::alertsShown(), "the alerts shown");
  // The stored 0.5 and 0.125 show as 50.00 and 12.50, two decimals of the percentage; the unset
  // height and Y still show their defaults.
  ASSERT_EQ(shown.accessory.size(), 11u);
  EXPECT_EQ(shown.accessory[1].text, "50.00");
  EXPECT_EQ(shown.accessory[7].text, "12.50");
  using A = platform::TextAlignment;
  EXPECT_EQ(alignments, (std::vector<A>{A::center, A::center, A::left, A::center, A::left, A::center, A::left,
                                        A::center, A::left, A::center, A::left}));
}

TEST_F(CropAreaDialogTest, StoresTheTypedAreaWithinTheDisplay) {
  using Area = std::array<std::optional<float>, 4>;
  struct Case {
    std::array<std::string, 4> typed;
    Area expected;
  };
  // Typed percentages become fractions clamped into the display: size to at least 0.01 and at most
  // 1, origin to at least 0 and at most one minus the size. For example, "0.5" is 0.005, raised to
  // 0.01; with a width of 60, an X of 70 becomes 0.4, and with a height of 40, a Y of 100 becomes
  // 0.6.
  const Case cases[] = {
      {{"50", "50", "25", "25"}, {0.5f, 0.5f, 0.25f, 0.25f}},
      {{"100.00", "100.00", "0.00", "0.00"}, {1.0f, 1.0f, 0.0f, 0.0f}},
      {{"150", "100", "0", "0"}, {1.0f, 1.0f, 0.0f, 0.0f}},
      {{"0", "-10", "0", "0"}, {0.01f, 0.01f, 0.0f, 0.0f}},
      {{"0.5", "1", "0", "0"}, {0.01f, 0.01f, 0.0f, 0.0f}},
      {{"50", "50", "80", "-5"}, {0.5f, 0.5f, 0.5f, 0.0f}},
      {{"60", "40", "70", "100"}, {0.6f, 0.4f, 0.4f, 0.6f}},
      {{"+25.5", ".5", "10.", "-0"}, {0.255f, 0.01f, 0.1f, 0.0f}},
  };
  for (const auto& k : kKinds)
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(k.message) + ": " + c.typed[0] + " " + c.typed[1] + " " + c.typed[2] + " " + c.typed[3]);
      // Without clearing, an earlier case's values would sit in the keys and hide a case that
      // stored nothing.
      forget(k);
      answer(c.typed);
      orvane::showCropAreaDialog(*velmor, k.kind);
      const Area got = area(k);
      for (std::size_t i = 0; i < 4; ++i) {
        ASSERT_TRUE(got[i]) << i;
        EXPECT_FLOAT_EQ(*got[i], *c.expected[i]) << i;
      }
    }
}

// Both partial modes are on and both windows are open, so a change that got through would show as
// a new stream, a menu update or a closed menu.
TEST_F(CropAreaDialogTest, AnyFieldThatIsNoPlainNumberOrCancelChangesNothing) {
  ASSERT_TRUE(orvane::statusItem->popUpMenu());
  set(PrefKey::isPipWindowPartial, platform::Value(true));
  set(PrefKey::isFullScreenWindowPartial, platform::Value(true));
  streamWindows(*velmor).showPipWindow();
  streamWindows(*velmor).startFullScreenStream(kPlain);
  set(PrefKey::pipWindowPartialWidth, platform::Value(0.5f));
  // Each text is put in one field at a time while the other three stay valid, so a single bad
  // field must be enough to reject the whole answer; exponent forms, spaces, commas, signs alone
  // and overflowing digits are all expected to be refused.
  const std::vector<std::string> invalid = {"50%", "12,5", "", " 5", "5 ", "nan", "inf", "-inf", "0x10", "1e999",
                                            "1" + std::string(400, '0'), ".", "-", "5e", "e5", "1.2.3", "1E1", ".5e2"};
  for (const auto& k : kKinds)
    for (const auto& text : invalid)
      for (std::size_t field = 0; field < 4; ++field) {
        SCOPED_TRACE(std::string(k.message) + " field " + std::to_string(field) + ": \"" + text + "\"");
        std::array<std::string, 4> typed{"50", "50", "25", "25"};
        typed[field] = text;
        const auto before = area(k);
        // The number of streams started so far; an equal count afterwards means no stream was
        // restarted.
        const auto captures = sim::displayStreams().size();
        const int closes = menuCloses();
        markLog();
        answer(typed);
        orvane::showCropAreaDialog(*velmor, k.kind);
        EXPECT_EQ(area(k), before);
        EXPECT_EQ(sim::displayStreams().size(), captures) << "no follow-up";
        EXPECT_FALSE(loggedContains("Menu update"));
        EXPECT_EQ(menuCloses(), closes);
      }
  // Cancel with valid numbers stores nothing either.
  answer({"50", "50", "25", "25"}, 1);
  orvane::showCropAreaDialog(*velmor, CropAreaKind::pip);
  EXPECT_EQ(stored(PrefKey::pipWindowPartialHeight), std::nullopt);
  // A cancelled dialog also leaves the status menu open, unlike an accepted one.
  EXPECT_TRUE(orvane::statusMenu()->isOpen());
}

// The PIP display is 1920 by 1080, so width and height of 50 with an origin of 25 and 25 give
// source x 480, y 270, width 960, height 540.
TEST_F(CropAreaDialogTest, ThePictureInPictureAreaRefitsAnOpenWindowWhileCroppingIsOnAndWaitsWhileItIsOff) {
  streamWindows(*velmor).showPipWindow();
  auto& window = *streamWindows(*velmor).pipWindow;
  const Rect before = window.frame();
  ASSERT_TRUE(orvane::statusItem->popUpMenu());
  const int closes = menuCloses();
  markLog();
  answer({"50", "25", "25", "25"});
  orvane::showCropAreaDialog(*velmor, CropAreaKind::pip);
  EXPECT_FLOAT_EQ(stored(PrefKey::pipWindowPartialWidth).value_or(-1), 0.5f);
  // With PIP cropping off the new values are only stored: the stream still has no source rect, no
  // second stream starts and the window keeps its frame, yet the menu is updated and closed.
  EXPECT_FALSE(newestStream()->sourceRect) << "cropping is off: the whole display";
  EXPECT_EQ(sim::runningStreamCount(kVelmor), 1);
  EXPECT_EQ(window.frame(), before);
  EXPECT_TRUE(loggedContains("Menu update"));
  EXPECT_EQ(menuCloses(), closes + 1);
  EXPECT_FALSE(orvane::statusMenu()->isOpen());

  set(PrefKey::isPipWindowPartial, platform::Value(true));
  answer({"50", "50", "25", "25"});
  orvane::showCropAreaDialog(*velmor, CropAreaKind::pip);
  auto capture = newestStream();
  EXPECT_EQ(sim::runningStreamCount(kVelmor), 1);
  // Output 1920 by 1080 is twice the 960 by 540 source; in each case in this file the output
  // doubles the source rect.
  EXPECT_EQ(capture->sourceRect, Rect::make(480, 270, 960, 540));
  EXPECT_EQ(capture->outputWidth, 1920u);
  EXPECT_EQ(capture->outputHeight, 1080u);
  // Half of each side keeps the aspect; a quarter of the height would not.
  answer({"50", "25", "0", "0"});
  orvane::showCropAreaDialog(*velmor, CropAreaKind::pip);
  // A 50 by 25 crop from the origin is 960 by 270 of source and 1920 by 540 of output, and the
  // window takes that output size as its content aspect, so its frame changes size.
  EXPECT_EQ(window.contentAspectRatio, (platform::Size{1920, 540}));
  EXPECT_NE(window.frame().size, before.size);
  capture = newestStream();
  EXPECT_EQ(capture->sourceRect, Rect::make(0, 0, 960, 270));
  EXPECT_EQ(capture->outputWidth, 1920u);
  EXPECT_EQ(capture->outputHeight, 540u);
}

TEST_F(CropAreaDialogTest, TheFullScreenAreaUpdatesItsStream) {
  set(PrefKey::isFullScreenWindowPartial, platform::Value(true));
  streamWindows(*velmor).startFullScreenStream(kPlain);
  markLog();
  answer({"50", "50", "25", "25"});
  orvane::showCropAreaDialog(*velmor, CropAreaKind::fullScreen);
  // Display 2 in this message is the one the test uses.
  EXPECT_TRUE(loggedContains("Updating full screen stream window for display 2"));
  auto capture = newestStream();
  EXPECT_EQ(capture->sourceRect, Rect::make(480, 270, 960, 540));
  EXPECT_EQ(sim::runningStreamCount(kVelmor), 1);
  EXPECT_TRUE(loggedContains("Menu update"));
  // A narrow, tall crop: each side cut by its own fraction.
  answer({"25", "75", "50", "0"});
  orvane::showCropAreaDialog(*velmor, CropAreaKind::fullScreen);
  capture = newestStream();
  // Width 25 and height 75 of 1920 by 1080 give 480 by 810; X at 50 puts the left edge at 960; the
  // output doubles to 960 by 1620.
  EXPECT_EQ(capture->sourceRect, Rect::make(960, 0, 480, 810));
  EXPECT_EQ(capture->outputWidth, 960u);
  EXPECT_EQ(capture->outputHeight, 1620u);
  EXPECT_EQ(sim::runningStreamCount(kVelmor), 1);
}

// The action goes to the application delegate, which must find the display through the sender's
// tag and only accept a menu item as the sender.
TEST_F(CropAreaDialogTest, ThePictureInPictureItemOpensTheDialogForItsDisplay) {
  auto send = [](platform::Object* sender) {
    auto application = platform::Application::shared();
    application->sendAction("setPipWindowPartial:", application->delegate(), sender);
  };
  auto item = platform::MenuItem::make("Define Crop Area", "setPipWindowPartial:");
  item->tag = velmor->tagNumber;
  answer({"40", "40", "10", "10"});
  send(item.get());
  EXPECT_EQ(lastRecorded(sim::alertsShown(), "the alerts shown").messageText, "Set Up PIP Crop Area");
  EXPECT_FLOAT_EQ(stored(PrefKey::pipWindowPartialWidth).value_or(-1), 0.4f);

  // A tag of no display, or a sender that is no menu item: no dialog.
  const auto shown = sim::alertsShown().size();
  // No display has tag 999, so no alert may be shown.
  item->tag = 999;
  send(item.get());
  // The field carries a valid display tag, so only its kind of sender stops the dialog.
  auto field = std::make_shared<platform::TextField>();
  field->tag = velmor->tagNumber;
  send(field.get());
  EXPECT_EQ(sim::alertsShown().size(), shown);
}

}  // namespace
}  // namespace orvane_test
