// Deliberately wrong: headers of the floors above spelled through a folder
// below. The compiler finds no keyboard/display/ beside the file, so it reads
// both from src/: app/app_delegate.h and menu/status_menu.h.
#include <display/../app/app_delegate.h>
#include "display/../menu/status_menu.h"
