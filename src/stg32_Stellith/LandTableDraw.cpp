/*
 * Walks a land table in entry order and draws what passes three visibility tests. LandTableDraw
 * turns each entry's centre into a view depth, and LandTableEntryShown judges it on plain values
 * without touching drawing state. The caller's matrix must already include the view, because the
 * depth is read from it.
 */
#include "src/stg32_Stellith/LandTableDraw.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwMatrix.h"
#include "src/misc/Diagnostic.h"
#include "src/texture/TexArchive.h"
#include "src/task/Task.h"

bool LandTableEntryShown(const LandEntry& entry, float d, float drawDistance, std::uint32_t mask) {
    // An entry with no block bits belongs to no block and passes under either mask.
    if (entry.blockBits != 0 && (entry.blockBits & mask) == 0) return false;
    if (!(entry.flags & LandFlagFar) && !(d < drawDistance)) return false;
    // An unordered comparison (a depth that is not a number) skips the entry too.
    return d > -entry.radius;
}

void LandTableDraw(const LandTable* table) {
    if (!table) {
        static bool reported = false;
        if (!reported) RuntimeDiagnostic("A background land table is missing; it is not drawn.\n");
        reported = true;
        return;
    }
    const int screen = TaskHooks.currentScreen ? TaskHooks.currentScreen() : 0;
    const std::uint32_t mask = LandVisibleBlocks[screen == 0 ? 0 : 1];
    // The matrix on entry is put back after every entry (also when the stack
    // was full and the top itself had to be used).
    const KwMatrix entryMatrix = *kwGetCurrentMatrix();
    const bool pushed = kwPushMatrixStack() != 0;
    kwSetTextureList(table->texList);
    for (int i = 0; i < table->entryCount && table->entries; ++i) {
        const LandEntry& entry = table->entries[i];
        const KwObject* node = entry.object;
        if (!node) continue;
        KwVector view;
        kwTransformPoint(kwGetCurrentMatrix(), &view, &entry.centre, 0);
        // View z is negative ahead, so the sign is turned. A centre 5 behind the viewer with
        // radius 8 gives -5 > -8 and is still drawn.
        if (!LandTableEntryShown(entry, -view.z, table->drawDistance, mask)) continue;
        auto* model = static_cast<KwModel*>(kwNodeConsoleModel(node));
        if (!model) continue;
        KwMatrix* top = kwGetCurrentMatrix();
        kwTranslateMatrix(top, node->position.x, node->position.y, node->position.z);
        // Zero angles are skipped because they would leave the matrix unchanged.
        if (node->angles[2]) kwRotateMatrixZ(top, node->angles[2]);
        if (node->angles[1]) kwRotateMatrixY(top, node->angles[1]);
        if (node->angles[0]) kwRotateMatrixX(top, node->angles[0]);
        kwDrawChunkModel(model);
        *kwGetCurrentMatrix() = entryMatrix;
    }
    if (pushed) kwPopMatrixStack();
}
