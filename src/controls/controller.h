// The base class of every control back end. It grows with the controls.
#pragma once

namespace orvane {

class Controller {
 public:
  virtual ~Controller() = default;
};

}  // namespace orvane
