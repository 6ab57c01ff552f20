// STAND-IN definitions of the seams in KwSeams.h. Delete each one when its owner builds it.
#include "graphics/kw/KwSeams.h"

KwVector GravityDirection() { return {0.0f, -1.0f, 0.0f}; }
