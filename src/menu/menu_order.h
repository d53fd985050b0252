// The order of the devices in the status menu (and in the settings' device
// strip): real displays before the app's virtual displays, then by the
// person's ordering prefix and the name.
#pragma once

namespace orvane {

class Display;
class Dummy;

// A display that is not one of the app's virtual displays comes first; then
// the smaller key (the "orderingString" prefix and the name, upper-cased and
// composed); equal keys by uuid ("-" without one); equal uuids are not ordered.
bool isDisplayOrderedBefore(const Display& a, const Display& b);
// The smaller key (the prefix and the virtual display's name); equal keys by the smaller tag number.
bool isDummyOrderedBefore(const Dummy& a, const Dummy& b);

}  // namespace orvane
