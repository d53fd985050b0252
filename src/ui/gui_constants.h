// The layout constants shared by the status menu and the settings panes.
#pragma once

namespace orvane::GUI {

// Row spacing of every grid; every row builder adds it to the height it returns.
inline constexpr double gridRowSpacing = 6;
// Column spacing of every grid.
inline constexpr double gridColumnSpacing = 10;
// Column widths the panes pass to makeGrid; the first is also where disclosure buttons start.
inline constexpr double gridColumnWidth1 = 280;
inline constexpr double gridColumnWidth2 = 230;
inline constexpr double gridColumnWidth3 = 270;
inline constexpr double gridColumnWidth4 = 9;
// Content width of a settings pane.
inline constexpr double paneContentWidth = 540;
// Width of a pane's scroll document view and of full-width separators.
inline constexpr double paneDocumentWidth = 819;
// Width against which the Displays pane centres its content.
inline constexpr double displaysPaneMinWidth = 828;
// Corner radius of section boxes.
inline constexpr double sectionBoxRadius = 12;
// Top inset of a grid in its document view; a term of the section-box position.
inline constexpr double paneMargin = 20;
// Section boxes span the document less one and a half column spacings on each side, plus 4.
inline constexpr double sectionBoxWidth = paneDocumentWidth - 1.5 * 2 * gridColumnSpacing + 4;
// Size of menu images on systems without system symbols.
inline constexpr double legacyMenuImageSize = 15;
// System font size of small rows and help texts.
inline constexpr double smallFontSize = 11;

// Row heights of checkbox and radio rows, small and normal.
inline constexpr double smallRowHeight = 14;
inline constexpr double normalRowHeight = 16;

}  // namespace orvane::GUI
