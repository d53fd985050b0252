// Canonical dumps of menus and view trees, one line per item or view.
#include <cstdio>
#include <functional>
#include <optional>

#include "platform/sim/view_kinds.h"
#include "platform/sim/widgets.h"
#include "platform/widgets/box.h"
#include "platform/widgets/button.h"
#include "platform/widgets/grid_view.h"
#include "platform/widgets/image_view.h"
#include "platform/widgets/scroll_view.h"
#include "platform/widgets/segmented_control.h"
#include "platform/widgets/shortcut_recorder.h"
#include "platform/widgets/stack_view.h"

namespace platform::sim {
namespace {

std::string num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// Backslash-escapes a double quote or a backslash and writes a newline as the two characters \n;
// every other byte, control characters included, is copied as it is. For example a"b becomes
// "a\"b".
std::string quoted(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out + "\"";
}

// The return after the switch covers a value outside the three named states.
std::string stateText(ControlState s) {
  switch (s) {
    case ControlState::on: return "on";
    case ControlState::mixed: return "mixed";
    case ControlState::off: return "off";
  }
  return "off";
}

// An empty selector is shown as two quote characters so it stays visible on the line; "-" stands
// for no action, though every caller here checks that an action is set first.
std::string actionText(const Action& a) { return a ? (a->empty() ? "\"\"" : *a) : "-"; }

// The line holds two spaces per depth, then kind and frame as x,y,width,height, id, a nonzero tag,
// the kind's own fields from the kind table, filters, hidden, and alpha only below 1; subviews
// follow in their order, one level deeper.
void dumpView(const View& v, int depth, std::vector<std::string>& out) {
  std::string line(static_cast<std::size_t>(depth) * 2, ' ');
  const Rect f = v.frame();
  line += v.kind() + " " + num(f.origin.x) + "," + num(f.origin.y) + "," + num(f.size.width) + "," + num(f.size.height);
  if (v.identifier) line += " id=" + *v.identifier;
  if (v.tag != 0) line += " tag=" + std::to_string(v.tag);
  viewKindOf(v).dumpFields(v, line);
  for (auto& filter : v.backgroundFilters) line += " filter=" + filter.description();
  if (v.isHidden()) line += " hidden";
  if (v.alphaValue() < 1) line += " alpha=" + num(v.alphaValue());
  out.push_back(line);
  for (auto& sub : v.subviews()) dumpView(*sub, depth + 1, out);
}

// Declared ahead because items dump their submenus and menus dump their items.
void dumpMenu(const Menu& menu, int depth, std::vector<std::string>& out, const MenuItemNote& note);

void dumpItem(const MenuItem& item, int depth, std::vector<std::string>& out, const MenuItemNote& note) {
  const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
  // A separator shows only "---" and its hidden flag: no title, no flags and no note.
  if (item.isSeparatorItem()) {
    out.push_back(indent + "---" + (item.isHidden ? " hidden" : ""));
    return;
  }
  std::string line = indent;
  // An off item gets no mark, so lines with and without a mark line up only by indentation.
  if (item.state == ControlState::on) line += "[on] ";
  if (item.state == ControlState::mixed) line += "[mixed] ";
  line += quoted(item.displayedTitle());
  if (item.tag != 0) line += " tag=" + std::to_string(item.tag);
  if (item.identifier) line += " id=" + *item.identifier;
  if (item.action) line += " action=" + actionText(item.action);
  if (!item.keyEquivalent().empty()) line += " key=" + item.keyEquivalent();
  if (item.image) line += " image=" + item.image->name;
  if (item.hasSubmenu()) line += " submenu";
  if (item.view()) line += " view";
  // An item with a submenu never shows "disabled", whatever effectiveEnabled answers.
  if (!item.effectiveEnabled() && !item.hasSubmenu()) line += " disabled";
  if (item.isHidden) line += " hidden";
  // The note's text is appended as it is, so it must bring its own leading space.
  if (note) line += note(item);
  out.push_back(line);
  // The submenu is dumped before the item's view, both one level deeper than the item.
  if (item.submenu()) dumpMenu(*item.submenu(), depth + 1, out, note);
  if (item.view()) dumpView(*item.view(), depth + 1, out);
}

void dumpMenu(const Menu& menu, int depth, std::vector<std::string>& out, const MenuItemNote& note) {
  for (auto& item : menu.items()) dumpItem(*item, depth, out, note);
}

// The flags every control of a grid row shows.
std::string itemFlags(const Control& c) {
  std::string out;
  if (c.identifier) out += " id=" + *c.identifier;
  if (c.tag != 0) out += " tag=" + std::to_string(c.tag);
  if (c.action) out += " action=" + actionText(c.action);
  // These flags close every grid item that uses them, in this fixed order: id, tag, action,
  // disabled, hidden.
  if (!c.isEnabled) out += " disabled";
  if (c.isHidden()) out += " hidden";
  return out;
}

// A button's own fields in the view-tree dump, before those of the control.
void buttonFields(const Button& b, std::string& line) {
  if (!b.title.empty()) line += " title=" + quoted(b.title);
  if (b.image) line += " image=" + b.image->name;
  // Checkboxes and radio buttons always show their state; other buttons show it only when it is
  // not off.
  if (b.buttonType == ButtonType::checkbox || b.buttonType == ButtonType::radio || b.state != ControlState::off)
    line += " state=" + stateText(b.state);
}

}  // namespace

void dumpNothing(const View&, std::string&) {}

// The tail that every control kind's fields end with, after the kind's own fields.
void dumpControl(const Control& c, std::string& line) {
  if (c.action) line += " action=" + actionText(c.action);
  if (!c.isEnabled) line += " disabled";
}

void dumpButton(const Button& b, std::string& line) {
  buttonFields(b, line);
  dumpControl(b, line);
}

void dumpPopUpButton(const PopUpButton& p, std::string& line) {
  buttonFields(p, line);
  // The selected index is written as the pop-up reports it, after the button's title, image and
  // state.
  line += " selected=" + std::to_string(p.indexOfSelectedItem());
  dumpControl(p, line);
}

void dumpTextField(const TextField& t, std::string& line) {
  line += " text=" + quoted(t.stringValue);
  if (t.isEditable) line += " editable";
  dumpControl(t, line);
}

void dumpSlider(const Slider& s, std::string& line) {
  // For example " value=25 range=0..100", each number through num.
  line += " value=" + num(s.doubleValue()) + " range=" + num(s.minValue()) + ".." + num(s.maxValue());
  if (s.isVertical) line += " vertical";
  dumpControl(s, line);
}

void dumpImageView(const ImageView& i, std::string& line) {
  if (i.image) line += " image=" + i.image->name;
  dumpControl(i, line);
}

void dumpBox(const Box& bx, std::string& line) {
  if (!bx.title.empty()) line += " title=" + quoted(bx.title);
}

// Columns come first: a grid of 2 columns and 5 rows shows " grid=2x5".
void dumpGridView(const GridView& g, std::string& line) {
  line += " grid=" + std::to_string(g.numberOfColumns()) + "x" + std::to_string(g.numberOfRows());
}

std::optional<std::string> gridNothing(const View&) { return std::nullopt; }

std::optional<std::string> gridPopUpButton(const PopUpButton& p) {
  std::string items;
  // Titles are joined with '|' unquoted, and only the selected title is quoted: "popUp \"Medium\"
  // of Small|Medium|Large".
  for (auto& title : p.itemTitles()) items += (items.empty() ? "" : "|") + title;
  return "popUp " + quoted(p.titleOfSelectedItem()) + " of " + items + itemFlags(p);
}

std::optional<std::string> gridSegmentedControl(const SegmentedControl& seg) {
  std::string out = "segments";
  for (int i = 0; i < static_cast<int>(seg.segmentCount()); ++i) {
    const auto& segment = seg.segments()[static_cast<std::size_t>(i)];
    // The first segment is preceded by a space, later ones by '|', and the selected one by '*':
    // "segments Day|*Week|Month".
    out += std::string(i ? "|" : " ") + (i == seg.selectedSegment() ? "*" : "") + segment.label;
  }
  return out + itemFlags(seg);
}

std::optional<std::string> gridShortcutRecorder(const ShortcutRecorder& r) {
  // The id shown here is the shortcut name rather than the view's identifier, and itemFlags is not
  // used, so neither tag nor action appears.
  std::string out = "recorder " + quoted(r.title) + (r.isRecording() ? " recording" : "") + " id=" + r.shortcutName();
  if (!r.isEnabled) out += " disabled";
  return r.isHidden() ? out + " hidden" : out;
}

std::optional<std::string> gridButton(const Button& b) {
  const std::string state = b.state == ControlState::on ? "on" : b.state == ControlState::mixed ? "mixed" : "off";
  std::string out;
  // A disclosure button's style wins over its button type: on reads "open", any other state
  // "closed".
  if (b.bezelStyle == BezelStyle::disclosure)
    out = std::string("disclosure ") + (b.state == ControlState::on ? "open" : "closed");
  else if (b.buttonType == ButtonType::checkbox)
    out = "checkbox " + quoted(b.title) + " " + state;
  else if (b.buttonType == ButtonType::radio)
    out = "radio " + quoted(b.title) + " " + state;
  else
    out = "button " + quoted(b.title);
  if (b.image) out += " image=" + b.image->name;
  return out + itemFlags(b);
}

std::optional<std::string> gridTextField(const TextField& t) {
  if (t.isEditable) return "field " + quoted(t.stringValue) + itemFlags(t);
  // A non-editable field whose text is empty or only spaces and newlines shows nothing; a tab
  // counts as text.
  if (t.stringValue.find_first_not_of(" \n") == std::string::npos) return std::nullopt;
  return "text " + quoted(t.stringValue) + itemFlags(t);
}

std::optional<std::string> gridSlider(const Slider& s) { return "slider " + num(s.doubleValue()) + itemFlags(s); }

std::optional<std::string> gridBox(const Box& bx) {
  // Any box at most 1 point high counts as a line, whatever its box type; taller boxes show
  // nothing.
  if (bx.frame().size.height <= 1) return "line";
  return std::nullopt;
}

// Dispatches through the kind table, so a view of the app's own class is shown as its deepest kind
// there.
std::optional<std::string> describeGridItem(const View& v) { return viewKindOf(v).gridItem(v); }

namespace {

// The items of a view and of the views inside it, depth first.
void collectItems(const View& v, std::vector<std::string>& out) {
  // A control that shows an item ends the descent there, so a button's inner views are never
  // listed; a non-control view with an item still has its subviews collected.
  if (auto item = describeGridItem(v)) {
    out.push_back(*item);
    if (dynamic_cast<const Control*>(&v)) return;
  }
  for (auto& sub : v.subviews()) collectItems(*sub, out);
}

std::string joinItems(const std::vector<std::string>& items) {
  std::string out;
  // Items are separated by " ; " with nothing before the first.
  for (auto& item : items) out += (out.empty() ? "" : " ; ") + item;
  return out;
}

// The label of a row: the text of its first cell when that cell is a label of its own.
std::string rowLabel(const GridView& grid, std::size_t row) {
  // Column 0's cell must head its own merged cell, hold a view, and not be merged into column 1;
  // its content must be a non-editable text field. Any other case answers "", and then column 0 is
  // dumped like the other cells.
  auto cell = grid.cell(0, row);
  if (!cell || cell->headOfMergedCell() != cell || !cell->contentView) return "";
  if (auto next = grid.cell(1, row); next && next->headOfMergedCell() == cell) return "";
  auto* label = dynamic_cast<const TextField*>(cell->contentView.get());
  return label && !label->isEditable ? label->stringValue : "";
}

void depthFirst(const std::shared_ptr<View>& v, const std::function<bool(const std::shared_ptr<View>&)>& visit) {
  // A visit that answers true stops the descent into that view's subviews only; its siblings are
  // still visited.
  if (!v || visit(v)) return;
  for (auto& sub : v->subviews()) depthFirst(sub, visit);
}

}  // namespace

std::vector<std::string> gridDump(const GridView& grid) {
  std::vector<std::string> out;
  for (std::size_t r = 0; r < grid.numberOfRows(); ++r) {
    const std::string label = rowLabel(grid, r);
    std::vector<std::string> items;
    for (std::size_t c = 0; c < grid.numberOfColumns(); ++c) {
      auto cell = grid.cell(c, r);
      // Only the head of a merged cell is dumped, so merged content appears once per row.
      if (!cell || cell->headOfMergedCell() != cell || !cell->contentView) continue;
      // The label already stands in quotes before "|", so its cell is not listed again.
      if (c == 0 && !label.empty()) continue;
      collectItems(*cell->contentView, items);
    }
    // For example: row 0 "Name" | field "Ann" id=name.
    std::string line = "row " + std::to_string(r) + " " + quoted(label) + " |";
    if (!items.empty()) line += " " + joinItems(items);
    if (auto row = grid.row(r); row && row->isHidden) line += " hidden";
    out.push_back(line);
  }
  return out;
}

namespace {

std::string frameText(const Rect& f) {
  return num(f.origin.x) + "," + num(f.origin.y) + "," + num(f.size.width) + "," + num(f.size.height);
}

// A scroll view of the pane that holds no grid (a strip of entries): where
// its content lies in the document and how far it is scrolled; then each
// stack view of the content (an entry) with what it shows, "marked" when a
// view of the content lies under it (a selection mark); then the controls
// laid over the scroll view itself.
void stripDump(const ScrollView& scroll, std::vector<std::string>& out) {
  // A scroll view without a document view adds no lines, not even the lines for controls laid over
  // it.
  auto document = scroll.documentView();
  if (!document) return;
  for (auto& content : document->subviews()) {
    // Every direct subview of the document is a content; "scrolled" is the x origin of the content
    // view's bounds.
    out.push_back("strip content=" + frameText(content->frame()) + " document=" + num(document->frame().size.width) +
                  " scrolled=" + num(scroll.contentView()->bounds().origin.x));
    int index = 0;
    for (auto& entry : content->subviews()) {
      // Only stack views are entries, and the index counts entries alone.
      if (!dynamic_cast<const StackView*>(entry.get())) continue;
      const Rect e = entry->frame();
      bool marked = false;
      for (auto& other : content->subviews()) {
        const Rect o = other->frame();
        const double middle = o.minX() + o.size.width / 2;
        // Another view is a mark when it lies wholly below the entry and its horizontal middle
        // falls within the entry's x range: for an entry spanning x 0 to 80 and y 20 to 60, a view
        // at x 30 to 50 and y 0 to 4 has maxY 4, at most 20, and middle 40, so the entry is
        // marked.
        if (other != entry && o.maxY() <= e.minY() && middle >= e.minX() && middle <= e.maxX()) marked = true;
      }
      std::vector<std::string> items;
      collectItems(*entry, items);
      out.push_back("entry " + std::to_string(index++) + " x=" + num(e.origin.x) + (marked ? " marked" : "") + " | " +
                    joinItems(items));
    }
  }
  // Only the scroll view's direct subviews count as laid over it.
  for (auto& over : scroll.subviews())
    if (auto item = describeGridItem(*over)) out.push_back("over | " + *item);
}

}  // namespace

std::vector<std::string> paneDump(const View& paneView) {
  // shared_from_this requires the pane to be owned by a shared_ptr; the cast only fits the walk's
  // signature.
  auto pane = std::const_pointer_cast<View>(paneView.shared_from_this());
  std::shared_ptr<GridView> grid;
  std::vector<std::shared_ptr<ScrollView>> strips;
  // Any scroll view with a document ends the descent, so nothing inside it is searched. Only the
  // first grid found is kept, and a later scroll view holding another grid is dumped as a strip.
  depthFirst(pane, [&](const std::shared_ptr<View>& v) {
    auto scroll = std::dynamic_pointer_cast<ScrollView>(v);
    if (!scroll || !scroll->documentView()) return false;
    bool holdsGrid = false;
    for (auto& sub : scroll->documentView()->subviews())
      if (auto g = std::dynamic_pointer_cast<GridView>(sub); g && !grid) grid = g, holdsGrid = true;
    if (!holdsGrid) strips.push_back(scroll);
    return true;
  });
  std::vector<std::string> out;
  // Strip lines come first, then banners, then grid rows, then boxes.
  for (auto& strip : strips) stripDump(*strip, out);
  // Coloured banners laid over the pane itself (custom boxes among the pane
  // view's own subviews), with what they hold.
  for (auto& sub : paneView.subviews()) {
    auto* banner = dynamic_cast<const Box*>(sub.get());
    // Only visible custom boxes that are direct subviews of the pane are banners.
    if (!banner || banner->boxType != BoxType::custom || banner->isHidden()) continue;
    std::vector<std::string> items;
    for (auto& inside : banner->subviews()) collectItems(*inside, items);
    out.push_back("banner fill=" + (banner->fillColor ? banner->fillColor->description() : std::string("none")) +
                  " frame=" + frameText(banner->frame()) + " | " + joinItems(items));
  }
  // Without a grid, the result is the pane's items alone, depth first.
  if (!grid) {
    std::vector<std::string> items;
    collectItems(paneView, items);
    return items;
  }
  auto rows = gridDump(*grid);
  out.insert(out.end(), rows.begin(), rows.end());
  // The boxes behind the grid (the views below it in the document): each
  // outermost box once, with the rows whose middle it covers and how many
  // boxes are stacked in it.
  auto document = grid->superview();
  const Rect g = grid->frame();
  struct Drawn {
    Rect frame;
    int layers = 1;
  };
  std::vector<Drawn> boxes;
  for (auto& sub : document->subviews()) {
    // Subviews come back to front, so those before the grid lie behind it.
    if (sub == grid) break;  // only what lies behind the grid
    const Rect f = sub->frame();
    bool nested = false;
    // A view wholly inside an outer box already kept adds a layer to the first such box;
    // containment is checked only against the boxes kept so far.
    for (auto& outer : boxes)
      if (f.minX() >= outer.frame.minX() && f.maxX() <= outer.frame.maxX() && f.minY() >= outer.frame.minY() &&
          f.maxY() <= outer.frame.maxY()) {
        ++outer.layers;
        nested = true;
        break;
      }
    if (!nested) boxes.push_back({f});
  }
  for (auto& box : boxes) {
    std::optional<std::size_t> first, last;
    for (std::size_t r = 0; r < grid->numberOfRows(); ++r) {
      auto span = grid->rowSpan(r);
      // The row's span is measured down from the grid's top edge: with the grid's maxY at 300 and
      // a span of offset 40 and height 20, the middle is 250.
      const double middle = g.maxY() - span->first - span->second / 2;
      if (middle >= box.frame.minY() && middle <= box.frame.maxY()) {
        if (!first) first = r;
        last = r;
      }
    }
    // "none" when no row's middle falls within the box.
    std::string rows = first ? std::to_string(*first) + "-" + std::to_string(*last) : std::string("none");
    // The count includes the outer box itself, so a box with nothing nested in it shows boxes=1.
    out.push_back("box rows " + rows + " frame=" + num(box.frame.origin.x) + "," + num(box.frame.origin.y) + "," +
                  num(box.frame.size.width) + "," + num(box.frame.size.height) + " boxes=" + std::to_string(box.layers));
  }
  return out;
}

// Top-level items start at depth 0, without indentation.
std::vector<std::string> menuDump(const Menu& menu, const MenuItemNote& note) {
  std::vector<std::string> out;
  dumpMenu(menu, 0, out, note);
  return out;
}

std::vector<std::string> menuItemDump(const MenuItem& item, const MenuItemNote& note) {
  std::vector<std::string> out;
  dumpItem(item, 0, out, note);
  return out;
}

std::vector<std::string> viewTreeDump(const View& view) {
  std::vector<std::string> out;
  dumpView(view, 0, out);
  return out;
}

}  // namespace platform::sim
