// The kart module "cart": its start, first frame and end, the object list the
// placement files use, and the task set-up the task starter object runs.
#include "src/Cart/Cart.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwObject.h"
#include "src/Camera/Camera.h"
#include "src/Camera/CameraArea.h"
#include "src/OBJECT/FogTask.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/StageZones.h"
#include "src/StageModule/StageModule.h"
#include "src/adx/Bgm.h"
#include "src/file_ctl/FileCtl.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"
#include "src/texture/TexArchive.h"

#include <cstring>

// Runs the kart race as a stage module. CartStart picks the course variant and sets up sound,
// camera, lights, textures and placed objects; CartFrame then builds the course on its first call.
// The race tasks come from the task starter object, which calls CartTasksCreate while
// CartTasksWanted is set. CartVariant and CartStory are fixed at the start and decide what is
// loaded, and CartEnd reads the same two to decide what to release, so neither may change in
// between.
ModuleRecord CartRecord = {{'C', 'A', 'R', 'T', ' ', ' ', ' ', ' '}, 0, CartStart, CartEnd, CartFrame};

// 0 and 1 are the courses of stage 70, 2 to 4 the menu courses; tests such as CartVariant <= 1
// rely on this numbering.
std::int32_t CartVariant = 0;
std::int32_t CartStory = 0;
Task* CartKarts[6] = {};
Task* CartHumans[2] = {};
std::int32_t CartFirstFrame = 1;
// Covers the textures and extra models that CartCourseLoad brings in, so an end that comes before
// the first frame releases none of them.
std::int32_t CartTexturesLoaded = 0;
Course CartCourse = {};
KwTexList* CartCourseTexList = nullptr;

namespace {

constexpr std::uint8_t W2 = TaskWithWork;

constexpr ObjectListRow CartRows[CartObjectRows] = {
    {W2, 2, ObjectClipAlways, 0.0f, DummyObjectExec, "DMYOBJ"},
    {W2, 2, ObjectClipAlways, 0.0f, JumpPanelInit, "JUMP PANEL"},
    {W2, 2, ObjectClipAlways, 0.0f, DashPanelInit, "DASH PANEL"},
    {W2, 2, ObjectClipAlways, 0.0f, GateInit, "GATE"},
    {W2, 2, ObjectClipAlways, 0.0f, Gate2Init, "GATE2"},
    {W2, 2, ObjectClipAlways, 0.0f, PosterInit, "KANBAN"},
    {W2, 2, ObjectClipAlways, 0.0f, RestartObjInit, "RESTART_OBJ"},
    {W2, 2, ObjectClipAlways, 0.0f, LightSwitchExec, "LIGHT SW"},
    {W2, 2, ObjectClipAlways, 0.0f, CartRingInit, "CART RING"},
    {W2, 2, ObjectClipAlways, 0.0f, BalloonInit, "BALOON"},
    {W2, 2, ObjectClipAlways, 0.0f, AirshipInit, "HIKOUSEN"},
    {W2, 2, ObjectClipAlways, 0.0f, HiddenMarkerInit, "KAKUSI"},
    {W2, 2, ObjectClipAlways, 0.0f, RingRowInit, "G RING"},
};

const LightEntry CartLightA = {{0.0f, -0.707f, 0.707f}, 1.0f, 0.4f, 1.0f, 1.0f, 1.0f};
const LightEntry CartLightB = {{0.0f, -0.707f, 0.707f}, 0.5f, 0.2f, 0.5f, 0.5f, 0.5f};

// The kart module's land table: the course is built from parts, none are land.
LandTable CartLandTable = {0, 0, 0, 0, 0, 0, 1000000.0f, nullptr, nullptr, nullptr, nullptr};

TexListEntry CartEffectEntries[64] = {};
TexList CartEffectList = {CartEffectEntries, 64};
TexListEntry CartBgEntries[2][16] = {};
TexList CartBgLists[2] = {{CartBgEntries[0], 16}, {CartBgEntries[1], 16}};

std::uint8_t CartSavedOptions[2] = {};

// The action window's and the number drawer's colours with the course texture list.
struct CartStyle {
    float colour[4];
    KwTexList* texList;
};
CartStyle CartActionStyleRecord = {};

std::intptr_t CartActionWindowStyle(std::intptr_t) {
    // One shared record is refilled at each call so that it carries the current course texture
    // list. The caller does not own it, and the next call writes over it.
    CartActionStyleRecord = {{0.0f / 256.0f, 219.0f / 256.0f, 55.0f / 256.0f, 255.0f / 256.0f}, CartCourseTexList};
    return reinterpret_cast<std::intptr_t>(&CartActionStyleRecord);
}
// Fills the HUD's record (a ModuleNumberStyle) with the course atlas's number glyph.
std::intptr_t CartNumberStyle(std::intptr_t record) {
    auto* style = reinterpret_cast<ModuleNumberStyle*>(record);
    if (!style) return 0;
    *style = {{3.0f / 256.0f, 190.0f / 256.0f, 28.0f / 256.0f, 199.0f / 256.0f}, CartCourseTexList};
    return record;
}

// The course's one placement file into the 32,768-byte buffer's rows (the
// decoder keeps the entry count within them).
void CartPlacementStart(const char* name) {
    // The decoder below writes into one shared buffer, so a placement that is still current is
    // ended before its rows can be overwritten.
    if (CurrentStageState.placement) StagePlacementEnd();
    std::size_t size = 0;
    void* data = name ? FileLoad(name, &size) : nullptr;
    SetFile* file = data ? SetFileDecode(CartPlacementRows, static_cast<const std::uint8_t*>(data), size, nullptr, 0, name)
                         : nullptr;
    // The raw bytes go as soon as they are decoded, whether or not the decode worked; after this
    // just the decoded file is used.
    if (data) FileFree(data);
    if (!file) {
        RuntimeDiagnostic("Kart race: no placement file \"%s\"; the course runs without placed objects.\n",
                          name ? name : "");
        return;
    }
    CurrentStageState.placement = file;
    SetObjectInit(&CartObjectList, file);
}

} // namespace

// Borrowed from the data library: null until the first frame, when the table is not found, and
// after the end.
const CoursePartKind* CartPartKinds = nullptr;
TexListEntry CartResultEntries[8] = {};
TexList CartResultList = {CartResultEntries, 8};
TexListEntry CartObstacleEntries[16] = {};
TexList CartObstacleList = {CartObstacleEntries, 16};

const ObjectList CartObjectList = {CartObjectRows, CartRows};

void CartRegister() {
    ModuleRegister("cart", &CartRecord, CartSelect);
    KartSelectModel = KartSelectModelOf;
}

void CartSelect() { ModuleRecordSet(&CartRecord); }

// Stage 70 takes its course from the character: 5 gives variant 1, any other gives 0. Elsewhere
// the menu choice is shifted past those two, so choice 0 gives 2 and choice 2 gives 4. A choice
// outside 0 to 2 gives -1, which the caller must handle.
int CartVariantFor(int stage, int character, int courseChoice) {
    if (stage == 70) return character == 5 ? 1 : 0;
    // Choice 3 and up would read a course descriptor that nothing fills.
    if (courseChoice < 0 || courseChoice > 2) return -1;
    return courseChoice + 2;
}

// Mission 4 has its own layout on variants 0 and 1; the menu courses have one layout each. An
// unknown variant gives null, which CartPlacementStart reports instead of loading.
const char* CartPlacementName(int variant, int mission) {
    switch (variant) {
    case 0: return mission == 4 ? "setCartRusko_hd.bin" : "setCartRusko.bin";
    case 1: return mission == 4 ? "setCartZirra_hd.bin" : "setCartZirra.bin";
    case 2: return "setCartMini1.bin";
    case 3: return "setCartMini2.bin";
    case 4: return "setCartMini3.bin";
    default: return nullptr;
    }
}

void CartStart() {
    LogicUpdateCount = 1;
    // Drops saved texture coordinates from an earlier stage without writing them back, since the
    // mesh sets they point at may be gone.
    MaterialUvScrollForget();
    StageSoundBankLoad(VoiceLanguage ? "se_kart_e.mlt" : "se_kart.mlt",
                       static_cast<const SeTable*>(DataDllLookupAs("KartSeEntry", DataKind::SeTable)));
    const int stage = static_cast<std::int16_t>(StageNumber);
    CartStory = stage == 70 ? 1 : 0;
    int variant = CartVariantFor(stage, PlayerCharacter[0], KartMenuResults.courseChoice);
    if (variant < 0) {
        RuntimeDiagnostic("Kart race: course choice %d is not a course; the first course runs.\n",
                          KartMenuResults.courseChoice);
        // The first menu course stands in, so from here on the variant is within 0 to 4.
        variant = 2;
    }
    CartVariant = variant;
    if (CartStory) {
        SeRequest(4104, nullptr, 0, 0);
        // One life is added next, so a count of 99 or more, or a negative one, is first brought to
        // 98 and the addition makes it 99.
        if (Lives[0] < 0 || Lives[0] >= 99) Lives[0] = 98;
        LivesAdd(0, 1);
    }
    LandPointLighting = 0;
    LandManagerInit(&CartLandTable);
    CameraDataLoad();
    StageLightsStart(CartLightA, CartLightB, nullptr);
    StageModuleHooksFill();
    // The kart's two entries go in after the general fill, so that call cannot replace them.
    ModuleHookTable[4] = CartActionWindowStyle;
    ModuleHookTable[5] = CartNumberStyle;
    StageParticleCoreStart();
    TexArchiveLoad("efftex_common", &CartEffectList);
    CartCourseTexList = DataDllLookupTexList("texlist_course");
    if (CartCourseTexList) TexArchiveLoad("course", CartCourseTexList);
    if (CartStory) TexArchiveLoad("cartObjModels", &CartObstacleList);
    CartPlacementStart(CartPlacementName(CartVariant, MissionNumber));
    if (CartVariant <= 1) StageFogFileStart("cart_fog.bin");
    // The whole course stays gathered: its collision is switched part by part.
    LandGatherRange = 1000000.0f;
    StageParticleCoreStart();
    // Arms the task starter: the next one to initialise creates the race tasks.
    CartTasksWanted = 1;
    CartFirstFrame = 1;
}

std::int32_t CartFrame() {
    if (CartFirstFrame) {
        CartCourseLoad();
        CartFirstFrame = 0;
    }
    return 0;
}

// Turns the variant's part list into the order for this run and builds the course from that order
// and the part table. A missing table is reported, and CourseBuild still runs with null.
// CartTexturesLoaded is set once the texture lists and extra models are in.
void CartCourseLoad() {
    std::int8_t order[CoursePartMax];
    int length = 0;
    const std::int8_t* list = CourseOrderList(CartVariant, &length);
    const int count = CourseOrderLoad(list, length, order);
    CpuTuningSet(CartVariant);
    KartSpecialInfoLoad();
    KartExtraModelsLoad();
    const auto* kinds = static_cast<const CoursePartKind*>(
        DataDllLookupAs("CartCourseModels", DataKind::CoursePartKind, CoursePartKindCount));
    if (!kinds)
        RuntimeDiagnostic("Kart race: the data library holds no part table \"CartCourseModels\"; the course has "
                          "no models and its parts stand in one place.\n");
    CartPartKinds = kinds;
    CourseBuild(&CartCourse, order, count, kinds, CartVariant);
    ObstacleTracksBuild();
    KartInputDelay = 0;
    TexArchiveLoad("bgCart", &CartBgLists[0]);
    TexArchiveLoad("bgEnkei", &CartBgLists[1]);
    TexArchiveLoad("resultCart", &CartResultList);
    CartTexturesLoaded = 1;
    StageMusicVolumeStart();
    StageMusicStart("kart.adx");
    if (CartVariant == 0) VoiceRequest(2, 1792);
    else if (CartVariant == 1) VoiceRequest(2, 1799);
}

// Karts are made before the cameras, which are set for player 0, or for 0 and 1 in two-player
// mode. GateVoiceCount goes back to 0, so a restarted race speaks the first gate's line again.
void CartTasksCreate() {
    if (Task* bg = TaskCreateWithWork(2, "bgExec", CartBgExec, TaskWithWork)) bg->display = CartBgDisplay;
    CourseDisplayCreate();
    CourseColliCreate();
    TaskCreate(0, DelayKeyExec, "delaykeyExec");
    KartInputDelay = 0;
    KartInputWrite = 0;
    KartsCreate(CartStory);
    ObstacleCarsCreate();
    StartGoalCreate();
    const int humans = TwoPlayerMode ? 2 : 1;
    for (int i = 0; i < humans; ++i) KartCameraSet(i);
    LayoutCreate();
    GateVoiceCount = 0;
}

void CartEnd() {
    // The gate panels and scrolled coordinates are put back first, because both write through
    // pointers kept into the course models and need those models still in place.
    GateModelsRestore();
    MaterialUvScrollRestore();
    if (CartVariant <= 1) StageFogEnd();
    StageParticleCoreEnd();
    TexListRelease(&CartEffectList);
    if (CartCourseTexList) TexListRelease(CartCourseTexList);
    if (CartStory) TexListRelease(&CartObstacleList);
    if (CartTexturesLoaded) {
        TexListRelease(&CartBgLists[0]);
        TexListRelease(&CartBgLists[1]);
        TexListRelease(&CartResultList);
        KartExtraModelsRelease();
        CartTexturesLoaded = 0;
    }
    StagePlacementEnd();
    StageLandEnd();
    CameraExit();
    CameraLayoutFlag = 0;
    CartPartKinds = nullptr;
    CartFirstFrame = 1;
    LandGatherRange = 400.0f;
    for (Task*& kart : CartKarts) kart = nullptr;
    CartHumans[0] = CartHumans[1] = nullptr;
    // The kart's action-window and number styles leave with it: the next
    // stage's action panel must not draw in the kart's style.
    if (ModuleHookTable[4] == CartActionWindowStyle) ModuleHookTable[4] = nullptr;
    if (ModuleHookTable[5] == CartNumberStyle) ModuleHookTable[5] = nullptr;
    // The race drew its own HUD over the runtime's, which it hid: give it back.
    HudVisible = 1;
    (void)CartSavedOptions;
}
