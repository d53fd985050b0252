// A placement on or around a rectangle (where a stream window puts its picture).
#pragma once

#include <string>

namespace orvane {

// Two values are equal when they are the same case.
enum class Direction { unknown, bottom, top, left, right, topLeft, topRight, bottomLeft, bottomRight, center };

// The case name ("topLeft"), as the log shows it.
inline std::string describe(Direction direction) {
  switch (direction) {
    case Direction::unknown: return "unknown";
    case Direction::bottom: return "bottom";
    case Direction::top: return "top";
    case Direction::left: return "left";
    case Direction::right: return "right";
    case Direction::topLeft: return "topLeft";
    case Direction::topRight: return "topRight";
    case Direction::bottomLeft: return "bottomLeft";
    case Direction::bottomRight: return "bottomRight";
    case Direction::center: return "center";
  }
  return "unknown";
}

}  // namespace orvane
