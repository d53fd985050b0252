#pragma once
// Deliberately wrong: the input room includes a public header of the
// user-defaults store that brings in the store's internals.
#include "platform/defaults/leaky_store.h"
