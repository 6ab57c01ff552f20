// Ground queries: ground height, six-direction searches and ground probes.
#include "src/land/Land.h"
#include "src/OBJECT/Object.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwObjectTree.h"
#include "graphics/kw/KwRenderer.h"
#include "graphics/kw/KwShadeModels.h"
#include "graphics/kw/KwTargetTex.h"
#include "src/player/Player.h"
#include "src/misc/GameGlobals.h"
#include "src/task/Task.h"

#include <cmath>

namespace {

// Draw-control bits of the constant-material mode: set 4 (material colour =
// the constant colour) and 11 (apply the constant attribute masks), clear 5
// (add the colour) and 9; the OR mask makes every strip unlit (bit 0) and
// translucent (bit 7).
constexpr std::uint32_t GroundShadeDrawSet = 0x810u;
constexpr std::uint32_t GroundShadeDrawClear = 0x220u;
constexpr std::uint32_t GroundShadeAttributes = 0x81u;

// The owner's vertical offset: how far its carry record for player 0 moved it up this update.
float GroundOwnerOffset(const Task* owner) {
    const CarryRecords* records = CarryRecordsOf(owner);
    return records ? records->player[0].displacement.y : 0.0f;
}

// Uses the largest scale factor, so that the sphere still covers a model stretched unevenly.
float GroundReach(const KwObject* node) { return LandModelRadius(node) * LandNodeMaxScale(node); }

// Keeps the nearest hit on each of the six sides over all near land. Without water the result is 1
// when any side was hit; with water it tells only of water taking the ground side, so a plain
// floor alone gives 0.
int GroundSixDir(GroundQuery* q, bool withWater) {
    for (int i = 0; i < 6; ++i) {
        q->side[i] = {};
        // Odd sides look in the plus direction and even ones in the minus direction; each starts
        // from its "nothing found" value, which a real hit then replaces by being nearer.
        q->side[i].coordinate = (i & 1) ? LandNoCeiling : LandNoGround;
    }
    LandGatherNear(q->point.x, q->point.y, q->point.z, 1.0f);
    const LandCandidate* list = LandCandidateList();
    const int count = LandCandidateCount();
    const float P[3] = {q->point.x, q->point.y, q->point.z};
    bool any = false;
    bool water = false;
    for (int i = 0; i < count; ++i) {
        const LandCandidate& c = list[i];
        // Only entries with an owner are measured against their bounding sphere here; the others
        // go straight to the ray test.
        if (c.owner && c.root) {
            const float dx = P[0] - c.root->position.x, dy = P[1] - c.root->position.y, dz = P[2] - c.root->position.z;
            if (std::sqrt(dx * dx + dy * dy + dz * dz) > GroundReach(c.root)) continue;
        }
        const bool isWater = (c.flags & LandFlagWater) != 0;
        if (isWater && !withWater) continue;
        GroundQuery scratch;
        scratch.point = q->point;
        LandModelRaySixDir(c.root, &scratch);
        for (int s = 0; s < 6; ++s) {
            const LandSurfaceHit& b = scratch.side[s];
            if (!b.hit) continue;
            // Two sides share an axis: sides 2 and 3 both give P[1], the y. With the point at y
            // 10, a floor at 7 (distance 3) replaces one at 4 (distance 6), and an equal distance
            // keeps the earlier hit.
            const float axis = P[s / 2];
            const bool nearer = std::fabs(b.coordinate - axis) < std::fabs(q->side[s].coordinate - axis);
            if (!nearer) continue;
            q->side[s] = b;
            any = true;
            if (s == GroundMinusY && isWater) water = true;
        }
    }
    return withWater ? (water ? 1 : 0) : (any ? 1 : 0);
}

} // namespace

CarryRecords* CarryRecordsOf(const Task* carrier) {
    // Any extra work found is read as CarryRecords, so a task that owns land must keep those
    // records there or have no extra work.
    if (!carrier || !carrier->extraWork) return nullptr;
    return TaskWorkView<CarryRecords>(carrier->extraWork);
}

float VectorLengthSquared(float x, float y, float z) { return x * x + y * y + z * z; }

// Finds the highest surface at or below y among the near land, leaving water out, and gives
// LandNoGround when there is none.
float LandGroundHeight(float x, float y, float z, std::int32_t* angles) {
    LandGatherNear(x, y, z, 10.0f);
    float best = LandNoGround;
    bool found = false;
    Angle ax = 0, az = 0;
    const LandCandidate* list = LandCandidateList();
    const int count = LandCandidateCount();
    for (int i = 0; i < count; ++i) {
        const LandCandidate& c = list[i];
        if (c.owner && c.root) {
            // The ray is vertical, so only the distance in x and z can rule an entry out.
            const float dx = x - c.root->position.x, dz = z - c.root->position.z;
            if (std::sqrt(dx * dx + dz * dz) > GroundReach(c.root)) continue;
        }
        if (c.flags & LandFlagWater) continue;
        LandRayDownQuery q = {};
        q.point = {x, y, z};
        LandModelRayDown(c.root, &q);
        // The owner's rise in this update is added before the heights are compared with y. With y
        // at 21, a surface read at 20 on an owner that rose 1.5 counts as 21.5 and is no longer
        // ground; an owner that sank can bring a surface from the block above down to ground.
        const float offset = GroundOwnerOffset(c.owner);
        q.below.coordinate += offset;
        q.above.coordinate += offset;
        // A surface exactly at y lands in the block above; it is ground at y all the same.
        const LandSurfaceHit* ground = nullptr;
        if (q.below.hit && q.below.coordinate <= y) ground = &q.below;
        if (q.above.hit && q.above.coordinate <= y && (!ground || q.above.coordinate > ground->coordinate))
            ground = &q.above;
        if (ground && (!found || ground->coordinate > best)) {
            found = true;
            best = ground->coordinate;
            ax = ground->angleX;
            az = ground->angleZ;
        }
    }
    // The array needs room for three angles. The middle one is left as the caller had it, and the
    // other two become 0 when no ground was found.
    if (angles) {
        angles[0] = found ? ax : 0;
        angles[2] = found ? az : 0;
    }
    return best;
}

int LandRaySixDir(GroundQuery* q) { return q ? GroundSixDir(q, false) : 0; }
int LandRaySixDirAll(GroundQuery* q) { return q ? GroundSixDir(q, true) : 0; }

// Works on the candidate list of the last gather, so LandGatherNear must have run round the point
// before this. The surface angles in the probe keep their old values when no ground is found.
void LandProbePoint(const KwVector* p, GroundProbe* probe) {
    if (!p || !probe) return;
    // The flags of the last probe are kept so that PlayerGroundProbe can tell a newly entered
    // water surface from one the player was already under.
    probe->flagsAbovePrev = probe->flagsAbove;
    probe->flagsBelowPrev = probe->flagsBelow;
    probe->heightAbove = LandNoCeiling;
    probe->heightBelow = LandNoGround;
    probe->flagsAbove = 0;
    probe->flagsBelow = 0;
    // Probing from 1 above the point lets low steps count as ground: for a point at y 10, a
    // surface at 10.8 is below t = 11 and is stood on, not taken for a ceiling.
    const float t = p->y + 1.0f;
    const bool stage34 = StageNumber == 34;
    const LandCandidate* list = LandCandidateList();
    const int count = LandCandidateCount();
    for (int i = 0; i < count; ++i) {
        const LandCandidate& c = list[i];
        const bool isWater = (c.flags & LandFlagWater) != 0;
        if (isWater) {
            LandRayDownQuery q = {};
            q.point = {p->x, t, p->z};
            LandEntryRayDown(&q, c.root);
            // Outside stage 34 water overhead wins over any solid ceiling, even a lower one, in
            // whichever order they come; the solid test further down keeps to this too. With t at
            // 11, a ceiling at 15 and water at 30, the height above is 30, but in stage 34 the
            // nearer 15.
            if (q.above.hit && q.above.coordinate > t && (!stage34 || q.above.coordinate < probe->heightAbove)) {
                probe->heightAbove = q.above.coordinate;
                probe->flagsAbove = c.flags;
            }
        } else if (c.owner && c.root) {
            // An owner whose work has lost the bit set by DynamicLandAdd takes its land out of the
            // probe.
            if (c.owner->work && !(c.owner->work->flags & 0x100u)) continue;
            KwVector at = c.root->position;
            // A turned model with its centre far from the node's origin does not lie round the
            // node's position, so the distance is taken from the turned centre.
            if (c.flags & LandFlagRotated) at = LandDynamicCentre({c.flags, c.root, c.owner}, true);
            const float dx = p->x - at.x, dz = p->z - at.z;
            if (std::sqrt(dx * dx + dz * dz) > GroundReach(c.root) + 30.0f) continue;
        }
        LandRayDownQuery q = {};
        q.point = {p->x, t, p->z};
        LandModelRayDown(c.root, &q);
        const float offset = GroundOwnerOffset(c.owner);
        if (q.above.hit) {
            const float h = q.above.coordinate + offset;
            if ((!(probe->flagsAbove & LandFlagWater) || stage34) && t < h && h < probe->heightAbove) {
                probe->heightAbove = h;
                probe->flagsAbove = c.flags;
            }
        }
        if (q.below.hit) {
            const float h = q.below.coordinate + offset;
            if (h <= t && h > probe->heightBelow) {
                probe->heightBelow = h;
                probe->flagsBelow = c.flags;
                probe->angleX = q.below.angleX;
                probe->angleZ = q.below.angleZ;
            }
        }
    }
}

void PlayerGroundProbe(TaskWork* work, CharacterWork* character) {
    if (!work || !character) return;
    const CharacterProbeRecord probes = CharacterProbes(character);
    if (!probes.body || !probes.ahead) return;
    const KwVector position = {work->position.x, work->position.y, work->position.z};
    // Under a water surface: ripples, and a splash when the surface is new.
    if (probes.body->flagsAbove & LandFlagWater) {
        const KwVector at = {position.x, probes.body->heightAbove, position.z};
        if (StageHasWaterRipple()) PlayerWaterRipple(character, at);
        if (!(probes.body->flagsAbovePrev & LandFlagWater)) PlayerSplash(character, at);
    }
    // One wide gather serves both probes below and has to come before them. The water test above
    // still reads the result of the previous call, so it must stay ahead of the new probe.
    LandGatherNear(position.x, position.y, position.z, 200.0f);
    LandProbePoint(&position, probes.body);

    // The second probe's point starts as an offset along x and y in the character's own frame, and
    // is turned into the world below.
    const KwVector offset = {probes.physicsWord28 + 2.0f, probes.physicsWord29 + 2.0f, 0.0f};
    Angle heading = work->rotation[1];
    Angle stick = 0;
    // While there is stick input, its direction replaces the character's facing, so the probe
    // looks where the player is steering.
    if (PlayerGetStickInput(work, character, &stick)) heading = stick;
    KwMatrix m = kwIdentityMatrix();
    kwRotateMatrixZ(&m, work->rotation[2]);
    kwRotateMatrixX(&m, work->rotation[0]);
    kwRotateMatrixY(&m, -heading);
    KwVector turned;
    kwTransformVector(&offset, &turned, &m);
    const KwVector ahead = {position.x + turned.x, position.y + turned.y, position.z + turned.z};
    LandProbePoint(&ahead, probes.ahead);
}

void DrawShadeModel(const KwVector* position, const Angle* angles, const KwVector* scale, std::int32_t index) {
    // When the push fails nothing is drawn or changed; past this point the function must run on to
    // the matching pop.
    if (!kwPushMatrixStack()) return;
    if (position) kwTranslateCurrentMatrixByVector(position);
    if (angles) {
        kwRotateMatrixZOrCurrent(angles[2], nullptr);
        kwRotateMatrixXOrCurrent(angles[0], nullptr);
        kwRotateMatrixYOrCurrent(angles[1], nullptr);
    }
    if (scale) kwScaleCurrentMatrixByVector(scale);
    // Constant-material mode: every material takes the constant colour (alpha
    // 0.5, grey 0.2) through the constant attribute masks, translucent and
    // unlit. The library's state is put back as it was found.
    const std::uint32_t savedFlags = kwDrawControlFlags;
    const std::uint32_t savedAnd = kwConstantAttrAndMask;
    const std::uint32_t savedOr = kwConstantAttrOrMask;
    float savedColour[4];
    for (int i = 0; i < 4; ++i) savedColour[i] = kwConstantMaterialColour[i];
    SetDrawControlFlags(GroundShadeDrawSet);
    ClearDrawControlFlags(GroundShadeDrawClear);
    AddConstantAttrMasks(0, GroundShadeAttributes);
    SetConstantMaterialColor(0.5f, 0.2f, 0.2f, 0.2f);
    if (KwObject* tree = ShadeModelTable(index)) kwDrawChunkObject(tree);
    SetConstantMaterialColor(savedColour[0], savedColour[1], savedColour[2], savedColour[3]);
    // The saved words are written back whole, because clearing just the bits set above would also
    // drop those that were on before the call.
    kwConstantAttrAndMask = savedAnd;
    kwConstantAttrOrMask = savedOr;
    kwDrawControlFlags = savedFlags;
    kwPopMatrixStack();
}

// Sets up a square view straight down on the position and opens the texture as render target. It
// returns with the target open and its matrix still pushed, so drawing that follows goes into the
// texture. With a null position it does nothing at all.
void ShadeTextureRender(std::uint32_t size, const KwVector* position, KwMatrix* projectionOut, const Angle* angleX,
                        const Angle* angleY, Runix::RenderCore::Texture* texture) {
    if (!position) return;
    const float side = static_cast<float>(size);
    kwSetViewport(0.0f, 0.0f, side, side, 0.0f, 1.0f);
    kwSetScissorRect(0.0f, 0.0f, side, side);
    kwPushMatrixStack();
    *kwGetCurrentMatrix() = kwIdentityMatrix();
    // The view's up vector: the library's default (0, 1, 0) turned by the angles; looking
    // straight down along it, the look-at gets the same nudge the camera gives it.
    KwMatrix turn = kwIdentityMatrix();
    if (angleX) kwRotateMatrixX(&turn, *angleX);
    if (angleY) kwRotateMatrixY(&turn, *angleY);
    const KwVector defaultUp = {0.0f, 1.0f, 0.0f};
    KwVector up;
    kwTransformVector(&defaultUp, &up, &turn);
    // With no angles, up is exactly (0, 1, 0), parallel to the line of sight, and the look-at
    // could not derive a sideways axis from it.
    if (up.x == 0.0f && up.z == 0.0f) up.x = 1.1920929e-07f;
    // The frustum is 1 wide to each side at distance 500, so the view takes in 16 units each way
    // from 8000 up and 26 from 13000. Both heights lie inside the far distance of 15000.
    const float h = size == 128 ? 8000.0f : 13000.0f;
    const KwVector eye = {position->x, position->y + h, position->z};
    kwSetLookAtMatrix(position, &eye, &up);
    KwMatrix view;
    kwCopyCurrentMatrix(&view);

    KwMatrix44 projection;
    kwMakeFrustumMatrix(&projection, 1.0f, -1.0f, -1.0f, 1.0f, 500.0f, 15000.0f);
    kwUploadProjectionMatrix(&projection);
    if (projectionOut) {
        KwMatrix screen;
        // The four halves scale and shift the range -1 to 1 into 0 to 1 (-1 * 0.5 + 0.5 = 0), so
        // that, joined with the view, the matrix takes world points to places on the texture.
        kwMakeScreenFrustumMatrix(&screen, 1.0f, -1.0f, -1.0f, 1.0f, 500.0f, 0.5f, 0.5f, 0.5f, 0.5f);
        kwMultiplyMatrix(&screen, projectionOut, &view);
    }
    kwBeginRenderToTexture(texture);
}
