// The built-in display of every Mac model the app knows: the fallback for a
// built-in panel whose native mode the window server does not report.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace orvane {

struct MacParams {
  std::string type;  // model family
  bool isArm = false;
  bool hasBuiltIn = false;
  float builtInSizeInch = 0;
  int pixelsWide = 0;
  int pixelsHigh = 0;
  bool hiDPI = false;
  bool clamshell = false;
};

// Every known model by its identifier ("MacBookPro16,1"); built on first use.
const std::map<std::string, MacParams>& macModelParameters();

// The entry of one model; empty when the model is not listed.
std::optional<MacParams> macModelParameters(const std::string& model);

}  // namespace orvane
