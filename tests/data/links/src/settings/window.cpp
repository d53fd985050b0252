// The settings window: it uses the menu below it and the pane beside it
// (fine), and shares its batch with the pane.
namespace orvane {

void openFixtureMenu();
int fixturePaneWidth();

int openFixtureSettings() {
  openFixtureMenu();
  return fixturePaneWidth();
}

}  // namespace orvane
