// The interface commands on the default machine: windows, the status item's
// menu, and clicks, typing and choices.
#include "console_fixture.h"
#include "platform/sim/widgets.h"
#include "platform/widgets/application.h"
#include "platform/widgets/panel.h"

namespace orvane_test {
namespace {

using namespace platform;

class InterfaceCommands : public ConsoleTest {
 protected:
  void SetUp() override {
    boot(defaultMachine(), /*echoLog=*/false);
    ASSERT_TRUE(step("wait 1.1").empty());
    auto items = sim::statusItems();
    ASSERT_EQ(items.size(), 1u);  // the app's status item exists from start-up
    menu = items[0]->menu;
    ASSERT_NE(menu, nullptr);
  }
  std::shared_ptr<Menu> menu;
  std::vector<std::string> sent;
};

TEST_F(InterfaceCommands, MenuShowsTheStatusMenuAndClickSelectsByPath) {
  // A menu of the test's own items in place of the app's.
  menu->removeAllItems();
  auto catcher = std::make_shared<Panel>(Rect::make(0, 0, 1, 1), WindowStyle::borderless);  // any responder will do
  catcher->setActionHandler("pick:", [&](Object* sender) { sent.push_back(static_cast<MenuItem*>(sender)->title); });
  auto top = menu->addItem("Top item", "pick:");
  top->setTarget(catcher);
  auto more = menu->addItem("More", std::nullopt);
  more->setSubmenu(std::make_shared<Menu>());
  more->submenu()->addItem("Deep item", "pick:")->setTarget(catcher);

  EXPECT_EQ(step("menu"), (std::vector<std::string>{"menu 2 items", "\"Top item\" action=pick:", "\"More\" submenu",
                                                    "  \"Deep item\" action=pick:"}));
  EXPECT_TRUE(menu->isOpen());
  EXPECT_EQ(step("menu close"), std::vector<std::string>{"the menu closed"});
  EXPECT_FALSE(menu->isOpen());
  EXPECT_EQ(step("menu close"), std::vector<std::string>{"the menu is not open"});  // said, not refused
  EXPECT_TRUE(carriedOut(step("click More > Deep item")));
  EXPECT_FALSE(menu->isOpen());
  EXPECT_EQ(step("click More"), refusal("click More", "cannot click \"More\": the item opens a submenu"));
  // A path that names nothing lists the items where it broke.
  EXPECT_EQ(step("click Nothing"),
            refusal("click Nothing", "the menu has no item \"Nothing\" (the menu holds \"Top item\", \"More\")"));
  EXPECT_EQ(step("click More > Nothing"),
            refusal("click More > Nothing", "the menu has no item \"More\" > \"Nothing\" (\"More\" holds \"Deep item\")"));
  EXPECT_EQ(sent, std::vector<std::string>{"Deep item"});
}

// Two items of one title and no header between them: each is named by its
// place, and a title in quotes keeps its " > " and quotes.
TEST_F(InterfaceCommands, ItemsOfOneTitleAreNamedByTheirPlace) {
  menu->removeAllItems();
  auto catcher = std::make_shared<Panel>(Rect::make(0, 0, 1, 1), WindowStyle::borderless);
  auto more = menu->addItem("Say \"hi\" > now", std::nullopt);
  more->setSubmenu(std::make_shared<Menu>());
  for (const char* tag : {"first", "second"}) {
    auto item = more->submenu()->addItem("Same", "pick:");
    item->setTarget(catcher);
    item->identifier = tag;
  }
  catcher->setActionHandler("pick:", [&](Object* sender) { sent.push_back(*static_cast<MenuItem*>(sender)->identifier); });

  const std::string path = "\"Say \\\"hi\\\" > now\" > \"Same\"";
  EXPECT_EQ(step("click " + path),
            refusal("click", "the path " + path + " names 2 items: `click " + path + "#1` or `click " + path + "#2`"));
  EXPECT_EQ(step("click " + path + "#2"), std::vector<std::string>{"clicked " + path + "#2"});
  EXPECT_EQ(step("click \"Say \\\"hi\\\" > now\" > Same#1"), std::vector<std::string>{"clicked " + path + "#1"});
  EXPECT_EQ(sent, (std::vector<std::string>{"second", "first"}));
}

TEST_F(InterfaceCommands, WindowsListTheOpenWindowsAndTheKeyWindowTakesPressTypeAndChoose) {
  auto w = Window::create(Rect::make(100, 200, 300, 150), WindowStyle::titled);
  w->title = "Custom Resolution";
  auto ok = Button::push("Add", "add:");
  auto width = TextField::textFieldWithString("1920");
  width->identifier = "width";
  auto pop = std::make_shared<PopUpButton>();
  pop->identifier = "scale";
  pop->addItems({"1x", "2x"});
  for (auto& v : std::vector<std::shared_ptr<View>>{ok, width, pop}) w->contentView()->addSubview(v);
  for (auto* c : std::vector<Control*>{ok.get(), width.get(), pop.get()})
    c->onAction = [this](Control& c) { sent.push_back(c.kind() + " " + c.stringValue); };
  w->makeKeyAndOrderFront();
  auto overlay = Window::create(Rect::make(0, 0, 1536, 960), WindowStyle::borderless);
  overlay->level = WindowLevel::screenSaver;
  overlay->setAlphaValue(0.5);

  // The app's own colour enforcer window is open from launch on.
  EXPECT_EQ(step("windows"),
            (std::vector<std::string>{
                "window 2 \"Color Enforcer Window\" kind=window level=1000 frame=0,959,1,1 alpha=0.003 visible "
                "collection=17 shadow=yes titlebar=no",
                "window 3 \"Custom Resolution\" kind=window level=0 frame=100,582,300,178 alpha=1 visible key "
                "collection=0 shadow=yes titlebar=yes",
                "window 4 \"\" kind=window level=1000 frame=0,0,1536,960 alpha=0.5 hidden collection=0 shadow=yes "
                "titlebar=no"}));
  EXPECT_TRUE(carriedOut(step("press Add")));
  EXPECT_TRUE(carriedOut(step("type width 2560 px")));
  EXPECT_EQ(width->stringValue, "2560 px");
  EXPECT_TRUE(carriedOut(step("choose scale 2x")));
  EXPECT_EQ(pop->titleOfSelectedItem(), "2x");
  EXPECT_EQ(step("choose scale 3x"), refusal("choose scale 3x", "cannot choose \"3x\" in \"scale\""));
  EXPECT_EQ(step("press Nope"), refusal("press Nope", "no button \"Nope\" in the open menu or the key window"));
  // Its title bar's buttons are there, but the window's style enables none.
  EXPECT_EQ(step("press close"), refusal("press close", "the close button of \"Custom Resolution\" is disabled"));
  EXPECT_EQ(sent, (std::vector<std::string>{"button ", "textField 2560 px", "popUpButton "}));
}

// With no window named and none key, a title-bar button is the front-most
// titled window's of the front-most level; a control character of its title
// (DEL and ESC among them) shows escaped in the answer.
TEST_F(InterfaceCommands, ATitleBarButtonWithNoKeyWindowIsTheFrontWindowsOfTheFrontLevel) {
  const auto titled = WindowStyle::titled | WindowStyle::closable | WindowStyle::miniaturizable;
  auto make = [&](const std::string& title, std::int32_t level) {
    auto window = Window::create(Rect::make(100, 100, 300, 200), titled);
    window->title = title;
    window->level = level;
    window->orderFrontRegardless();
    return window;
  };
  // Ordered front in this order: the floating ones before the normal one.
  auto olderFloating = make("Older floating", WindowLevel::floating);
  auto floating = make(std::string("Floating\x7F\x1B[2J\t"), WindowLevel::floating);
  auto normal = make("Normal", WindowLevel::normal);
  ASSERT_FALSE(Application::shared()->keyWindow());
  const std::string escaped = "\"Floating\\u007F\\u001B[2J\\t\"";
  EXPECT_EQ(step("press minimise"),
            std::vector<std::string>{"pressed the minimise button of " + escaped + "; window " + escaped + " miniaturized"});
  EXPECT_TRUE(floating->isMiniaturized());
  EXPECT_EQ(step("press close"), std::vector<std::string>{"pressed the close button of \"Older floating\"; window "
                                                          "\"Older floating\" closed"});
  EXPECT_EQ(step("press close"),
            std::vector<std::string>{"pressed the close button of \"Normal\"; window \"Normal\" closed"});
  EXPECT_TRUE(olderFloating->isClosed());
  EXPECT_TRUE(normal->isClosed());
  EXPECT_EQ(step("press close"), refusal("press close", "no window with a title bar is on screen (see windows)"));
}

}  // namespace
}  // namespace orvane_test
