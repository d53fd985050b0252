// The controls of the key window as the person names them: by identifier,
// else by title, else by a label of their grid row or of the stack view that
// holds them (as a strip's image button with its title under it; not the
// parts of another control, such as a recorder's clear button), else by the
// action they send, else by the name of a button's image. Controls that would
// do the same thing (the same identifier, action and tag, like a section's
// disclosure triangle and its title) count once.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/widgets/control.h"
#include "platform/widgets/window.h"

namespace orvane::console {

// The one control of `window` of the kind asked for that `name` names; null
// when none does, or (with `why` listing them) when several do.
std::shared_ptr<platform::Control> findInWindow(const platform::Window& window, const std::string& name,
                                                const std::function<bool(const platform::Control&)>& isKind,
                                                std::string& why);

}  // namespace orvane::console
