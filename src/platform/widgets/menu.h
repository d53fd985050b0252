// AppKit menu stand-in. The menu model (items, submenus, delegates) grows here;
// for now a menu has its title and counts how often it was opened.
#pragma once

#include <string>

namespace platform {

class Menu {
 public:
  explicit Menu(std::string title = "") : title(std::move(title)) {}
  virtual ~Menu() = default;

  std::string title;
  int timesOpened = 0;  // pop-ups and clicks that opened it
};

}  // namespace platform
