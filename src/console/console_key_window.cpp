/*
 * Finds the controls and windows the console names, and dumps and compares what a window shows.
 * findInWindow gathers every control under the window's content view and then tries the naming
 * ways one after another: the first way that matches exactly one distinct control gives the
 * answer, and a way that matches several refuses. openWindowNamed and frontTitledWindow pick
 * windows from the open windows. rowChanges compares banners by position, then matches rows by
 * their exact text; within each gap between unchanged rows it pairs removed rows with added ones
 * that keep the same identity and reports those as changed.
 */
#include "console/console_key_window.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "console/console_text.h"
#include "platform/sim/widgets.h"
#include "platform/widgets/button.h"
#include "platform/widgets/grid_view.h"
#include "platform/widgets/settings_window.h"
#include "platform/widgets/stack_view.h"
#include "platform/widgets/text_field.h"

namespace orvane::console {
namespace {


// Depth-first, a view before its subviews, so the controls come in view-tree order, and a
// control's own subviews are searched too (a control inside another is collected as well).
void collect(const std::shared_ptr<platform::View>& view, std::vector<std::shared_ptr<platform::Control>>& out) {
  if (!view) return;
  if (auto control = std::dynamic_pointer_cast<platform::Control>(view)) out.push_back(control);
  for (auto& sub : view->subviews()) collect(sub, out);
}

// The labels beside `control` in the stack view that holds it directly (an
// image button over its title).
std::vector<std::string> stackLabels(const platform::Control& control) {
  // Only non-editable text fields count as labels, so an editable field beside the control is
  // never taken as its name.
  std::vector<std::string> labels;
  auto stack = std::dynamic_pointer_cast<platform::StackView>(control.superview());
  if (!stack) return labels;
  for (auto& view : stack->arrangedSubviews())
    if (auto label = std::dynamic_pointer_cast<platform::TextField>(view); label && !label->isEditable)
      labels.push_back(label->stringValue);
  return labels;
}

// The labels of the grid row that holds `control` (its own cell's excepted),
// or of its stack view.
std::vector<std::string> rowLabels(const platform::Control& control) {
  // The walk climbs from the control to its nearest GridView ancestor; `cellView` ends as the
  // grid's direct subview that holds the control, which is what the grid's cell lookup needs.
  auto cellView = std::const_pointer_cast<platform::View>(control.shared_from_this());
  std::shared_ptr<platform::GridView> grid;
  while (cellView) {
    auto parent = cellView->superview();
    if ((grid = std::dynamic_pointer_cast<platform::GridView>(parent))) break;
    cellView = parent;
  }
  std::vector<std::string> labels;
  // With no grid above the control, the labels come from its stack view instead.
  if (!grid) return stackLabels(control);
  auto cell = grid->cellFor(cellView);
  // A grid subview that sits in no cell gives no labels.
  if (!cell) return labels;
  for (std::size_t c = 0; c < grid->numberOfColumns(); ++c) {
    auto other = grid->cell(c, cell->row);
    // Skips empty cells, every non-head cell of a merged cell (so a merged label counts once) and
    // the control's own cell, whose content is not a label for it.
    if (!other || other->headOfMergedCell() != other || other == cell->headOfMergedCell()) continue;
    if (auto label = std::dynamic_pointer_cast<platform::TextField>(other->contentView); label && !label->isEditable)
      labels.push_back(label->stringValue);
  }
  return labels;
}

bool sameEffect(const platform::Control& a, const platform::Control& b) {
  // Targets are compared as locked pointers, so two controls whose targets are both gone, or both
  // absent, match on that field.
  return a.identifier == b.identifier && a.action == b.action && a.tag == b.tag && a.target.lock() == b.target.lock();
}

}  // namespace

platform::Result<std::shared_ptr<platform::Control>> findInWindow(
    const platform::Window& window, const std::string& name, const std::function<bool(const platform::Control&)>& isKind) {
  std::vector<std::shared_ptr<platform::Control>> all;
  collect(window.contentView(), all);
  // The ways in order: identifier, button title, row or stack label, action, button image name. An
  // earlier way always takes precedence over a later one.
  const std::vector<std::function<bool(const platform::Control&)>> ways = {
      [&](const platform::Control& c) { return c.identifier == name; },
      [&](const platform::Control& c) {
        auto* button = dynamic_cast<const platform::Button*>(&c);
        // An untitled button never matches by title, not even against an empty name.
        return button && !button->title.empty() && button->title == name;
      },
      [&](const platform::Control& c) {
        // A control inside another (a recorder's clear button) is named by its own identifier only.
        if (std::dynamic_pointer_cast<platform::Control>(c.superview())) return false;
        for (auto& label : rowLabels(c))
          if (label == name) return true;
        return false;
      },
      [&](const platform::Control& c) { return c.action && *c.action == name; },
      [&](const platform::Control& c) {
        auto* button = dynamic_cast<const platform::Button*>(&c);
        return button && button->image && button->image->name == name;
      },
  };
  for (auto& names : ways) {
    std::vector<std::shared_ptr<platform::Control>> found;
    for (auto& control : all) {
      // `isKind` filters first; a control that has the same effect as one already found counts
      // once, and the earlier one in view order is kept.
      if (!isKind(*control) || !names(*control)) continue;
      bool repeated = false;
      for (auto& earlier : found) repeated = repeated || sameEffect(*earlier, *control);
      if (!repeated) found.push_back(control);
    }
    // One match answers at once. Several matches refuse without trying the later ways. No match
    // moves on to the next way. For example, a section's disclosure triangle and its title with
    // the same identifier, action and tag match once and are returned.
    if (found.size() == 1) return found.front();
    if (found.size() > 1) {
      std::string why = quotedText(name) + " names " + std::to_string(found.size()) + " controls of the key window:";
      for (auto& control : found)
        why += " [" + platform::sim::describeGridItem(*control).value_or(control->kind()) + "]";
      return platform::failure(why);
    }
  }
  // A null control inside a successful result means no way named a control, which is distinct from
  // the refusal above.
  return nullptr;
}

const TitleBarButton* titleBarButtonNamed(const std::string& name) {
  for (auto& button : kTitleBarButtons)
    if (name == button.name) return &button;
  return nullptr;
}

platform::Result<std::shared_ptr<platform::Window>> openWindowNamed(const std::string& numberOrTitle) {
  const auto open = platform::sim::openWindows();
  for (auto& w : open)
    if (std::to_string(w->windowNumber()) == numberOrTitle) return w;
  std::vector<std::shared_ptr<platform::Window>> titled;
  for (auto& w : open)
    if (w->title == numberOrTitle) titled.push_back(w);
  if (titled.size() == 1) return titled.front();
  if (titled.empty()) return nullptr;
  std::vector<std::string> numbers;
  for (auto& w : titled) numbers.push_back(std::to_string(w->windowNumber()));
  return platform::failure("the title " + quotedText(numberOrTitle) + " names " + std::to_string(titled.size()) +
                           " windows: " + listedText(numbers, " and ") + " (name one by its number, as windows lists it)");
}

std::shared_ptr<platform::Window> frontTitledWindow() {
  std::shared_ptr<platform::Window> front;
  for (auto& w : platform::sim::openWindows()) {
    // Hidden windows and windows without a close button (no title bar) are never in front.
    if (!w->isVisible() || !w->standardWindowButton(platform::WindowButton::close)) continue;
    // A higher level wins; at an equal level the larger order stamp, meaning the window brought
    // forward later, wins.
    if (!front || w->level > front->level || (w->level == front->level && w->orderStamp() > front->orderStamp()))
      front = w;
  }
  return front;
}

std::vector<std::string> windowRows(const platform::Window& window) {
  // For a settings window only the selected pane's view is dumped. With no pane selected, or a
  // pane without a view, the dump falls back to the whole content view.
  if (auto* settings = dynamic_cast<platform::SettingsWindowController*>(window.windowController()))
    if (auto shown = settings->selectedPaneIdentifier())
      for (auto& pane : settings->panes())
        if (pane->paneIdentifier() == *shown)
          if (auto view = pane->paneViewController()->view()) return platform::sim::paneDump(*view);
  if (!window.contentView()) return {};
  return platform::sim::paneDump(*window.contentView());
}

namespace {

// A row line without its number ("\"Label:\" | checkbox ..."), or nothing for
// a line that is no row or a hidden row.
std::optional<std::string> rowKey(const std::string& line) {
  // Hidden rows give no key, so a row that hides counts as removed and a row that shows counts as
  // added.
  if (!line.starts_with("row ") || line.ends_with(" hidden")) return std::nullopt;
  // The search starts past "row ", so the blank it finds is the one after the row number; the key
  // is what follows it.
  const auto blank = line.find(' ', 4);
  if (blank == std::string::npos) return std::nullopt;
  return line.substr(blank + 1);
}

// What makes a row the same row when what it shows changes: its label, and
// the kind and title of its first item ("\"\" | checkbox \"Combined brightness\"").
std::string rowIdentity(const std::string& key) {
  // Example: `"" | checkbox "Combined brightness" on` gives `"" | checkbox "Combined brightness"`.
  // Without " | " the whole key is the identity; without a quoted title the identity ends after
  // the kind.
  const auto bar = key.find(" | ");
  if (bar == std::string::npos) return key;
  std::size_t at = key.find(' ', bar + 3);
  if (at == std::string::npos || at + 1 >= key.size() || key[at + 1] != '"') return key.substr(0, at);
  for (at += 2; at < key.size() && key[at] != '"'; ++at)
    if (key[at] == '\\') ++at;
  // The min keeps an unterminated title within the key.
  return key.substr(0, std::min(at + 1, key.size()));
}

// The longest common run of `a` and `b` by `same`, as the pairs of indexes it matches, in order.
template <class T, class Same>
std::vector<std::pair<std::size_t, std::size_t>> commonRun(const std::vector<T>& a, const std::vector<T>& b, Same same) {
  // length[i][j] holds the longest common run of a[i..] and b[j..]; the table takes
  // (a.size()+1)·(b.size()+1) entries.
  std::vector<std::vector<std::size_t>> length(a.size() + 1, std::vector<std::size_t>(b.size() + 1, 0));
  // `i-- > 0` counts an unsigned index down from size-1 to 0 without wrapping.
  for (std::size_t i = a.size(); i-- > 0;)
    for (std::size_t j = b.size(); j-- > 0;)
      length[i][j] = same(a[i], b[j]) ? length[i + 1][j + 1] + 1 : std::max(length[i + 1][j], length[i][j + 1]);
  std::vector<std::pair<std::size_t, std::size_t>> pairs;
  for (std::size_t i = 0, j = 0; i < a.size() && j < b.size();) {
    // Equal items are always taken. Otherwise the walk steps whichever list keeps the longer run
    // left; on a tie it drops from `a`.
    if (same(a[i], b[j]))
      pairs.emplace_back(i++, j++);
    else if (length[i + 1][j] >= length[i][j + 1])
      ++i;
    else
      ++j;
  }
  return pairs;
}

// `line` points into the dump passed to rowChanges, so a Row is valid only while that vector
// lives.
struct Row {
  std::string key;
  const std::string* line;
};

std::vector<Row> rowsOf(const std::vector<std::string>& lines) {
  std::vector<Row> out;
  for (auto& line : lines)
    if (auto key = rowKey(line)) out.push_back({*key, &line});
  return out;
}

// Walks two lists by their common run: `paired` for each pair, `onlyA` and
// `onlyB` for what lies between, in order.
template <class T, class Same, class Paired, class OnlyA, class OnlyB>
void walk(const std::vector<T>& a, const std::vector<T>& b, Same same, Paired paired, OnlyA onlyA, OnlyB onlyB) {
  std::size_t i = 0, j = 0;
  auto pairs = commonRun(a, b, same);
  // The sentinel pair past both ends makes the loop emit whatever follows the last match; `paired`
  // is not called for it.
  pairs.emplace_back(a.size(), b.size());
  for (auto [pi, pj] : pairs) {
    for (; i < pi; ++i) onlyA(a[i]);
    for (; j < pj; ++j) onlyB(b[j]);
    if (pi < a.size() && pj < b.size()) paired(a[pi], b[pj]);
    // The next gap starts just past the pair handled.
    i = pi + 1, j = pj + 1;
  }
}

// The banner lines of a window's dump (a pane shows at most one, above its rows).
std::vector<std::string> bannersOf(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (auto& line : lines)
    if (line.starts_with("banner ")) out.push_back(line);
  return out;
}

}  // namespace

std::vector<std::string> rowChanges(const std::vector<std::string>& before, const std::vector<std::string>& after) {
  const auto bannersBefore = bannersOf(before), bannersAfter = bannersOf(after);
  std::vector<std::string> out;
  // Banners are matched by position, not by content.
  for (std::size_t i = 0; i < std::max(bannersBefore.size(), bannersAfter.size()); ++i) {
    if (i >= bannersBefore.size())
      out.push_back("banner shown: " + bannersAfter[i]);
    else if (i >= bannersAfter.size())
      out.push_back("banner hidden: " + bannersBefore[i]);
    else if (bannersBefore[i] != bannersAfter[i])
      out.push_back("banner changed: " + bannersAfter[i]);
  }
  const auto a = rowsOf(before), b = rowsOf(after);
  // The rows that stayed as they were, then, between them, the same rows
  // showing something else and the rows removed and added.
  std::vector<Row> removed, added;
  // Within one gap, removed and added rows with the same identity are paired as changed and
  // reported with their new line; the rest are reported as removed or added, in order.
  auto flush = [&] {
    walk(
        removed, added, [](const Row& x, const Row& y) { return rowIdentity(x.key) == rowIdentity(y.key); },
        [&](const Row&, const Row& y) { out.push_back("row changed: " + *y.line); },
        [&](const Row& x) { out.push_back("row removed: " + *x.line); },
        [&](const Row& y) { out.push_back("row added: " + *y.line); });
    removed.clear();
    added.clear();
  };
  // Rows with identical keys are unchanged and say nothing; each one first flushes the gap before
  // it. Before A, B "off", C and after A, B "on", C: the gap holds both B rows, and they pair as
  // "row changed".
  walk(
      a, b, [](const Row& x, const Row& y) { return x.key == y.key; }, [&](const Row&, const Row&) { flush(); },
      [&](const Row& x) { removed.push_back(x); }, [&](const Row& y) { added.push_back(y); });
  // Flushes the gap after the last unchanged row.
  flush();
  return out;
}

}  // namespace orvane::console
