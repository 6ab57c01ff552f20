// Stage 12's background task "BgExec": the sky dome in the normal pass and the
// animated sea in the depth-sorted pass, both round the camera of the screen
// being drawn and both without fog. The sea's colour rows travel one row every
// 50 frames, blended between rows, and its texture steps through its twenty
// pictures every two frames.
#include "src/stg12_Armorith/Stage12.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwModelChunks.h"
#include "graphics/kw/KwObjectTree.h"
#include "graphics/kw/KwRenderer.h"
#include "src/Camera/Camera.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/score/Score.h"

#include <cmath>
#include <cstring>

SeaRipple SeaRipples[SeaRippleCount] = {};

namespace {

int ArScreen() { return TaskHooks.currentScreen ? TaskHooks.currentScreen() : 0; }

KwVector ArCameraAt() {
    const int screen = ArScreen();
    const CameraView* camera = CameraViews[screen >= 0 && screen < CameraBlockCount ? screen : 0];
    return camera ? camera->pos : KwVector{0.0f, 0.0f, 0.0f};
}

} // namespace

void SeaRipplesAge() {
    for (SeaRipple& r : SeaRipples) {
        if (!r.live) continue;
        ++r.age;
        if (r.age > r.duration + 455) r.live = false;
    }
}

void ArmorithBgExec(Task*) { SeaRipplesAge(); }

void ArmorithSkyAt(const KwVector& eye) {
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), eye.x, 0.0f, eye.z);
    kwSetTextureList(ArmorithBgTexList());
    kwResetChunkDrawState();
    kwWalkObjectTree(ArmorithSky(), kwDrawChunkModelLists);
    kwPopMatrixStack();
}

void ArmorithSeaAt(const KwVector& eye) {
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), eye.x, 0.0f, eye.z);
    kwSetTextureList(ArmorithSeaTexList());
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, SeaDepth, 0.0f);
    ArmorithSeaDraw();
    kwPopMatrixStack();
}

void ArmorithSkyDisplay(Task*) {
    kwSetFogEnable(0);
    ArmorithSkyAt(ArCameraAt());
    kwSetFogEnable(1);
}

void SeaDepthPass(Task*) {
    kwSetFogEnable(0);
    ArmorithSeaAt(ArCameraAt());
    kwSetFogEnable(1);
}

SeaFrame SeaFrameAt(std::uint32_t frame, int g) {
    SeaFrame f{0, 0.0f, static_cast<int>((frame / 2) % SeaTextures)};
    if (g <= 0) return f;
    const std::uint32_t p = frame % (50u * static_cast<std::uint32_t>(g));
    f.rowShift = static_cast<int>(p / 50);
    f.blend = static_cast<float>(p % 50) / 50.0f;
    return f;
}

void ArmorithSeaDraw() {
    KwModel* model = ArmorithSea();
    std::uint32_t* list = model->vertexList;
    if (!list || (list[0] & 0xFF) != kKwVertexPositionColour) return;
    const std::uint32_t n = list[1] >> 16;
    const int g = static_cast<int>(std::sqrt(static_cast<double>(n)));
    if (g <= 0) return;
    // Only the g x g square of the grid is written, under a header that says so:
    // a count that is no square leaves no stale vertices behind the grid.
    const std::uint32_t count = static_cast<std::uint32_t>(g) * static_cast<std::uint32_t>(g);
    const std::size_t words = 2 + 4 * std::size_t{count} + 1;
    if (words * sizeof(std::uint32_t) > SeaScratchBytes) {
        static bool told = false;
        if (!told) RuntimeDiagnostic("Stage 12: the sea's %u vertices do not fit the scratch; the sea is not drawn.\n",
                                     static_cast<unsigned>(count));
        told = true;
        return;
    }
    const SeaFrame f = SeaFrameAt(ClockFrameCount, g);
    std::uint32_t* out = SharedScratch();
    out[0] = (list[0] & 0xFFFFu) | static_cast<std::uint32_t>(4 * count + 1) << 16;
    out[1] = (list[1] & 0xFFFFu) | count << 16;
    const std::uint32_t* in = list + 2;
    for (int i = 0; i < g; ++i) {
        const int r0 = (i + f.rowShift) % g, r1 = (i + f.rowShift + 1) % g;
        for (int j = 0; j < g; ++j) {
            const std::uint32_t* v = in + 4 * (i * g + j);
            std::uint32_t* o = out + 2 + 4 * (i * g + j);
            o[0] = v[0];
            o[1] = v[1];
            o[2] = v[2];
            o[3] = ColorLerp(in[4 * (r0 * g + j) + 3], in[4 * (r1 * g + j) + 3], f.blend);
        }
    }
    out[2 + 4 * count] = 0xFF;
    // The texture word of the first texture chunk: its low 14 bits step, its top two stay.
    if (std::uint16_t* poly = model->polygonList; poly && (poly[0] & 0xFF) >= 8 && (poly[0] & 0xFF) <= 15)
        poly[1] = static_cast<std::uint16_t>((poly[1] & 0xC000u) | static_cast<std::uint16_t>(f.texture));
    const std::uint32_t ownWords = model->vertexWords;
    model->vertexList = out;
    model->vertexWords = static_cast<std::uint32_t>(words);
    kwDrawChunkModel(model);
    model->vertexList = list;
    model->vertexWords = ownWords;
}

Task* ArmorithBackgroundCreate(TaskFunc display, TaskFunc sortedPass) {
    Task* task = StageBackgroundCreate(display);
    if (!task) return nullptr;
    task->exec = ArmorithBgExec;
    task->displaySorted = sortedPass;
    return task;
}
