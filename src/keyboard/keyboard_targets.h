// Lookups with which the keyboard's stream and brightness commands follow
// full-screen streams, picture-in-picture windows and mirror sets. Each walks
// the given list in order; the settings are read afresh on every call.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace orvane {

class Display;
using DisplayList = std::vector<std::shared_ptr<Display>>;

// The displays of the list that stream to `display`, that `display` streams
// to, and that `display` mirrors to.
DisplayList displaysStreamingTo(const DisplayList& displays, const Display& display);
DisplayList streamTargetsOf(const DisplayList& displays, const Display& display);
DisplayList mirrorTargetsOf(const DisplayList& displays, const Display& display);

}  // namespace orvane
