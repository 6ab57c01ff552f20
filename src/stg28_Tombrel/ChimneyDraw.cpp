// A chimney's look at one eruption step (a step outside 0..9 is a quiet
// chimney): for the placed chimneys and for those in a stage's background.
#include "src/stg28_Tombrel/Stage28.h"
#include "src/stg28_Tombrel/TombrelInternal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"

void TombrelChimneyDraw(const KwVector& at, Angle yaw, float size, int step) {
    const bool erupting = step >= 0 && step < 10;
    const int k = erupting ? ChimneyFrameTable[step] : 0;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, at.x, at.y, at.z);
    if (yaw) kwRotateMatrixY(m, yaw);
    kwScaleCurrentMatrix(size, size, size);
    // The body swells by a tenth per shape.
    kwPushMatrixStack();
    kwScaleCurrentMatrix(1.0f + 0.1f * static_cast<float>(k), 1.0f, 1.0f + 0.1f * static_cast<float>(k));
    kwDrawChunkModel(TombrelModel(TrChimneyBody));
    kwPopMatrixStack();
    if (erupting) {
        // The flame faces the screen over the mouth and billows with the step.
        kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, 110.0f, 0.0f);
        kwPushMatrixStack();
        FaceCameraMatrix();
        const float f = size * (1.0f + 0.5f * static_cast<float>(step < 5 ? step : 9 - step));
        kwScaleCurrentMatrix(f, f, f);
        kwDrawChunkModel(TombrelModel(TrChimneyFlame));
        kwPopMatrixStack();
    }
    kwPopMatrixStack();
}
