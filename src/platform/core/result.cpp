/*
 * Ends the process with a message when a Result is read the wrong way.
 */
#include "platform/core/result.h"

#include "platform/core/detail/fatal.h"

namespace platform::result_support {

void readValueOfFailure(const std::string* why) {
  // The failure's reason follows a colon when there is one.
  core_detail::fatal("the value of a failed result was read" + (why ? ": " + *why : std::string()));
}

void readReasonOfValue() { core_detail::fatal("the reason of a result that holds a value was read"); }

}  // namespace platform::result_support
