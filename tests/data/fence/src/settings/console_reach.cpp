// Deliberately wrong: a settings pane includes the console above the app; the
// status menu below it is fine.
#include "console/console.h"
#include "menu/status_menu.h"
