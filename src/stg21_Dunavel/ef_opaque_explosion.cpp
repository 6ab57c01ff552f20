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
#include "src/stg21_Dunavel/DunavelShared.h"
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
    // The shells' colour and fade: the constant material's (alpha, red,
    // green, blue) multiplied into a copy of the shell's vertex colours (the
    // program's shell model carries its fire colour in its vertices).
    const std::uint32_t control = kwDrawControlFlags;
    SaveConstantAttrMasks();
    for (int shell = 0; shell < 2; ++shell) {
        kwDrawControlFlags = (kwDrawControlFlags & ~0x220u) | 0x8800u;
        kwConstantAttrAndMask &= 0xFFu;
        kwConstantAttrOrMask |= 0xF00u;
        const float alpha = shell == 0 ? t : h, grey = shell == 0 ? h : t;
        const auto a = static_cast<std::uint32_t>(alpha * 255.0f), g = static_cast<std::uint32_t>(grey * 255.0f);
        kwPushMatrixStack();
        const float radius = shell == 0 ? r->small : r->large;
        kwScaleCurrentMatrix(radius, radius, radius);
        KwModel* model = DunavelCnk(DnCnkShell);
        const float bound = model->radius;
        model->radius = bound * radius;
        CnkModelDrawTintCopy(model, a << 24 | g << 16 | g << 8 | g);
        model->radius = bound;
        kwPopMatrixStack();
        kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | 0x94000000u;
    }
    RestoreConstantAttrMasks();
    kwDrawControlFlags = control;
    kwPopMatrixStack();
}
