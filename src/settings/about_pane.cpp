#include "settings/about_pane.h"

#include "base/system_queries.h"
#include "platform/core/bundle.h"
#include "platform/core/clock.h"
#include "platform/core/date_description.h"
#include "platform/system/workspace.h"

namespace orvane {
namespace {

// A version key's text, or "error" when the bundle has none.
std::string versionPart(const std::string& key) { return platform::infoDictionaryString(key).value_or("error"); }

}  // namespace

AboutViewController::AboutViewController() : PaneViewController("About", "About", "tag") {}

const platform::Responder::ActionTable& AboutViewController::actionTable() const {
  static const ActionTable table = {
      {"openWebPage:", handler(&AboutViewController::openWebPage)},
      {"openLicenseTerms:", handler(&AboutViewController::openLicenseTerms)},
      {"openPrivacyPolicy:", handler(&AboutViewController::openPrivacyPolicy)},
  };
  return table;
}

void AboutViewController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  fillLabels();
}

void AboutViewController::fillLabels() {
  // Before the view loads, the scene has not yet built the outlets. Each outlet is also
  // null-checked on its own.
  if (!isViewLoaded()) return;
  if (appLabel) appLabel->stringValue = infoPlistString("CFBundleDisplayName");
  if (versionLabel)
    versionLabel->stringValue =
        "Version " + versionPart("CFBundleShortVersionString") + " Build " + versionPart("CFBundleVersion");
  const int year = platform::calendarYear(platform::Date{platform::secondsSinceReferenceDate()});
  if (copyrightLabel) copyrightLabel->stringValue = infoPlistString("NSHumanReadableCopyright") + ", " + std::to_string(year);
  if (urlLabel) urlLabel->title = infoPlistString("AppURL");
}

void AboutViewController::openAppURLPath(const std::string& pathSuffix) {
  const std::string url = infoPlistString("AppURL") + pathSuffix;
  // The suffix is joined as plain text, for example the address plus "/license". When the result
  // does not form a URL, nothing opens and nothing is reported.
  if (platform::formsURL(url)) platform::openURL(url);
}

void AboutViewController::openWebPage(platform::Object*) { openAppURLPath(""); }
void AboutViewController::openLicenseTerms(platform::Object*) { openAppURLPath("/license"); }
void AboutViewController::openPrivacyPolicy(platform::Object*) { openAppURLPath("/privacy"); }

}  // namespace orvane
