/*
 * Drives menus through the simulator, with a recorder acting as delegate for both the menu and the
 * application and as the target of act: actions. The tests check which items can be selected and
 * the reason each refusal gives. They check the order of open, close and action events, including
 * actions from buttons inside an item's view. They also cover an item belonging to only one menu,
 * 64-bit tags, pop-up selection, the text dump, status-item pop-ups and the computed menu size.
 */
#include <gtest/gtest.h>

#include "platform/sim/widgets.h"
#include "platform/widgets/application.h"
#include "platform/widgets/popup_button.h"
#include "platform/widgets/status_item.h"
#include "support/fresh_machine.h"
#include "support/results.h"

using namespace platform;

namespace {

class Menus : public orvane_test::FreshMachine {};

// Records the delegate calls and, for each action, whether the menu was still open.
class Recorder : public Responder, public MenuDelegate {
 public:
  // Delegate and action calls in the order they arrived; the tests compare the whole list at once.
  std::vector<std::string> events;
  // The menu whose open state act reports; it must be set before any action arrives, because act
  // dereferences it without a check.
  std::shared_ptr<Menu> watched;
  const ActionTable& actionTable() const override {
    // The only selector this responder answers. An item whose action names another selector, such
    // as nobody:, finds no handler here.
    static const ActionTable table = {{"act:", handler(&Recorder::act)}};
    return table;
  }
  void act(Object* sender) {
    // The sender may be a menu item or a button; the title comes from whichever cast succeeds, or
    // is "?" when neither does.
    auto* item = dynamic_cast<MenuItem*>(sender);
    auto* button = dynamic_cast<Button*>(sender);
    events.push_back(std::string("act ") + (item ? item->title : button ? button->title : "?") +
                     (watched->isOpen() ? " (open)" : " (closed)"));
  }
  void menuWillOpen(Menu&) override { events.push_back("willOpen"); }
  void menuDidClose(Menu&) override { events.push_back("didClose"); }
};

struct Fixture {
  std::shared_ptr<Menu> menu = std::make_shared<Menu>();
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
  Fixture() {
    recorder->watched = menu;
    menu->setDelegate(recorder);
    // Items made with add get no target, yet the tests expect their act: calls to arrive in
    // events; the recorder is also the application's delegate.
    Application::shared()->setDelegate(recorder);
  }
  std::shared_ptr<MenuItem> add(const std::string& title, Action action = "act:") {
    return menu->addItem(title, std::move(action));
  }
};

TEST_F(Menus, OnlyAVisibleEnabledPlainItemWithAnActionCanBeSelected) {
  Fixture f;
  auto plain = f.add("Plain");
  auto hidden = f.add("Hidden");
  hidden->isHidden = true;
  // An empty selector is refused for the same reason as no action at all.
  auto emptySel = f.add("Empty", emptySelector());
  auto noAction = f.add("None", std::nullopt);
  // No responder answers nobody:, so automatic enabling reports the item as disabled.
  auto unanswered = f.add("Unanswered", "nobody:");
  auto sub = f.add("Sub");
  sub->setSubmenu(std::make_shared<Menu>("Sub"));
  auto withView = f.add("View");
  withView->setView(std::make_shared<View>(Rect::make(0, 0, 100, 30)));
  auto separator = MenuItem::separator();
  f.menu->addItem(separator);

  struct Case {
    std::shared_ptr<MenuItem> item;
    const char* why;
  };
  // The menu has to be open first, otherwise every case would be refused with "the menu is not
  // open".
  sim::openMenu(f.menu);
  for (auto& c : std::vector<Case>{{hidden, "the item is hidden"},
                                   {emptySel, "the item has no action"},
                                   {noAction, "the item has no action"},
                                   {unanswered, "the item is disabled"},
                                   {sub, "the item opens a submenu"},
                                   {withView, "the item shows a view; click inside it instead"},
                                   {separator, "a separator cannot be selected"}}) {
    const auto refused = sim::selectItem(c.item);
    EXPECT_FALSE(refused) << c.item->title;
    EXPECT_EQ(orvane_test::reasonOf(refused), c.why) << c.item->title;
  }
  // Refusals do not close the menu.
  EXPECT_TRUE(f.menu->isOpen());

  // Without automatic enabling, the item's own flag decides.
  f.menu->autoenablesItems = false;
  plain->isEnabled = false;
  const auto disabled = sim::selectItem(plain);
  EXPECT_FALSE(disabled);
  EXPECT_EQ(orvane_test::reasonOf(disabled), "the item is disabled");
  plain->isEnabled = true;
  EXPECT_TRUE(orvane_test::succeeded(sim::selectItem(plain)));
  // willOpen comes from openMenu, and didClose comes before the action, so the action already sees
  // the menu closed.
  EXPECT_EQ(f.recorder->events, (std::vector<std::string>{"willOpen", "didClose", "act Plain (closed)"}));
  // A closed menu offers nothing to select.
  const auto closed = sim::selectItem(plain);
  EXPECT_FALSE(closed);
  EXPECT_EQ(orvane_test::reasonOf(closed), "the menu is not open");
}

TEST_F(Menus, SelectingClosesTheMenuFirstAButtonInAnItemViewDoesNot) {
  Fixture f;
  auto item = f.add("Slider row", std::nullopt);
  auto row = std::make_shared<View>(Rect::make(0, 0, 260, 30));
  auto button = Button::push("Mute", "act:");
  button->identifier = "mute";
  row->addSubview(button);
  item->setView(row);
  auto sub = f.add("More", std::nullopt);
  sub->setSubmenu(std::make_shared<Menu>("More"));
  sub->submenu()->addItem("Deep", "act:");

  sim::openMenu(f.menu);
  EXPECT_EQ(button->enclosingMenuItem(), item.get());
  // Clicking the button inside the item's view runs its action but leaves the menu open, as "act
  // Mute (open)" shows.
  EXPECT_TRUE(orvane_test::succeeded(sim::clickInItemView(item, "mute")));
  EXPECT_TRUE(f.menu->isOpen());
  // Selecting an item in a submenu closes the menu tree once, and only after that does the action
  // run.
  EXPECT_TRUE(orvane_test::succeeded(sim::selectItem(sim::itemAtPath(f.menu, "More > Deep"))));
  EXPECT_EQ(f.recorder->events,
            (std::vector<std::string>{"willOpen", "act Mute (open)", "didClose", "act Deep (closed)"}));
  EXPECT_FALSE(sub->submenu()->isOpen());
}

TEST_F(Menus, AnItemBelongsToOneMenu) {
  Fixture f;
  auto item = f.add("Once");
  auto other = std::make_shared<Menu>("Other");
  // The item is still in f.menu, so this add is refused, logged, and leaves the other menu empty.
  EXPECT_FALSE(other->addItem(item));
  EXPECT_EQ(other->numberOfItems(), 0u);
  EXPECT_TRUE(loggedContains("already in another menu"));
  f.menu->removeItem(item);
  EXPECT_EQ(item->menu(), nullptr);
  // An index beyond the item count is accepted; the item simply lands in the empty menu.
  EXPECT_TRUE(other->insertItem(item, 5));
  EXPECT_EQ(item->menu(), other);
  auto copy = other->items();
  other->removeAllItems();
  EXPECT_EQ(copy.size(), 1u);  // the copy keeps what the menu had
  // removeAllItems detaches each item from its menu.
  EXPECT_EQ(item->menu(), nullptr);
}

TEST_F(Menus, WideTagsSurviveTheRoundTrip) {
  Fixture f;
  // Values beyond 32 bits, a negative one and one three above the int64 minimum; each must come
  // back unchanged from lookups and through a sender's tag.
  const std::int64_t bit52 = (std::int64_t{1} << 52) + 7;
  const std::int64_t negative = -(std::int64_t{1} << 40);
  const std::int64_t bit63 = std::numeric_limits<std::int64_t>::min() + 3;
  for (auto tag : {bit52, negative, bit63}) {
    auto item = f.add("Tag " + std::to_string(tag));
    item->tag = tag;
    auto view = std::make_shared<View>();
    view->tag = tag;
    EXPECT_EQ(f.menu->itemWithTag(tag), item);
    EXPECT_EQ(view->viewWithTag(tag), view);
  }
  std::vector<std::int64_t> seen;
  auto catcher = std::make_shared<Recorder>();
  catcher->watched = f.menu;
  // The handler reads the tag from the sending item, so seen shows what the action actually
  // delivered.
  catcher->setActionHandler("tagged:", [&](Object* sender) { seen.push_back(dynamic_cast<MenuItem*>(sender)->tag); });
  for (auto& item : f.menu->items()) {
    item->action = "tagged:";
    item->setTarget(catcher);
    // Selecting closes the menu, so it is reopened before each item.
    sim::openMenu(f.menu);
    EXPECT_TRUE(orvane_test::succeeded(sim::selectItem(item)));
  }
  EXPECT_EQ(seen, (std::vector<std::int64_t>{bit52, negative, bit63}));
}

TEST_F(Menus, PopUpSelectionByTagLeavesNothingSelectedWithoutAMatch) {
  PopUpButton popUp;
  popUp.addItems({"Red", "Green", "Blue"});
  popUp.itemAt(1)->tag = 20;
  popUp.itemAt(2)->tag = -3;
  // A new pop-up starts with its first item selected.
  EXPECT_EQ(popUp.indexOfSelectedItem(), 0);
  EXPECT_TRUE(popUp.selectItemWithTag(-3));
  EXPECT_EQ(popUp.titleOfSelectedItem(), "Blue");
  EXPECT_FALSE(popUp.selectItemWithTag(99));
  // A failed tag search clears the selection to -1 instead of keeping the previous choice.
  EXPECT_EQ(popUp.indexOfSelectedItem(), -1);
  EXPECT_EQ(popUp.selectedItem(), nullptr);

  std::vector<std::string> chosen;
  popUp.onAction = [&](Control& c) { chosen.push_back(static_cast<PopUpButton&>(c).titleOfSelectedItem()); };
  EXPECT_TRUE(sim::choose(popUp, "Green"));
  // No item has this title, so nothing is chosen and the action does not run.
  EXPECT_FALSE(sim::choose(popUp, "Purple"));
  EXPECT_EQ(chosen, std::vector<std::string>{"Green"});
  // The chosen item is marked on.
  EXPECT_EQ(popUp.itemAt(1)->state, ControlState::on);
}

TEST_F(Menus, TheDumpShowsEveryItemOnItsLine) {
  Fixture f;
  auto on = f.add("Brightness");
  on->state = ControlState::on;
  on->tag = 5;
  on->identifier = "brightness";
  on->setKeyEquivalent("b");
  on->image = Image::symbol("sun.max");
  f.menu->addItem(MenuItem::separator());
  auto more = f.add("More", std::nullopt);
  more->setSubmenu(std::make_shared<Menu>());
  more->submenu()->addItem("Inner", emptySelector());
  auto row = f.add("", std::nullopt);
  auto view = std::make_shared<View>(Rect::make(0, 0, 260, 30));
  auto slider = Slider::make(0.5, 0, 1, nullptr, "act:");
  slider->identifier = "level";
  view->addSubview(slider);
  row->setView(view);
  f.add("Quit", "terminate:")->setKeyEquivalent("q");

  // Each line gives the state, the quoted title, then tag, id, action, key and image. Submenu and
  // view contents are indented two spaces per level, and a separator is ---. An empty selector
  // prints as action="" and is disabled, and the view row with no action is shown disabled.
  EXPECT_EQ(sim::menuDump(*f.menu),
            (std::vector<std::string>{
                "[on] \"Brightness\" tag=5 id=brightness action=act: key=b image=sun.max",
                "---",
                "\"More\" submenu",
                "  \"Inner\" action=\"\" disabled",
                "\"\" view disabled",
                "  view 0,0,260,30",
                "    slider 0,0,100,28 id=level value=0.5 range=0..1 action=act:",
                "\"Quit\" action=terminate: key=q",
            }));
}

TEST_F(Menus, StatusItemOpensItsMenuAndTheMenuCountsCancels) {
  Fixture f;
  auto item = StatusItem::create();
  item->menu = f.menu;
  EXPECT_TRUE(item->popUpMenu());
  EXPECT_TRUE(f.menu->isOpen());
  // cancelTracking closes the menu and sends didClose as a normal close does.
  f.menu->cancelTracking();
  EXPECT_FALSE(f.menu->isOpen());
  item->popUpMenu();
  f.menu->cancelTrackingWithoutAnimation();
  // Each cancel kind is counted separately, one call each.
  EXPECT_EQ(f.menu->cancelTrackingCalls(), 1);
  EXPECT_EQ(f.menu->cancelTrackingWithoutAnimationCalls(), 1);
  // timesOpened counts both pop-ups, so it is not reset by cancelling.
  EXPECT_EQ(f.menu->timesOpened, 2);
  EXPECT_EQ(f.recorder->events, (std::vector<std::string>{"willOpen", "didClose", "willOpen", "didClose"}));
}

TEST_F(Menus, SizeIsComputedFromTheItemsUnlessSet) {
  Fixture f;
  f.add("A title of twenty-six char");
  f.menu->addItem(MenuItem::separator());
  auto row = f.add("", std::nullopt);
  row->setView(std::make_shared<View>(Rect::make(0, 0, 300, 40)));
  f.add("Hidden")->isHidden = true;
  // The 300-wide view row sets the width. The height is the written sum, whose 40 matches the view
  // row; the hidden item adds nothing.
  EXPECT_EQ(f.menu->size(), (Size{300, 10 + 22 + 11 + 40}));
  f.menu->sizeOverride = Size{120, 80};
  // An override replaces the computed size entirely.
  EXPECT_EQ(f.menu->size(), (Size{120, 80}));
}

}  // namespace
