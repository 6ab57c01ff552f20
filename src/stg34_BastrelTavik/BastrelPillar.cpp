// "ELEPIL" and "ELEPIL2": solid electric pillars. ELEPIL's glow runs through
// the sixteen cells of a 4 x 4 picture atlas, one per frame; ELEPIL2 shows the
// electric frames with a phase of its own.
#include "src/stg34_BastrelTavik/BastrelInternal.h"

#include "graphics/kw/KwMisc.h"
#include "src/Camera/Camera.h"
#include "src/OBJECT/StageZones.h"
#include "src/misc/GameRand.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/stg09_Kelmoor/RangeColliExec.h"

namespace {

void PillarAt(const TaskWork* w) {
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
}

void ElePilDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwPushMatrixStack();
    PillarAt(w);
    BzModelDraw(BzModel::ElePil);
    // The glow turns to face the camera.
    const CameraView* view = CameraViews[0];
    if (view) kwRotateMatrixY(kwGetCurrentMatrix(), static_cast<Angle>(view->ang[1]));
    BzDrawWithBits(BzModel::ElePilGlow, 0x8000u);
    kwPopMatrixStack();
}

void ElePil2Display(Task* task) {
    const TaskWork* w = task->work;
    kwPushMatrixStack();
    PillarAt(w);
    BzModelDraw(BzModel::ElePil2);
    // The electric frames: a flicker between two levels by the pillar's own phase.
    const std::uint32_t frame = (w->timer + ClockFrameCount) % 30u;
    if (frame & 1u) BzDrawWithBits(BzModel::ElePil2Glow, 0x8000u);
    kwPopMatrixStack();
}

void PillarCreate(Task* task, bool thick) {
    if (BzOutOfRange(task)) return;
    TaskWork* w = task->work;
    task->display = thick ? ElePil2Display : ElePilDisplay;
    task->exec = ObjectRangeColliExec;
    task->destructor = EmptyFunc;
    if (thick) w->timer = static_cast<std::uint16_t>(static_cast<float>(GameRand()) * (1.0f / 32768.0f) * 30.0f);
    const CollisionShape column =
        BzShape(1, 0x77, 0x0c, 0x2000u, {0, 0, 0}, thick ? 25.0f : 10.0f, thick ? 700.0f : 350.0f, 0.0f);
    ColliInit(task, &column, 1, 4);
}

} // namespace

std::int16_t ElePilAtlasCoord(std::int16_t uv, std::uint32_t cell) {
    // Integer division truncates toward zero, as the atlas cells expect.
    const std::int32_t base = (static_cast<std::int32_t>(uv) + 2) / 16;
    return static_cast<std::int16_t>((base + 4 * static_cast<std::int32_t>(cell & 3u)) * 16);
}

int ElePilGlowCopy(const std::int16_t* list, int listWords, std::int16_t* out, int outWords, std::uint32_t frame) {
    constexpr int Header = 11;
    if (!list || !out || listWords < Header + 1 || outWords < Header + 1) return -1;
    const std::uint32_t column = frame & 3u, row = (frame >> 2) & 3u;
    int i = 0;
    for (; i < Header; ++i) out[i] = list[i];
    while (i < listWords) {
        const std::int16_t head = list[i];
        if ((head & 0xFF) == 0xFF) {
            if (i >= outWords) return -1;
            out[i] = head;
            return i + 1;
        }
        const int vertices = head & 0x3FFF;
        // The strip must lie inside both buffers.
        if (i + 1 + 3 * vertices >= listWords || i + 1 + 3 * vertices >= outWords) return -1;
        out[i++] = head;
        for (int v = 0; v < vertices; ++v, i += 3) {
            out[i] = list[i];
            out[i + 1] = ElePilAtlasCoord(list[i + 1], column);
            out[i + 2] = ElePilAtlasCoord(list[i + 2], row);
        }
    }
    return -1;
}

void ElePilInit(Task* task) { PillarCreate(task, false); }
void ElePil2Init(Task* task) { PillarCreate(task, true); }
