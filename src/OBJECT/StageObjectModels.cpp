// The common stage objects' stand-in models as program data: coloured blocks
// with the sizes the objects' drawing expects (a spring base, coil and top
// plate; the panel and pad plates with their arrows; the item box's base,
// frame, glass and broken base; the save point's base and lamp heads; the goal
// ring and its signs; the four drive crystals). Built once, on first use.
#include "src/OBJECT/StageObjectsInternal.h"

#include "graphics/kw/KwLibrary.h"
#include "src/OBJECT/GcColourModel.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"

#include <cmath>

namespace {

// One slot per StageModel value, indexed by the enumerator. StageObjectModelsBuild fills the slots
// and StageObjectModel hands out pointers into them, so the array must not move or be resized at
// run time.
GcColourModel StageModels[static_cast<int>(StageModel::Count)];
bool StageModelsBuilt = false;

// One block, given by its lowest and highest corner in the model's own space. The colour's last
// byte is alpha: the glass rows end in 0x60, 96 of 255, and the others are opaque.
struct StageBox {
    StageModel which;
    float x0, y0, z0, x1, y1, z1;
    std::uint32_t rgba;
};

// Each StageModel has one row here except GoalRing, which GoalRingBuild makes. A new enumerator
// needs a row too, or its slot is never built.
const StageBox StageBoxes[] = {
    {StageModel::SpringBase, -6, 0, -6, 6, 3.5f, 6, 0x808080FFu},
    {StageModel::SpringCoil, -4, 0, -4, 4, 4.4f, 4, 0xC0C0C0FFu},
    {StageModel::SpringTop, -6, 0, -6, 6, 1.5f, 6, 0xE03030FFu},
    {StageModel::PanelBody, -10, -0.5f, -5, 10, 0.3f, 5, 0x404060FFu},
    {StageModel::PanelArrow, -6, 0.3f, -2, 6, 0.5f, 2, 0xF0D020FFu},
    {StageModel::PadBody, -20, -4, -20, 20, 0, 20, 0x506080FFu},
    {StageModel::PadArrow, -10, 0, -3, 10, 0.3f, 3, 0xF0D020FFu},
    {StageModel::BoxBase, -5, 0, -5, 5, 1.5f, 5, 0x606060FFu},
    {StageModel::BoxFrame, -5, 1.5f, -5, 5, 14, 5, 0x3050C0FFu},
    {StageModel::BoxGlass, -4.5f, 2, -5.2f, 4.5f, 13, 5.2f, 0xA0D0FF60u},
    {StageModel::BoxBroken, -5, 0, -5, 5, 1.5f, 5, 0x404040FFu},
    {StageModel::BoxAirTop, -6, 20, -6, 6, 21, 6, 0x3050C0FFu},
    {StageModel::BoxAirMiddle, -5, 8, -5, 5, 20, 5, 0xA0D0FF60u},
    {StageModel::BoxAirBottom, -6, 7, -6, 6, 8, 6, 0x3050C0FFu},
    {StageModel::PostBase, -16, 0, -1, 16, 1, 1, 0x707070FFu},
    {StageModel::PostHead, -1.5f, -1.5f, -1.5f, 1.5f, 1.5f, 1.5f, 0x4040A0FFu},
    {StageModel::PostHeadLit, -1.5f, -1.5f, -1.5f, 1.5f, 1.5f, 1.5f, 0xF04040FFu},
    {StageModel::GoalSign, -8, 30, -0.5f, 8, 38, 0.5f, 0xF0F0F0FFu},
    {StageModel::GoalSignAlt, -8, 30, -0.5f, 8, 38, 0.5f, 0x40F040FFu},
    {StageModel::Drive0, -1.5f, -1.5f, -1.5f, 1.5f, 1.5f, 1.5f, 0xFFFF00FFu},
    {StageModel::Drive1, -1.5f, -1.5f, -1.5f, 1.5f, 1.5f, 1.5f, 0x33FF33FFu},
    {StageModel::Drive2, -1.5f, -1.5f, -1.5f, 1.5f, 1.5f, 1.5f, 0xFF3333FFu},
    {StageModel::Drive3, -1.5f, -1.5f, -1.5f, 1.5f, 1.5f, 1.5f, 0xC022FFFFu},
};

// The goal ring: an upright ring of radius 20 round the point 25 above the base.
void GoalRingBuild(GcColourModel& d) {
    const int segments = 24;
    const float outer = 22.0f, inner = 18.0f, cy = 25.0f;
    std::vector<std::uint8_t> front, back;
    // The last step repeats the first angle to close the ring, giving 25 pairs, indices 0 to 49.
    // The indices are bytes, so segments can't go above 127 (2 * 127 + 1 = 255).
    for (int i = 0; i <= segments; ++i) {
        const float a = 6.2831853f * i / segments;
        const float c = std::cos(a), s = std::sin(a);
        d.positions.insert(d.positions.end(), {outer * c, cy + outer * s, 0.0f, inner * c, cy + inner * s, 0.0f});
        const auto o = static_cast<std::uint8_t>(2 * i), n = static_cast<std::uint8_t>(2 * i + 1);
        // Both lists use the same vertices. Swapping each outer and inner pair reverses the
        // winding, so the flat ring has a face on either side.
        front.insert(front.end(), {o, n});
        back.insert(back.end(), {n, o});
    }
    d.colours = {0xFFC828FFu};
    // 25 + 22 = 47 is the distance from the model's origin to the ring's top, its farthest point.
    d.Finish(false, cy + outer, {front, back});
}

} // namespace

void StageObjectModelsBuild() {
    if (StageModelsBuilt) return;
    // GoalRingBuild appends to its vertex list, so a second run would add the ring's points again.
    StageModelsBuilt = true;
    for (const StageBox& b : StageBoxes) StageModels[static_cast<int>(b.which)].Box(b.x0, b.y0, b.z0, b.x1, b.y1, b.z1, b.rgba);
    GoalRingBuild(StageModels[static_cast<int>(StageModel::GoalRing)]);
}

KwGcModel* StageObjectModel(StageModel which) {
    StageObjectModelsBuild();
    const int i = static_cast<int>(which);
    // Count and values outside the enum give null. The model belongs to the static array, so
    // callers must not free it.
    return i >= 0 && i < static_cast<int>(StageModel::Count) ? &StageModels[i].model : nullptr;
}

void StageModelDraw(StageModel which) {
    if (KwGcModel* model = StageObjectModel(which)) kwDrawGcModel(model);
}

// ---- Shared helpers -------------------------------------------------------------------------------

void StageMatrixZXY(KwMatrix* m, const KwVector* position, const std::int32_t rotation[3]) {
    *m = kwIdentityMatrix();
    // A point is turned by y first, then x, then z, and moved last; another call order gives a
    // different pose. The mask wraps angles to one turn: -0x4000 becomes 0xC000.
    kwTranslateMatrix(m, position->x, position->y, position->z);
    kwRotateMatrixZ(m, static_cast<Angle>(rotation[2] & 0xFFFF));
    kwRotateMatrixX(m, static_cast<Angle>(rotation[0] & 0xFFFF));
    kwRotateMatrixY(m, static_cast<Angle>(rotation[1] & 0xFFFF));
}

int StagePlayerOfTask(const Task* task) {
    // An empty player slot holds null, which a null task would otherwise match.
    if (!task) return -1;
    for (int p = 0; p < 2; ++p)
        if (PlayerTasks[p] == task) return p;
    return -1;
}

// A player number out of range or without a character counts as not dead, so false does not prove
// that the player exists.
bool StagePlayerDead(int player) {
    const CharacterWork* cw = player >= 0 && player < PlayerArraySize ? PlayerCharacterWorks[player] : nullptr;
    return cw && (cw->powerFlags & PlayerPowerDead);
}
