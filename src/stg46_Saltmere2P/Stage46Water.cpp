// The two-player lagoon's water: each screen switches its own fog by its own
// camera, and draws the surfaces of its own area from the side of the water
// its camera is on; the pool's nets turn in the pool areas. Behind the
// terraces stand the rock and the waterfall, whose roar the cameras near it hear.
#include "src/stg46_Saltmere2P/Stage46.h"

#include "graphics/kw/KwChangedModels.h"
#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "src/Camera/Camera.h"
#include "src/OBJECT/FogTask.h"
#include "src/OBJECT/GcColourModel.h"
#include "src/land/Land.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"
#include "src/stg18_Saltmere/SaltmereArea.h"
#include "src/stg18_Saltmere/Stage18.h"
#include "src/stg23_Cloakrin/ModelDrawScaled.h"
#include "src/texture/TexArchive.h"

#include <algorithm>
#include <cmath>

namespace {

// True while this stage holds the fog lock it took above the water.
bool FogLockHeld = false;

// The area bits of each layer.
constexpr std::uint32_t BitsP = 0x1C00u, BitsQ = 0xC00u, BitsR = 0x1400u, BitsU = 0x1000u, BitsV = 0x601C00u,
                        BitsPool = 0x200400u, BitsFall = 0xC00u;

// Program data: the lagoon's surfaces (one quad each at its place), the pool
// bottom and its nets, the waterfall with its ripples and bubbling. The
// textures are the lagoon's: the sheet list's animation frames and the
// background list's water.
struct WaterModels {
    // The surfaces p to v are built at their world places and drawn without a matrix of their own;
    // pool, nets, fall, ripple and bubble are built round the origin, so their draws must
    // translate first.
    CnkTexQuadModel p, q, r, u, v, pool, net[2], fall, ripple, bubble;
    KwTexList fallList{}, poolList{}, netList{};
    bool built = false;
    // A square of side 2 * half lying flat at y, given as a corner and two edges. Swapping the
    // edges reverses the winding, which is what turns the face over. With x 200, z 1500 and half
    // 130 the corner is at x 70, z 1370 and both edges are 260 long.
    static CnkTexQuadModel::Quad Flat(float x, float y, float z, float half, bool fromBelow) {
        // Seen from below the quad turns its other face up.
        if (fromBelow) return {{x - half, y, z - half}, {0, 0, 2 * half}, {2 * half, 0, 0}, 1, 0};
        return {{x - half, y, z - half}, {2 * half, 0, 0}, {0, 0, 2 * half}, 1, 0};
    }
    // Models calls this on each access, so the flag is what keeps the quads and their texture
    // words from being rebuilt in the middle of drawing.
    void Build() {
        if (built) return;
        built = true;
        auto one = [](CnkTexQuadModel& m, const CnkTexQuadModel::Quad& quad, KwVector centre, float radius) {
            m.Build({quad}, centre, radius);
        };
        one(p, Flat(200.0f, 180.0f, 1500.0f, 130.0f, false), {200.0f, 180.0f, 1500.0f}, 190.0f);
        one(q, Flat(-460.0f, 280.0f, 1450.0f, 180.0f, false), {-460.0f, 280.0f, 1450.0f}, 260.0f);
        one(r, Flat(1080.0f, 245.0f, 1480.0f, 160.0f, false), {1080.0f, 245.0f, 1480.0f}, 230.0f);
        one(u, Flat(1080.0f, 245.0f, 1480.0f, 160.0f, true), {1080.0f, 245.0f, 1480.0f}, 230.0f);
        // The deep and inner basins' water, one sheet over both.
        v.Build({Flat(-60.0f, 180.0f, 780.0f, 320.0f, false), Flat(200.0f, 180.0f, 1100.0f, 200.0f, false)},
                {60.0f, 180.0f, 950.0f}, 600.0f);
        one(pool, Flat(0.0f, 0.0f, 0.0f, 60.0f, false), {0, 0, 0}, 85.0f);
        one(net[0], Flat(0.0f, 0.0f, 0.0f, 50.0f, false), {0, 0, 0}, 71.0f);
        one(net[1], Flat(0.0f, 0.0f, 0.0f, 40.0f, false), {0, 0, 0}, 57.0f);
        // Upright rather than flat: 80 wide and 130 high, from y -50 to 80 about the task's
        // position. The ripple at -49 and the bubbling at -48 lie just over its foot, a unit
        // apart.
        one(fall, {{-40.0f, -50.0f, 0.0f}, {80.0f, 0, 0}, {0, 130.0f, 0}, 1, 0}, {0, 15.0f, 0}, 80.0f);
        one(ripple, Flat(0.0f, -49.0f, 25.0f, 45.0f, false), {0, -49.0f, 25.0f}, 64.0f);
        one(bubble, Flat(0.0f, -48.0f, 10.0f, 30.0f, false), {0, -48.0f, 10.0f}, 43.0f);
        TexList* sheets = SaltmereSheetTexListEntry();
        TexList* water = SaltmereBgTexListEntry();
        // These lists borrow slices of the lagoon's texture arrays and load nothing themselves. A
        // model's texture number counts from the start of its slice, so the waterfall's numbers
        // must stay within 0 to 15.
        fallList = {sheets->textures, 16};
        poolList = {water->textures + 1, 1};
        netList = {water->textures + 2, 1};
    }
};
WaterModels& Models() {
    static WaterModels models;
    models.Build();
    return models;
}

// Writes the texture number into the low 14 bits of the polygon word and keeps the top two, so
// 0xC005 with texture 20 becomes 0xC014. Both screens share the models, so the animated ones get
// their number again before each draw.
void TextureSet(CnkTexQuadModel& m, int texture) {
    std::uint16_t& word = m.polygons[m.textureWord];
    word = static_cast<std::uint16_t>((word & 0xC000u) | (static_cast<unsigned>(texture) & 0x3FFFu));
    kwEnterChangedModel(&m.model);
}

int ScreenBeingDrawn() { return CameraCurrentScreen; }

// Gives null for a number out of range as well as for an empty slot, so one test by the caller
// covers both.
const CameraView* ScreenCamera(int screen) {
    return screen >= 0 && screen < CameraBlockCount ? CameraViews[screen] : nullptr;
}

// The current screen's side of the water (false without a camera: under).
bool ScreenAbove(int screen) {
    const CameraView* view = ScreenCamera(screen);
    if (!view) return false;
    const float level = SaltmereWaterLevel(screen);
    // The near-plane test runs only with the eye over the surface. Fog and surfaces both ask this
    // function, so they change sides of the water together.
    return Saltmere2PViewAbove(view->pos.y, level, view->pos.y > level && CameraNearPlaneBelowLevel(level));
}

// Draw-control bits 0x220 off and 0x810 on, full constant alpha and the
// given blend byte, put back when the group ends.
struct DrawState {
    // The initialisers read the globals before the constructor body changes them, which makes
    // these the values to put back. Keep each guard in a scope of its own: the end of that scope
    // is what restores the state.
    std::uint32_t control = kwDrawControlFlags, andMask = kwConstantAttrAndMask, orMask = kwConstantAttrOrMask;
    DrawState(std::uint32_t setBits, std::uint32_t blendWord) {
        kwDrawControlFlags = (kwDrawControlFlags & ~0x220u) | setBits;
        kwConstantAttrAndMask = 0xFFu;
        // Takes the second byte of the word: 0x8300 gives 0x83, 0x8000 gives 0x80.
        kwConstantAttrOrMask = (blendWord >> 8) & 0xFFu;
        SetConstantMaterialColor(1.0f, 1.0f, 1.0f, 1.0f);
    }
    ~DrawState() {
        SetConstantMaterialColor(0.0f, 0.0f, 0.0f, 0.0f);
        kwDrawControlFlags = control;
        kwConstantAttrAndMask = andMask;
        kwConstantAttrOrMask = orMask;
    }
    // A copy would put the globals back a second time, at the wrong moment, so copying is ruled
    // out.
    DrawState(const DrawState&) = delete;
    DrawState& operator=(const DrawState&) = delete;
};

void SurfaceDraw(CnkTexQuadModel& m, int texture) {
    TextureSet(m, texture);
    kwDrawChunkModel(&m.model);
}

// Draws the pool bottom and then the nets over it with the fog off. The inner scope ends first, so
// the draw state is restored before the fog returns. The texture list is replaced twice on the way
// and not put back.
void PoolDraw() {
    WaterModels& m = Models();
    KwFogSettings& fog = kwFogSettings();
    fog.enable = 0;
    kwRefreshFog();
    {
        DrawState state(0x8810u, 0x8300u);
        kwSetTextureList(&m.poolList);
        kwPushMatrixStack();
        kwTranslateMatrix(kwGetCurrentMatrix(), 200.0f, -10.6f, 1450.0f);
        kwDrawChunkModel(&m.pool.model);
        kwPopMatrixStack();
        kwSetTextureList(&m.netList);
        // The nets turn opposite ways at different speeds: 32 a frame closes a circle of 65536 in
        // 2048 frames, 24 in about 2731. The unsigned product wraps, so at frame 100 the first
        // angle is -2400, kept as 63136.
        const Angle turns[2] = {static_cast<Angle>((ClockFrameCount * static_cast<std::uint32_t>(-24)) & 0xFFFFu),
                                static_cast<Angle>((ClockFrameCount * 32u) & 0xFFFFu)};
        // The pool bottom lies at -10.6, so the nets hang 3.2 and 3.7 over it; no two of the three
        // sheets share a plane.
        const float heights[2] = {-7.4f, -6.9f};
        for (int i = 0; i < 2; ++i) {
            kwPushMatrixStack();
            kwTranslateMatrix(kwGetCurrentMatrix(), 200.0f, heights[i], 1450.0f);
            kwRotateMatrixY(kwGetCurrentMatrix(), turns[i]);
            kwDrawChunkModel(&m.net[i].model);
            kwPopMatrixStack();
        }
    }
    fog.enable = 1;
    kwRefreshFog();
}

// Has no area test, unlike the waterfall, so the rock is drawn for whichever screen is current.
void Bg2Display(Task* task) {
    const TaskWork* w = task->work;
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    kwSetTextureList(SaltmereBackgroundTexList());
    kwDrawChunkModel(SaltmereBackgroundModel());
    kwPopMatrixStack();
}

void Bg2Destruct(Task* task) {
    // Clears the slot only while it still names this task, so a late destructor cannot wipe the
    // pointer to a newer one.
    if (Stage46Bg2Task == task) Stage46Bg2Task = nullptr;
}

// Any other screen number reads as an empty mask, so area tests on it fail instead of reading past
// the array.
std::uint32_t MaskOf(int screen) { return screen == 0 || screen == 1 ? LandBlockMask[screen] : 0u; }

void Bg3Exec(Task* task) {
    // The second screen's area counts only in a two-player game; with no listening screen near the
    // fall, nothing further is worked out.
    if (!(MaskOf(0) & BitsFall) && !(TwoPlayerMode && (MaskOf(1) & BitsFall))) return;
    const KwVector top = {task->work->position.x, task->work->position.y, task->work->position.z};
    const KwVector* eyes[2] = {CameraViews[0] ? &CameraViews[0]->pos : nullptr,
                               CameraViews[1] ? &CameraViews[1]->pos : nullptr};
    const bool players[2] = {PlayerTaskWorks[0] != nullptr, PlayerTaskWorks[1] != nullptr};
    // Each screen hears it only from its own area.
    if (!(MaskOf(0) & BitsFall)) eyes[0] = nullptr;
    if (!(MaskOf(1) & BitsFall)) eyes[1] = nullptr;
    int level = 0;
    if (!Saltmere2PWaterfallVolume(top, eyes, players, TwoPlayerMode != 0, &level)) return;
    // The request is made again on each run while a camera is in reach and is no longer renewed
    // once none is. The volume follows it, addressed by the same task.
    SeRequestTimed(6, task, 0, 0, 10);
    SeSetVolume(task, -1, level);
}

void Bg3Display(Task* task) {
    if (!(MaskOf(ScreenBeingDrawn()) & BitsFall)) return;
    WaterModels& m = Models();
    // The fall steps a texture every frame and the other two every second frame. At frame 37 the
    // fall shows 37 & 15 = 5, the ripple and bubbling 18 & 15 = 2.
    TextureSet(m.fall, static_cast<int>(ClockFrameCount & 15u));
    TextureSet(m.ripple, static_cast<int>((ClockFrameCount / 2u) & 15u));
    TextureSet(m.bubble, static_cast<int>((ClockFrameCount / 2u) & 15u));
    const TaskWork* w = task->work;
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    {
        DrawState state(0x810u, 0x8800u);
        kwSetTextureList(&m.fallList);
        kwDrawChunkModel(&m.fall.model);
        // Adds bit 0x8000 for the ripple and bubbling only. It needs no clearing here, because the
        // guard puts back the flags it saved before the group.
        kwDrawControlFlags |= 0x8810u;
        kwDrawChunkModel(&m.ripple.model);
        // The bubbling is one flat sheet stepping through the same frames.
        kwDrawChunkModel(&m.bubble.model);
    }
    kwPopMatrixStack();
}

void Bg3Destruct(Task* task) {
    if (Stage46Bg3Task == task) Stage46Bg3Task = nullptr;
}

// Gives null and leaves the slot as it was when no task can be made. The display goes into the
// sorted pass, and the stored position is what the displays and the sound distance work from.
Task* BackdropCreate(const char* name, TaskFunc exec, TaskFunc display, TaskFunc destructor, float x, Task** slot) {
    Task* task = TaskCreateWithWork(2, name, exec, TaskWithWork);
    if (!task) return nullptr;
    task->displaySorted = display;
    task->destructor = destructor;
    task->work->position = {x, 320.0f, 1450.0f};
    *slot = task;
    return task;
}

} // namespace

// The comparison is strict, so a camera exactly at the level is under. A camera at 181 over water
// at 180 is above only if its near plane is clear of the surface.
bool Saltmere2PViewAbove(float cameraY, float level, bool nearPlaneBelow) { return level < cameraY && !nearPlaneBelow; }

bool Saltmere2PFogLockHeld() { return FogLockHeld; }

// Opens the lock only if this stage took it, so a second call changes nothing. Both the fog
// display and the stage's end rely on that.
void Saltmere2PFogLockRelease() {
    if (FogLockHeld) kwFogSettings().lock = 0;
    FogLockHeld = false;
}

void Saltmere2PFogDisplay(Task*) {
    const int screen = ScreenBeingDrawn();
    if (screen != 0 && screen != 1) return;
    KwFogSettings& fog = kwFogSettings();
    if (ScreenAbove(screen)) {
        // A lock someone else holds (a cut scene's) stays theirs.
        if (fog.lock && !FogLockHeld) return;
        kwSuspendFog();
        FogLockHeld = true;
        return;
    }
    // Our own lock must go before the test below, or it would block the fog. With screen 0 above
    // and screen 1 under, the lock is taken and released again within each frame.
    Saltmere2PFogLockRelease();
    if (!fog.lock) FogSet(&Stage46FogRecord);
}

// P, Q and R need a view from above and U one from under, while V and the pool ignore the side.
// Mask 0x1000 gives P, R and V from above but U and V from under; 0x800 gives P, Q and V, or V
// alone.
std::uint32_t Saltmere2PLayers(std::uint32_t mask, bool above) {
    std::uint32_t layers = 0;
    if (above) {
        if (mask & BitsP) layers |= Saltmere2PSurfaceP;
        if (mask & BitsQ) layers |= Saltmere2PSurfaceQ;
        if (mask & BitsR) layers |= Saltmere2PSurfaceR;
    } else if (mask & BitsU) {
        layers |= Saltmere2PSurfaceU;
    }
    if (mask & BitsV) layers |= Saltmere2PSurfaceV;
    if (mask & BitsPool) layers |= Saltmere2PPool;
    return layers;
}

// Two loops in one sheet list: textures 0 to 14 from under, 15 to 28 from above. Frame 30 gives 0
// from under and 15 + 2 = 17 from above.
int Saltmere2PSurfaceTexture(bool above, std::uint32_t frame) {
    return above ? 15 + static_cast<int>(frame % 14u) : static_cast<int>(frame % 15u);
}

void Saltmere2PBgDisplay(Task*) {
    const int screen = ScreenBeingDrawn();
    if (screen != 0 && screen != 1) return;
    // The screen-suppression setting: 1 hides screen 0, 2 screen 1, 3 both.
    if (DisplayHide == 3 || DisplayHide == screen + 1) return;
    WaterModels& m = Models();
    const bool above = ScreenAbove(screen);
    const std::uint32_t layers = Saltmere2PLayers(MaskOf(screen), above);
    const int fromAbove = Saltmere2PSurfaceTexture(true, ClockFrameCount);
    const int fromBelow = Saltmere2PSurfaceTexture(false, ClockFrameCount);
    // Serves all the surfaces below. The pool sets lists of its own, so it has to be drawn after
    // them.
    kwSetTextureList(SaltmereSheetTexListEntry());
    if (layers & (Saltmere2PSurfaceP | Saltmere2PSurfaceQ | Saltmere2PSurfaceR)) {
        DrawState state(0x810u, 0x8000u);
        if (layers & Saltmere2PSurfaceP) SurfaceDraw(m.p, fromAbove);
        if (layers & Saltmere2PSurfaceQ) SurfaceDraw(m.q, fromAbove);
        if (layers & Saltmere2PSurfaceR) SurfaceDraw(m.r, fromAbove);
    }
    // U is drawn with the flags as they stand; the guard of P, Q and R has already closed.
    if (layers & Saltmere2PSurfaceU) SurfaceDraw(m.u, fromBelow);
    if (layers & Saltmere2PSurfaceV) {
        DrawState state(0x810u, 0x8000u);
        SurfaceDraw(m.v, fromBelow);
    }
    if (layers & Saltmere2PPool) PoolDraw();
}

bool Saltmere2PWaterfallLevel(const KwVector& top, const KwVector& eye, int* level) {
    // The nearest point of the segment from the top 50 straight down.
    const float y = std::clamp(eye.y, top.y - 50.0f, top.y);
    // The distance is counted from 100 units out. An eye 100 away gives d = 0 and level 30, one at
    // 250 gives -75, and one right at the fall 100; beyond 250 the result is false and level stays
    // unwritten.
    const float dx = eye.x - top.x, dy = eye.y - y, dz = eye.z - top.z;
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz) - 100.0f;
    if (d > 150.0f) return false;
    *level = static_cast<int>((150.0f - d) * 0.7f - 75.0f);
    return true;
}

bool Saltmere2PWaterfallVolume(const KwVector& top, const KwVector* const eyes[2], const bool players[2], bool twoPlayer,
                               int* level) {
    // The first audible screen's level is taken as it is, because levels can be negative and a
    // maximum against the caller's starting 0 would lose them. After that the louder screen wins.
    bool any = false;
    for (int screen = 0; screen < (twoPlayer ? 2 : 1); ++screen) {
        int candidate = 0;
        if (!eyes[screen] || !players[screen] || !Saltmere2PWaterfallLevel(top, *eyes[screen], &candidate)) continue;
        *level = any ? std::max(*level, candidate) : candidate;
        any = true;
    }
    return any;
}

Task* Saltmere2PBg2Create() {
    // The rock has nothing to do each frame, so its exec is empty; only its display matters.
    return BackdropCreate("Bg2Exec", EmptyFunc, Bg2Display, Bg2Destruct, -438.0f, &Stage46Bg2Task);
}

Task* Saltmere2PBg3Create() {
    return BackdropCreate("Bg3Exec", Bg3Exec, Bg3Display, Bg3Destruct, -500.0f, &Stage46Bg3Task);
}
