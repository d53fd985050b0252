// Canonical dumps of menus and view trees, one line per item or view.
#include <cstdio>

#include "platform/sim/widgets.h"
#include "platform/widgets/box.h"
#include "platform/widgets/button.h"
#include "platform/widgets/grid_view.h"
#include "platform/widgets/image_view.h"
#include "platform/widgets/scroll_view.h"
#include "platform/widgets/stack_view.h"

namespace platform::sim {
namespace {

std::string num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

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

std::string stateText(ControlState s) {
  switch (s) {
    case ControlState::on: return "on";
    case ControlState::mixed: return "mixed";
    case ControlState::off: return "off";
  }
  return "off";
}

std::string actionText(const Action& a) { return a ? (a->empty() ? "\"\"" : *a) : "-"; }

void dumpView(const View& v, int depth, std::vector<std::string>& out) {
  std::string line(static_cast<std::size_t>(depth) * 2, ' ');
  const Rect f = v.frame();
  line += v.kind() + " " + num(f.origin.x) + "," + num(f.origin.y) + "," + num(f.size.width) + "," + num(f.size.height);
  if (v.identifier) line += " id=" + *v.identifier;
  if (v.tag != 0) line += " tag=" + std::to_string(v.tag);
  if (auto* b = dynamic_cast<const Button*>(&v)) {
    if (!b->title.empty()) line += " title=" + quoted(b->title);
    if (b->image) line += " image=" + b->image->name;
    if (b->buttonType == ButtonType::checkbox || b->buttonType == ButtonType::radio || b->state != ControlState::off)
      line += " state=" + stateText(b->state);
  } else if (auto* t = dynamic_cast<const TextField*>(&v)) {
    line += " text=" + quoted(t->stringValue);
    if (t->isEditable) line += " editable";
  } else if (auto* s = dynamic_cast<const Slider*>(&v)) {
    line += " value=" + num(s->doubleValue()) + " range=" + num(s->minValue()) + ".." + num(s->maxValue());
    if (s->isVertical) line += " vertical";
  } else if (auto* i = dynamic_cast<const ImageView*>(&v)) {
    if (i->image) line += " image=" + i->image->name;
  } else if (auto* bx = dynamic_cast<const Box*>(&v)) {
    if (!bx->title.empty()) line += " title=" + quoted(bx->title);
  } else if (auto* g = dynamic_cast<const GridView*>(&v)) {
    line += " grid=" + std::to_string(g->numberOfColumns()) + "x" + std::to_string(g->numberOfRows());
  }
  if (auto* p = dynamic_cast<const PopUpButton*>(&v)) line += " selected=" + std::to_string(p->indexOfSelectedItem());
  if (auto* c = dynamic_cast<const Control*>(&v)) {
    if (c->action) line += " action=" + actionText(c->action);
    if (!c->isEnabled) line += " disabled";
  }
  if (v.isHidden()) line += " hidden";
  if (v.alphaValue() < 1) line += " alpha=" + num(v.alphaValue());
  out.push_back(line);
  for (auto& sub : v.subviews()) dumpView(*sub, depth + 1, out);
}

void dumpMenu(const Menu& menu, int depth, std::vector<std::string>& out) {
  const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
  for (auto& item : menu.items()) {
    if (item->isSeparatorItem()) {
      out.push_back(indent + "---" + (item->isHidden ? " hidden" : ""));
      continue;
    }
    std::string line = indent;
    if (item->state == ControlState::on) line += "[on] ";
    if (item->state == ControlState::mixed) line += "[mixed] ";
    line += quoted(item->displayedTitle());
    if (item->tag != 0) line += " tag=" + std::to_string(item->tag);
    if (item->identifier) line += " id=" + *item->identifier;
    if (item->action) line += " action=" + actionText(item->action);
    if (!item->keyEquivalent.empty()) line += " key=" + item->keyEquivalent;
    if (item->image) line += " image=" + item->image->name;
    if (item->hasSubmenu()) line += " submenu";
    if (item->view()) line += " view";
    if (!item->effectiveEnabled() && !item->hasSubmenu()) line += " disabled";
    if (item->isHidden) line += " hidden";
    out.push_back(line);
    if (item->submenu()) dumpMenu(*item->submenu(), depth + 1, out);
    if (item->view()) dumpView(*item->view(), depth + 1, out);
  }
}

}  // namespace

std::vector<std::string> menuDump(const Menu& menu) {
  std::vector<std::string> out;
  dumpMenu(menu, 0, out);
  return out;
}

std::vector<std::string> viewTreeDump(const View& view) {
  std::vector<std::string> out;
  dumpView(view, 0, out);
  return out;
}

}  // namespace platform::sim
