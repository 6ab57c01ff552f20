// The stage hook slots the common stage objects fill: the item panel (slot 2),
// through which characters report the items they pick up, and the explosion
// blast (slot 5).
#include "src/OBJECT/StageObjects.h"

#include "src/OBJECT/Object.h"

void StageObjectHooksInstall() {
    StageHookInstall(StageHooks.itemPanel, &ItemPanelAdd);
    StageHookInstall(StageHooks.explosion, &ExplosionBlastHook);
}

void StageObjectHooksRemove() {
    StageHookRemove(StageHooks.itemPanel, &ItemPanelAdd);
    StageHookRemove(StageHooks.explosion, &ExplosionBlastHook);
}
