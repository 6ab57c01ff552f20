/*
 * Draws models with additive blending and builds the flame drawing on top of it. FlameDraw
 * prepares texture, matrix and fog, then passes the model to AdditiveModelDraw, which changes
 * global draw state around a single draw. The caller's matrix stays changed, so it must be pushed
 * beforehand.
 */
#include "src/stg25_Cryptel/AdditiveModelDraw.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/misc/GameRand.h"

void AdditiveModelDraw(KwModel* model, std::uint32_t tint) {
    if (!model) return;
    const std::uint32_t control = kwDrawControlFlags;
    kwDrawControlFlags = (kwDrawControlFlags & ~0x220u) | 0x8810u;
    kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | 0x84000000u;
    SaveConstantAttrMasks();
    kwConstantAttrAndMask &= 0xFFu;
    kwConstantAttrOrMask |= 0xB00u;
    if (tint != AdditiveNoTint) CnkModelDrawTint(tint, model);
    else kwDrawChunkModel(model);
    RestoreConstantAttrMasks();
    kwDrawControlFlags = control;
    kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | 0x94000000u;
}

std::int32_t FlameFrameStart() {
    // A random value of 16384 gives frame 8; the mask keeps any result within 0 to 15.
    return static_cast<std::int32_t>(static_cast<float>(GameRand()) / 32768.0f * 16.0f) & 15;
}

void FlameDraw(KwModel* flame, std::uint16_t* textureWord, KwTexList* list, std::int32_t frame, bool faceCamera,
               const KwVector* scale) {
    if (!flame) return;
    // Writes into the model's own data, so the frame stays there until the next write.
    if (textureWord) *textureWord = FlameTextureWord(*textureWord, frame);
    if (list) kwSetTextureList(list);
    KwMatrix* m = kwGetCurrentMatrix();
    if (faceCamera && m) {
        // Keep the translation column, make the turn the view's own.
        m->m[0] = 1.0f, m->m[1] = 0.0f, m->m[2] = 0.0f;
        m->m[4] = 0.0f, m->m[5] = 1.0f, m->m[6] = 0.0f;
        m->m[8] = 0.0f, m->m[9] = 0.0f, m->m[10] = 1.0f;
    }
    // Scaling comes after the rotation is replaced, which would otherwise wipe it out.
    if (scale) kwScaleCurrentMatrix(scale->x, scale->y, scale->z);
    KwFogSettings& fog = kwFogSettings();
    const std::int8_t enable = fog.enable;
    fog.enable = 0;
    kwRefreshFog();
    AdditiveModelDraw(flame, AdditiveNoTint);
    fog.enable = enable;
    kwRefreshFog();
}
