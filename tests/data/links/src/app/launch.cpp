// The application's own call. Deliberately wrong: the application uses the
// console above it.
namespace orvane {

void runFixtureConsole();

void launchFixtureApp() { runFixtureConsole(); }

}  // namespace orvane
