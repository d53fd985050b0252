// The application's own call.
namespace orvane {
void launchFixtureApp() {}
}  // namespace orvane
