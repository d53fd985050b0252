/*
 * Maps selector text to numbers through one table kept for the run; a SharedAction stores only the
 * number, with 0 meaning no action, and reads the text back through the table.
 */
#include "platform/widgets/selector.h"

#include <functional>

#include "platform/widgets/detail/intern_table.h"

namespace platform {
namespace {

using SelectorTable = widgets_detail::InternTable<Selector, std::hash<Selector>>;

SelectorTable& selectors() {
  // Never deleted, so no destructor ever runs on it and holders read it even during exit.
  static SelectorTable* table = new SelectorTable("selectors");
  return *table;
}

}  // namespace

SharedAction::SharedAction(const Action& action) : number_(action ? selectors().intern(*action) : 0) {}

SharedAction::SharedAction(std::string_view selector) : number_(selectors().intern(Selector(selector))) {}

const Selector* SharedAction::get() const { return number_ ? selectors().at(number_) : nullptr; }

const Selector& SharedAction::value() const {
  if (!number_) throw std::bad_optional_access();
  return *get();
}

}  // namespace platform
