// AppKit view-controller stand-in: owns a view that it makes on first use. The
// settings panes derive from it.
#pragma once

#include <memory>
#include <string>

#include "platform/widgets/responder.h"
#include "platform/widgets/view.h"

namespace platform {

class ViewController : public Responder {
 public:
  ~ViewController() override = default;

  // The controller's view, made by loadView and followed by viewDidLoad on first use.
  const std::shared_ptr<View>& view();
  bool isViewLoaded() const { return view_ != nullptr; }
  void setView(std::shared_ptr<View> view) { view_ = std::move(view); }

  std::string identifier;  // the scene identifier it was made from
  std::string title;

 protected:
  // Makes the view; the default is an empty view.
  virtual std::shared_ptr<View> loadView() { return std::make_shared<View>(); }
  virtual void viewDidLoad() {}

 private:
  std::shared_ptr<View> view_;
};

}  // namespace platform
