// Deliberately wrong: the application spelled in angle brackets is still the
// application above base/.
#pragma once
#include <app/app_delegate.h>
#include <string>
