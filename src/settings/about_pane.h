// The About pane: the app's name, version and build, its copyright line with
// the current year and its web address, and links to its web page, licence
// terms and privacy policy. Its labels come from the scene and are filled
// once, when its view loads, from the app's bundle information.
#pragma once

#include <memory>
#include <string>

#include "platform/widgets/button.h"
#include "platform/widgets/text_field.h"
#include "settings/pane_view_controller.h"

namespace orvane {

class AboutViewController : public PaneViewController {
 public:
  AboutViewController();
  std::string kind() const override { return "aboutViewController"; }

  // Outlets.
  std::shared_ptr<platform::TextField> appLabel;
  std::shared_ptr<platform::TextField> versionLabel;
  std::shared_ptr<platform::TextField> copyrightLabel;
  std::shared_ptr<platform::Button> urlLabel;

  // Fills the labels from the bundle information; nothing while the view is not loaded.
  void fillLabels();
  // The pane has no grid: its rebuild fills the labels.
  void rebuildPane() override { fillLabels(); }

  // Actions: the web page, and the web address followed by "/license" or "/privacy".
  void openWebPage(platform::Object* sender);
  void openLicenseTerms(platform::Object* sender);
  void openPrivacyPolicy(platform::Object* sender);
  // Opens the web address followed by `pathSuffix` (joined as text) in the
  // default browser; nothing when that does not form a URL.
  void openAppURLPath(const std::string& pathSuffix);
  const ActionTable& actionTable() const override;

 protected:
  void viewDidLoad() override;
};

}  // namespace orvane
