// 3D lines drawn by short-lived tasks.
#include "src/Kwutil/KwLine3D.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwLibrary.h"
#include "src/Kwutil/KwPrimitives.h"
#include "src/task/Task.h"

#include <algorithm>
#include <cstring>

namespace {

// Batches coloured 3D segments and points into fixed records and draws each batch from its own
// task. AddLine3DPoint picks or creates a slot by kind and colour, the task's display function
// draws the record, and the last view of the frame empties it. The task's next run then finds
// either new points or an empty record, and in the second case frees itself, which releases the
// slot through the destructor. Records and task slots share one index, kept in the task's user
// data.
Line3DRecord gKwLine3DRecords[kLine3DCount];
Task* gKwLine3DTasks[kLine3DCount];

Line3DRecord* kwLine3DRecordOf(Task* task) {
    const std::intptr_t index = task ? task->userData.word : -1;
    if (index < 0 || index >= kLine3DCount) return nullptr;
    return &gKwLine3DRecords[index];
}

void kwLine3DDraw(Task* task, bool lines) {
    Line3DRecord* record = kwLine3DRecordOf(task);
    if (!record || record->count == 0) return;
    if (record->count <= kLine3DMaxPoints) {
        kwLine3DSetFog(0);
        if (lines) {
            kwLine3DBeginBlend(record->kind);
            kwBeginLines3D(record->colour, record->kind != 0 ? 1 : 0);
            kwDrawLines3D(record->points, static_cast<int>(record->count));
            if (record->kind == 2) kwLine3DRestoreBlend();
        } else {
            kwBeginPoints3D(record->colour);
            kwDrawPoints3D(record->points, static_cast<int>(record->count), 1.0f);
            if (record->kind == 5) kwLine3DRestoreBlend();
        }
        kwLine3DSetFog(1);
    }
    // The points stay until the last view has drawn them, since each view of a split screen draws
    // the same record.
    if (kwLine3DIsLastView()) record->count = 0;
}

// The fog-enable byte as it was before the line draw cleared it.
std::int8_t gKwLine3DSavedFogEnable = 1;

constexpr std::uint32_t kKwLine3DSourceField = 7u << 29;
constexpr std::uint32_t kKwLine3DDestinationField = 7u << 26;

} // namespace

// Calls must come in pairs, 0 then 1: a second 0 in a row would save the cleared byte and lose the
// real setting.
void kwLine3DSetFog(int on) {
    KwFogSettings& fog = kwFogSettings();
    if (on) {
        fog.enable = gKwLine3DSavedFogEnable;
    } else {
        gKwLine3DSavedFogEnable = fog.enable;
        fog.enable = 0;
    }
    kwRefreshFog();
}

void kwLine3DBeginBlend(std::uint32_t kind) {
    // Kind 1 draws with the material's own factors, which the translucent
    // line draw applies; kind 2 adds onto what lies behind.
    if (kind != 2) return;
    kwSetBlendFactor(8, 0);
    kwMaterialBlendWord = (kwMaterialBlendWord & ~kKwLine3DDestinationField) | (1u << 26);
}

void kwLine3DRestoreBlend() {
    kwMaterialBlendWord = (kwMaterialBlendWord & ~(kKwLine3DSourceField | kKwLine3DDestinationField)) | (4u << 29) | (5u << 26);
}

Line3DRecord* Line3DRecords() { return gKwLine3DRecords; }
Task** Line3DTasks() { return gKwLine3DTasks; }

void AddLine3DPoint(const KwVector* points, const std::uint32_t* colour, std::uint32_t kind) {
    if (!points || !colour || kind > 5) return;
    const std::uint32_t n = kind <= 2 ? 2 : 1;
    int found = -1, empty = -1;
    for (int i = 0; i < kLine3DCount; ++i) {
        if (!gKwLine3DTasks[i]) {
            if (empty < 0) empty = i;
            continue;
        }
        const Line3DRecord& r = gKwLine3DRecords[i];
        // Colour and kind must both match. A record holding 510 points still takes a segment (512
        // in all); at 512 the same colour continues in another slot.
        if (found < 0 && r.kind == kind && r.colour == *colour && r.count + n <= kLine3DMaxPoints) found = i;  // room for the new points
    }
    if (found < 0 && empty >= 0) {
        if (Task* task = TaskCreate(5, DrawLine3DExec, "DrawLine3DExec")) {
            // Kinds 0 and 3 draw in the normal display pass, kinds 1, 2, 4 and 5 in the late one.
            if (kind == 0) task->display = DrawLine3DLines;
            else if (kind == 3) task->display = DrawLine3DPoints;
            else if (kind <= 2) task->displayLate = DrawLine3DLines;
            else task->displayLate = DrawLine3DPoints;
            task->destructor = DrawLine3DDestructor;
            task->userData.word = empty;
            gKwLine3DTasks[empty] = task;
            gKwLine3DRecords[empty].kind = kind;
            gKwLine3DRecords[empty].count = 0;
            gKwLine3DRecords[empty].colour = *colour;
            found = empty;
        }
    }
    if (found < 0) {
        // No line free: segments are dropped, a point is drawn at once.
        kwLine3DSetFog(0);
        if (kind <= 2) {
            if (kind != 0) kwLine3DRestoreBlend();
        } else {
            std::uint32_t c = *colour;
            if (kind == 5) {
                std::uint32_t out = c & 0xFF000000u;
                // Brightens the three low colour bytes by 96, capped at 255, and keeps the top
                // byte: 0x80F01020 becomes 0x80FF7080.
                for (int shift = 0; shift < 24; shift += 8)
                    out |= std::min<std::uint32_t>(((c >> shift) & 0xFFu) + 96u, 255u) << shift;
                c = out;
            }
            kwBeginPoints3D(c);
            kwDrawPoints3D(points, 1, 1.0f);
        }
        kwLine3DSetFog(1);
        return;
    }
    Line3DRecord& r = gKwLine3DRecords[found];
    std::memcpy(&r.points[r.count], points, n * sizeof(KwVector));
    r.count += n;
}

void DrawLine3DExec(Task* task) {
    Line3DRecord* record = kwLine3DRecordOf(task);
    if (!record || record->count == 0) TaskFree(task);
}

void DrawLine3DLines(Task* task) { kwLine3DDraw(task, true); }
void DrawLine3DPoints(Task* task) { kwLine3DDraw(task, false); }

void DrawLine3DDestructor(Task* task) {
    const std::intptr_t index = task ? task->userData.word : -1;
    // The slot is cleared only while it still holds this task, so a slot taken over by another
    // task is left alone.
    if (index >= 0 && index < kLine3DCount && gKwLine3DTasks[index] == task) gKwLine3DTasks[index] = nullptr;
}
