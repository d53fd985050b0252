#include "platform/widgets/view_controller.h"

namespace platform {

const std::shared_ptr<View>& ViewController::view() {
  if (!view_) {
    view_ = loadView();
    if (!view_) view_ = std::make_shared<View>();
    viewDidLoad();
  }
  return view_;
}

}  // namespace platform
