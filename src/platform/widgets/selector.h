// Objective-C selector stand-in: an action is named by its selector text
// ("togglePreference:"). A control or menu item holds an optional selector:
// none means no action at all, "" is the empty selector, which nothing answers.
#pragma once

#include <optional>
#include <string>

namespace platform {

using Selector = std::string;
using Action = std::optional<Selector>;

// The empty selector, as NSSelectorFromString(@"") gives it.
inline Action emptySelector() { return Selector(); }

}  // namespace platform
