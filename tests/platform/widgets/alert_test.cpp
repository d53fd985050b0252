/*
 * Tests the simulated modal alert, where each runModal is settled by an answer queued with
 * sim::queueAlertAnswer or by a responder installed with sim::setAlertResponder. A queued answer
 * can press a button by index or title, set accessory controls and the suppression checkbox, or
 * end the session with an arbitrary code. Every alert shown is logged through sim::alertsShown,
 * with its texts, buttons, response and accessory controls as they looked when it opened. An alert
 * with no usable answer causes a nonfatal test failure that quotes its texts. While a responder
 * holds an alert open, work falling due on the main queue runs inside the modal loop.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

#include "platform/core/dispatch.h"
#include "platform/sim/executor.h"
#include "platform/sim/widgets.h"
#include "platform/widgets/alert.h"
#include "platform/widgets/text_field.h"
#include "support/fresh_machine.h"

using namespace platform;

namespace {

class Alerts : public orvane_test::FreshMachine {};

// Buttons are added in a fixed order, so pressing index 0, 1 or 2 chooses the first, second or
// third title.
Alert threeButtonAlert() {
  Alert a;
  a.alertStyle = AlertStyle::warning;
  a.messageText = "Fix Accessibility Permissions";
  a.addButton("Let's Fix This Now!");
  a.addButton("I'll Fix This Later...");
  a.addButton("Disable These Features!");
  return a;
}

TEST_F(Alerts, ScriptedAnswersPressButtonsInOrder) {
  for (int button : {0, 1, 2}) {
    sim::queueAlertAnswer(sim::AlertAnswer::pressing(button));
    Alert a = threeButtonAlert();
    // The response is 1000 plus the pressed index; for example, pressing(2) returns 1002, which
    // the record below shows as kAlertThirdButtonReturn.
    EXPECT_EQ(a.runModal(), 1000 + button);
  }
  auto shown = sim::alertsShown();
  // Each runModal adds one record, so three runs give three entries.
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[2].messageText, "Fix Accessibility Permissions");
  EXPECT_EQ(shown[2].style, AlertStyle::warning);
  EXPECT_EQ(shown[2].buttons,
            (std::vector<std::string>{"Let's Fix This Now!", "I'll Fix This Later...", "Disable These Features!"}));
  EXPECT_EQ(shown[2].response, kAlertThirdButtonReturn);
  EXPECT_TRUE(shown[2].scripted);
}

TEST_F(Alerts, AlertWithoutButtonsGetsOneOK) {
  // A default-constructed answer presses the first button; an alert with no buttons of its own is
  // shown with a single "OK".
  sim::queueAlertAnswer({});
  Alert a;
  a.alertStyle = AlertStyle::informational;
  a.messageText = "Safe Mode Activated";
  EXPECT_EQ(a.runModal(), kAlertFirstButtonReturn);
  EXPECT_EQ(sim::alertsShown().at(0).buttons, std::vector<std::string>{"OK"});
}

TEST_F(Alerts, AccessoryCheckboxAndSuppressionTakeTheScriptedState) {
  Alert a;
  a.messageText = "Are you sure?";
  a.addButton("OK");
  a.addButton("Cancel");
  auto accessory = std::make_shared<View>(Rect::make(0, 0, 400, 165));
  auto text = std::make_shared<TextField>(Rect::make(30, 0, 340, 145));
  text->stringValue = "Explanation";
  text->isEditable = false;
  auto box = Button::checkbox("Also for the other displays");
  accessory->addSubview(text);
  accessory->addSubview(box);
  a.accessoryView = accessory;
  a.showsSuppressionButton = true;

  sim::AlertAnswer answer;
  // Index 1 picks the second button, Cancel.
  answer.button = 1;
  answer.accessoryCheckbox = true;
  answer.suppression = true;
  sim::queueAlertAnswer(answer);
  EXPECT_EQ(a.runModal(), kAlertSecondButtonReturn);
  // The scripted accessoryCheckbox value is written into the box, although the record keeps the
  // state as shown.
  EXPECT_EQ(box->state, ControlState::on);
  EXPECT_EQ(a.suppressionButton()->state, ControlState::on);

  auto record = sim::alertsShown().at(0);
  ASSERT_EQ(record.accessory.size(), 2u);
  // Accessory entries follow the order in which subviews were added.
  EXPECT_EQ(record.accessory[0].kind, "textField");
  EXPECT_EQ(record.accessory[0].text, "Explanation");
  EXPECT_EQ(record.accessory[1].kind, "checkbox");
  EXPECT_FALSE(record.accessory[1].on);  // as shown, before the person ticked it
  EXPECT_TRUE(record.suppressionOn);
}

TEST_F(Alerts, UnscriptedAlertFailsTheTestWithItsTexts) {
  Alert a;
  a.alertStyle = AlertStyle::critical;
  a.messageText = "Safe Mode Activated";
  a.informativeText = "The SHIFT key was pressed during launch.";
  // With nothing queued, each runModal reports one nonfatal failure whose message carries both the
  // message text and the informative text.
  EXPECT_NONFATAL_FAILURE(a.runModal(), "Safe Mode Activated");
  EXPECT_NONFATAL_FAILURE(a.runModal(), "The SHIFT key was pressed during launch.");
  // A scripted answer naming a button the alert lacks is not taken either.
  sim::queueAlertAnswer(sim::AlertAnswer::pressing(3));
  Alert b = threeButtonAlert();
  EXPECT_NONFATAL_FAILURE(b.runModal(), "button 3: Disable These Features!");
  // pressing(3) points past the three buttons and is refused, yet the answer is still taken off
  // the queue, which is left empty.
  EXPECT_EQ(sim::pendingAlertAnswers(), 0u);
}

// The app opens its alerts from main-queue work; the alert's modal loop runs
// the main-queue work that falls due while the person takes their time.
TEST_F(Alerts, MainQueueWorkRunsInsideTheModalLoop) {
  // The same scenario runs twice, and startMachine switches between the virtual clock and real
  // time.
  for (bool virtualClock : {true, false}) {
    SCOPED_TRACE(virtualClock ? "virtual clock" : "real time");
    startMachine(virtualClock);
    // The worker thread writes beside the main thread: every entry goes under the lock.
    std::mutex mutex;
    std::vector<std::string> ran;
    bool workerRan = false;
    auto note = [&](const char* what) {
      std::lock_guard lock(mutex);
      ran.push_back(what);
    };
    auto workerDone = [&] {
      std::lock_guard lock(mutex);
      return workerRan;
    };
    // Called when the alert opens with no queued answer; it stands in for the person and lets
    // main-queue work run while the alert stays up.
    sim::setAlertResponder([&](const sim::AlertRecord&) {
      note("opened");
      // Two seconds of the virtual clock; a fifth of one in real time, longer
      // only while a loaded machine has not yet run the worker.
      if (virtualClock) {
        advance(2.0);
      } else {
        sim::runNestedMainLoop(nullptr, 0.2);
        // In real time, after the first 0.2 s, up to 200 more slices of 0.05 s (at most 10 s) run
        // until the worker has been recorded.
        for (int i = 0; i < 200 && !workerDone(); ++i) sim::runNestedMainLoop(nullptr, 0.05);
      }
      note("answered");
      return sim::AlertAnswer{};
    });
    mainQueue().async([&] {
      mainQueue().async([&] { note("queued before"); });
      // The delay is shorter than the time the responder waits (1.0 s against 2.0 s, or 0.05 s
      // against 0.2 s), so this block falls due while the alert is open.
      mainQueue().asyncAfter(virtualClock ? 1.0 : 0.05, [&] { note("fell due"); });
      makeSerialQueue("worker").async([&] {
        std::lock_guard lock(mutex);
        ran.push_back("worker");
        workerRan = true;
      });
      Alert a;
      a.messageText = "The app is already running…";
      a.runModal();
      note("after");
      if (!virtualClock) stopMainLoop();
    });
    // Starts the outer main-queue block; in real time the main loop runs until the block calls
    // stopMainLoop.
    if (virtualClock)
      advance(0);
    else
      runMainLoop();
    std::lock_guard lock(mutex);
    // The worker thread races the main queue in real time: it only has to run
    // before the alert is answered.
    auto worker = std::find(ran.begin(), ran.end(), "worker");
    auto answered = std::find(ran.begin(), ran.end(), "answered");
    EXPECT_LT(worker, answered);
    // The worker's position races the main queue, so it is removed before the order is compared.
    if (worker != ran.end()) ran.erase(worker);
    // Entries 1 and 2 may arrive in either order, so they are sorted; alphabetical order puts
    // "fell due" before "queued before".
    std::sort(ran.begin() + 1, ran.begin() + 3);
    EXPECT_EQ(ran, (std::vector<std::string>{"opened", "fell due", "queued before", "answered", "after"}));
  }
}

// A scripted answer closes the alert at once: nothing else runs inside it.
TEST_F(Alerts, AScriptedAnswerRunsNothingInside) {
  std::vector<std::string> ran;
  mainQueue().async([&] {
    mainQueue().async([&] { ran.push_back("queued"); });
    sim::queueAlertAnswer(sim::AlertAnswer::pressing(0));
    Alert a;
    a.runModal();
    ran.push_back("answered");
  });
  advance(0);
  // "queued" runs only after the alert returns, because a scripted answer closes it without a
  // nested loop.
  EXPECT_EQ(ran, (std::vector<std::string>{"answered", "queued"}));
}

TEST_F(Alerts, AnswersNameButtonsByTitleAndEditAnyAccessoryControl) {
  // A dialog of four number fields, the last found by identifier, the others by position.
  Alert a;
  a.messageText = "Custom resolution";
  a.addButton("Add");
  a.addButton("Cancel");
  auto accessory = std::make_shared<View>(Rect::make(0, 0, 300, 100));
  auto group = std::make_shared<View>(Rect::make(10, 20, 280, 30));
  accessory->addSubview(group);
  std::vector<std::shared_ptr<TextField>> fields;
  for (int i = 0; i < 4; ++i) {
    auto f = TextField::textFieldWithString(std::to_string(i));
    f->setFrame(Rect::make(70.0 * i, 0, 60, 22));
    group->addSubview(f);
    fields.push_back(f);
  }
  fields[3]->identifier = "refresh";
  auto hidpi = Button::checkbox("HiDPI");
  hidpi->identifier = "hidpi";
  accessory->addSubview(hidpi);
  a.accessoryView = accessory;

  sim::AlertAnswer answer;
  answer.buttonTitle = "Add";
  // Title "Add" matches button 0, so the response is the first button's even though index 1 is
  // also set.
  answer.button = 1;  // the title wins
  // Each edit finds a control by identifier or by position among the accessory controls, then
  // gives either new text or a checkbox state.
  answer.edits = {{std::nullopt, 0, "1920", std::nullopt},
                  {std::nullopt, 1, "1080", std::nullopt},
                  {std::nullopt, 2, "2", std::nullopt},
                  {"refresh", std::nullopt, "60", std::nullopt},
                  {"hidpi", std::nullopt, std::nullopt, true}};
  sim::queueAlertAnswer(answer);
  EXPECT_EQ(a.runModal(), kAlertFirstButtonReturn);
  EXPECT_EQ(fields[0]->stringValue, "1920");
  EXPECT_EQ(fields[1]->stringValue, "1080");
  EXPECT_EQ(fields[2]->stringValue, "2");
  EXPECT_EQ(fields[3]->stringValue, "60");
  EXPECT_EQ(hidpi->state, ControlState::on);

  auto record = sim::alertsShown().at(0);
  // The plain group view gets no entry; its four fields and the checkbox give five.
  ASSERT_EQ(record.accessory.size(), 5u);
  // Frames are in accessory coordinates: field 1 sits at x 70 inside the group at (10, 20), giving
  // (80, 20, 60, 22).
  EXPECT_EQ(record.accessory[1].frame, Rect::make(80, 20, 60, 22));
  EXPECT_TRUE(record.accessory[1].editable);
  EXPECT_EQ(record.accessory[1].text, "1");  // as shown
  EXPECT_EQ(record.accessory[3].identifier, "refresh");
  EXPECT_EQ(record.accessory[4].kind, "checkbox");
}

// The record shows how each field is aligned, framed and where Tab leads;
// the session may end with a code that is no button's.
TEST_F(Alerts, TheRecordShowsTheFieldsLookAndKeyOrderAndAnAbortIsItsOwnAnswer) {
  Alert a;
  a.addButton("OK");
  auto accessory = std::make_shared<View>(Rect::make(0, 0, 130, 24));
  auto first = TextField::textFieldWithString("16");
  auto label = TextField::labelWithString("by");
  auto second = TextField::textFieldWithString("9");
  first->alignment = TextAlignment::center;
  first->nextKeyView = second;
  for (auto& v : {first, label, second}) accessory->addSubview(v);
  a.accessoryView = accessory;
  sim::AlertAnswer answer;
  // Ends the session with -1001, a code that belongs to none of the buttons; runModal and the
  // record both return it as is.
  answer.modalResponse = -1001;
  sim::queueAlertAnswer(answer);
  EXPECT_EQ(a.runModal(), -1001);

  auto record = sim::alertsShown().at(0);
  EXPECT_EQ(record.response, -1001);
  ASSERT_EQ(record.accessory.size(), 3u);
  EXPECT_EQ(record.accessory[0].alignment, TextAlignment::center);
  // nextKeyView is recorded as the index of the target entry, and second is entry 2.
  EXPECT_EQ(record.accessory[0].nextKeyView, 2u);
  EXPECT_TRUE(record.accessory[0].bordered && record.accessory[0].drawsBackground);
  EXPECT_EQ(record.accessory[1].alignment, TextAlignment::natural);
  // A label is drawn without border or background, unlike the editable field.
  EXPECT_FALSE(record.accessory[1].bordered || record.accessory[1].drawsBackground);
  EXPECT_FALSE(record.accessory[1].nextKeyView);
}

}  // namespace
