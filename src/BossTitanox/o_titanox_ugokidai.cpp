// The moving stone block of both Titanox arenas ("UGOKIDAI"): a pillar piece
// or a monument that rises and sinks on a slow wave and carries the player
// standing on it. Its three kinds (kinds 3 to 5 repeat them), their land and
// display models and the ground blob are this folder's program data.
#include "src/BossTitanox/TitanoxInternal.h"
#include "src/BossTitanox/TitanoxDraw.h"

#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwLibrary.h"
#include "src/OBJECT/GcColourModel.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/texture/TexArchive.h"

#include <cmath>

namespace {

// Moves a stone block up and down on a cosine wave, gives it land to stand on and draws it above
// its ground blob. UgokidaiInit keeps the placed position as the base and installs the other task
// functions. Each step derives the height afresh from that base and GameFrameCount, so no error
// builds up, and hands the movement to both players' carry records before the block moves.
constexpr float UgokidaiRideRadius[3] = {71.0f, 71.0f, 87.0f};

struct UgokidaiModels {
    TitanoxLandBox land[3];
    GcColourModel display[3];
    GcColourModel blob;
};

// Two pillar pieces of unit width (the placement's size scales them) and a
// broader monument; their tops stand 10 above the block's position.
UgokidaiModels& UgokidaiModelsGet() {
    // The boxes are built on the first call and shared by all blocks afterwards, so a block copies
    // its land node before changing it, as UgokidaiInit does.
    static UgokidaiModels* models = nullptr;
    if (models) return *models;
    static UgokidaiModels storage;
    models = &storage;
    storage.land[0].Build(-30, -60, -30, 30, 10, 30);
    storage.land[1].Build(-30, -90, -30, 30, 10, 30);
    storage.land[2].Build(-40, -120, -20, 40, 10, 20);
    storage.display[0].Box(-30, -60, -30, 30, 10, 30, 0x9C8A70FFu);
    storage.display[1].Box(-30, -90, -30, 30, 10, 30, 0x8C7C66FFu);
    storage.display[2].Box(-40, -120, -20, 40, 10, 20, 0xB0A48CFFu);
    storage.blob.Box(-32, 0, -32, 32, 0.5f, 32, 0x20202080u);
    return storage;
}

TexListEntry UgokidaiTexEntries[3][1] = {
    {{"kd_cn_hasira3", 0, nullptr}}, {{"kd_cn_hasira5", 0, nullptr}}, {{"kd_cn_sekihi1", 0, nullptr}}};
TexList UgokidaiTexLists[3] = {{{UgokidaiTexEntries[0], 1}}, {{UgokidaiTexEntries[1], 1}}, {{UgokidaiTexEntries[2], 1}}};
TexListEntry UgokidaiBlobEntries[1] = {{"kd_cn_kage1", 0, nullptr}};
TexList UgokidaiBlobList = {{UgokidaiBlobEntries, 1}};

// The block's base position lives in its work: the TaskWork holds where the
// wave has put it.
struct UgokidaiWork {
    KwVector base;
    MovableLandSlot* slot;
};

UgokidaiWork* UgokidaiWorkOf(Task* t) { return t ? static_cast<UgokidaiWork*>(t->userData.pointer) : nullptr; }

int UgokidaiKindOf(const TaskWork* w) { return UgokidaiKind(w->rotation[2]); }

void UgokidaiDestroy(Task* t) {
    UgokidaiWork* u = UgokidaiWorkOf(t);
    if (!u) return;
    // The land goes first because its slot pointer is read from the work freed next. Clearing the
    // pointer turns a second call into a no-op.
    LandObjectTaskRelease(t, u->slot);
    MemFree(u, "o_titanox_ugokidai", 2);
    t->userData.pointer = nullptr;
}

} // namespace

// The mask keeps negative rotations out of the remainder, so the result is 0, 1 or 2: a low byte
// of 5 gives 5 % 6 % 3 = 2.
int UgokidaiKind(std::int32_t rotationZ) { return (rotationZ & 0xFF) % 6 % 3; }

// Adding 6 lifts a negative remainder into range before it becomes an index: kind -1 gives 5, then
// 2, so the radius is 87.
float UgokidaiRideRadiusOf(int kind) { return UgokidaiRideRadius[((kind % 6) + 6) % 6 % 3]; }

// Cosine minus one runs from 0 to -2, so with a positive scale.y the base is the highest point and
// the block sinks by up to twice scale.y. rotation[0] is the angle per frame: 256 makes one wave
// in 256 frames. The low byte of rotation[1] shifts the wave: 0x80 becomes 32768, half a turn,
// which is the bottom at frame 0.
float UgokidaiWaveHeight(const TaskWork* w, float baseY, std::uint32_t frame) {
    const auto phase = static_cast<std::uint32_t>(w->rotation[1] & 0xFF) * 256u;
    const auto angle = static_cast<std::uint32_t>(w->rotation[0]) * frame + phase;
    return baseY + (kwGetCosine(static_cast<Angle>(angle)) - 1.0f) * w->scale.y;
}

void UgokidaiInit(Task* t) {
    TaskWork* w = t->work;
    if (!w) return;
    auto* u = static_cast<UgokidaiWork*>(MemCalloc(1, sizeof(UgokidaiWork), "o_titanox_ugokidai", 1));
    if (!u) {
        t->exec = TaskFree;
        return;
    }
    u->base = {w->position.x, w->position.y, w->position.z};
    w->position.y = UgokidaiWaveHeight(w, u->base.y, GameFrameCount);
    // Neither the work pointer nor the destructor is installed yet, so leaving here has to free
    // the work by hand.
    if (ObjectRangeCheckDefault(t)) {
        MemFree(u, "o_titanox_ugokidai", 2);
        return;
    }
    t->userData.pointer = u;
    t->exec = UgokidaiExec;
    t->display = UgokidaiDisplay;
    t->destructor = UgokidaiDestroy;
    MovableLandSlot* slot = LandObjectAlloc();
    // The work was zero-filled, so u->slot stays null; the block then still moves and is drawn,
    // but has no land.
    if (!slot) return;
    // The land is a tenth wider than the drawn box: with scale.x 1 a pillar's half width is 66
    // against 60.
    const float across = (w->scale.x + 1.0f) * 1.1f;
    slot->node = UgokidaiModelsGet().land[UgokidaiKindOf(w)].node;
    slot->node.flags &= ~7u;
    slot->node.scale = {across, 1.0f, across};
    slot->node.angles[0] = 0;
    slot->node.angles[1] = w->rotation[1];
    slot->node.angles[2] = 0;
    // Placed 10 lower, the box's top at local height 10 meets position.y.
    slot->node.position = {w->position.x, w->position.y - 10.0f, w->position.z};
    u->slot = slot;
    DynamicLandAdd(0x28000001u, &slot->node, t);
}

void UgokidaiExec(Task* t) {
    UgokidaiWork* u = UgokidaiWorkOf(t);
    TaskWork* w = t->work;
    if (!u || !w || ObjectRangeCheckDefault(t)) return;
    const float y = UgokidaiWaveHeight(w, u->base.y, GameFrameCount);
    // Taken before the position is overwritten below; afterwards the difference would be zero and
    // a rider would be left behind.
    const KwVector moved = {u->base.x - w->position.x, y - w->position.y, u->base.z - w->position.z};
    for (int player = 0; player < 2; ++player)
        if (CarryRecord* c = CarryRecordFor(t, player)) c->displacement = moved;
    w->position = {u->base.x, y, u->base.z};
    if (!u->slot) return;
    u->slot->node.position = {w->position.x, y - 10.0f, w->position.z};
    if (PlayerInSphere(&u->slot->node.position, UgokidaiRideRadiusOf(UgokidaiKindOf(w)) + 25.0f)) w->flags |= 0x100u;
    else w->flags &= static_cast<std::uint16_t>(~0x100u);
}

void UgokidaiDisplay(Task* t) {
    TaskWork* w = t->work;
    if (!w) return;
    const int kind = UgokidaiKindOf(w);
    const KwVector at = {w->position.x, w->position.y - 10.0f, w->position.z};
    const KwVector scale = {w->scale.x + 1.0f, 1.0f, w->scale.x + 1.0f};
    // The low byte of rotation[1] is the wave's phase, so only the upper byte turns the drawn
    // block.
    const Angle angles[3] = {0, static_cast<Angle>(w->rotation[1] & 0xFF00), 0};
    kwPushMatrixStack();
    kwTranslateCurrentMatrixByVector(&at);
    if (angles[1]) kwRotateMatrixYOrCurrent(angles[1], nullptr);
    kwSetTextureList(&UgokidaiTexLists[kind]);
    DrawGcModelScaledLit(&scale, angles, &at, &UgokidaiModelsGet().display[kind].model, UgokidaiRideRadius[kind]);
    // The ground blob lies on the floor under the block.
    const KwVector down = {0.0f, -w->position.y + 10.0f + 0.5f, 0.0f};
    // The origin already stands at position.y - 10, so this brings it to height 0.5 wherever the
    // wave is: at 35 it is 25 - 24.5.
    kwTranslateCurrentMatrixByVector(&down);
    kwSetTextureList(&UgokidaiBlobList);
    kwScaleCurrentMatrix(scale.x, 1.0f, scale.z);
    kwDrawGcModel(&UgokidaiModelsGet().blob.model);
    kwPopMatrixStack();
}
