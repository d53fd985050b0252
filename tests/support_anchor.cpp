// Keeps the support library non-empty.
namespace orvane_test { int supportAnchor = 0; }
