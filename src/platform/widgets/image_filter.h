// Core Image filter stand-in (CIFilter): a filter as views hold it, by its
// name and its numeric inputs ("CIGaussianBlur" with "inputRadius" 5). Nothing
// is filtered; pictures of the simulated Mac ignore it.
#pragma once

#include <map>
#include <string>

namespace platform {

struct ImageFilter {
  std::string name;
  std::map<std::string, double> parameters;

  // "CIGaussianBlur(inputRadius=5)": for dumps.
  std::string description() const;
  bool operator==(const ImageFilter&) const = default;
};

}  // namespace platform
