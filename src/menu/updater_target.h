// The receiver of the status menu's "checkForUpdates:" (the update button and
// the tools section's item): it hands the check to the application
// delegate's updater controller, which starts a check the person sees.
#pragma once

#include <memory>

#include "platform/widgets/responder.h"

namespace orvane {

class UpdaterTarget : public platform::Responder {
 public:
  std::string kind() const override { return "updaterTarget"; }
  const ActionTable& actionTable() const override;
};

// The one target, created on first use.
std::shared_ptr<UpdaterTarget> updaterTarget();

}  // namespace orvane
