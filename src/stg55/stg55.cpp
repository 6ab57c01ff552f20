// Stage 55's module: start and end in the order of the stage frame with the
// stage's values, the lamps of the dark arena, the sky, and the per-frame
// clearing of the flash counter.
#include "src/stg55/Stage55.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwObject.h"
#include "graphics/kw/KwObjectTree.h"
#include "src/Camera/Camera.h"
#include "src/Camera/CameraArea.h"
#include "src/Enemy/Enemy.h"
#include "src/Enemy/gold/Gold.h"
#include "src/Enemy/orpel/Orpel.h"
#include "src/Enemy/path/PathEnemy.h"
#include "src/Enemy/plimb/Plimb.h"
#include "src/Enemy/qev/Qev.h"
#include "src/Enemy/yolm/Yolm.h"
#include "src/OBJECT/HintBox.h"
#include "src/OBJECT/ObjLight.h"
#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/OBJECT/StageGimmicks.h"
#include "src/OBJECT/StageHuntObjects.h"
#include "src/OBJECT/StageMessenger.h"
#include "src/OBJECT/StageObjects.h"
#include "src/OBJECT/StageZones.h"
#include "src/StageModule/StageFrameSteps.h"
#include "src/StageModule/StageModule.h"
#include "src/Text/MsgerText.h"
#include "src/land/Land.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"
#include "src/stg03_Tolvery/ModelMarker.h"
#include "src/stg17_Dorvick/RangeCheckOnly.h"
#include "src/stg27_Driftel/Stage27.h"
#include "src/stg22_Whirlix/o_wx_lazer.h"
#include "src/stg27_Driftel/Shutter.h"
#include "src/stg27_Driftel/StepPlatform.h"
#include "src/stg55/LightBomb.h"
#include "src/texture/TexArchive.h"

#include <cmath>
#include <cstring>

// The name field is eight characters padded with blanks, without a terminating zero.
ModuleRecord Stage55Record = {{'S', 'T', 'G', '5', '5', ' ', ' ', ' '}, 0, Stage55Start, Stage55End,
                              Stage55FlashCountClear};

Task* Stage55LampTask = nullptr;
Task* Stage55BackgroundTask = nullptr;

namespace {

constexpr std::uint8_t W = TaskWithWork;

// The arena's list is stage 27's (the arena stands on that stage's land and
// objects) with the balloon generator after it.
ObjectListRow Stage55Rows[81] = {};
// Runs during static initialisation; the bool exists just to trigger it. Stage27ObjectList must
// already hold its rows by then, because they are copied here once and not looked up later.
const bool Stage55RowsFilled = [] {
    for (std::uint32_t i = 0; i < Stage27ObjectList.count && i < 80; ++i) Stage55Rows[i] = Stage27ObjectList.rows[i];
    // The index is fixed, so the generator is the last row even if the copied list has fewer than
    // 80; rows between would stay zero.
    Stage55Rows[80] = {W, 2, 0x0, 0.0f, ObjectBalloonGenerator, "ITEMBOXBAL GEN"};
    return true;
}();

// The background archive (the sky's still frame and its thirteen animated
// ones) and the object archives with the land's own list lent at the end.
TexListEntry Stage55SkyEntries[14] = {};
// Must reach index 13, the highest number Stage55SkyTexture returns; index 0 is the still frame.
TexList Stage55SkyList = {{Stage55SkyEntries, 14}};
const TexArchivePair Stage55BgArchives[] = {{"bgtex55", &Stage55SkyList}, {nullptr, nullptr}};
TexListEntry Stage55ObjEntries[16] = {};
TexList Stage55ObjList = {{Stage55ObjEntries, 16}};
// Not const, unlike the background archives, because Stage55Start fills in a list pointer.
TexArchivePair Stage55ObjArchives[] = {{"objtex_stg55", &Stage55ObjList},
                                       {"efftex_common", &EffectCommonTexList},
                                       {"objtex_common", &ObjectCommonTexList},
                                       {nullptr, nullptr},
                                       {nullptr, nullptr}};
// Index of the first empty row above. An archive added before it moves this number, and the last
// row must stay empty as the end of the table.
constexpr int Stage55LandArchive = 3;

const KillZoneRow Stage55Zones[1] = {{0, nullptr}};

// The arena's bank: its sounds on cue sheet 5.
const SeDescriptor Stage55SeRows[8] = {{5, 0, 0, 0, 0}, {5, 1, 0, 0, 0}, {5, 2, 0, 0, 0}, {5, 3, 0, 0, 0},
                                       {5, 4, 0, 0, 0}, {5, 5, 0, 0, 0}, {5, 6, 0, 0, 0}, {5, 7, 0, 0, 0}};
// The count must match the number of rows above.
const SeTable Stage55SeTable = {8, Stage55SeRows};

// The stage's motion: one row of 33 nodes. The motion is stage data; the row
// points at the stage's own (empty until the stage files bring it).
StageMotionRow Stage55MotionRows[2] = {{86, 33, nullptr}, {-1, 0, nullptr}};

// The sky, data of the program: a dome of four walls and a lid around the
// camera, one textured strip whose texture chunk the display animates.
struct Stage55SkyModel {
    // Two header words, six words for each of eight vertices, and the end word: 51 in all.
    std::uint32_t vertices[2 + 8 * 6 + 1];
    // Two for the texture chunk, three for the strip chunk's header, one for the strip length,
    // three for each of ten corners, and the end mark: 37 in all.
    std::uint16_t polygons[2 + 3 + 1 + 10 * 3 + 1];
    // After Build this points at the arrays of the same object, and root points at it, so a built
    // sky must not be copied or moved.
    KwModel model;
    KwObject root;
    // Build runs on the first display and the result is kept, so later displays and later visits
    // to the stage reuse it.
    bool built = false;
    void Build() {
        if (built) return;
        built = true;
        const float r = 4000.0f, top = 2500.0f, bottom = -500.0f;
        // Ordered in bottom and top pairs going round the camera, which is the order the strip
        // needs.
        const float corners[8][3] = {{-r, bottom, -r}, {-r, top, -r}, {r, bottom, -r}, {r, top, -r},
                                     {r, bottom, r},   {r, top, r},   {-r, bottom, r}, {-r, top, r}};
        // Kind 41: position and normal per vertex.
        vertices[0] = 41u | ((1u + 8u * 6u) << 16);
        // Eight vertices in the upper half, starting at index 0 in the lower half.
        vertices[1] = 8u << 16;
        for (int i = 0; i < 8; ++i) {
            // Points inward, toward the camera: the corner at (-4000, -4000) in x and z gets (1,
            // 0, 1).
            const float n[3] = {-corners[i][0] / r, 0.0f, -corners[i][2] / r};
            // Copies the bits of the float; a plain assignment would convert the value to an
            // integer.
            for (int k = 0; k < 3; ++k) std::memcpy(&vertices[2 + 6 * i + k], &corners[i][k], 4);
            for (int k = 0; k < 3; ++k) std::memcpy(&vertices[2 + 6 * i + 3 + k], &n[k], 4);
        }
        vertices[2 + 8 * 6] = 255;
        int at = 0;
        polygons[at++] = 8;  // the texture chunk: its word below is animated
        polygons[at++] = 1;
        polygons[at++] = 65;  // one textured strip round the four walls
        // Keeps the place for the chunk's size, which is known once the strip has been written.
        const int sizeAt = at++;
        polygons[at++] = 1;
        polygons[at++] = 10;
        // Ends on vertices 0 and 1 again to close the fourth wall.
        const std::uint16_t order[10] = {0, 1, 2, 3, 4, 5, 6, 7, 0, 1};
        for (int i = 0; i < 10; ++i) {
            polygons[at++] = order[i];
            // The texture's horizontal coordinate runs 0, 255, 0, 255, 0 over the five edges.
            // Neighbouring walls are therefore mirrored, and they meet on the same column, also
            // where the strip closes.
            polygons[at++] = static_cast<std::uint16_t>((i / 2) % 2 ? 255 : 0);
            // Odd corners are the top ones and take the texture's upper edge, 0.
            polygons[at++] = static_cast<std::uint16_t>(i % 2 ? 0 : 255);
        }
        // Counts the shorts after the size word itself: 36 - 3 - 1 = 32, that is the strip count,
        // the length and thirty corner values.
        polygons[sizeAt] = static_cast<std::uint16_t>(at - sizeAt - 1);
        polygons[at++] = 255;
        // The sizes are in elements, not bytes: 51 words and 37 shorts, the latter including the
        // end mark.
        model = {vertices, polygons, {0.0f, 1000.0f, 0.0f}, 0.0f, sizeof vertices / 4, static_cast<std::uint32_t>(at)};
        root = KwObject{};
        root.flags = kKwObjectNoRotate | kKwObjectNoScale;
        root.model = &model;
    }
    std::uint16_t& TextureWord() { return polygons[1]; }
};
Stage55SkyModel Sky;

void Stage55LampGone(Task* task) {
    // Covers the overhead lamp on 1, the player's lamp on 2 and the two light bomb slots.
    kwLightTable().mask &= ~0x1Eu;  // lights 1 to 4
    // Clearing the parent keeps a later blast from making a child of a task that is gone;
    // LightBombStart then uses task level 3.
    if (LightBombParent == task) LightBombParent = nullptr;
    if (Stage55LampTask == task) Stage55LampTask = nullptr;
}

// Replaces itself on its first run; after that the task lives on for its display function.
void Stage55BgInitExec(Task* task) { task->exec = EmptyFunc; }

void Stage55BackgroundGone(Task* task) {
    if (Stage55BackgroundTask == task) Stage55BackgroundTask = nullptr;
}

// The overhead lamp over the arena's middle.
void Stage55OverheadLamp(const KwMatrix* view) {
    // Straight down in the world, turned into view space along with the point, as LightSpotApply
    // expects. This has to be redone for each view.
    const KwVector down = {0.0f, -1.0f, 0.0f};
    KwVector direction = {};
    kwTransformVector(&down, &direction, view);
    const KwVector point = {0.0f, 280.0f, 0.0f};
    KwVector at = {};
    kwTransformPoint(view, &at, &point, 0);
    // At 280 units the sum is about 1.55, so straight below the lamp its light is down to roughly
    // two thirds.
    const float attenuation[3] = {1.0f, 0.0014583332f, 0.0000018229166f};
    const float colour[3] = {0.5f, 1.0f, 0.6f};
    // The cone is 41 degrees.
    LightSpotApply(1, at, direction, 0.7155850f, true, attenuation, colour);
}

} // namespace

const ObjectList Stage55ObjectList = {81, Stage55Rows};

void Stage55Select() { ModuleRecordSet(&Stage55Record); }

void Stage55Register() { ModuleRegister("stg55", &Stage55Record, Stage55Select); }

std::int32_t Stage55FlashCountClear() {
    // Stage 55 makes no flash of its own from the count.
    ExplosionShakeCount = 0;
    return 0;
}

// Frames 0 and 1 give 1, frames 24 and 25 give 13, and frame 26 starts again at 1. Index 0 is
// never returned.
std::uint16_t Stage55SkyTexture(std::uint32_t frame) { return static_cast<std::uint16_t>((frame / 2) % 13 + 1); }

void Stage55LampDisplay(Task*) {
    // Without the hook, the display counts as screen 0.
    const int screen = TaskHooks.currentScreen ? TaskHooks.currentScreen() : 0;
    const KwMatrix* view = kwGetCurrentMatrix();
    // Both screens share light 2, which is aimed anew at each display for that screen's player.
    // With no player there, only the overhead lamp is set. A drop of -0.2 tilts the beam about 11
    // degrees down.
    if (screen >= 0 && screen < 2 && PlayerTaskWorks[screen]) PlayerLampSpot(view, PlayerTaskWorks[screen], -0.2f);
    Stage55OverheadLamp(view);
}

void Stage55SkyDisplay(Task*) {
    const int screen = TaskHooks.currentScreen ? TaskHooks.currentScreen() : 0;
    // Bit 0 hides the sky on screen 0, bit 1 on any other screen.
    if (DisplayHide & (screen == 0 ? 1 : 2)) return;
    Sky.Build();
    std::uint16_t& word = Sky.TextureWord();
    // Replaces the low 14 bits, the texture number, and keeps the two flag bits above them.
    word = static_cast<std::uint16_t>((word & 0xC000u) | Stage55SkyTexture(ClockFrameCount));
    // The number just written is an index into this list, so the list must be current before the
    // tree is drawn.
    kwSetTextureList(&Stage55SkyList);
    kwResetChunkDrawState();
    // A screen number out of range falls back to the first camera.
    const CameraView* camera = CameraViews[screen >= 0 && screen < CameraBlockCount ? screen : 0];
    kwPushMatrixStack();
    // Follows the camera in x and z, so it cannot reach the walls, while the height stays fixed in
    // the world.
    if (camera) kwTranslateMatrix(kwGetCurrentMatrix(), camera->pos.x, 0.0f, camera->pos.z);
    kwWalkObjectTree(&Sky.root, kwDrawChunkModel);
    kwPopMatrixStack();
}

void Stage55Start() {
    const StageFrameOptions& options = *StageFrameOptionsOf(55);
    ObjectLightFlag = 1;
    // A lamp that still exists is kept, so a repeated start does not add a second one.
    if (!Stage55LampTask) {
        Task* lamp = TaskCreate(0, EmptyFunc, "LiExec");
        if (lamp) {
            lamp->work = TaskAllocData1();
            if (!lamp->work) {
                // The stage goes on without lamps in this case. Handle and parent stay null, and
                // light bombs are then made at task level 3.
                TaskFree(lamp);
            } else {
                lamp->display = Stage55LampDisplay;
                lamp->destructor = Stage55LampGone;
                Stage55LampTask = lamp;
                LightBombParent = lamp;
            }
        }
    }
    StageLandStartAs(55, {3000.0f, 1.0f, true, options.queueCapacity});
    StageTexturesLoad(nullptr, nullptr, Stage55BgArchives, nullptr);
    // Must come before the next call, which reads this row along with the rest of the table.
    Stage55ObjArchives[Stage55LandArchive].list = static_cast<TexList*>(DataDllLookupTexList("texlist_landtx55"));
    StageTexturesLoad(Stage55ObjArchives, ObjectTexGroups(), nullptr, nullptr);
    StagePlacementStart(&Stage55ObjectList, nullptr, nullptr, 2048);
    CameraDataLoad();
    StageParticleCoreStart();
    const LightEntry a = {{0.3f, 0.1f, 1.0f}, 1.0f, 0.45f, 1.0f, 1.0f, 1.0f};
    const LightEntry b = {{0.3f, 0.1f, 1.0f}, 0.5f, 0.43f, 1.0f, 1.0f, 1.0f};
    StageLightsStart(a, b, "stg55_light.bin");
    StageMusicVolumeStart();
    StageMusicStart("d_riftel.adx");
    // Same pattern as the lamp: the handle is set only once the task has its work, and a failure
    // leaves the stage without a sky.
    if (!Stage55BackgroundTask) {
        Task* bg = TaskCreate(1, Stage55BgInitExec, "BgInit");
        if (bg) {
            bg->work = TaskAllocData1();
            if (!bg->work) {
                TaskFree(bg);
            } else {
                bg->display = Stage55SkyDisplay;
                bg->destructor = Stage55BackgroundGone;
                Stage55BackgroundTask = bg;
            }
        }
    }
    StageFallDeathStart(Stage55Zones);
    StageMotionsRegister(Stage55MotionRows);
    // Each of these three installs has a matching removal in Stage55End; a new one needs its
    // counterpart there.
    StageHookInstall(StageHooks.scatterRings, &TobitiriCreate);
    StageHookInstall(StageHooks.itemPanel, &ItemPanelAdd);
    StageHookInstall(StageHooks.fireSphere, &BombFireSphereDraw);
    StageFogStateAtStart(options.fogAtStart);
    StageHintsStart(55, true);
    StageModuleHooksFill();
    // From here on blasts can light bombs. It follows StageModuleHooksFill, so this function is
    // the one that stays in the hook.
    LightBombHook = Stage55LightBombCreate;
    ExplosionTexLoad();
    StageSoundBankLoad("se_ac_df.mlt", &Stage55SeTable);
}

void Stage55End() {
    // Freed through the handle; its destructor turns off lights 1 to 4 and clears LightBombParent.
    StageTaskFreeHeld(&Stage55LampTask);
    // Tested first so that a function another module has put there is not removed.
    if (LightBombHook == Stage55LightBombCreate) LightBombHook = nullptr;
    // The common objects read the flag while the dark stage runs only.
    ObjectLightFlag = 0;
    StageFogStateAtStart(StageFogAtStart::Off);
    StageHintsEnd();
    StageHookRemove(StageHooks.fireSphere, &BombFireSphereDraw);
    StageHookRemove(StageHooks.scatterRings, &TobitiriCreate);
    StageHookRemove(StageHooks.itemPanel, &ItemPanelAdd);
    StageParticleCoreEnd();
    // Takes the same tables as the two loads at the start, and runs before StageLandEnd because
    // one row borrows the land's texture list.
    StageTexturesRelease(Stage55ObjArchives, ObjectTexGroups(), Stage55BgArchives, nullptr);
    StagePlacementEnd();
    StageLandEnd();
    StageMotionsRelease(Stage55MotionRows);
}
