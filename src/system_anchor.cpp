// Keeps the system library non-empty while its folders are still filling.
namespace orvane { int systemAnchor = 0; }
