// A system file that parses property lists itself instead of calling the platform.
#include <plist/plist.h>
#include <string>
