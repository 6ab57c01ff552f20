// The opaque explosion: the boss code's explosion task (its work record and
// exec: growth slowed by 0.95 each update, two dust rings, the end after the
// frames) with this effect's own name and its two camera-facing shells.
#include "src/stg21_Dunavel/OpaqueExplosion.h"
#include "src/stg21_Dunavel/DunavelInternal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwMisc.h"
#include "src/BossTitanox/BossTitanox.h"
#include "src/Camera/Camera.h"
#include "src/stg23_Cloakrin/ModelDrawScaled.h"

Task* EffectOpaqueExplosionCreate(const KwVector* centre, float startRadius, float endRadius, float frames) {
    // The boss code's creator frees its task when the record cannot be had.
    Task* t = TitanoxExplosionCreate(centre, startRadius, endRadius, frames);
    if (!t) return nullptr;
    t->name = "EffectOpaqueExplosionExec";
    t->displayLate = EffectOpaqueExplosionDraw;
    return t;
}

void ExplosionModelDrawScaled(float factor) { DrawChunkModelScaled(DunavelCnk(DnCnkShell), factor); }

void EffectOpaqueExplosionDraw(Task* task) {
    const auto* r = task ? static_cast<const TitanoxExplosionWork*>(task->userData.pointer) : nullptr;
    if (!r || !task->work || !(r->life > 0.0f)) return;
    const float t = (r->life - static_cast<float>(r->count)) / r->life;
    const float h = t * 0.5f;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, task->work->position.x, task->work->position.y, task->work->position.z);
    const CameraView* view = CameraViews[CameraCurrentScreen >= 0 ? CameraCurrentScreen : 0];
    if (view) kwRotateMatrixY(m, static_cast<Angle>(view->ang[1]));
    const std::uint32_t control = kwDrawControlFlags;
    SaveConstantAttrMasks();
    for (int shell = 0; shell < 2; ++shell) {
        kwDrawControlFlags = (kwDrawControlFlags & ~0x220u) | 0x8810u;
        kwConstantAttrAndMask &= 0xFFu;
        kwConstantAttrOrMask |= 0xF00u;
        if (shell == 0) SetConstantMaterialColor(t, h, h, h);
        else SetConstantMaterialColor(h, t, t, t);
        kwPushMatrixStack();
        ExplosionModelDrawScaled(shell == 0 ? r->small : r->large);
        kwPopMatrixStack();
        kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | 0x94000000u;
    }
    SetConstantMaterialColor(0, 0, 0, 0);
    RestoreConstantAttrMasks();
    kwDrawControlFlags = control;
    kwPopMatrixStack();
}
