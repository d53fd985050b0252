// The settings window: it uses the menu below it (fine), and shares its
// batch with the pane.
namespace orvane {

void openFixtureMenu();

void openFixtureSettings() { openFixtureMenu(); }

}  // namespace orvane
