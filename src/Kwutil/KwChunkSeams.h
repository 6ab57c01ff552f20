#pragma once
// The texture-list release drops references through the texture tables.
#include "graphics/kw/KwTexTable.h"
