/*
 * Forwards the per-frame fog check to FogtaskManCreateEmpty, holding no state.
 */
#include "src/stg59_Cryptel2P/FogKeepAlive.h"

#include "src/OBJECT/FogTask.h"

void FogtaskKeepAlive() { FogtaskManCreateEmpty(); }
