// Deliberately wrong: the system includes a public header of the platform
// that brings an internal header and a wrapped library along, two headers
// deep.
#include "platform/core/outer.h"
