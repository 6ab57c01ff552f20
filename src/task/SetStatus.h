#pragma once
// The placement status record moved to the placement code's folder.
#include "src/set/SetStatus.h"
