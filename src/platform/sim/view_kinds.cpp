#include "platform/sim/view_kinds.h"

#include <type_traits>
#include <typeinfo>

#include "platform/widgets/box.h"
#include "platform/widgets/button.h"
#include "platform/widgets/control.h"
#include "platform/widgets/grid_view.h"
#include "platform/widgets/image_view.h"
#include "platform/widgets/popup_button.h"
#include "platform/widgets/scroll_view.h"
#include "platform/widgets/segmented_control.h"
#include "platform/widgets/shortcut_recorder.h"
#include "platform/widgets/slider.h"
#include "platform/widgets/stack_view.h"
#include "platform/widgets/tab_view.h"
#include "platform/widgets/text_field.h"
#include "platform/widgets/visual_effect_view.h"

namespace platform::sim {
namespace {

// How many of `Kinds` the kind `K` derives from, itself left out.
template <class K, class... Kinds>
constexpr int kindsBelow = ((std::is_base_of_v<Kinds, K> && !std::is_same_v<Kinds, K> ? 1 : 0) + ... + 0);

// How many times `K` is among `Kinds`.
template <class K, class... Kinds>
constexpr int timesAmong = ((std::is_same_v<Kinds, K> ? 1 : 0) + ... + 0);

// A line of the table: the kind and its three functions, each of which takes
// the kind itself or a kind it derives from (a shortcut recorder is drawn as
// the button it is).
template <class K, auto draw, auto dump, auto gridItem>
struct Line {
  using Kind = K;
  // Every view is a View; asking the cast would compare a reference's
  // address with null, which an optimising compiler rightly warns of.
  static bool holds(const View& v) {
    if constexpr (std::is_same_v<K, View>)
      return true;
    else
      return dynamic_cast<const K*>(&v) != nullptr;
  }
  static ViewKind make(int depth) {
    return {typeid(K), depth, &holds,
            [](const View& v, GraphicsContext& cx) { draw(static_cast<const K&>(v), cx); },
            [](const View& v, std::string& line) { dump(static_cast<const K&>(v), line); },
            [](const View& v) -> std::optional<std::string> { return gridItem(static_cast<const K&>(v)); }};
  }
};

template <class... Lines>
std::vector<ViewKind> table() {
  static_assert((std::is_base_of_v<View, typename Lines::Kind> && ...), "a kind of the table is a view");
  static_assert(((timesAmong<typename Lines::Kind, typename Lines::Kind...> == 1) && ...),
                "a kind has one line of the table");
  static_assert(timesAmong<View, typename Lines::Kind...> == 1, "every view is at least a View");
  return {Lines::make(kindsBelow<typename Lines::Kind, typename Lines::Kind...>)...};
}

}  // namespace

const std::vector<ViewKind>& viewKinds() {
  // Every kind of view the kit defines, each once; a kind the kit adds gets
  // its line here (a test walks the kit's classes for one left out).
  static const std::vector<ViewKind> kinds =
      table<Line<View, drawNothing, dumpNothing, gridNothing>,
            Line<Control, drawNothing, dumpControl, gridNothing>,
            Line<Box, drawBox, dumpBox, gridBox>,
            Line<Button, drawButton, dumpButton, gridButton>,
            Line<PopUpButton, drawPopUpButton, dumpPopUpButton, gridPopUpButton>,
            Line<ShortcutRecorder, drawButton, dumpButton, gridShortcutRecorder>,
            Line<SegmentedControl, drawSegmentedControl, dumpControl, gridSegmentedControl>,
            Line<Slider, drawSlider, dumpSlider, gridSlider>,
            Line<TextField, drawTextField, dumpTextField, gridTextField>,
            Line<ImageView, drawImageView, dumpImageView, gridNothing>,
            Line<ScrollView, drawScrollView, dumpNothing, gridNothing>,
            Line<ClipView, drawNothing, dumpNothing, gridNothing>,
            Line<StackView, drawNothing, dumpNothing, gridNothing>,
            Line<GridView, drawNothing, dumpGridView, gridNothing>,
            Line<TabView, drawNothing, dumpNothing, gridNothing>,
            Line<VisualEffectView, drawNothing, dumpNothing, gridNothing>>();
  return kinds;
}

const ViewKind& viewKindOf(const View& view) {
  const ViewKind* deepest = nullptr;
  for (const auto& kind : viewKinds()) {
    if (kind.type == typeid(view)) return kind;
    if ((!deepest || kind.depth > deepest->depth) && kind.holds(view)) deepest = &kind;
  }
  return *deepest;  // View's line holds every view
}

}  // namespace platform::sim
