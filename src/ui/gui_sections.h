// Collapsible sections of a settings pane and the placement of its finished
// grid: a disclosure row opens a section, the pane adds the section's rows
// only while it is expanded, and a closing row ends it. The grid is then put
// in the pane's scroll view and translucent rounded boxes are drawn behind
// the closed (complete) sections.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/pref_key.h"
#include "platform/widgets/grid_view.h"
#include "platform/widgets/scroll_view.h"
#include "platform/widgets/selector.h"

namespace orvane::GUI {

// One collapsible section while the pane builds its grid.
struct SectionRecord {
  // The pane's running height just before the section's disclosure row.
  double top = 0;
  // The section gets no boxes (the kit never sets it).
  bool noBox = false;
  // The running height after the section's closing row; empty while the section is open.
  std::optional<double> bottom{};
};

struct DisclosureRowParams {
  std::string title{};
  PrefKey key = PrefKey::value;
  std::optional<std::string> item{};
  // The expanded state is app-wide (otherwise the device's whose tag number is `tag`).
  bool global = false;
  bool inverted = false;
  std::int64_t tag = 0;
  // The buttons get no tag and the state is app-wide.
  bool noTag = false;
  platform::Action action{};
};

// Adds the disclosure triangle and the bold title of a section (on a
// highlight when expanded), 18 high; appends the section's record and adds
// the row's height to `height`.
void addDisclosureRow(double& height, std::vector<SectionRecord>& sections, platform::GridView& grid,
                      const DisclosureRowParams& row);
// Ends the last section with a 16-high row and records where it ends. It
// follows the disclosure row of that section; without an open section it
// adds the row and logs the fault.
void closeSection(double& height, std::vector<SectionRecord>& sections, platform::GridView& grid);

// Puts `grid` in the document view, `paneMargin` below its top, sizes the
// document (at least `minimumHeight`, else the content and 40 points) and
// scrolls: after a rebuild (a previous grid, which is removed) so that what
// the user saw stays in place, otherwise to the top.
void layoutPaneInScrollView(platform::View& documentView, platform::ScrollView& scrollView,
                            const std::shared_ptr<platform::GridView>& grid,
                            const std::shared_ptr<platform::GridView>& previousGrid, double contentHeight,
                            double minimumHeight);

// Replaces the boxes behind the sections: for each complete section without
// noBox a black box at alpha 0.08 and, inside it, one white box (`solid`)
// or six faint white ones, all below the grid.
void drawSectionBoxes(const std::shared_ptr<platform::GridView>& grid, platform::View& documentView,
                      const std::vector<SectionRecord>& sections, bool solid, double offset);

}  // namespace orvane::GUI
