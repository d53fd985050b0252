// The tools section: the last block of the status menu before the bottom
// row, with its "Tools" header and, while expanded, the tools' items and a
// more-options row. Also the size of the menu's round icon buttons.
#pragma once

namespace orvane {

// Side of the icon buttons of the headers and the bottom row (the bottom row
// is this plus 15 high), and their offset.
inline constexpr double menuIconButtonSize = 20.0;
inline constexpr double menuIconButtonInset = 3.0;

// Appends the section's items to menuItems() and its views to menuViews();
// answers whether the section shows only its header ("isToolsMenuCollapsed").
bool makeToolsSection(bool noUpperBorder);

}  // namespace orvane
