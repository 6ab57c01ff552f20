// Stage 42's own objects: the generator that lays the course's pedestals ahead of
// both players, the pedestals that crumble under player 1, and the fireballs.
#include "src/stg42_tavikvsnoctel2/Stage42.h"

#include "graphics/kw/KwBasicModel.h"
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwMisc.h"
#include "src/Camera/Camera.h"
#include "src/Camera/CameraArea.h"
#include "src/OBJECT/GcColourModel.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/StageModule/StageModule.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"
#include "src/stg14_Skelvane/LandEntrySize.h"

#include <cmath>
#include <cstring>

namespace {

// The distance from one pedestal's centre to the next. It is twice DodaiHalfX, so neighbours touch
// without a gap or an overlap, and a change to one needs the same change to the other.
constexpr float DodaiSpacing = 300.0f;
constexpr std::uint32_t DodaiMaterialOverride = 0x2400u;
// The generator lays on until its next x is at least this far ahead of each player. With the
// players at x 0 and nothing laid yet, that gives seven pedestals, at 0, 300 and so on up to 1800.
constexpr float DodaiReach = 2100.0f;
// The fall begins once the signed timer is above this value, so 901 is the first count that drops
// a pedestal.
constexpr std::int16_t DodaiFallAt = 900;
// Pedestals meet end to end: the course is one run of them until they crumble.
constexpr float DodaiHalfX = 150.0f, DodaiHalfZ = 60.0f, DodaiDepth = 40.0f;

float Stg42Random() { return static_cast<float>(GameRand()) / 32768.0f; }

// The pedestal's models, data of the program: the drawn block and its land box.
struct DodaiModels {
    GcColourModel block;
    GcColourModel fireball;
    GcColourModel fragment[2];
    KwVector points[8];
    std::uint16_t indices[24];
    KwBasicMeshSet meshSet = {};
    KwBasicMaterial material = {};
    KwBasicModel land = {};
    bool built = false;
    // Does its work on the first call and returns at once on later ones, so pedestals and
    // fireballs can each call it before using a model. The land model points into this object's
    // own arrays, so the object must not move once built.
    void Build() {
        if (built) return;
        built = true;
        block.Box(-DodaiHalfX, -DodaiDepth, -DodaiHalfZ, DodaiHalfX, 0.0f, DodaiHalfZ, 0xA08060FFu);
        fireball.Box(-12.0f, -12.0f, -12.0f, 12.0f, 12.0f, 12.0f, 0xFF8030FFu);
        fragment[0].Box(-4.0f, -4.0f, -4.0f, 4.0f, 4.0f, 4.0f, 0xFFC040FFu);
        fragment[1].Box(-2.0f, -2.0f, -2.0f, 2.0f, 2.0f, 2.0f, 0xFF4020FFu);
        const KwVector p[8] = {{-DodaiHalfX, 0, -DodaiHalfZ},          {-DodaiHalfX, 0, DodaiHalfZ},
                               {DodaiHalfX, 0, -DodaiHalfZ},           {DodaiHalfX, 0, DodaiHalfZ},
                               {-DodaiHalfX, -DodaiDepth, -DodaiHalfZ}, {-DodaiHalfX, -DodaiDepth, DodaiHalfZ},
                               {DodaiHalfX, -DodaiDepth, -DodaiHalfZ},  {DodaiHalfX, -DodaiDepth, DodaiHalfZ}};
        for (int i = 0; i < 8; ++i) points[i] = p[i];
        // Four indices per face, in zigzag order and not around the edge: the top is 0, 1, 2, 3,
        // which goes (-x, -z), (-x, +z), (+x, -z), (+x, +z).
        const std::uint16_t q[24] = {0, 1, 2, 3, 4, 6, 5, 7, 0, 4, 1, 5, 2, 3, 6, 7, 0, 2, 4, 6, 1, 5, 3, 7};
        for (int i = 0; i < 24; ++i) indices[i] = q[i];
        meshSet = {kKwBasicQuads, 6, indices, nullptr, nullptr, nullptr, nullptr, 24};
        material = {0xFF808080u, 0, 0, 0, kKwBasicDoubleSided};
        // The sphere is centred in the middle of the block, 20 below its top, and reaches the
        // corners: the root of 22500 + 3600 + 400 is about 162.8.
        const float radius = std::sqrt(DodaiHalfX * DodaiHalfX + DodaiHalfZ * DodaiHalfZ + DodaiDepth * DodaiDepth / 4.0f);
        land = {points, nullptr, 8, &meshSet, &material, 1, 1, {0, -DodaiDepth * 0.5f, 0}, radius};
    }
};
DodaiModels Stg42Models;

// A pedestal's land record: its own node over a private copy of the land model
// with a bounding radius enlarged by 15, and the fall record. (The third work area
// of anything a player stands on holds the carry records the player reads, so the
// fall record lives here; the pedestal's carry records stay zero: it carries nobody
// sideways.)
struct DodaiLand {
    KwObject node;
    KwBasicModel model;
    DodaiFall fall;
};

// Null until DodaiSetUp has stored the record, and null again after DodaiDestruct.
DodaiLand* DodaiLandOf(Task* task) { return reinterpret_cast<DodaiLand*>(task->auxWork); }
// Needs a pedestal that is already set up; both callers run only after mode 0 has succeeded.
DodaiFall* DodaiFallOf(Task* task) { return &DodaiLandOf(task)->fall; }
// The timer field is unsigned, but pedestals may start below zero: -720 is stored as 64816 and has
// to be read back as signed before it is compared with DodaiFallAt.
std::int16_t DodaiTimer(const TaskWork* w) { return static_cast<std::int16_t>(w->timer); }

void DodaiDisplay(Task* task) {
    const TaskWork* w = task->work;
    const DodaiLand* land = DodaiLandOf(task);
    if (!land) return;
    // The pedestal is drawn with the constant material override on.
    SetDrawControlFlags(DodaiMaterialOverride);
    kwPushMatrixStack();
    // Placed from the land node and not from the work, so the block is drawn exactly where its
    // collision stands.
    kwTranslateMatrix(kwGetCurrentMatrix(), land->node.position.x, land->node.position.y, land->node.position.z);
    kwRotateMatrixZYX(land->node.angles[2], land->node.angles[1], land->node.angles[0], kwGetCurrentMatrix());
    const KwVector centre = {w->position.x, w->position.y, w->position.z};
    PointLightPick(&centre, land->model.radius);
    kwDrawGcModel(&Stg42Models.block.model);
    PointLightEnd();
    ClearDrawControlFlags(DodaiMaterialOverride);
    kwPopMatrixStack();
}

void DodaiDestruct(Task* task) {
    if (DodaiLand* land = DodaiLandOf(task)) {
        // The land entry refers to the node inside this block of memory, so it has to be removed
        // before the block is freed.
        DynamicLandRemove(task, &land->node);
        MemFree(land, "o_tn2_dodai", 1);
        task->auxWork = nullptr;
    }
}

// Builds the land record and hands it to the task. On failed allocation nothing has been changed
// and the mode stays 0, so the next run tries again.
bool DodaiSetUp(Task* task) {
    Stg42Models.Build();
    auto* land = static_cast<DodaiLand*>(MemCalloc(1, sizeof(DodaiLand), "o_tn2_dodai", 2));
    if (!land) return false;
    TaskWork* w = task->work;
    // Only the model header is copied; the points and the mesh set stay shared by all pedestals.
    // The copy lets the radius grow without touching the shared model.
    land->model = Stg42Models.land;
    land->model.radius += 15.0f;
    land->node.flags = 0x17u & ~3u;
    land->node.model = &land->model;
    land->node.form = KwModelForm::Basic;
    land->node.scale = {1.0f, 1.0f, 1.0f};
    land->node.position = {w->position.x, w->position.y, w->position.z};
    for (int i = 0; i < 3; ++i) land->node.angles[i] = w->rotation[i];
    task->auxWork = reinterpret_cast<AuxWork*>(land);
    task->destructor = DodaiDestruct;
    DynamicLandAdd(0x08000001u | LandEntrySizeFlags(land->model.radius), &land->node, task);
    task->display = DodaiDisplay;
    return true;
}

// Sets flag 0x100, the active mark of the dynamic land, while a player is within the land radius
// plus 16, about 193.8 from the pedestal's position, and clears it otherwise.
void DodaiNearFlag(Task* task) {
    TaskWork* w = task->work;
    const DodaiLand* land = DodaiLandOf(task);
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    if (land && PlayerInSphere(&at, land->model.radius + 16.0f)) w->flags |= 0x100;
    else w->flags &= static_cast<std::uint16_t>(~0x100u);
}

// Switches to mode 2 and gives the first sinking speed. The spin is still zero from the cleared
// allocation, so the block first sinks level.
void DodaiStartFall(Task* task) {
    TaskWork* w = task->work;
    DodaiFall* fall = DodaiFallOf(task);
    w->mode = 2;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    const Angle angles[3] = {w->rotation[0], w->rotation[1], w->rotation[2]};
    DustPtclBoxRingFast(&at, 150.0f, 50.0f, angles, 7.0f, 0.5f, 1.0f);
    const CharacterWork* cw = PlayerCharacterWorks[0];
    const TaskWork* p1 = PlayerTaskWorks[0];
    // The camera shakes only when player 1 is standing on this very pedestal, not when some other
    // one gives way.
    if (cw && p1 && (p1->flags & PlayerStatusGround) && cw->groundObject == task) {
        CameraBlocks[0].shakeMode = 1;
        CameraBlocks[0].shakeTimer = 60;
        CameraBlocks[0].shakeAmplitude = 2.0f;
    }
    fall->speed = -0.15f;
    std::memcpy(fall->saved, fall->spin, sizeof fall->spin);
    // The fourth saved word holds the bits of the float speed, not a converted integer.
    std::memcpy(&fall->saved[3], &fall->speed, sizeof fall->speed);
    const float position[3] = {w->position.x, w->position.y, w->position.z};
    SeRequestAt(4, position, task, 0, 80);
}

// Falls in two phases. A pedestal laid at height 0 sinks level by 0.15 a run, which takes about
// 667 runs to pass -100; below that it speeds up, tumbles and may be removed by the range check.
void DodaiFallStep(Task* task) {
    TaskWork* w = task->work;
    DodaiFall* fall = DodaiFallOf(task);
    DodaiLand* land = DodaiLandOf(task);
    w->position.y += fall->speed;
    for (int i = 0; i < 3; ++i) w->rotation[i] += fall->spin[i];
    // The node is moved along with the work, since both the drawing and the land follow the node.
    if (land) {
        land->node.position.y = w->position.y;
        for (int i = 0; i < 3; ++i) land->node.angles[i] = w->rotation[i];
    }
    if (w->position.y >= Stage42MissHeight) return;
    // The range check has taken the pedestal away: its land is marked inactive here, and the
    // caller then leaves through TaskIsDying.
    if (ObjectRangeCheckDefault(task)) {
        w->flags &= static_cast<std::uint16_t>(~0x100u);
        return;
    }
    // Starting from -0.15, twenty steps of 0.1 bring the speed to about -2.15, where it stays.
    if (fall->speed > -2.1f) fall->speed -= 0.1f;
    // A zero x spin means that none has been chosen yet. The choice can only be 24, 8, -8 or -24,
    // never 0, so the spin is drawn once per pedestal.
    if (fall->spin[0] == 0) {
        fall->spin[0] = 24 - (static_cast<std::int32_t>(Stg42Random() * 64.0f) & ~0xF);
        fall->spin[1] = 32 - (static_cast<std::int32_t>(Stg42Random() * 64.0f) & ~0xF);
        fall->spin[2] = static_cast<std::int32_t>(Stg42Random() * 16.0f - 32.0f);
        std::memcpy(fall->saved, fall->spin, sizeof fall->spin);
        std::memcpy(&fall->saved[3], &fall->speed, sizeof fall->speed);
    }
    const float position[3] = {w->position.x, w->position.y, w->position.z};
    SeRequestAtOrMove(5, position, task, 40, 120);
}

Task* DodaiLay(float x, float playerX, bool late) {
    Task* task = TaskCreateWithWork(2, "ObjectTN2Dodai", ObjectTN2Dodai, TaskWithWork | TaskWithExtraWork);
    if (!task) return nullptr;
    TaskWork* w = task->work;
    w->position = {x, 0.0f, 0.0f};
    // A pedestal 1800 ahead of the player starts at -720. One laid 3000 behind starts at 1200,
    // already above DodaiFallAt, so it drops as soon as it has been set up.
    float t = (playerX - x) * 0.4f;
    if (t < -3600.0f) t = -3600.0f;
    w->timer = static_cast<std::uint16_t>(static_cast<std::int16_t>(t));
    // With the id set the count runs without anyone stepping on: 900 becomes 901 in the first run,
    // and the second run starts the fall, unless the game is frozen or the stage cleared.
    if (late) {
        w->timer = static_cast<std::uint16_t>(DodaiFallAt);
        w->id = 1;
    }
    return task;
}

// ---- Fireball --------------------------------------------------------------------------------

const CollisionShape FireBallShape = {0, ColliFormSphere, 0x70, 0x36, 0x400, {0, 0, 0}, 32.0f, 0, 0, 0, 0, 0, 0};

struct FireBallCamArea {
    CameraSetRow* row;
};

void FireBallDisplay(Task* task) {
    const TaskWork* w = task->work;
    Stg42Models.Build();
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    kwRotateMatrixZYX(w->rotation[2], w->rotation[1], w->rotation[0], kwGetCurrentMatrix());
    std::uint32_t colour = 0xFFFFFFFFu;
    if (w->timer) {
        // The sine has a period of 51.2 counts. It is near full red at count 13, is held at white
        // from 26 to 51 where the sine is negative, and then starts to redden again.
        float t = std::sin(static_cast<float>(w->timer) * 1280.0f * 6.2831853f / 65536.0f);
        if (t < 0.0f) t = 0.0f;
        colour = ColorLerp(0xFFFFFFFFu, 0xFFFF2020u, t);
    }
    // The blink multiplies the ball's colours; plain white draws it as it is.
    if (colour != 0xFFFFFFFFu) EpDrawModelColor(&Stg42Models.fireball.model, colour);
    else kwDrawGcModel(&Stg42Models.fireball.model);
    kwPopMatrixStack();
}

void FireBallDestruct(Task* task) {
    if (auto* area = reinterpret_cast<FireBallCamArea*>(task->userData.pointer)) {
        // Clears the word that was 1 when the camera area was added. This has to come before the
        // record holding the row pointer is freed.
        if (area->row) area->row->words[0] = 0;
        MemFree(area, "o_tn2_fireball", 1);
        task->userData.pointer = nullptr;
    }
}

void FireBallBurst(Task* task) {
    TaskWork* w = task->work;
    w->subMode = 1;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    for (int i = 0; i < 20; ++i) {
        const float r = Stg42Random();
        // 182.044 is 65536 / 360, so the angle covers up to two full turns.
        const Angle z = static_cast<Angle>(Stg42Random() * 720.0f * 182.044f);
        const Angle x = static_cast<Angle>(Stg42Random() * 720.0f * 182.044f);
        // Out along a random direction: the speed 2r + 1, the start (r + 1) half radii out.
        const float cz = std::cos(z * 6.2831853f / 65536.0f), sz = std::sin(z * 6.2831853f / 65536.0f);
        const float cx = std::cos(x * 6.2831853f / 65536.0f), sx = std::sin(x * 6.2831853f / 65536.0f);
        const KwVector dir = {cz, sz * cx, sz * sx};
        // One random value sets both distance and speed, so the faster pieces also start farther
        // out: 0.5 gives a start 24 from the centre and a speed of 2.
        const float out = (r + 1.0f) * FireBallShape.a * 0.5f;
        const float speed = 2.0f * r + 1.0f;
        const KwVector from = {at.x + dir.x * out, at.y + dir.y * out, at.z + dir.z * out};
        const KwVector velocity = {dir.x * speed, dir.y * speed, dir.z * speed};
        const Angle angles[3] = {x, 0, z};
        // The first five pieces use the larger fragment, the other fifteen the smaller one.
        GcColourModel& piece = Stg42Models.fragment[i < 5 ? 0 : 1];
        EfCrash3DModelPiece(&from, angles, -100000.0f, &velocity, nullptr, &piece.model, nullptr,
                            EfCrashTintFade | EfCrashGcModel);
    }
    ObjectDeletePermanent(task);
}

// Bursts on a player's hit or when the fuse runs out. The fuse is lit at 1 when a player comes
// near and goes on counting even if the player leaves; at 61 the next run bursts the ball.
void FireBallExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    const CollisionHit* hit = ColliFindPlayerHit(task);
    if (hit || w->timer > 60) {
        FireBallBurst(task);
        return;
    }
    // Reached only by a ball that goes on, so a bursting one is not registered again.
    ColliRegister(task);
    if (w->timer == 0) {
        const KwVector at = {w->position.x, w->position.y, w->position.z};
        if (PlayerInSphere(&at, w->scale.x + 30.0f)) w->timer = 1;
    } else {
        ++w->timer;
    }
    w->rotation[0] += 0x41;
    w->rotation[1] += 0x51;
    // About one run in five leaves a particle, drifting up to 1 sideways and between -0.2 and 0.8
    // in height.
    if (Stg42Random() < 0.2f) {
        const KwVector at = {w->position.x, w->position.y, w->position.z};
        const float vx = (Stg42Random() - 0.5f) * 2.0f;
        const float vy = Stg42Random() - 0.2f;
        const float vz = (Stg42Random() - 0.5f) * 2.0f;
        const KwVector velocity = {vx, vy, vz};
        if (Particle* p = BombPtclCreateFast(&at, &velocity, Stg42Random() * 30.0f + 20.0f, 0.0f)) (void)p;
    }
}

} // namespace

// The work's x is the place of the next pedestal and is shared by both players, so the stretch
// laid for the one in front is not laid again for the other. It moves on even when a pedestal
// could not be created.
void ObjectTN2DodaiGen(Task* task) {
    TaskWork* w = task->work;
    if (w->mode == 0) {
        w->mode = 1;
        w->position.x = 0.0f;
    }
    if (w->mode == 1) {
        if (!StageCleared) {
            for (int p = 0; p < 2; ++p) {
                const TaskWork* player = PlayerTaskWorks[p];
                if (!player) continue;
                while (w->position.x - player->position.x < DodaiReach) {
                    DodaiLay(w->position.x, player->position.x, (w->flags & DodaiGenLate) != 0);
                    w->position.x += DodaiSpacing;
                }
            }
        } else {
            // Once the stage is cleared, a single pedestal is added just before the first one. Its
            // timer reads as -32768, far from the fall, and mode 2 ends the laying.
            if (Task* last = DodaiLay(-300.0f, -300.0f, false)) last->work->timer = 0x8000;
            w->mode = 2;
        }
    }
    if (!GameFreeze) {
        if (w->timer < 36000) ++w->timer;
        if (w->timer >= 36000) {
            // Held at 36000 so that the 16-bit count cannot wrap round; the late flag then stays
            // set for every pedestal still to come.
            w->timer = 36000;
            w->flags |= DodaiGenLate;
        }
    }
}

void ObjectTN2Dodai(Task* task) {
    // Placed pedestals are range checked on every run. Those from DodaiLay get no set status there
    // and are checked only once they have sunk below -100.
    if (task->setStatus && ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    switch (w->mode) {
    case 0:
        if (!DodaiSetUp(task)) return;
        w->mode = 1;
        break;
    case 1:
        DodaiNearFlag(task);
        if (DodaiTimer(w) > DodaiFallAt) DodaiStartFall(task);
        break;
    case 2:
        DodaiNearFlag(task);
        DodaiFallStep(task);
        if (TaskIsDying(task)) return;
        break;
    default:
        task->exec = TaskFree;
        return;
    }
    const CharacterWork* cw = PlayerCharacterWorks[0];
    // The first touch by player 1 starts the countdown at 720, and 181 counts later it stands at
    // 901. The id makes this happen once, so stepping off and on again does not restart it.
    if (w->id == 0 && cw && cw->groundObject == task) {
        w->id = 1;
        w->timer = 720;
    }
    if (!GameFreeze && !StageCleared && w->id) w->timer = static_cast<std::uint16_t>(w->timer + 1);
}

// First run only: it sets the ball up and replaces itself with FireBallExec for the following
// runs.
void ObjectTN2FireBall(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    static CollisionShape shape = FireBallShape;
    task->exec = FireBallExec;
    task->display = FireBallDisplay;
    task->destructor = FireBallDestruct;
    ColliInit(task, &shape, 1, 4);
    const TaskWork* w = task->work;
    auto* area = static_cast<FireBallCamArea*>(MemCalloc(1, sizeof(FireBallCamArea), "o_tn2_fireball", 2));
    // Without memory for the record the ball still works, only without its camera area.
    if (area) {
        std::uint32_t words[10] = {1};
        // The floats are copied bit for bit behind the leading 1: the position, three zeros, then
        // 55, 0 and 3025, which is 55 squared.
        const float values[9] = {w->position.x, w->position.y, w->position.z, 0, 0, 0, 55.0f, 0.0f, 3025.0f};
        std::memcpy(&words[1], values, sizeof values);
        area->row = CameraAddCollisionArea(words);
        task->userData.pointer = area;
    }
}
