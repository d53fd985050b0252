#include "base/app_state.h"

namespace orvane {

std::shared_ptr<AppState> app;
std::vector<std::shared_ptr<platform::Window>> closedWindows;

}  // namespace orvane
