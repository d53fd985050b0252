// Foundation root-object stand-in (NSObject): the base of the kit's reference
// classes, with run-time type checks. Menu items, views, windows and
// controllers are shared references; tests keep and compare them.
#pragma once

#include <memory>
#include <string>

namespace platform {

class Object {
 public:
  virtual ~Object() = default;
  // A short name of the object's class for inspection ("view", "button", ...).
  virtual std::string kind() const { return "object"; }

  // isKindOfClass: true when the object is a T or derives from it.
  template <class T>
  bool isKindOf() const {
    return dynamic_cast<const T*>(this) != nullptr;
  }
};

// The object as a T, or null when it is not one (a checked downcast).
template <class T, class U>
std::shared_ptr<T> objectAs(const std::shared_ptr<U>& object) {
  return std::dynamic_pointer_cast<T>(object);
}
template <class T, class U>
T* objectAs(U* object) {
  return dynamic_cast<T*>(object);
}

}  // namespace platform
