// Keeps the console library non-empty while its folder is still filling.
namespace orvane { int consoleAnchor = 0; }
