// The scenes of the app's "Main" storyboard: the six settings panes, each a
// pane controller whose view the scene builds (a scroll view with its
// document view for the grid panes, the labels and links of the About pane)
// and whose outlets it connects.
#pragma once

namespace orvane {

// Registers the scenes "general", "displays", "appMenu", "keyboard",
// "advanced" and "about" of the storyboard "Main" (again at every launch).
void registerMainScenes();

}  // namespace orvane
