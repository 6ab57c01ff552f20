/*
 * Runs a stage from its module record: selecting it makes the record current, the start function
 * sets up land, textures, objects, tasks, fog and sounds, and the end function releases them. The
 * object list is made once at program start by copying stage 23's rows and patching them. Three
 * display callbacks draw the background from one shared set of models, with the lamps' swing
 * worked out from the frame counter alone, so lamps and glows agree within a frame. The start
 * saves the clip distances and locks the fog, and the end must run to give both back.
 */
#include "src/stg48/Stage48.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwRenderer.h"
#include "src/Camera/Camera.h"
#include "src/Camera/CameraArea.h"
#include "src/Enemy/Enemy.h"
#include "src/Kwutil/KwScreen.h"
#include "src/OBJECT/GcColourModel.h"
#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/StageObjects.h"
#include "src/StageModule/StageFrameSteps.h"
#include "src/StageModule/StageModule.h"
#include "src/land/Land.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/score/Score.h"
#include "src/stg23_Cloakrin/Stage23.h"
#include "src/texture/TexArchive.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {
std::int32_t Stage48Exec() { return 0; }
} // namespace

ModuleRecord Stage48Record = {{'S', 'T', 'G', '4', '8', ' ', ' ', ' '}, 0, Stage48Start, Stage48End, Stage48Exec};

// Stage47Start passes this same rule, so a change to it is heard in both stages.
const StageMusicRule Stage48MusicRule = {Stage48Music, 0, 0, 12};

namespace stage48 {

TexListEntry Stage47Entries[8] = {};
TexList Stage47List = {{Stage47Entries, 8}};
// The start looks up a list for each named row that has none and puts the land's list in row 7,
// the one LandArchive names. The all-null row at the end closes the table.
TexArchivePair ObjArchives[] = {{"levupdai_tmtex", nullptr}, {"objtex_stg23", nullptr},
                                {"objtex_stg47", &Stage47List}, {"efftex_common", &EffectCommonTexList},
                                {"objtex_common", &ObjectCommonTexList}, {"stg21_ryuusa", nullptr},
                                {"vorbconttex", nullptr}, {nullptr, nullptr}, {nullptr, nullptr}};
constexpr int LandArchive = 7;
TexListEntry BgEntries[4] = {{"cn48_lamp", 0, nullptr}, {"cn48_glow", 0, nullptr}, {"cn48_back", 0, nullptr},
                             {"cn48_sign", 0, nullptr}};
TexList BgList = {{BgEntries, 4}};
TexArchivePair BgArchives[] = {{"bgtex48", &BgList}, {nullptr, nullptr}, {nullptr, nullptr}};

constexpr LightEntry LightA = {{0.3f, 0.1f, 1.0f}, 1.0f, 0.45f, 1.0f, 1.0f, 1.0f};
constexpr LightEntry LightB = {{0.3f, 0.1f, 1.0f}, 0.5f, 0.43f, 1.0f, 1.0f, 1.0f};

// Sheet 5 cues 0 to 7, sheet 6 cue 0.
const SeDescriptor SeRows[9] = {{5, 0, 0, 0, 0}, {5, 1, 0, 0, 0}, {5, 2, 0, 0, 0}, {5, 3, 0, 0, 0}, {5, 4, 0, 0, 0},
                                {5, 5, 0, 0, 0}, {5, 6, 0, 0, 0}, {5, 7, 0, 0, 0}, {6, 0, 0, 0, 0}};
const SeTable SeTableRows = {9, SeRows};

PathData* NoPaths[1] = {nullptr};

// Stage 23's rows in stage 23's order with the arena's clip flags and
// distances; the rows of the enemies, small animals and cat the arena leaves
// out place rings instead.
constexpr int RingRows[] = {33, 34, 57, 58, 59, 60, 61, 77, 78, 85};
struct RowChange {
    const char* name;
    std::uint8_t work;  // 0: stage 23's
    std::uint16_t clip;
    float distance;
};
// Rows are matched by name, so one entry can change several rows: "RING" reaches row 0 and the ten
// rows that were turned into rings. A distance is a square, 640000 standing for 800 units.
constexpr RowChange Changes[] = {
    {"RING", 0, 0x0010, 0.0f},          {"RING_CIRCLE", 0, 0x0020, 0.0f},       {"ITEMBOXBALLOON", 0, 0x0030, 0.0f},
    {"GEM", 0, 0x0004, 0.0f},           {"DYNAMITE", 0, 0x0001, 4410000.0f},    {"GRBDAI", 0, 0x0001, 1440000.0f},
    {"KDWARPHOLE", 0, 0x0004, 0.0f},    {"KDDOOR", 0, 0x0001, 1000000.0f},      {"KDITEMBOX", 0, 0x0030, 0.0f},
    {"KDDRNGC", 0, 0x0020, 0.0f},       {"EFLENSF0", 0, 0x0002, 0.0f},          {"STOPLOCKON", 0, 0x0001, 640000.0f},
    {"G LIGHT SW", 0, 0x0001, 1000000.0f}, {"E YOLM", 0, 0x0004, 0.0f},         {"E GOLD", 0, 0x0004, 0.0f},
    {"HATA", 0, 0x0001, 640000.0f},     {"HATA2", 0, 0x0001, 640000.0f},        {"DAI", 0, 0x0001, 640000.0f},
    {"STAFF", 0, 0x0001, 640000.0f},    {"KOTEIDAI", 0, 0x0001, 1000000.0f},    {"UGOKIDAI", 0xE, 0x0001, 1000000.0f},
    {"KAITEN", 0xE, 0x0001, 1000000.0f}, {"WALL", 0, 0x0001, 640000.0f},        {"BLOCK", 0, 0x0001, 640000.0f},
    {"OIL", 0, 0x0001, 9000000.0f},     {"CORNER", 0, 0x0001, 360000.0f},       {"MAT", 0, 0x0001, 360000.0f},
};

// Trailing spaces of the row's name are ignored and the lengths must then agree, so "WALL "
// matches "WALL" but "HATA2" does not match "HATA". A row without a name matches nothing.
bool SameName(const char* row, const char* name) {
    if (!row) return false;
    std::size_t n = std::strlen(row);
    while (n > 0 && row[n - 1] == ' ') --n;
    return n == std::strlen(name) && std::strncmp(row, name, n) == 0;
}

struct Rows {
    ObjectListRow rows[Stage48ObjectRows];
    Rows() : rows{} {
        // This runs during static initialisation, so stage 23's list must be ready by then. If
        // that list is shorter than 89 rows, the rest start out zeroed and nameless.
        const int count = static_cast<int>(Stage23ObjectList.count);
        for (int i = 0; i < Stage48ObjectRows && i < count; ++i) rows[i] = Stage23ObjectList.rows[i];
        // Row 0 has to be the ring row and already copied. Doing this before the changes lets the
        // new rings get the ring's clip flags too.
        for (int i : RingRows) rows[i] = rows[0];
        for (ObjectListRow& r : rows)
            for (const RowChange& c : Changes)
                if (SameName(r.name, c.name)) {
                    if (c.work) r.workFlags = c.work;
                    r.clipFlags = c.clip;
                    r.spawnDistSq = c.distance;
                }
    }
};
const Rows RowData;

KillZoneRow Zones[2] = {{0x3FFFFu, nullptr}, {0, nullptr}};

// What the start changed and the end puts back.
struct Saved {
    // The changed land table must outlive the start, because the land manager is given its
    // address.
    LandTable land{};
    float nearClip = 0.0f, farClip = 0.0f;
    bool held = false;
};
Saved State;

constexpr KwVector LampAt[2] = {{13.0f, 114.0f, -61.0f}, {-13.0f, 114.0f, -61.0f}};
constexpr KwVector OrnamentAt[2] = {{-65.9f, 77.2f, -60.0f}, {68.7f, 68.2f, -59.9f}};
constexpr KwVector BillboardAt = {-5900.0f, 1540.0f, -9800.0f};

struct Looks {
    CnkColourModel lamp, glow, ornament, backdrop, billboard[Stage48BillboardFrames];
    Looks() {
        Box(lamp, -3.0f, -12.0f, -3.0f, 3.0f, 0.0f, 3.0f, 0xFFE0C080u);
        Box(glow, -6.0f, -18.0f, -0.5f, 6.0f, -6.0f, 0.5f, 0xFFFFF0C0u);
        Box(ornament, -4.0f, -4.0f, -2.0f, 4.0f, 8.0f, 2.0f, 0xFF806040u);
        Box(backdrop, -4000.0f, 0.0f, -9000.0f, 4000.0f, 2500.0f, -8990.0f, 0xFF7080A0u);
        // The sign's animation: its green rises over the first thirty frames
        // and falls back over the last thirty.
        for (int i = 0; i < Stage48BillboardFrames; ++i) {
            // Model 10 has step 10 and green 0x40 + 60 = 0x7C; models 29 and 30 both have step 29
            // and green 0xEE. That peak stays below 0x100, so the shift by eight can't spill into
            // red.
            const int step = i < 30 ? i : 59 - i;
            const std::uint32_t green = 0x40u + static_cast<std::uint32_t>(step) * 6u;
            Box(billboard[i], -300.0f, -150.0f, -1.0f, 300.0f, 150.0f, 1.0f, 0xFFFF0040u | (green << 8));
        }
    }
    static void Box(CnkColourModel& m, float x0, float y0, float z0, float x1, float y1, float z1, std::uint32_t argb) {
        const std::vector<KwVector> pts = {{x0, y0, z0}, {x1, y0, z0}, {x0, y1, z0}, {x1, y1, z0},
                                           {x0, y0, z1}, {x1, y0, z1}, {x0, y1, z1}, {x1, y1, z1}};
        // The radius reaches from the model's origin to the farthest corner, using the larger side
        // on each axis. The lamp's is the root of 9 + 144 + 9, about 12.7.
        const float r = std::sqrt(std::fmax(x0 * x0, x1 * x1) + std::fmax(y0 * y0, y1 * y1) + std::fmax(z0 * z0, z1 * z1));
        m.Build(pts, argb, {{0, 1, 2, 3}, {5, 4, 7, 6}, {4, 0, 6, 2}, {1, 5, 3, 7}, {2, 3, 6, 7}, {4, 5, 0, 1}}, r);
    }
};

Looks& Models() {
    static Looks looks;
    return looks;
}

int Screen() { return TaskHooks.currentScreen ? TaskHooks.currentScreen() : 0; }
// Bit value 1 hides screen 0 and 2 hides the other, so 3 hides both.
bool Skipped(int screen) { return (DisplayHide & (screen == 0 ? 1 : 2)) != 0; }
KwVector CameraAt(int screen) {
    const CameraView* camera = CameraViews[screen >= 0 && screen < CameraBlockCount ? screen : 0];
    return camera ? camera->pos : KwVector{0.0f, 0.0f, 0.0f};
}

// Changes the current matrix, so callers push first. The yaw comes before the pitch, which makes
// the lamp tip in the direction it has been turned to. Lamp and glow are both placed here, which
// keeps them together.
void PlaceLamp(int i, const Stage48Swing& s) {
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, LampAt[i].x, LampAt[i].y, LampAt[i].z);
    kwRotateMatrixY(m, static_cast<Angle>(i == 0 ? s.yawRight : s.yawLeft));
    kwRotateMatrixX(m, static_cast<Angle>(s.pitch));
}


} // namespace stage48

const ObjectList Stage48ObjectList = {Stage48ObjectRows, stage48::RowData.rows};

void Stage48Select() { ModuleRecordSet(&Stage48Record); }

void Stage48Register() { ModuleRegister("stg48", &Stage48Record, Stage48Select); }

// Angles run 65536 to the turn. Pitch swings 20 degrees either side of 35 over 1024 frames, and
// yaw 35 degrees either side of zero over 512, with the two lamps offset from it by plus and minus
// 20. At frame 256 the pitch sine is 1 and the yaw sine 0, giving 10011, 3640 and -3640.
Stage48Swing Stage48SwingAt(std::uint32_t frame) {
    const float pitch = 6371.0f + 3640.0f * kwGetSine(static_cast<Angle>(frame * 64u));
    const float yaw = 6371.0f * kwGetSine(static_cast<Angle>(frame * 128u));
    return {static_cast<std::int32_t>(pitch), static_cast<std::int32_t>(yaw + 3640.0f),
            static_cast<std::int32_t>(yaw - 3640.0f)};
}

// Each model shows for two frames and the loop lasts 120: frame 125 gives 62, and 62 mod 60 is
// model 2.
KwModel* Stage48BillboardModel(std::uint32_t frame) {
    return &stage48::Models().billboard[(frame / 2u) % static_cast<std::uint32_t>(Stage48BillboardFrames)].model;
}

void Stage48LampsDisplay(Task*) {
    if (stage48::Skipped(stage48::Screen())) return;
    stage48::Looks& looks = stage48::Models();
    const Stage48Swing s = Stage48SwingAt(ClockFrameCount);
    kwSetTextureList(&stage48::BgList);
    for (int i = 0; i < 2; ++i) {
        kwPushMatrixStack();
        stage48::PlaceLamp(i, s);
        kwDrawChunkModel(&looks.lamp.model);
        kwPopMatrixStack();
    }
    for (const KwVector& at : stage48::OrnamentAt) {
        kwPushMatrixStack();
        kwTranslateMatrix(kwGetCurrentMatrix(), at.x, at.y, at.z);
        kwDrawChunkModel(&looks.ornament.model);
        kwPopMatrixStack();
    }
}

void Stage48GlowDisplay(Task*) {
    const int screen = stage48::Screen();
    if (stage48::Skipped(screen)) return;
    stage48::Looks& looks = stage48::Models();
    const Stage48Swing s = Stage48SwingAt(ClockFrameCount);
    // Kept so that the last line can put the shared draw flags back for whatever is drawn next.
    // The early return above comes before any change.
    const std::uint32_t flags = kwDrawControlFlags;
    kwDrawControlFlags = (flags & ~0x220u) | 0x810u;
    kwSetTextureList(&stage48::BgList);
    for (int i = 0; i < 2; ++i) {
        kwPushMatrixStack();
        stage48::PlaceLamp(i, s);
        // Turned about z toward the camera.
        KwVector eye;
        const KwVector origin = {0.0f, 0.0f, 0.0f};
        // The lamp's pivot is carried through the current matrix, and its x and y give the angle
        // of the turn. Equal positive x and y give an eighth of a turn, 8192 after the factor
        // 10430.38, which is 65536 over two pi. With both at zero there is no direction, so the
        // turn is left out rather than dividing by zero.
        kwTransformPoint(kwGetCurrentMatrix(), &eye, &origin, 0);
        const float len = std::sqrt(eye.x * eye.x + eye.y * eye.y);
        if (len > 0.0f)
            kwRotateMatrixZ(kwGetCurrentMatrix(),
                            static_cast<Angle>(static_cast<std::int32_t>(std::atan2(eye.x / len, eye.y / len) * 10430.38f)));
        CnkModelDrawTint(0x40FFFFFFu, &looks.glow.model);
        kwPopMatrixStack();
    }
    kwDrawControlFlags = flags;
}

void Stage48BackdropDisplay(Task*) {
    if (stage48::Skipped(stage48::Screen())) return;
    stage48::Looks& looks = stage48::Models();
    kwSetTextureList(&stage48::BgList);
    KwVector v;
    // The position must be taken before the identity replaces the matrix. The sign then keeps its
    // place in view but loses the camera's rotation, so it faces the screen squarely.
    kwTransformPoint(kwGetCurrentMatrix(), &v, &stage48::BillboardAt, 0);
    kwPushMatrixStack();
    *kwGetCurrentMatrix() = kwIdentityMatrix();
    kwTranslateMatrix(kwGetCurrentMatrix(), v.x, v.y, v.z);
    kwDrawChunkModel(Stage48BillboardModel(ClockFrameCount));
    kwPopMatrixStack();
    kwDrawChunkModel(&looks.backdrop.model);
}

void Stage48Start() {
    stage48::Saved& s = stage48::State;
    if (!s.held) {
        s.nearClip = -kwViewLimits().nearClip;
        s.farClip = -kwViewLimits().farClip;
        s.held = true;
    }
    kwSetBackgroundColor(Stage48ClearColour, Stage48ClearColour, Stage48ClearColour);
    StageMusicTaskCreate(&Stage48MusicRule);
    // A copy of the library's table, drawn to 10000 whatever its own distance.
    if (LandTable* table = LandTableLookup(48)) {
        s.land = *table;
        s.land.drawDistance = Stage48DrawDistance;
        LandPointLighting = 1;
        LandManagerInit(&s.land);
    } else {
        RuntimeDiagnostic("Stage 48: the data library holds no land table; the stage runs without land.\n");
    }
    auto* land = static_cast<TexList*>(DataDllLookupTexList("texlist_landtx48"));
    if (!land) RuntimeDiagnostic("Stage 48: the data library holds no \"texlist_landtx48\".\n");
    for (TexArchivePair& row : stage48::ObjArchives)
        if (row.name && !row.list) row.list = static_cast<TexList*>(CloakrinArchiveList(row.name));
    stage48::ObjArchives[stage48::LandArchive].list = land;
    stage48::BgArchives[1].list = land;
    StageTexturesLoad(stage48::ObjArchives, ObjectTexGroups(), stage48::BgArchives, nullptr);
    StagePlacementStart(&Stage48ObjectList, nullptr, nullptr, 2048);
    CameraDataLoad();
    StageParticleCoreStart();
    StageLightsStart(stage48::LightA, stage48::LightB, "stg48_light.bin");
    PathManagerInit(stage48::NoPaths);
    // If either task can't be created, the stage runs without that part of the background. The
    // glow hangs on the late pass of the lamps' task, while the second task does nothing but draw.
    if (Task* bg = StageBackgroundCreate(Stage48LampsDisplay)) bg->displayLate = Stage48GlowDisplay;
    if (Task* bg2 = TaskCreateWithWork(1, "BgExec2", EmptyFunc, TaskWithWork)) {
        bg2->displaySorted = Stage48BackdropDisplay;
        bg2->destructor = EmptyFunc;
    }
    stage48::Zones[0].model = const_cast<KwObject*>(CloakrinFallZone());
    StageFallDeathStart(stage48::Zones);
    CloakrinMotionsRegister();
    StageHookInstall(StageHooks.scatterRings, &TobitiriCreate);
    StageHookInstall(StageHooks.itemPanel, &ItemPanelAdd);
    StageHookInstall(StageHooks.fireSphere, &BombFireSphereDraw);
    SmokeCreate(0);
    // The fog stays off for the stage: locked until the end.
    KwFogSettings& fog = kwFogSettings();
    fog.lock = 1;
    // Passes the present range and colour back unchanged, so the call does no more than turn the
    // fog off.
    kwSetFog(0, fog.nearZ, fog.farZ, fog.colour);
    BrokenDownSmokeCreate(0);
    StageModuleHooksFill();
    kwSetClipDistances(-3.0f, -50000.0f);
    StageSoundBankLoad("se_ac_cn.mlt", &stage48::SeTableRows);
    StageBlockMapFlagSet();
    CloakrinTintModels();
    ExplosionTexLoad();
}

void Stage48End() {
    StageFogEnd();
    // Without this the lock set by the start would carry over into the next stage.
    kwFogSettings().lock = 0;
    StageHookRemove(StageHooks.fireSphere, &BombFireSphereDraw);
    StageHookRemove(StageHooks.scatterRings, &TobitiriCreate);
    StageHookRemove(StageHooks.itemPanel, &ItemPanelAdd);
    StageParticleCoreEnd();
    StageTexturesRelease(stage48::ObjArchives, ObjectTexGroups(), stage48::BgArchives, nullptr);
    StagePlacementEnd();
    StageLandEnd();
    CloakrinMotionsUnregister();
    // The clip distances the start changed go back.
    stage48::Saved& s = stage48::State;
    // Skipped when no start has saved anything; clearing held lets the next start save again.
    if (s.held) {
        kwSetClipDistances(s.nearClip, s.farClip);
        s.held = false;
    }
}
