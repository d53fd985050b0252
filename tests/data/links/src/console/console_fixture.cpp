// The console's own call.
namespace orvane {
void runFixtureConsole() {}
}  // namespace orvane
