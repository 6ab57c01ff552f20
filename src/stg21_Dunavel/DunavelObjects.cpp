// Helpers that stage 21's objects share: the range check, the hitter of the
// last hit, the additive drawing state and the random fraction.
#include "src/stg21_Dunavel/DunavelInternal.h"

#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwMisc.h"
#include "src/c_colli/Collision.h"
#include "src/misc/GameRand.h"
#include "src/set/SetObject.h"

bool DnRangeGone(Task* task) { return ObjectRangeCheckDefault(task) != 0; }

Task* DnLastHitter(Task* task) {
    const CollisionRecord* rec = task && task->work ? task->work->collision : nullptr;
    if (!rec || !ColliWasHit(task) || !rec->lastOther) return nullptr;
    return rec->lastOther->owner;
}

DnAdditive::DnAdditive(std::uint32_t orMask) : control(kwDrawControlFlags) {
    kwDrawControlFlags = (kwDrawControlFlags & ~0x220u) | 0x8810u;
    kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | 0x84000000u;
    SaveConstantAttrMasks();
    kwConstantAttrAndMask &= 0xFFu;
    kwConstantAttrOrMask |= orMask;
}

DnAdditive::~DnAdditive() {
    kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | 0x94000000u;
    RestoreConstantAttrMasks();
    kwDrawControlFlags = control;
}

float DnRand() { return static_cast<float>(GameRand()) / 32768.0f; }
