#include <cxxabi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>

#include "platform/sim/pictures.h"
#include "platform/sim/view_kinds.h"
#include "platform/sim/widgets.h"
#include "platform/widgets/popup_button.h"
#include "platform/widgets/recording_context.h"
#include "platform/widgets/slider.h"
#include "platform/widgets/text_field.h"
#include "support/fresh_machine.h"

using namespace platform;

namespace {

// The classes the widget kit defines, read from its sources: each name with
// the class it derives from (the first, for a class of several).
std::map<std::string, std::string> kitClasses() {
  const std::regex declaration(R"((?:class|struct)\s+(\w+)(?:\s+final)?\s*:\s*(?:public\s+)?(?:\w+::)*(\w+))");
  std::map<std::string, std::string> bases;
  const auto kit = std::filesystem::path(ORVANE_SOURCE_DIR) / "src" / "platform" / "widgets";
  for (const auto& entry : std::filesystem::recursive_directory_iterator(kit)) {
    const auto extension = entry.path().extension();
    if (extension != ".h" && extension != ".cpp") continue;
    std::ifstream in(entry.path());
    std::smatch m;
    for (std::string line; std::getline(in, line);)
      if ((line.find("class ") != std::string::npos || line.find("struct ") != std::string::npos) &&
          std::regex_search(line, m, declaration))
        bases[m[1]] = m[2];
  }
  return bases;
}

// The class's name without its namespaces ("Box" for platform::Box).
std::string className(const std::type_index& type) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 ? demangled : type.name();
  std::free(demangled);
  const auto colons = name.rfind("::");
  return colons == std::string::npos ? name : name.substr(colons + 2);
}

using ViewKinds = orvane_test::FreshMachine;

// A kind of view the kit gains is drawn and dumped only once the simulation
// says how: each one the kit's sources define has its line in the table.
TEST_F(ViewKinds, EveryKindOfViewTheKitDefinesHasALookAndADump) {
  const auto bases = kitClasses();
  std::set<std::string> views;
  for (const auto& [name, base] : bases) {
    std::string up = name;
    for (int steps = 0; steps < 32 && up != "View" && bases.contains(up); ++steps) up = bases.at(up);
    if (up == "View") views.insert(name);
  }
  views.insert("View");
  ASSERT_TRUE(views.contains("Button") && views.contains("Slider")) << "the kit's classes were not read";
  std::set<std::string> inTable;
  for (const auto& kind : sim::viewKinds()) inTable.insert(className(kind.type));
  std::vector<std::string> missing, unknown;
  std::ranges::set_difference(views, inTable, std::back_inserter(missing));
  std::ranges::set_difference(inTable, views, std::back_inserter(unknown));
  EXPECT_EQ(missing, std::vector<std::string>{}) << "kinds of view the kit defines that the table has no line for";
  EXPECT_EQ(unknown, std::vector<std::string>{}) << "lines of the table for no kind of view of the kit";
}

// The app's own views (subclasses of the kit's) are drawn and dumped as the
// deepest kind of the kit they are.
class AppPopUp : public PopUpButton {
 public:
  using PopUpButton::PopUpButton;
};
class AppSlider : public Slider {};
class AppLabel : public TextField {};
class AppCanvas : public View {};

TEST_F(ViewKinds, AnAppsOwnViewIsDrawnAndDumpedAsTheDeepestKindOfTheKitItIs) {
  auto popUp = std::make_shared<AppPopUp>(Rect::make(0, 0, 120, 22));
  popUp->addItems({"Auto", "Manual"});
  popUp->selectItemAt(1);
  auto slider = std::make_shared<AppSlider>();
  slider->setFrame(Rect::make(0, 0, 100, 21));
  auto label = std::make_shared<AppLabel>();
  label->setFrame(Rect::make(0, 0, 100, 16));
  label->stringValue = "Contrast";
  label->isEditable = false;
  auto canvas = std::make_shared<AppCanvas>();
  canvas->setFrame(Rect::make(0, 0, 10, 10));

  struct Case {
    std::shared_ptr<View> view;
    std::optional<std::string> gridItem;
    std::string dump;
    std::optional<std::string> text;  // what its look writes
  };
  const Case cases[] = {
      {popUp, "popUp \"Manual\" of Auto|Manual", "popUpButton 0,0,120,22 selected=1", "Manual \u25BE"},
      {slider, "slider 0", "slider 0,0,100,21 value=0 range=0..1", std::nullopt},
      {label, "text \"Contrast\"", "textField 0,0,100,16 text=\"Contrast\"", "Contrast"},
      {canvas, std::nullopt, "view 0,0,10,10", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dump);
    EXPECT_EQ(sim::describeGridItem(*c.view), c.gridItem);
    EXPECT_EQ(sim::viewTreeDump(*c.view), std::vector<std::string>{c.dump});
    RecordingContext cx;
    sim::drawViewTree(*c.view, cx);
    std::optional<std::string> text;
    for (const auto& op : cx.ops())
      if (op.kind == DrawOp::Kind::text) text = op.text;
    EXPECT_EQ(text, c.text);
  }
}

}  // namespace
