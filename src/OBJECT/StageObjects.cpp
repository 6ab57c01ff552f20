// The stage hook slots the common stage objects fill: the item panel (slot 2),
// through which characters report the items they pick up, and the explosion
// blast (slot 5), and the drive item a defeated enemy drops.
#include "src/OBJECT/StageObjects.h"

#include "src/Enemy/Enemy.h"
#include "src/OBJECT/Object.h"

void StageObjectHooksInstall() {
    StageHookInstall(StageHooks.itemPanel, &ItemPanelAdd);
    StageHookInstall(StageHooks.explosion, &ExplosionBlastHook);
    // A defeated enemy drops its drive item through the enemies' hooks.
    StageHookInstall(EnemyHooks.dropDrive, &VorraDriveCreate);
}

void StageObjectHooksRemove() {
    StageHookRemove(StageHooks.itemPanel, &ItemPanelAdd);
    StageHookRemove(StageHooks.explosion, &ExplosionBlastHook);
    StageHookRemove(EnemyHooks.dropDrive, &VorraDriveCreate);
}
