// The application includes its own headers and the subsystems below it.
#include "app/app_delegate.h"
#include "menu/status_menu.h"
