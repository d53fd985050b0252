#include "menu/stream_submenus.h"

namespace orvane {

std::shared_ptr<platform::MenuItem> makeMirrorSubmenu(const std::shared_ptr<Display>&) { return nullptr; }
std::shared_ptr<platform::MenuItem> makeStreamSubmenu(const std::shared_ptr<Display>&) { return nullptr; }
std::shared_ptr<platform::MenuItem> makePipSubmenu(const std::shared_ptr<Display>&) { return nullptr; }

}  // namespace orvane
