/*
 * Comparators that order displays and virtual displays for the menu. Both build a key from the
 * device's orderingString preference followed by its name, passed through menuSortKey, and break
 * ties by uuid or by tag number.
 */
#include "menu/menu_order.h"

#include <string>

#include "base/sort_key.h"
#include "display/display.h"
#include "virtual/dummy.h"

namespace orvane {
namespace {

std::string orderKey(const Device& device, const std::string& name) {
  // A missing prefix counts as empty, so devices without one are ordered by name alone.
  return menuSortKey(device.prefsString(PrefKey::orderingString).value_or("") + name);
}

}  // namespace

bool isDisplayOrderedBefore(const Display& a, const Display& b) {
  // When exactly one of the two is virtual, a comes first only if it is the real display.
  if (a.isDummy != b.isDummy) return !a.isDummy;
  const std::string keyA = orderKey(a, a.name);
  const std::string keyB = orderKey(b, b.name);
  // A missing uuid compares as "-".
  if (keyA == keyB) return a.uuid.value_or("-") < b.uuid.value_or("-");
  return keyA < keyB;
}

bool isDummyOrderedBefore(const Dummy& a, const Dummy& b) {
  const std::string keyA = orderKey(a, a.name());
  const std::string keyB = orderKey(b, b.name());
  if (keyA == keyB) return a.tagNumber < b.tagNumber;
  return keyA < keyB;
}

}  // namespace orvane
