// The kart-race select (screen 10) and its view, menu module kartRace: each
// player picks a driver and, where it is unlocked, the driver's other kart,
// then a course; the race (stage 71) gets the course and the driver bytes, and
// coming back from it the course list shows again after a short wait.
#include "src/FrontEndInternal.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwBasicTree.h"
#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwObject.h"
#include "src/Kwutil/KwCamera.h"
#include "src/land/Land.h"
#include "src/Kwutil/KwChunkFile.h"
#include "platform/resource/PakTexture.h"
#include "src/card/Card.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/Game.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/task/Task.h"
#include "src/texture/TexArchive.h"

#include <algorithm>

// The select runs in two halves that share KartRaceState. KartScreenUpdate is a sub-state machine
// that turns presses into choices and sets the shown flags; kartRaceExec moves the values in
// KartRaceAnim towards those flags and reports in head.busy whether anything still moves. The
// sub-states that wait do so on head.busy, so the exec has to run between two updates for a wait
// to see new flags. The display and the model pass only read both blocks, and draw nothing until
// kartRaceLoad has set head.loaded. KartLeaveForRace copies the choices into the game's globals.
KartRaceBlock KartRaceState = {};
// What is on show right now, alphas from 0 to 1 and bar lengths, lagging behind the targets in
// KartRaceState.
KartRaceValues KartRaceAnim = {};
KartScreenValues KartScreen = {};

// Indexed by place in the driver row and gives the character number: place 1 is character 6. The
// two numberings must not be mixed: the driver table goes by place, the saved records and the
// race's kart bytes by character.
const std::int8_t KartDriverCharacters[KartDriverCount] = {0, 6, 4, 1, 7, 5};

namespace {

// The select's pictures: its own archive and the kart pictures its models show.
struct KartRaceArchive {
    const char* archive;
    const char* list;
};
constexpr KartRaceArchive KartRaceArchives[3] = {{"kartRace", "texlist_kartRace"},
                                                 {"kartExModel", "texlist_kartExModel_kartRace"},
                                                 {"cartData", "texlist_cartData_kartRace"}};

KwTexAnim* KartRaceFrames() { return DataDllLookupTexAnims("kartRacePvr", KartRaceFrameCount); }

// The pictures the select loads by path: the frame picture of every
// language, and for text languages 2 to 5 the title and the course list's
// label (a language without its own leaves those null and draws no text).
TextureHolder* KartFramePicture = nullptr;
TextureHolder* KartTitlePicture = nullptr;
TextureHolder* KartLabelPicture = nullptr;

// The course list's title across the two label pieces, by text language 2 to 5.
constexpr float KartLabelWidths[4] = {526.08f, 440.32f, 407.68f, 409.6f};
constexpr float KartLabelPieceWidth = 327.68f;
// The screen quads' depth (0 near, 1 far): where the title's frames stand (-10).
constexpr float KartQuadDepth = 1.0f / 9.0f;

// The driver table "player00": 16 bytes a row, row = driver + 6 for the other kart.
const std::uint8_t* KartDriverTable() {
    // Within a row, bytes 4 to 7 hold the panel frame and bytes 12 to 15 the four parameters. The
    // result can be null, which both readers test for.
    return static_cast<const std::uint8_t*>(DataDllLookupAs("player00", DataKind::Bytes, KartDriverRows * 16));
}

MenuFrameSet KartRaceFrameSet() {
    return {DataDllLookupTexList("texlist_kartRace"), KartRaceFrames(), KartRaceFrameCount};
}

void KartRaceDraw(int frame, float x, float y, float depth, float scaleX = 1.0f, float scaleY = 1.0f) {
    const float at[3] = {x, y, depth};
    MenuFrameDraw(KartRaceFrameSet(), frame, at, scaleX, scaleY, 0, 0x22u);
}

void KartRaceListDraw(int frame, float scale, const float* position, std::uint32_t flags) {
    MenuFrameDraw(KartRaceFrameSet(), frame, position, scale, scale, 0, flags);
}

// A 4:3 screen (1.33) counts as narrow, a 16:9 one (1.78) does not.
bool KartNarrow() { return MenuScreenRatio() < 1.6f; }

// The driver's picture in the records and panels (the other kart's with bit 7).
int KartDriverPicture(int driverByte) {
    // Indexed by character, not by place in the driver row. The mask keeps the index within 0 to
    // 7, hence eight entries; 0x86 is character 6 with bit 7 set and gives other[6], frame 21.
    static const std::int8_t own[8] = {12, 14, 13, 15, 16, 17, 13, 15};
    static const std::int8_t other[8] = {20, 22, 21, 23, 24, 25, 21, 23};
    const int driver = driverByte & 7;
    return (driverByte & 0x80) ? other[driver] : own[driver];
}

void KartPanelDraw(int player, float alpha) {
    const KartRaceBlock& k = KartRaceState;
    const KartRacePlayer& p = k.players[player];
    const bool two = k.twoPlayer != 0;
    // Pictures stand 40 apart, so a lone player's row runs from x 220 to 420, centred on 320; two
    // players' rows run from 50 to 250 and from 370 to 570.
    float panelX = two ? (player == 0 ? 50.0f : 370.0f) : 220.0f;
    float paramX = two ? (player == 0 ? 50.0f : 370.0f) : 200.0f;
    if (two && player == 1 && KartNarrow()) {
        panelX += 20.0f;
        paramX += 25.0f;
    }
    MenuMaterialScope::Set(alpha);
    for (int d = 0; d < KartDriverCount; ++d) {
        const bool chosen = d == p.driver;
        const float x = panelX + 40.0f * static_cast<float>(d);
        // Only the chosen driver can show the other kart; the rest of the row keeps the own-kart
        // frame. The frame is -1 when the table is missing or names no valid picture.
        const int frame = KartDriverFrame(d, chosen && p.alternate);
        if (frame >= 0) KartRaceDraw(frame, x, 120.0f, -20.0f, chosen ? 1.1f : 1.0f, chosen ? 1.1f : 1.0f);
        if (chosen) KartRaceDraw(46, x, 120.0f, -21.0f);
        if (chosen && p.ready) KartRaceDraw(33, x, 88.0f, -21.0f);
    }
    KartRaceDraw(11, paramX, 350.0f, -20.0f);
    for (int bar = 0; bar < 4; ++bar) {
        // A length is ten times its parameter once settled, so the division makes the horizontal
        // scale the parameter itself: parameter 3 gives length 30 and scale 3.
        const float length = KartRaceAnim.bars[player][bar];
        if (length > 0.0f)
            KartRaceDraw(18, paramX + 40.0f, 370.0f + 21.0f * static_cast<float>(bar), -21.0f, length / 10.0f, 1.0f);
    }
}

void KartCourseRecordsDraw() {
    // Clamped because the course indexes the saved records directly.
    const int course = std::clamp<int>(KartRaceState.course, 0, 2);
    const KartCourseRecord& record = SaveBlockLive.kartCourses[course];
    for (int i = 0; i < 3; ++i) {
        const float y = 280.0f + 38.0f * static_cast<float>(i);
        KartRaceDraw(37, 360.0f, y, -15.0f);
        KartRaceDraw(38 + i, 360.0f, y, -16.0f);
        KartRaceDraw(KartDriverPicture(record.best[i].character), 396.0f, y, -15.0f);
        const float at[3] = {430.0f, y, -15.0f};
        ShareTimeDraw(at, &record.best[i].minutes, 0.7f);
    }
    KartRaceDraw(36, 520.0f, 230.0f, -14.0f);
    if (record.emblem) {
        const float at[3] = {580.0f, 230.0f, -16.0f};
        ShareGlyphDraw(at, 13, 1.0f);
    }
}

std::uint32_t KartAlphaColour(float alpha) {
    // White with the alpha in the lowest byte: 0.5 gives 127 and so 0xFFFFFF7F. The clamp keeps
    // the product inside that byte, so it can't spill into the colour.
    return 0xFFFFFF00u | static_cast<std::uint32_t>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f);
}

// The course list's title in the other languages: the label picture's two
// rows (the title's first and second half, 327.68 x 32 each on its 512
// texels) side by side, the pair centred on x 320 over the language's width.
void KartLabelDraw(float alpha) {
    // The table starts at language 2, hence the subtraction, and the clamp keeps other values
    // inside its four entries.
    const float total = KartLabelWidths[std::clamp<int>(TextLanguage, 2, 5) - 2];
    const float left = 320.0f - total / 2.0f;
    const float s1 = KartLabelPieceWidth / 512.0f;
    MenuQuadQueue(KartLabelPicture, left, 104.0f, KartLabelPieceWidth, 32.0f, KartQuadDepth, 0.0f, 0.0f, s1, 32.0f / 512.0f,
                  KartAlphaColour(alpha));
    // The second piece is placed by its right edge, so the two overlap where the title is narrower
    // than both pieces. For language 2 the total is 526.08, the first piece starts at 56.96 and
    // the second at 255.36, ending at 583.04.
    MenuQuadQueue(KartLabelPicture, left + total - KartLabelPieceWidth, 104.0f, KartLabelPieceWidth, 32.0f, KartQuadDepth,
                  0.0f, 32.0f / 512.0f, s1, 64.0f / 512.0f, KartAlphaColour(alpha));
}

void KartMessageDraw(int message) {
    const float at[3] = {0.0f, 400.0f, -12.0f};
    MenuMessageDraw(message, at, 1.0f);
}

} // namespace

void kartRaceCreate() {
    MenuBlockClear(KartRaceState);
    KartRaceAnim = {};
    // Every frame is drawn about its middle but the bar, which grows from its left end.
    if (KwTexAnim* frames = KartRaceFrames()) {
        // The two ranges leave out frame 18, the bar that KartPanelDraw stretches; centring it
        // would make it grow to both sides.
        MenuFramesCentre(frames, 0, 17);
        MenuFramesCentre(frames, 19, KartRaceFrameCount - 1);
    }
    // The unload is handed over with the task, and the model pass hangs on the late display so
    // that it is separate from the flat drawing. Without a task there is nothing to attach it to.
    if (Task* task = MenuTaskCreate("kartRaceExec", kartRaceExec, kartRaceDisplay, [](Task*) { kartRaceUnload(); }))
        task->displayLate = kartRaceModelPass;
}

void kartRaceLoad() {
    // A second call while loaded does nothing, so the archives are not loaded twice.
    if (KartRaceState.head.loaded) return;
    for (const KartRaceArchive& a : KartRaceArchives)
        if (KwTexList* list = DataDllLookupTexList(a.list)) TexArchiveLoad(a.archive, list);
    TextureHolderDelete(KartFramePicture);
    KartFramePicture = TextureLoadByPath("VKC\\kartrace\\kartrace_waku0_1.dds");
    MenuLanguagePictureLoad(KartTitlePicture, "VKC\\titlemenu\\title_%d.dds");
    MenuLanguagePictureLoad(KartLabelPicture, "VKC\\kart_0%d\\kart_0%d.dds");
    // Set even when a list or picture was not found; the draw code therefore tests the title and
    // label pictures for null itself.
    KartRaceState.head.loaded = 1;
}

void kartRaceUnload() {
    if (!KartRaceState.head.loaded) return;
    TextureHolderDelete(KartFramePicture);
    TextureHolderDelete(KartTitlePicture);
    TextureHolderDelete(KartLabelPicture);
    // Null makes the display skip the title and label, and leaves the next load no stale pointer
    // to delete.
    KartFramePicture = KartTitlePicture = KartLabelPicture = nullptr;
    for (const KartRaceArchive& a : KartRaceArchives)
        if (KwTexList* list = DataDllLookupTexList(a.list)) kwReleaseTextureList(list);
    KartRaceState.head.loaded = 0;
}

// Points at the four parameter bytes of the driver's row, not at the row's start. Driver 2 with
// the other kart is row 8, so the result is table + 140. Null means a driver out of range or no
// table, and callers must test for it.
const std::uint8_t* KartDriverRow(int driver, int alternate) {
    if (driver < 0 || driver >= KartDriverCount) return nullptr;
    const std::uint8_t* table = KartDriverTable();
    return table ? table + 16 * (driver + (alternate ? KartDriverCount : 0)) + 12 : nullptr;
}

int KartDriverFrame(int driver, int alternate) {
    if (driver < 0 || driver >= KartDriverCount) return -1;
    const std::uint8_t* table = KartDriverTable();
    if (!table) return -1;
    const std::uint8_t* b = table + 16 * (driver + (alternate ? KartDriverCount : 0)) + 4;
    // Put together byte by byte, lowest first, so the value depends neither on the table's
    // alignment nor on the machine's byte order.
    const auto frame = static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
                                                 static_cast<std::uint32_t>(b[2]) << 16 |
                                                 static_cast<std::uint32_t>(b[3]) << 24);
    // A frame past the table names nothing.
    return frame >= 0 && frame < KartRaceFrameCount ? frame : -1;
}

void kartRaceExec(Task*) {
    KartRaceBlock& k = KartRaceState;
    KartRaceValues& a = KartRaceAnim;
    if (!k.head.shown) {
        // Hiding the module overrides the single flags, so clearing head.shown is enough to fade
        // every part out.
        k.titleShown = k.panelsShown = k.courseShown = 0;
        k.modelsShown = k.messageShown = 0;
    }
    // At 1/30 a run, a full fade takes about 30 runs.
    k.titleMoving = ApproachValue(&a.titleAlpha, k.titleShown ? 1.0f : 0.0f, 1.0f / 30.0f);
    k.panelsMoving = 0;
    if (k.panelsShown) {
        // Both players are handled even in a one-player select; the second then has driver -1,
        // gets no row, and its bars go to zero.
        for (int player = 0; player < 2; ++player) {
            KartRacePlayer& p = k.players[player];
            // A missing second driver (negative or past the table) has no kart.
            const std::uint8_t* row = KartDriverRow(p.driver, p.alternate);
            for (int i = 0; i < 4; ++i) {
                p.parameters[i] = row ? row[i] : 0;
                // A bar moves 10/3 a run, so one step of a parameter takes three runs. The result
                // is OR-ed in so that one settled bar can't hide another that still moves.
                k.panelsMoving |= ApproachValue(&a.bars[player][i], p.parameters[i] * 10.0f, 10.0f / 3.0f);
            }
        }
        k.panelsMoving |= ApproachValue(&a.panelsAlpha, 1.0f, 1.0f / 30.0f);
    } else {
        // The bars are left alone here and keep their lengths while the panels fade out.
        k.panelsMoving |= ApproachValue(&a.panelsAlpha, 0.0f, 1.0f / 30.0f);
    }
    const std::int32_t modelsMoving = ApproachValue(&a.modelsAlpha, k.modelsShown ? 1.0f : 0.0f, 1.0f / 30.0f);
    k.courseMoving = ApproachValue(&a.courseAlpha, k.courseShown ? 1.0f : 0.0f, 1.0f / 30.0f);
    // Models count too, although the model pass draws them at full alpha only, so a wait also
    // covers their fade.
    k.head.busy = k.titleMoving | k.panelsMoving | k.courseMoving | modelsMoving;
}

void kartRaceDisplay(Task*) {
    const KartRaceBlock& k = KartRaceState;
    const KartRaceValues& a = KartRaceAnim;
    if (!k.head.loaded) return;
    const MenuMaterialScope saved;
    if (a.titleAlpha > 0.0f) {
        MenuMaterialScope::Set(a.titleAlpha);
        if (TextLanguage <= 1) {
            // The strip starts further left on a narrow screen.
            const float at[3] = {KartNarrow() ? 120.0f : 200.0f, 50.0f, -10.0f};
            const MenuStrip strip = {KartRaceFrames(), 8, 3, at, KartRaceListDraw};
            if (strip.frames) DrawSpriteStrip(&strip);
        } else if (KartTitlePicture) {
            // The texture rows used are 35 to 70 of 512, drawn 32 high.
            MenuQuadQueue(KartTitlePicture, 59.0f, 35.0f, 468.1143f, 32.0f, KartQuadDepth, 0.0f, 35.0f / 512.0f, 1.0f,
                          70.0f / 512.0f, KartAlphaColour(a.titleAlpha));
        }
    }
    if (a.panelsAlpha > 0.0f) {
        KartPanelDraw(0, a.panelsAlpha);
        if (k.twoPlayer) KartPanelDraw(1, a.panelsAlpha);
        if (k.messageShown || k.head.inputOn) KartMessageDraw(85);
    }
    if (a.courseAlpha > 0.0f) {
        MenuMaterialScope::Set(a.courseAlpha);
        KartRaceDraw(45, 260.0f, 135.0f, -10.0f);
        if (TextLanguage <= 1) {
            const float at[3] = {257.0f, 120.0f, -11.0f};
            const MenuStrip strip = {KartRaceFrames(), 28, 3, at, KartRaceListDraw};
            if (strip.frames) DrawSpriteStrip(&strip);
        } else if (KartLabelPicture) {
            KartLabelDraw(a.courseAlpha);
        }
        static const std::int32_t rows[3][2] = {{27, 26}, {27, 26}, {27, 26}};
        // All three courses fit into the window, so the list never scrolls. The row is a copy,
        // which keeps the drawing from changing the player's choice.
        std::int32_t top = 0;
        std::int32_t row = k.course;
        // With one player the list stands further left and higher, leaving the right side to the
        // course records, which are drawn for one player only.
        const MenuListDef list = {rows, 3, -1, -1, 0, {k.twoPlayer ? 330.0f : 150.0f, k.twoPlayer ? 220.0f : 180.0f, -12.0f},
                                  {0.0f, 34.0f, 0.0f}, KartRaceListDraw, 0, nullptr, {}, 0.0f, 0.0f, 0};
        const MenuListWindow window = {&top, &row, k.course, 3};
        DrawMenuList(&list, &window, 1.1f);
        if (!k.twoPlayer) KartCourseRecordsDraw();
        KartMessageDraw(86);
    }
}

// The chosen karts, turned three-quarters to the viewer between the driver
// row and the parameters, lit by the module's own light; the race's rows give
// the models (KartSelectModel), so the select shows the kart that will race.
void kartRaceModelPass(Task*) {
    const KartRaceBlock& k = KartRaceState;
    // The karts are not blended: they appear when the alpha reaches 1 and vanish with the first
    // step of the fade out.
    if (!k.head.loaded || KartRaceAnim.modelsAlpha < 1.0f || !KartSelectModel) return;
    MenuModelCamera({0.0f, 0.0f, 0.0f});
    // Light entry 0 is shared, so it is copied here and put back after the loop. Whatever skips a
    // player must use continue; a return from inside the loop would leave the module's light in
    // place.
    const LightEntry kept = LightTable[0];
    LightEntry light{};
    light.direction = {0.4f, -0.6f, -0.7f};
    light.intensity = 1.0f;
    light.ambient = 0.45f;
    light.red = light.green = light.blue = 1.0f;
    LightSetEntry(0, &light);
    LightSelect(0);
    // The screen's width relative to 4:3: 1 there, about 1.33 at 16:9. Two karts then stand at x
    // -22 and 22, or -23 and 23 on the wider screen.
    const float width = MenuScreenRatio() * 480.0f / 640.0f;
    for (int player = 0; player < (k.twoPlayer ? 2 : 1); ++player) {
        const KartRacePlayer& p = k.players[player];
        if (p.driver < 0 || p.driver >= KartDriverCount) continue;
        // The model is looked up by character, while the range test above is on the place in the
        // driver row.
        KwObject* model = KartSelectModel(KartDriverCharacters[p.driver], p.alternate, nullptr);
        if (!model) continue;
        // The select shows the karts with its own lists of the race's pictures.
        KwTexList* list = DataDllLookupTexList(p.alternate ? "texlist_kartExModel_kartRace" : "texlist_cartData_kartRace");
        const float x = k.twoPlayer ? (player == 0 ? -19.0f - 3.0f * width : 19.0f + 3.0f * width) : 0.0f;
        kwPushMatrixStack();
        KwMatrix* m = kwGetCurrentMatrix();
        kwTranslateMatrix(m, x, -3.0f, -110.0f);
        kwRotateMatrixX(m, 0x0A00);
        kwRotateMatrixY(m, 0x6000);
        if (list) kwSetTextureList(list);
        kwDrawBasicTree(model);
        kwPopMatrixStack();
    }
    LightSetEntry(0, &kept);
}

// ---- the screen ------------------------------------------------------------------------------

std::uint8_t& KartAlternateFlagByte(int driver) {
    // One byte per driver, directly behind the progress flags. The clamp makes the reference valid
    // for every argument, so driver -1 gives driver 0's byte.
    return PersistentState[ProgressFlagsOffset + ProgressFlagCount + std::clamp(driver, 0, KartDriverCount - 1)];
}

bool KartAlternateUnlocked(int driver) {
    // The range is tested before the byte is read, since the clamp in KartAlternateFlagByte would
    // otherwise answer for a missing driver with driver 0's flag.
    return driver >= 0 && driver < KartDriverCount && KartAlternateFlagByte(driver) != 0;
}

void KartHide() {
    KartRaceBlock& k = KartRaceState;
    k.head.shown = 0;
    k.head.inputOn = 0;
    ButtonPromptsOn = 0;
    // With return byte 1 the screen effect stays on. This reads returnByte, so it has to run
    // before KartReturn, which clears it.
    if (k.returnByte == 0 || k.returnByte == 2) ScreenEffectState.head.shown = 0;
}

void KartReturn() {
    KartRaceBlock& k = KartRaceState;
    // The byte is used up by the return: after 1 or 2 has been served it is 0, and the next return
    // goes to the main menu unless it is set again.
    switch (k.returnByte) {
    case 1:
        k.returnByte = 0;
        EmblemResultModulesActivate();
        MenuScreenId = 15;
        break;
    case 2:
        k.returnByte = 0;
        BattleMusicStart();
        MenuScreenId = 16;
        break;
    default:
        MainMenuModulesActivate();
        NewMenuSetReturnState(0);
        MenuScreenId = 1;
        break;
    }
}

namespace {

// Each player's other kart only where the driver's is unlocked.
void KartAlternatesRefresh() {
    // Needed because the unlock belongs to the driver, not to the player.
    for (KartRacePlayer& p : KartRaceState.players)
        if (!KartAlternateUnlocked(p.driver)) p.alternate = 0;
}

// Moves one place right and jumps over the driver the other player holds, without wrapping. From 2
// with the other on 3 it goes to 4; from 4 with the other on 5 there is no place left, so driver
// and kart stay. In a one-player select other is -1 and blocks nothing.
void KartDriverRight(KartRacePlayer& p, int other) {
    if (p.driver >= KartDriverCount - 1) return;
    int next = p.driver + 1;
    if (next == other) next = p.driver < KartDriverCount - 2 ? p.driver + 2 : p.driver;
    if (next != p.driver) {
        p.driver = static_cast<std::int8_t>(next);
        p.alternate = 0;
    }
    MenuSound(MenuSeMove);
}

// The mirror of KartDriverRight: from 3 with the other on 2 it goes to 1, and from 1 with the
// other on 0 it returns before anything changes.
void KartDriverLeft(KartRacePlayer& p, int other) {
    if (p.driver <= 0) return;
    int next = p.driver - 1;
    if (next == other) {
        if (p.driver < 2) return;
        next = p.driver - 2;
    }
    p.driver = static_cast<std::int8_t>(next);
    // The new driver's other kart may be locked, so each move starts again with the own kart.
    p.alternate = 0;
    MenuSound(MenuSeMove);
}

// One player's presses on the driver panel; true when the player left the screen.
bool KartDriverInput(int player, bool mayLeave) {
    KartRacePlayer& p = KartRaceState.players[player];
    const int other = KartRaceState.players[player ^ 1].driver;
    const std::uint32_t pressed = MenuPressed[player];
    // A ready player is locked in: B takes the ready mark back, and everything else is ignored.
    // Leaving the screen thus needs a second press of B.
    if (p.ready) {
        if (pressed & PadB) p.ready = 0;
        return false;
    }
    if (pressed & PadB) {
        if (!mayLeave) return false;
        KartHide();
        MenuSubState = 10;
        MenuSound(MenuSeBack);
        return true;
    }
    // One action a run: with several buttons pressed at once, right wins over left, then up, then
    // accept.
    if (pressed & PadRight) {
        KartDriverRight(p, other);
    } else if (pressed & PadLeft) {
        KartDriverLeft(p, other);
    } else if (pressed & PadUp) {
        if (KartAlternateUnlocked(p.driver)) {
            p.alternate = p.alternate ? 0 : 1;
            MenuSound(MenuSeMove);
        }
    } else if (pressed & MenuPressAccept) {
        MenuSound(MenuSeAccept);
        p.ready = 1;
    }
    return false;
}

void KartDrivers() {
    KartRaceBlock& k = KartRaceState;
    // Runs before the input so that an up press starts from a kart the driver may have.
    KartAlternatesRefresh();
    const bool left = KartDriverInput(0, true);
    if (left) return;
    if (k.twoPlayer) KartDriverInput(1, true);
    else k.players[1].ready = 1;
    // The second player's return value is not used; a leave shows in the sub-state, which is then
    // 10.
    if (MenuSubState != 3) return;
    if (k.players[0].ready && k.players[1].ready) {
        k.modelsShown = 0;
        k.panelsShown = 0;
        k.courseShown = 1;
        MenuSubState = 4;
    }
}

void KartCourses() {
    KartRaceBlock& k = KartRaceState;
    std::uint32_t pressed = MenuPressed[0];
    // In a two-player select either pad moves the list and accepts.
    if (k.twoPlayer) pressed |= MenuPressed[1];
    if (pressed & PadB) {
        // Goes back to sub-state 2 rather than 1, because 1 would reset both drivers; 2 keeps them
        // and only clears the ready marks.
        MenuSubState = 2;
        k.panelsShown = 1;
        k.courseShown = 0;
        MenuSound(MenuSeBack);
        k.modelsShown = 0;
    } else if (pressed & PadUp) {
        // The list stops at both ends, which keeps the course within 0 to 2.
        if (k.course > 0) {
            --k.course;
            MenuSound(MenuSeMove);
        }
    } else if (pressed & PadDown) {
        if (k.course < 2) {
            ++k.course;
            MenuSound(MenuSeMove);
        }
    } else if (pressed & MenuPressAccept) {
        k.modelsShown = 0;
        MenuSound(MenuSeAccept);
        MenuStateSave();
        MenuReturnReason = 4;
        KartHide();
        // KartHide leaves the screen effect on for return byte 1; going to the race turns it off
        // in every case.
        ScreenEffectState.head.shown = 0;
        ScreenEffectState.word5 = 0;
        // Sub-state 11 holds the hand-over back while the exec still reports movement.
        MenuSubState = 11;
    }
}

// The race's hand-over: stage 71 with the drivers' characters, the course and
// the kart bytes (bit 7: the driver's other kart).
std::int32_t KartLeaveForRace() {
    const KartRaceBlock& k = KartRaceState;
    const bool two = k.twoPlayer != 0;
    const auto character = [](const KartRacePlayer& p) {
        // A driver out of range becomes -1, which the callers below turn into character 0 or an
        // empty kart byte.
        return p.driver >= 0 && p.driver < KartDriverCount ? KartDriverCharacters[p.driver] : -1;
    };
    SetStageNumber(71);
    SetPlayer1Character(std::max(character(k.players[0]), 0));
    TwoPlayerMode = two ? 1 : 0;
    // The second character is written for two players only, so a one-player race leaves the
    // earlier value alone.
    if (two) PlayerCharacter[1] = std::max(character(k.players[1]), 0);
    DemoMode = 0;
    MissionNumber = 0;
    NextMode = ModeEnterStage;
    KartMenuResults.courseChoice = std::clamp<std::int32_t>(k.course, 0, 2);
    KartMenuResults.mode = two ? 1 : 0;
    for (int player = 0; player < 2; ++player) {
        const KartRacePlayer& p = k.players[player];
        // The byte holds the character, with bit 7 added only if the other kart is both chosen and
        // unlocked: driver 1 is character 6, so the byte is 0x06 or 0x86.
        const int c = character(p);
        // No second driver: the byte names no kart (the race's own kart).
        KartMenuResults.extraKart[player] =
            c < 0 ? 0 : static_cast<std::uint8_t>(c | (p.alternate && KartAlternateUnlocked(p.driver) ? 0x80 : 0));
    }
    SplitScreen = TwoPlayerMode;
    StoryReset();
    return 1;
}

} // namespace

// Returns 1 only from sub-state 11, once the race has been set up, and 0 in every other case. The
// way in is 0, 1, 2, 3 for the drivers, then 4 and 5 for the course; 10 goes back, 11 starts the
// race, and 12 counts down before joining at 4.
std::int32_t KartScreenUpdate() {
    KartRaceBlock& k = KartRaceState;
    // The latch lets a lost second pad close the screen once; without it the sound and the hide
    // would repeat on every run until the screen changes. Sub-state 0 clears it for the next
    // visit.
    if (k.twoPlayer && !PadPortConnected[1] && !KartScreen.padLostLatch) {
        KartHide();
        MenuSubState = 10;
        MenuSound(MenuSeBack);
        KartScreen.padLostLatch = 1;
    }
    switch (MenuSubState) {
    case 0:
        KartScreen.padLostLatch = 0;
        k.head.shown = 1;
        k.titleShown = 1;
        MenuSubState = 1;
        break;
    case 1:
        // The drivers wait until the title has faded in.
        if (k.head.busy) break;
        k.panelsShown = 1;
        k.players[0] = {};
        k.players[1] = {};
        k.players[0].driver = 0;
        // The second player starts on driver 3, away from player one's 0, since two players can't
        // hold the same driver. Alone, -1 stands for no driver.
        k.players[1].driver = static_cast<std::int8_t>(k.twoPlayer ? 3 : -1);
        KartAlternatesRefresh();
        MenuVoicePlay(20);
        MenuSubState = 2;
        break;
    case 2:
        if (k.head.busy) break;
        k.head.inputOn = 1;
        // Coming back from the course list both marks are still set; left so, sub-state 3 would go
        // straight on to the courses again.
        k.players[0].ready = k.players[1].ready = 0;
        k.modelsShown = 1;
        MenuSubState = 3;
        break;
    case 3: KartDrivers(); break;
    case 4:
        if (k.head.busy) break;
        // The models were switched off with the driver panels and return only after the course
        // list has settled.
        k.modelsShown = 1;
        MenuSubState = 5;
        break;
    case 5: KartCourses(); break;
    case 10:
        if (k.head.busy) break;
        KartReturn();
        break;
    case 11:
        if (k.head.busy) break;
        return KartLeaveForRace();
    case 12:
        // The count is lowered before the test, so a delay of 2 is used up on the third run.
        if (--KartScreen.delay < 0) MenuSubState = 4;
        break;
    default: break;
    }
    return 0;
}
