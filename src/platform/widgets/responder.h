// AppKit responder stand-in: the base of windows and views. Events and actions
// that a responder does not handle go to its next responder.
#pragma once

namespace platform {

class Responder {
 public:
  virtual ~Responder() = default;
  // The responder that gets what this one does not handle (none at the end of the chain).
  virtual Responder* nextResponder() const { return nullptr; }
};

}  // namespace platform
