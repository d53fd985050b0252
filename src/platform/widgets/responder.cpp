/*
 * Dispatches actions by selector text, trying the object's own handlers before its class table,
 * and passes each unhandled event up the chain of next responders until one takes it or the chain
 * ends.
 */
#include "platform/widgets/responder.h"

namespace platform {

const Responder::ActionTable& Responder::actionTable() const {
  // One function-local static map, shared by every class that declares no table and kept for the
  // run.
  static const ActionTable empty;
  return empty;
}

void Responder::setActionHandler(const Selector& selector, std::function<void(Object* sender)> handler) {
  // An empty function erases the entry, so respondsTo stops answering for that selector unless the
  // class table has it.
  if (handler)
    ownHandlers_[selector] = std::move(handler);
  else
    ownHandlers_.erase(selector);
}

bool Responder::respondsTo(std::string_view selector) const {
  if (selector.empty()) return false;
  return ownHandlers_.contains(selector) || actionTable().contains(selector);
}

bool Responder::perform(std::string_view selector, Object* sender) {
  if (selector.empty()) return false;
  if (auto own = ownHandlers_.find(selector); own != ownHandlers_.end()) {
    auto copy = own->second;  // the handler may replace itself
    copy(sender);
    return true;
  }
  const auto& table = actionTable();
  auto it = table.find(selector);
  if (it == table.end()) return false;
  auto copy = it->second;
  copy(*this, sender);
  return true;
}

void Responder::mouseDown(const WidgetEvent& event) {
  // With no next responder the chain ends here and the event is dropped.
  if (auto* next = nextResponder()) next->mouseDown(event);
}
void Responder::mouseUp(const WidgetEvent& event) {
  if (auto* next = nextResponder()) next->mouseUp(event);
}
void Responder::mouseDragged(const WidgetEvent& event) {
  if (auto* next = nextResponder()) next->mouseDragged(event);
}
void Responder::scrollWheel(const WidgetEvent& event) {
  if (auto* next = nextResponder()) next->scrollWheel(event);
}
void Responder::keyDown(const WidgetEvent& event) {
  if (auto* next = nextResponder()) next->keyDown(event);
}

}  // namespace platform
