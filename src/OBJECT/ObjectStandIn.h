#pragma once
// What tests set and read in the object framework's stand-in (ObjectStandIn.cpp).
// It goes away with the stand-in when the framework lands.
#include "src/OBJECT/Object.h"
