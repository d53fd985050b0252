/*
 * Tests how control actions reach a handler: a button with no target hands its action up the
 * responder chain to the first object whose action table answers the selector, and an explicit
 * target takes precedence while it is alive. The same paths are covered from the other side, with
 * unanswered actions recorded by the simulator and empty selectors sending nothing. Clicks also
 * change button state by button type, and a text field sends its action when its editing ends.
 * Catcher and the two controller subclasses answer the selector "doIt:" through static action
 * tables, and Chain builds the window hierarchy they sit in.
 */
#include <gtest/gtest.h>

#include "platform/sim/widgets.h"
#include "platform/widgets/application.h"
#include "platform/widgets/button.h"
#include "platform/widgets/text_field.h"
#include "platform/widgets/view_controller.h"
#include "platform/widgets/window.h"
#include "platform/widgets/window_controller.h"
#include "support/fresh_machine.h"

using namespace platform;

namespace {

// All setup comes from orvane_test::FreshMachine; these tests add none of their own.
class Actions : public orvane_test::FreshMachine {};

// A responder that answers one selector and remembers who sent it.
class Catcher : public Responder {
 public:
  explicit Catcher(std::string name) : name(std::move(name)) {}
  std::string name;
  Object* lastSender = nullptr;
  int calls = 0;
  const ActionTable& actionTable() const override {
    // The table is a function-local static, built once and shared by every Catcher, so each
    // instance answers doIt: and tells instances apart only by its fields.
    static const ActionTable table = {{"doIt:", handler(&Catcher::doIt)}};
    return table;
  }
  void doIt(Object* sender) {
    lastSender = sender;
    ++calls;
  }
};

class CatchingController : public ViewController {
 public:
  int calls = 0;
  bool handles = false;
  const ActionTable& actionTable() const override {
    static const ActionTable table = {{"doIt:", handler(&CatchingController::doIt)}};
    static const ActionTable none;
    // Both tables are static and shared; the per-instance handles flag picks which one is
    // returned, so with handles false the controller has an empty table and the action passes on
    // to the next responder.
    return handles ? table : none;
  }
  void doIt(Object*) { ++calls; }
};

class CatchingWindowController : public WindowController {
 public:
  using WindowController::WindowController;
  int calls = 0;
  bool handles = false;
  // Accumulates the characters of every key event that reaches keyDown, so a test can see which
  // key events climbed this far.
  std::string keys;
  const ActionTable& actionTable() const override {
    static const ActionTable table = {{"doIt:", handler(&CatchingWindowController::doIt)}};
    static const ActionTable none;
    return handles ? table : none;
  }
  void doIt(Object*) { ++calls; }
  void keyDown(const WidgetEvent& e) override { keys += e.characters; }
};

// A window with a controller, a content view controller and a button deep
// inside its view, with no target: who gets the action depends on who answers.
struct Chain {
  // Members are initialised in declaration order, so the window exists before the window
  // controller is built around it on the next line.
  std::shared_ptr<Window> window = Window::create(Rect::make(0, 0, 300, 200), WindowStyle::titled);
  std::shared_ptr<CatchingWindowController> windowController = std::make_shared<CatchingWindowController>(window);
  std::shared_ptr<CatchingController> viewController = std::make_shared<CatchingController>();
  std::shared_ptr<View> inner = std::make_shared<View>(Rect::make(10, 10, 100, 50));
  // A push button with action "doIt:" and no target, so only the chain decides who handles its
  // click.
  std::shared_ptr<Button> button = Button::push("Go", "doIt:");
  std::shared_ptr<Catcher> delegate = std::make_shared<Catcher>("delegate");
  Chain() {
    window->setContentViewController(viewController);
    viewController->view()->addSubview(inner);
    inner->addSubview(button);
    // The application delegate is the last stop of the chain; each new Chain replaces the shared
    // application's delegate with its own Catcher.
    Application::shared()->setDelegate(delegate);
  }
};

TEST_F(Actions, AnActionWithoutTargetWalksTheChainToTheFirstThatAnswers) {
  enum class Answerer { viewController, windowController, delegate };
  for (auto answerer : {Answerer::viewController, Answerer::windowController, Answerer::delegate}) {
    // A fresh Chain per case so every counter starts at zero.
    Chain c;
    c.viewController->handles = answerer == Answerer::viewController;
    c.windowController->handles = answerer == Answerer::windowController;
    // For example, with answerer windowController, the view controller has an empty table and is
    // passed over, the window controller takes the action, and the delegate stays at 0 calls.
    c.button->performClick();
    EXPECT_EQ(c.viewController->calls, answerer == Answerer::viewController ? 1 : 0);
    EXPECT_EQ(c.windowController->calls, answerer == Answerer::windowController ? 1 : 0);
    EXPECT_EQ(c.delegate->calls, answerer == Answerer::delegate ? 1 : 0);
  }
  // Checked after all three cases: in each one some responder answered, so no click was reported
  // as unhandled.
  EXPECT_TRUE(sim::unhandledActions().empty());
}

TEST_F(Actions, TheResponderChainRunsThroughControllersToTheWindow) {
  Chain c;
  // Walks the chain link by link: button, its superview inner, the view controller's own view, the
  // view controller, the window, and last the window controller.
  auto* r = c.button->nextResponder();
  EXPECT_EQ(r, c.inner.get());
  r = r->nextResponder();
  EXPECT_EQ(r, c.viewController->view().get());
  r = r->nextResponder();
  EXPECT_EQ(r, c.viewController.get());
  r = r->nextResponder();
  EXPECT_EQ(r, c.window.get());
  EXPECT_EQ(r->nextResponder(), c.windowController.get());
  // Key events go from the first responder up to the window controller.
  c.window->sendEvent(WidgetEvent::key(0, "a"));
  EXPECT_EQ(c.windowController->keys, "a");
}

TEST_F(Actions, ATargetThatAnswersGetsTheActionWithTheSender) {
  Chain c;
  auto target = std::make_shared<Catcher>("target");
  c.button->setTarget(target);
  c.button->performClick();
  EXPECT_EQ(target->calls, 1);
  // The handler receives the sending button itself as its argument.
  EXPECT_EQ(target->lastSender, c.button.get());
  EXPECT_EQ(c.delegate->calls, 0);
  // The target is weak: once released, the chain takes over.
  target.reset();
  c.button->performClick();
  EXPECT_EQ(c.delegate->calls, 1);
}

TEST_F(Actions, AnActionNobodyHandlesIsReported) {
  Chain c;
  c.button->action = "nobodyKnows:";
  // The identifier shows up in the reported sender string, "button go" below.
  c.button->identifier = "go";
  // With no target, nothing in the chain answers nobodyKnows:, so the send fails and is recorded
  // with hadTarget false; the second send fails too, because the target does not answer the
  // selector, and is recorded with hadTarget true.
  EXPECT_FALSE(c.button->sendAction());
  auto target = std::make_shared<Catcher>("target");
  c.button->setTarget(target);
  EXPECT_FALSE(c.button->sendAction());
  auto unhandled = sim::unhandledActions();
  ASSERT_EQ(unhandled.size(), 2u);
  EXPECT_EQ(unhandled[0].selector, "nobodyKnows:");
  EXPECT_EQ(unhandled[0].sender, "button go");
  EXPECT_FALSE(unhandled[0].hadTarget);
  EXPECT_TRUE(unhandled[1].hadTarget);
  EXPECT_TRUE(loggedContains("Unhandled action nobodyKnows: from button go"));
}

TEST_F(Actions, TheEmptySelectorAndNoActionSendNothing) {
  Chain c;
  // Both an empty selector and an absent action make sendAction return false without reaching the
  // delegate or recording an unhandled action.
  c.button->action = emptySelector();
  EXPECT_FALSE(c.button->sendAction());
  c.button->action.reset();
  EXPECT_FALSE(c.button->sendAction());
  EXPECT_EQ(c.delegate->calls, 0);
  EXPECT_TRUE(sim::unhandledActions().empty());
}

TEST_F(Actions, TerminateIsRecordedAndNeverExits) {
  // No Chain here; clicking a terminate: button only raises the shared application's request count
  // to one, and the test process carries on.
  auto quit = Button::push("Quit", "terminate:");
  quit->performClick();
  EXPECT_EQ(Application::shared()->terminateRequests(), 1);
}

TEST_F(Actions, ClicksFollowTheButtonType) {
  auto parent = std::make_shared<View>();
  // Radio buttons form a group when they share a superview and an action: a and b both send pick:,
  // while other sends else: and stays apart.
  auto a = Button::radio("A", "pick:"), b = Button::radio("B", "pick:"), other = Button::radio("C", "else:");
  auto box = Button::checkbox("Box"), mixed = Button::checkbox("Mixed"), push = Button::push("Push");
  mixed->allowsMixedState = true;
  for (auto& v : {a, b, other, box, mixed, push}) parent->addSubview(v);
  int sent = 0;
  // Every button counts into sent, so the total shows how many clicks actually sent an action.
  for (auto& v : {a, b, other, box, mixed, push}) v->onAction = [&](Control&) { ++sent; };
  other->state = ControlState::on;
  a->performClick();
  b->performClick();  // turns a off: same group
  EXPECT_EQ(a->state, ControlState::off);
  EXPECT_EQ(b->state, ControlState::on);
  EXPECT_EQ(other->state, ControlState::on);  // another action: another group
  box->performClick();
  EXPECT_EQ(box->state, ControlState::on);
  box->performClick();
  EXPECT_EQ(box->state, ControlState::off);
  mixed->performClick();
  // With allowsMixedState, a checkbox goes from off to mixed, and then from mixed to on.
  EXPECT_EQ(mixed->state, ControlState::mixed);
  mixed->performClick();
  EXPECT_EQ(mixed->state, ControlState::on);
  push->performClick();
  EXPECT_EQ(push->state, ControlState::off);
  // Seven sends: a, b, box twice, mixed twice and push once.
  EXPECT_EQ(sent, 7);
  box->isEnabled = false;
  // A disabled button neither changes state nor sends its action, so sent stays at 7.
  box->performClick();
  EXPECT_EQ(box->state, ControlState::off);
  EXPECT_EQ(sent, 7);
}

TEST_F(Actions, EndingEditingByAFirstResponderChangeSendsTheActionOnce) {
  auto window = Window::create(Rect::make(0, 0, 300, 200), WindowStyle::titled);
  auto field = TextField::textFieldWithString("10");
  auto other = TextField::textFieldWithString("20");
  window->contentView()->addSubview(field);
  window->contentView()->addSubview(other);
  std::vector<std::string> sent;
  field->onAction = [&](Control& c) { sent.push_back(c.stringValue); };
  // Becoming first responder starts editing the field.
  ASSERT_TRUE(window->makeFirstResponder(field.get()));
  EXPECT_TRUE(field->isBeingEdited());
  field->editText("42");
  // Moving the first responder to other ends the field's editing, which sends the action with the
  // edited value "42".
  ASSERT_TRUE(window->makeFirstResponder(other.get()));
  EXPECT_FALSE(field->isBeingEdited());
  window->makeFirstResponder(nullptr);
  // Clearing the first responder twice adds nothing, because the field's editing had already
  // ended; sent still holds a single entry.
  window->makeFirstResponder(nullptr);
  EXPECT_EQ(sent, std::vector<std::string>{"42"});
  // Typing and committing with Return sends it once more.
  EXPECT_TRUE(sim::typeInto(*field, "7"));
  EXPECT_EQ(sent, (std::vector<std::string>{"42", "7"}));
  EXPECT_EQ(window->firstResponder(), field.get());
  // A label cannot be typed into.
  auto label = TextField::labelWithString("Name");
  window->contentView()->addSubview(label);
  EXPECT_FALSE(sim::typeInto(*label, "x"));
  // A label is not editable: typing into it fails, and it cannot become first responder.
  EXPECT_FALSE(window->makeFirstResponder(label.get()));
}

}  // namespace
