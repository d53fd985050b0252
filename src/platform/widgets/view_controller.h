// AppKit view-controller stand-in (NSViewController): owns a view that it
// makes on first use (viewDidLoad follows once). It is its view's next
// responder and passes on to the view's superview or window. The settings
// panes derive from it.
#pragma once

#include <memory>
#include <string>

#include "platform/widgets/responder.h"
#include "platform/widgets/view.h"

namespace platform {

class ViewController : public Responder, public std::enable_shared_from_this<ViewController> {
 public:
  ~ViewController() override;
  std::string kind() const override { return "viewController"; }

  // The controller's view, made by loadView and followed by viewDidLoad on first use.
  const std::shared_ptr<View>& view();
  bool isViewLoaded() const { return view_ != nullptr; }
  // Sets the view without loading (viewDidLoad is not called for it).
  void setView(std::shared_ptr<View> view);
  int viewDidLoadCount() const { return viewDidLoadCount_; }

  std::string identifier;  // the scene identifier it was made from
  std::string title;
  Size preferredContentSize;

  // Called by the window that shows the view.
  virtual void viewWillAppear() {}
  virtual void viewDidAppear() {}
  virtual void viewWillDisappear() {}

  Responder* nextResponder() const override;

 protected:
  // Makes the view; the default is an empty view.
  virtual std::shared_ptr<View> loadView() { return std::make_shared<View>(); }
  virtual void viewDidLoad() {}

 private:
  std::shared_ptr<View> view_;
  int viewDidLoadCount_ = 0;
};

}  // namespace platform
