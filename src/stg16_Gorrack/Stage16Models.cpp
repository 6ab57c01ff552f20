// Stage 16's models: coloured shapes of the program's own (the sky, the two
// wind columns' glow, the debris and the floating rock with their fragments,
// the stone head and its groove, the burrow holes and the fixtures), the land
// templates of the standable objects, the texture lists the archives load
// into, and the helpers the stage's objects share.
#include "src/stg16_Gorrack/Stage16Internal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/land/Land.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameRand.h"
#include "src/player/PlayerCore.h"
#include "src/set/SetObject.h"
#include "src/texture/TexArchive.h"

#include <algorithm>
#include <cmath>

void GorrackShape::Box(float x0, float y0, float z0, float x1, float y1, float z1, std::uint32_t argb) {
    // Corner numbers are bits: 1 picks x1, 2 picks y1 and 4 picks z1, so corner 5 is (x1, y0, z1).
    // The face table relies on this order.
    const std::vector<KwVector> p = {{x0, y0, z0}, {x1, y0, z0}, {x0, y1, z0}, {x1, y1, z0},
                                     {x0, y0, z1}, {x1, y0, z1}, {x0, y1, z1}, {x1, y1, z1}};
    const std::uint16_t faces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 4, 5}, {2, 3, 6, 7}, {0, 2, 4, 6}, {1, 3, 5, 7}};
    std::vector<std::vector<std::uint16_t>> strips;
    for (const auto& f : faces) {
        strips.push_back({f[0], f[1], f[2], f[3]});
        // The same quad with its winding reversed, which makes the face visible from the other
        // side too.
        strips.push_back({f[1], f[0], f[3], f[2]});
    }
    float r = 0.0f;
    // The radius is measured from the model's origin, not the box's middle, so it also covers
    // boxes set off centre such as the head. The sky's comes to about 6403.
    for (const KwVector& v : p) r = std::max(r, std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z));
    cnk.Build(p, argb, strips, r);
}

void GorrackShape::Tube(float r0, float r1, float y0, float y1, std::uint32_t argb) {
    std::vector<KwVector> p;
    // Nine columns for eight sides: the last repeats the first one's place so that the strip
    // closes. Even vertices are at y0, odd ones at y1, 18 in all.
    for (int i = 0; i <= 8; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / 8.0f;
        p.push_back({r0 * std::cos(a), y0, r0 * std::sin(a)});
        p.push_back({r1 * std::cos(a), y1, r1 * std::sin(a)});
    }
    std::vector<std::uint16_t> outside, inside;
    for (std::uint16_t i = 0; i < 18; ++i) outside.push_back(i);
    // Walking the columns backwards while still taking the y0 vertex first turns the winding round
    // for the inner face.
    for (int i = 8; i >= 0; --i) {
        inside.push_back(static_cast<std::uint16_t>(2 * i));
        inside.push_back(static_cast<std::uint16_t>(2 * i + 1));
    }
    // Bounds the farthest rim point from the origin: the column's 330 and 75 give about 338.
    const float h = std::max(std::fabs(y0), std::fabs(y1));
    cnk.Build(p, argb, {outside, inside}, std::sqrt(h * h + std::max(r0, r1) * std::max(r0, r1)));
}

void GorrackModelSet::Build() {
    // GorrackModels calls this at every access, so all but the first call must end here.
    if (built) return;
    built = true;
    sky.Box(-4000, -600, -4000, 4000, 3000, 4000, 0xFF6A70C8u);
    // The column's glow: blue-white, faint, added over the canyon.
    column.Tube(60.0f, 75.0f, -250.0f, 330.0f, 0x183870D0u);
    bg2.Box(-40, -2, -40, 40, 2, 40, 0x80C0C0E0u);
    debris[0].Box(-4, -3, -4, 4, 3, 4, 0xFF8A6A50u);
    for (int k = 1; k < GorrackDebrisKinds; ++k) {
        // Sizes fall as the class rises, from 3.9 for class 1 to 1.5 for class 5, matching the
        // debris kinds from big to small. The colour gains 4 per channel with each class.
        const float s = 4.5f - 0.6f * static_cast<float>(k);
        debris[k].Box(-s, -0.7f * s, -s, s, 0.7f * s, s, 0xFF907058u + static_cast<std::uint32_t>(k) * 0x040404u);
    }
    rock[0].Box(-20, -16, -18, 20, 16, 18, 0xFF9A7A5Cu);
    for (int k = 1; k < GorrackRockParts; ++k) rock[k].Box(-7, -6, -7, 7, 6, 7, 0xFF8C6E52u);
    head.Box(-10, 0, -22, 10, 20, -2, 0xFFA09080u);
    groove.Box(-6, -1, -10, 6, 0.5f, 10, 0xFF5A4A3Au);
    warp[0].Box(-12, -0.5f, -12, 12, 0.5f, 12, 0xFF302010u);
    warp[1].Box(-12, -0.5f, -12, 12, 0.5f, 12, 0xFF201810u);
    for (int v = 0; v < 2; ++v) {
        fanBase[v].Box(-6, 0, -3, 6, 18, 3, 0xFF707880u);
        fanBlade[v].Box(-14, 14, -0.5f, 14, 17, 0.5f, 0xFFC0C8D0u);
        // The two variants share one shape and differ only in colour; the second is lighter by 10
        // per channel.
        board2[v].Box(-20, -1, -10, 20, 1, 10, 0xFF8A6A40u + static_cast<std::uint32_t>(v) * 0x0A0A0Au);
        flag[v].Box(0, 20, -0.2f, 12, 28, 0.2f, v ? 0xFFE04030u : 0xFF30A0E0u);
        flagLow[v].Box(0, 8, -0.2f, 8, 13, 0.2f, v ? 0xFFC04030u : 0xFF3080C0u);
    }
    for (int v = 0; v < 3; ++v) board[v].Box(-12, 0, -0.5f, 12, 16, 0.5f, 0xFFB08850u);
    pole.Box(-1.5f, 0, -1.5f, 1.5f, 30, 1.5f, 0xFF705030u);
    box.Box(-11, -3, -10, 11, 21, 10, 0xFFA07840u);
    boxBroken.Box(-11, -3, -10, 11, -1, 10, 0xFF806030u);
    for (auto& piece : boxPiece) piece.Box(-5, -1, -5, 5, 1, 5, 0xFFA07840u);
    bone.Box(-8, 0, -2, 8, 3, 2, 0xFFE8E0D0u);
    headLand.BuildCentred(10.0f, 0.0f, 20.0f, 10.0f);
    // These bounds repeat those of the drawn board2, as boxLand repeats those of box. Change them
    // together, or the hunter will stand beside what is seen.
    for (auto& land : board2Land) land.Build(-20, -1, -10, 20, 1, 10, 23.0f);
    poleLand.BuildCentred(1.5f, 0.0f, 30.0f, 1.5f);
    boxLand.Build(-11, -3, -10, 11, 21, 10, 18.0f);
}

GorrackModelSet& GorrackModels() {
    // Built on first use and shared by all callers, so a change made to a model through this
    // reference shows in every later draw of it.
    static GorrackModelSet set;
    set.Build();
    return set;
}

namespace {

TexListEntry GrLevelUpEntries[64] = {};
// Unlike the two lists below, its 64 entries start without names.
TexList GrLevelUpList = {{GrLevelUpEntries, 64}};
TexListEntry GrObjectEntries[1] = {{"gr_obj01", 0, nullptr}};
TexList GrObjectList = {{GrObjectEntries, 1}};
TexListEntry GrBgEntries[2] = {{"gr_sky", 0, nullptr}, {"gr_wind", 0, nullptr}};
TexList GrBgList = {{GrBgEntries, 2}};

EfCrash3DPart GrBoxParts[5] = {};
bool GrBoxPartsBuilt = false;

} // namespace

TexList* GorrackLevelUpTexListEntry() { return &GrLevelUpList; }
TexList* GorrackObjectTexListEntry() { return &GrObjectList; }
TexList* GorrackBgTexListEntry() { return &GrBgList; }
// The same list that GorrackObjectTexListEntry hands out, seen as the type the draws take, so what
// is loaded there is what the objects draw with.
KwTexList* GorrackObjTexList() { return &GrObjectList; }
KwTexList* GorrackBgTexList() { return &GrBgList; }

const EfCrash3DPart* GorrackBoxParts() {
    // Filled on the first call, since the pointers come from the model set, which is itself built
    // on demand. The pointers stay valid because that set is static.
    if (!GrBoxPartsBuilt) {
        GrBoxPartsBuilt = true;
        // Four pieces sit at the corners at height 4 and the fifth in the middle at 14, in the
        // box's own coordinates.
        const KwVector offsets[5] = {{-5, 4, -5}, {5, 4, -5}, {-5, 4, 5}, {5, 4, 5}, {0, 14, 0}};
        for (int i = 0; i < 5; ++i) {
            GrBoxParts[i] = {};
            GrBoxParts[i].texList = GorrackObjTexList();
            GrBoxParts[i].modelPointer = GorrackModels().boxPiece[i].model();
            GrBoxParts[i].position = offsets[i];
        }
    }
    return GrBoxParts;
}

float GorrackRandom() { return static_cast<float>(GameRand()) / 32768.0f; }

std::uint32_t GorrackAlphaTint(float alpha) {
    // Alpha outside 0 to 1 is clamped, so it can't spill out of the high byte. An alpha of 0.5
    // gives 127 and the tint 0x7FFFFFFF; 1 gives 0xFFFFFFFF.
    const int a = std::clamp(static_cast<int>(alpha * 255.0f), 0, 255);
    return (static_cast<std::uint32_t>(a) << 24) + 0xFFFFFFu;
}

bool GorrackHalfAndRange(Task* task) {
    // The half is tested first and returns at once, so the range check doesn't run on a task
    // already marked free. On true the caller should do no more work for the task.
    if (GorrackOtherHalf(&task->work->position)) {
        TaskMarkFree(task);
        return true;
    }
    return ObjectRangeCheckDefault(task) != 0;
}

// The result can be dropped because nothing follows the check.
void GorrackPlainExec(Task* task) { GorrackHalfAndRange(task); }

MovableLandSlot* GorrackLandClaim(Task* task, const LandBoxModel& templ, const KwVector& scale, const Angle angles[3],
                                  std::uint32_t flags, const char* who) {
    MovableLandSlot* slot = LandObjectAlloc();
    // Running out of slots is not fatal: the object goes on with a null slot, which
    // GorrackLandPlace accepts.
    if (!slot) {
        RuntimeDiagnostic("Stage 16: no movable-land slot is free for a %s; it is drawn but not solid.\n", who);
        return nullptr;
    }
    KwObject& node = slot->node;
    // Copies the whole template node, so it has to come before the lines that set this object's
    // own scale, angles and position.
    node = templ.node;
    node.flags &= ~0x7u;
    node.scale = scale;
    for (int k = 0; k < 3; ++k) node.angles[k] = angles[k];
    node.position = {task->work->position.x, task->work->position.y, task->work->position.z};
    // Registered last, when the node is complete. It is the slot's own node that is handed over,
    // not the template's, so objects of one kind can stand in different places.
    DynamicLandAdd(flags, &node, task);
    return slot;
}

void GorrackLandPlace(MovableLandSlot* slot, const KwVector& at) {
    // Only the position follows; the scale and angles stay as they were at the claim.
    if (slot) slot->node.position = at;
}

void GorrackNearFlag(TaskWork* w, const KwVector& at, float radius) {
    // Set or cleared afresh on each call, leaving the other flags alone, so it has to be called
    // again whenever the player or the point may have moved.
    if (PlayerInSphere(&at, radius)) w->flags |= 0x100;
    else w->flags &= static_cast<std::uint16_t>(~0x100);
}
