// STAND-IN definitions of the line-drawing seams of KwLine3D.h. Delete each
// one when the draw state and primitive batch define it.
#include "src/Kwutil/KwLine3D.h"

void kwLine3DSetFog(int) {}
void kwLine3DBeginBlend(std::uint32_t) {}
void kwLine3DRestoreBlend() {}
bool kwLine3DIsLastView() { return true; }
