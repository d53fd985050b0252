// Deliberately wrong: display/ includes app/, a floor above it, in a spelling
// that climbs out of src/ and back in, in a tree that holds no link.
#include <../src/app/app_delegate.h>
