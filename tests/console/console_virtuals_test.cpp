// The console's virtual displays, display streams, cursor moves, actions sent
// to the application delegate, and alert fields filled by `answer`, on the
// default machine.
#include "console_fixture.h"
#include "platform/core/dispatch.h"
#include "platform/graphics/cursor.h"
#include "platform/graphics/display_stream.h"
#include "platform/sim/display_streams.h"
#include "platform/widgets/alert.h"
#include "platform/widgets/application.h"
#include "platform/widgets/file_panel.h"
#include "platform/widgets/menu_item.h"
#include "platform/widgets/text_field.h"

namespace orvane_test {
namespace {

using namespace platform;

// Each test starts on the default machine with the log not echoed, and after the app's first pass,
// so displays and devices read as that pass left them.
class VirtualCommands : public ConsoleTest {
 protected:
  void SetUp() override {
    boot(defaultMachine(), /*echoLog=*/false);
    // The wait answers nothing when it is carried out; a refusal or any other line here stops the
    // test before its steps run.
    ASSERT_TRUE(step("wait 1.1").empty());
  }
  // The device lines `devices` prints for the virtual display 16384.
  std::vector<std::string> panelDevices() {
    // Keeps the `devices` lines that start with "device " and carry " id=16384 ", the ID the first
    // virtual display gets; the spaces around it keep a longer ID such as 163840 from matching.
    std::vector<std::string> out;
    for (auto& line : startingWith(step("devices"), "device "))
      if (line.find(" id=16384 ") != std::string::npos) out.push_back(line);
    return out;
  }
};

TEST_F(VirtualCommands, AnotherApplicationsVirtualDisplayComesAndGoes) {
  // IDs count up from 16384: the next display added gets 16385.
  EXPECT_EQ(step("virtuals add Panel 2560x1440"), std::vector<std::string>{"virtual 16384 \"Panel\" added"});
  // Flush right of the 27-inch monitor (1536 + 1920), top at 0.
  EXPECT_TRUE(contains(step("displays"),
                       "display 16384 \"virtual Panel\" external online bounds=3456,0,2560,1440 mode=2560x1440@60 "
                       "virtual rotation=0 main=no mirrors=- brightness=- gamma=identity hdr=- underscan=-"));
  // One line for each virtual display, then a "live N" count.
  auto lines = step("virtuals");
  ASSERT_EQ(lines.size(), 2u);
  // Only the start is compared, since the line ends in a uuid.
  EXPECT_TRUE(lines[0].starts_with("virtual 16384 \"Panel\" vendor=0x0E0E product=0x0001 serial=1 size=591.1x332.5mm "
                                   "modes=1 first=2560x1440@60 last=2560x1440@60 hidpi=no current=#1 2560x1440 "
                                   "origin=3456,0 uuid="))
      << lines[0];
  EXPECT_EQ(lines[1], "live 1");

  // Two seconds on the virtual clock let the app's next pass run, and only then does `devices`
  // list the panel.
  EXPECT_TRUE(step("wait 2").empty());
  EXPECT_EQ(panelDevices().size(), 1u) << "the pass lists it";

  // Removing takes it off the list and the live count at once, while the app's device list keeps
  // it until its next pass.
  EXPECT_EQ(step("virtuals remove 16384"),
            std::vector<std::string>{"virtual 16384 \"Panel\" removed: no longer listed; live 0"});
  for (auto& line : step("displays")) EXPECT_EQ(line.find("16384"), std::string::npos) << line;
  EXPECT_TRUE(step("wait 2").empty());
  EXPECT_TRUE(panelDevices().empty()) << "the next pass drops it";
  EXPECT_EQ(step("virtuals"), std::vector<std::string>{"live 0"});

  // The system's end, and what cannot be done.
  ASSERT_EQ(step("virtuals add Side 1920x1080"), std::vector<std::string>{"virtual 16385 \"Side\" added"});
  // Ending stops the system listing it, but the owning application still holds it, so live stays 1
  // until `remove` releases it.
  EXPECT_EQ(step("virtuals end 16385"),
            std::vector<std::string>{"virtual 16385 \"Side\" ended: no longer listed; live 1 (1 ended but not released "
                                     "by its owner)"});
  EXPECT_EQ(step("virtuals"), std::vector<std::string>{"live 1"}) << "ended, still held by the other application";
  // An ended display is no longer listed, so `end` refuses it, yet `remove` still takes it.
  EXPECT_EQ(step("virtuals end 16385"), refusal("virtuals end 16385", "no virtual display with the ID 16385"));
  EXPECT_EQ(step("virtuals remove 16385"), std::vector<std::string>{"virtual 16385 removed: no longer listed; live 0"});
  EXPECT_EQ(step("virtuals"), std::vector<std::string>{"live 0"});
  // Display 2 is one of the machine's own displays, not another application's virtual one.
  EXPECT_EQ(step("virtuals remove 2"), refusal("virtuals remove 2", "no virtual display 2 of another application"));
  EXPECT_EQ(step("virtuals add Flat 2560"), refusal("virtuals add Flat 2560", "\"2560\" is not a size such as 2560x1440"));
  EXPECT_EQ(step("virtuals rename 1"), refusal("virtuals rename 1", "usage: virtuals [list | add NAME WxH | remove ID | end ID]"));
}

TEST_F(VirtualCommands, FramesGoToADisplaysRunningStreamsWhichStreamsLists) {
  EXPECT_EQ(step("streams"), std::vector<std::string>{"no streams"});
  int surfaces = 0;
  // A 960x540 stream of display 2 whose handler runs on the main queue and counts only the frames
  // that carry a surface.
  auto stream = DisplayStream::create(
      2, 960, 540, kPixelFormatBGRA,
      {{DisplayStreamProperty::showCursor, Value(false)},
       {DisplayStreamProperty::sourceRect, Value(rectDictionary(makeRect(0, 0, 960, 540)))}},
      mainQueue(), [&](DisplayStreamFrameStatus, std::uint64_t, const std::shared_ptr<Surface>& surface,
                       const DisplayStreamUpdate*) { surfaces += surface ? 1 : 0; });
  ASSERT_TRUE(stream && stream->start() == GraphicsStatus::success);

  EXPECT_EQ(step("frame 2"), std::vector<std::string>{"frame complete to 1 running stream of display 2"});
  EXPECT_EQ(surfaces, 2) << "the frame the stream started with and this one, before the next command";
  EXPECT_EQ(step("frame 2 idle"), std::vector<std::string>{"frame idle to 1 running stream of display 2"});
  // Display 3 has no running stream, so the frame reaches none.
  EXPECT_EQ(step("frame 3"), std::vector<std::string>{"frame complete to 0 running streams of display 3"});
  EXPECT_EQ(step("frame 2 sideways"), refusal("frame 2 sideways", "the frame's status must be complete, idle or blank"));
  stream->stop();
  EXPECT_TRUE(step("wait 0").empty());  // the stopped call comes on the main queue
  // frames=4 matches the stream's four calls: the frame it started with, `frame 2`, `frame 2 idle`
  // and the stopped call; `frame 3` and the refused status never reached it.
  EXPECT_EQ(step("streams"),
            (std::vector<std::string>{"stream 1 display=2 output=960x540 format=BGRA cursor=hidden source=0,0,960,540 "
                                      "queue=com.apple.main-thread state=stopped frames=4 last=stopped",
                                      "running on display 2: 0"}));
}

TEST_F(VirtualCommands, MouseWithoutAPointShowsThePointerAndTheCursorMoves) {
  // Both moves, the refused one with its status, are recorded, and `mouse` with no point lists
  // them after the pointer.
  ASSERT_EQ(moveCursorToPoint(2, {20, 20}), GraphicsStatus::success);
  ASSERT_EQ(moveCursorToPoint(99, {0, 0}), GraphicsStatus::illegalArgument);
  // Display 2 is at (1536, 0): the point (20, 20) of it is (1556, 20) of them all.
  EXPECT_EQ(step("mouse"), (std::vector<std::string>{"mouse 1556 20 on display 2",
                                                     "cursor moved to (20, 20) of display 2: mouse 1556 20",
                                                     "cursor moved to (0, 0) of display 99: refused (illegalArgument)"}));
  EXPECT_EQ(step("mouse 5"), refusal("mouse 5", "usage: mouse [X Y]"));
}

TEST_F(VirtualCommands, ActionSendsAMenuItemWithTheTagAndIdentifierToTheDelegate) {
  auto delegate = Application::shared()->delegate();
  ASSERT_TRUE(delegate);
  std::vector<std::pair<std::int64_t, std::string>> received;
  // The handler records each sender's tag and identifier, with "-" for an item that has none.
  delegate->setActionHandler("checkAction:", [&](Object* sender) {
    auto* item = dynamic_cast<MenuItem*>(sender);
    ASSERT_TRUE(item) << "the sender is a menu item";
    received.emplace_back(item->tag, item->identifier.value_or("-"));
  });
  // The handler changes nothing the console reads back, and the answers say so.
  const std::string unchanged = "; the main display, the arrangement, the windows and the settings are as they were";
  EXPECT_EQ(step("action checkAction:"), std::vector<std::string>{"sent checkAction:" + unchanged});
  EXPECT_EQ(step("action checkAction: 5"), std::vector<std::string>{"sent checkAction: with tag 5" + unchanged});
  // The part after the colon goes above bit 24: 5:3 is 5 + (3 << 24) = 50331653.
  EXPECT_EQ(step("action checkAction: 5:3 pipRotate"),
            std::vector<std::string>{"sent checkAction: with tag 5:3 and identifier \"pipRotate\"" + unchanged});
  EXPECT_EQ(received, (std::vector<std::pair<std::int64_t, std::string>>{
                          {0, "-"}, {5, "-"}, {5 + (std::int64_t{3} << 24), "pipRotate"}}));
  EXPECT_EQ(step("action noSuchAction:"), refusal("action noSuchAction:", "the application delegate does not handle noSuchAction:"));
  // 16777216 is 2^24 itself, 5:16777216 puts 2^24 after the colon, x:1 is no number and 5: has
  // nothing after the colon; none reaches the handler, so three calls stay recorded.
  for (const char* tag : {"16777216", "5:16777216", "x:1", "5:"})
    EXPECT_EQ(step(std::string("action checkAction: ") + tag),
              refusal("action", "\"" + std::string(tag) +
                                    "\" is not a tag: a tag number below 2^24, then optionally : and a value below 2^24"));
  EXPECT_EQ(received.size(), 3u);
  // The shared delegate would otherwise keep a handler that refers to this test's locals after it
  // ends.
  delegate->setActionHandler("checkAction:", nullptr);
}

TEST_F(VirtualCommands, AnswerFillsTheAlertsFieldsInOrderAndAPanelsPath) {
  int response = 0;
  std::vector<std::string> texts;
  std::optional<std::string> chosen;
  // The alert opens at 1 s and the panel at 2 s, both within the script's `wait 3`, so each
  // `answer` finds one of them open, in that order.
  mainQueue().asyncAfter(1.0, [&] {
    Alert alert;
    alert.messageText = "Rename";
    // The label is not a field, so the alert has two: the first named by its identifier, the
    // second by its place, #2.
    alert.accessoryView = std::make_shared<View>(Rect::make(0, 0, 200, 60));
    auto first = TextField::textFieldWithString("old");
    first->identifier = "name";
    auto label = TextField::labelWithString("label");
    auto second = TextField::textFieldWithString("");
    alert.accessoryView->addSubview(first);
    alert.accessoryView->addSubview(label);
    alert.accessoryView->addSubview(second);
    alert.addButton("OK");
    alert.addButton("Cancel");
    response = alert.runModal();
    texts = {first->stringValue, label->stringValue, second->stringValue};
  });
  mainQueue().asyncAfter(2.0, [&] {
    OpenPanel panel;
    panel.message = "Choose an EDID file";
    if (panel.runModal() == ModalResponse::ok) chosen = panel.path();
  });
  // The three-text answer is refused and leaves the alert open; the next presses button 2 with the
  // texts in field order, `alert` then shows the panel, and `answer 1` gives it the path.
  EXPECT_EQ(runScript("wait 3\n"
                      "answer 2 one two three\n"
                      "answer 2 Office second\n"
                      "alert\n"
                      "answer 1 /Users/me/edid.bin\n"),
            0);
  const auto lines = output();
  EXPECT_TRUE(contains(lines, "alert \"Rename\" \"\" buttons: \"OK\" \"Cancel\" fields: name=\"old\" #2=\"\""));
  EXPECT_TRUE(contains(lines, "error: the alert has 2 fields to fill, not 3"));
  // The second button answers 1001, one past the first button's 1000.
  EXPECT_EQ(response, 1001);
  // The label keeps its text: the answer's texts go to the editable fields alone.
  EXPECT_EQ(texts, (std::vector<std::string>{"Office", "label", "second"}));
  EXPECT_EQ(chosen, "/Users/me/edid.bin");
}

}  // namespace
}  // namespace orvane_test
