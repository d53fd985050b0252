// AppKit responder stand-in (NSResponder): the base of views, view
// controllers, windows, window controllers and the application. Each class
// that handles actions exposes a table from selector text to handler;
// events and actions a responder does not take go to its next responder.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/widgets/object.h"
#include "platform/widgets/selector.h"
#include "platform/widgets/widget_event.h"

namespace platform {

class MenuItem;

class Responder : public Object {
 public:
  // A handler of one selector: the receiver and the sender (null for none).
  using Handler = std::function<void(Responder& self, Object* sender)>;
  using ActionTable = std::map<std::string, Handler, std::less<>>;

  std::string kind() const override { return "responder"; }

  // The responder that gets what this one does not handle (none at the end of the chain).
  virtual Responder* nextResponder() const { return nullptr; }

  // The class's selector table; empty unless a class declares one. A subclass
  // that keeps its base's actions builds its table with `extendTable`.
  virtual const ActionTable& actionTable() const;
  // A handler for this one object (a convenience for tests and small owners);
  // it is looked up before the class table. An empty function removes it.
  void setActionHandler(const Selector& selector, std::function<void(Object* sender)> handler);

  // respondsToSelector: the object's own handlers, then its class table. The
  // empty selector is answered by nobody.
  bool respondsTo(std::string_view selector) const;
  // Performs the selector with the sender; false (nothing done) when the
  // object does not respond to it.
  bool perform(std::string_view selector, Object* sender);

  // validateMenuItem: whether an item whose action this object would receive
  // is enabled when its menu enables items automatically.
  virtual bool validateMenuItem(const MenuItem&) const { return true; }

  // Events: each goes to the next responder unless a class takes it.
  virtual void mouseDown(const WidgetEvent& event);
  virtual void mouseUp(const WidgetEvent& event);
  virtual void mouseDragged(const WidgetEvent& event);
  virtual void scrollWheel(const WidgetEvent& event);
  virtual void keyDown(const WidgetEvent& event);

  // First-responder status, asked by the window when it changes its first responder.
  virtual bool acceptsFirstResponder() const { return false; }
  virtual bool becomeFirstResponder() { return true; }
  virtual bool resignFirstResponder() { return true; }

 protected:
  static ActionTable extendTable(const ActionTable& base, ActionTable added) {
    for (auto& [name, handler] : base) added.emplace(name, handler);
    return added;
  }
  // A table entry calling a member function of T that takes the sender.
  template <class T>
  static Handler handler(void (T::*method)(Object* sender)) {
    return [method](Responder& self, Object* sender) { (static_cast<T&>(self).*method)(sender); };
  }

 private:
  std::map<std::string, std::function<void(Object*)>, std::less<>> ownHandlers_;
};

}  // namespace platform
