// The stage-selection map (menu module stageMap, screen 3): the stages the
// story has reached as nodes on a scrolling map, the kart courses and the
// garden; a node's missions in a panel; the hand-over of the chosen stage,
// character and mission to stage play.
#include "src/FrontEndInternal.h"

#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwLibrary.h"
#include "src/Kwutil/KwChunkFile.h"
#include "platform/resource/PakTexture.h"
#include "src/Kwutil/KwPrimitives.h"
#include "src/card/Card.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/score/Score.h"
#include "src/task/Task.h"
#include "src/texture/TexArchive.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

StageMapBlock StageMapState = {};
StageMapValues StageMap = {};
KwTexAnim StageMapFrames[StageMapFrameCount] = {};

// Stage, character, map column and row of every node.
const StageMapNode StageMapNodes[StageMapNodeCount] = {
    {23, 6, 19, 1}, {28, 0, 19, 4}, {25, 4, 19, 5}, {26, 5, 18, 5}, {21, 7, 17, 1}, {18, 5, 15, 2}, {12, 7, 15, 5},
    {9, 6, 11, 6},  {16, 4, 15, 1}, {11, 7, 11, 4}, {8, 5, 11, 5},  {10, 0, 13, 6}, {6, 1, 13, 1},  {4, 1, 10, 4},
    {3, 0, 10, 5},  {5, 4, 11, 1},  {7, 4, 9, 2},   {31, 0, 8, 6},  {70, 5, 6, 5},  {14, 1, 4, 4},  {70, 6, 4, 6},
    {17, 6, 6, 3},  {90, 0, 4, 1},  {13, 0, 1, 4},  {22, 0, 29, 3}, {24, 6, 25, 2}, {43, 7, 24, 3}, {32, 4, 23, 4},
    {27, 7, 25, 1}, {34, 0, 26, 4}, {40, 1, 28, 6}, {30, 0, 27, 5}, {44, 5, 24, 6},
};
// Garden choices in the order the mission panel lists them, indexed by missionCursor.
// StageMapGardenIcons runs parallel to it, so a reordering must be made in both: entry 2 is
// character 4 with icon 1, as StageMapIconByCharacter also gives.
const std::int8_t StageMapGardenCharacters[6] = {0, 6, 4, 1, 7, 5};

namespace {

// The order matters: a frame names its texture by its place in this list. Icons are entries 6 to
// 13, stage names 14 and the cursor ring 15, so an inserted name would shift the pictures of the
// frames behind it.
KwTexName StageMapNames[16] = {
    {"stg_infox_asc", 0, nullptr},   {"stg_info_asc", 0, nullptr},    {"stg_info_spr", 0, nullptr},
    {"stg_plate_btn_l", 0, nullptr}, {"stg_plate_btn_m", 0, nullptr}, {"stg_plate_btn_s", 0, nullptr},
    {"stg_stagechr_lm", 0, nullptr}, {"stg_stagechr_vx", 0, nullptr}, {"stg_stagechr_gb", 0, nullptr},
    {"stg_stagechr_qs", 0, nullptr}, {"stg_stagechr_zr", 0, nullptr}, {"stg_stagechr_oc", 0, nullptr},
    {"stg_stagechr_tk", 0, nullptr}, {"stg_stagechr_rs", 0, nullptr}, {"stg_stagename", 0, nullptr},
    {"stg_stagesel_csol", 0, nullptr},
};
char StageMapTileNames[18][8] = {};
KwTexName StageMapTileEntries[18] = {};
KwTexAnim StageMapTiles[18] = {};
TextureHolder* StageMapWidePicture = nullptr;

// Indexed by character, giving a frame number from 0 to 7. Characters 2 and 6 share icon 6, and 3
// and 7 share icon 0; icons 2 and 7 are absent because StageMapIcon gives them to stages 31 and
// 90.
const std::int8_t StageMapIconByCharacter[8] = {5, 4, 6, 0, 1, 3, 6, 0};
const std::int8_t StageMapGardenIcons[6] = {5, 6, 1, 4, 0, 3};
constexpr int StageMapFrameCursor = 90, StageMapFrameLabel = 89, StageMapFrameInfoPlate = 91, StageMapFrameSlot = 88;
constexpr int StageMapNodeStart = 23, StageMapNodeFallback = 9;
// Tile positions of a 4:3 screen, from their top left corner.
const float StageMapTilePlaces[18][2] = {
    {1024, 0},   {768, 0},    {512, 0},    {256, 0},    {0, 0},      {1024, 256}, {768, 256}, {512, 256}, {256, 256},
    {0, 256},    {1664, 0},   {1408, 0},   {1664, 256}, {1408, 256}, {1280, 0},   {1280, 128}, {1280, 256},
    {1280, 384},
};

float StageMapRatio() { return MenuScreenRatio(); }
bool StageMapWide() { return StageMapRatio() > 1.6f; }

// Frames: the node icons (textures 6 to 13), the stage names (14), labels,
// plates, slots and the cursor ring. A frame shows its cell {left, top,
// width, height} of a texture `side` x `down` texels; the icons, plates and
// ring fill their textures, the labels and names share theirs.
void StageMapFramesBuild() {
    // Converts a texel cell to texture coordinates in 256ths of the texture. Stage-name frame 11
    // has the cell {128, 24, 128, 24} of 256 x 1024 texels, which becomes 128 to 256 across and 6
    // to 12 down.
    auto set = [](int i, std::int16_t w, std::int16_t h, std::int16_t texture, const int (&cell)[4], int side,
                  int down) {
        StageMapFrames[i] = {w, h, 0, 0, static_cast<std::int16_t>(cell[0] * 256 / side),
                             static_cast<std::int16_t>(cell[1] * 256 / down),
                             static_cast<std::int16_t>((cell[0] + cell[2]) * 256 / side),
                             static_cast<std::int16_t>((cell[1] + cell[3]) * 256 / down), texture, 0};
    };
    auto whole = [&set](int i, std::int16_t w, std::int16_t h, std::int16_t texture) {
        set(i, w, h, texture, {0, 0, 256, 256}, 256, 256);
    };
    for (int i = 0; i < 8; ++i) whole(i, 48, 48, static_cast<std::int16_t>(6 + i));
    // Stage names two to a 256-texel row, 24 texels high.
    for (int i = 8; i < 74; ++i) set(i, 128, 24, 14, {(i - 8) % 2 * 128, (i - 8) / 2 * 24, 128, 24}, 256, 1024);
    for (int i = 74; i < 88; ++i) set(i, 32, 32, 2, {0, 32, 32, 32}, 64, 64);
    set(StageMapFrameSlot, 28, 28, 2, {0, 0, 28, 28}, 64, 64);
    set(StageMapFrameLabel, 16, 16, 2, {32, 0, 16, 16}, 64, 64);
    whole(StageMapFrameCursor, 64, 64, 15);
    whole(StageMapFrameInfoPlate, 300, 120, 3);
    whole(92, 300, 160, 4);
    whole(93, 300, 200, 5);
    // Record labels (time, rings, score, plays) and the total's label, 96 x 20
    // cells down a 128-texel picture: texture 0 for Japanese text, 1 otherwise.
    for (int row = 0; row < 4; ++row) {
        set(94 + row, 96, 20, 0, {0, row * 20, 96, 20}, 128, 128);
        set(98 + row, 96, 20, 1, {0, row * 20, 96, 20}, 128, 128);
    }
    set(102, 96, 20, 0, {0, 80, 96, 20}, 128, 128);
    set(103, 96, 20, 1, {0, 80, 96, 20}, 128, 128);
    for (int i = 0; i < StageMapFrameCount; ++i) {
        // The stage names and the two mission panels are left out of the centring, so
        // StageMapMissionPanelDraw places frames 92 and 93 at x - 150, half their width of 300.
        if ((i >= 8 && i <= 73) || i == 92 || i == 93) continue;
        MenuFramesCentre(StageMapFrames, i, i);
    }
}

void StageMapTilesBuild() {
    for (int i = 0; i < 18; ++i) {
        std::snprintf(StageMapTileNames[i], sizeof StageMapTileNames[i], "map%02d", i + 1);
        StageMapTileEntries[i] = {StageMapTileNames[i], 0, nullptr};
        const std::int16_t size = i < 14 ? 256 : 128;
        StageMapTiles[i] = {size, size, 0, 0, 0, 0, 256, 256, static_cast<std::int16_t>(i), 0};
    }
}

void StageMapFrameDraw(int frame, float x, float y, float depth, float scale, std::uint32_t flags = 0x22u) {
    const float at[3] = {x, y, depth};
    MenuFrameDraw({&StageMapTexList, StageMapFrames, StageMapFrameCount}, frame, at, scale, scale, 0, flags);
}

const StageMapNode& StageMapSelectedNode() {
    return StageMapNodes[std::clamp<int>(StageMapState.selected, 0, StageMapNodeCount - 1)];
}

int StageMapIcon(const StageMapNode& node) {
    if (node.stage == 31) return 2;
    if (node.stage == 90) return 7;
    return StageMapIconByCharacter[node.character & 7];
}

float StageMapPageTarget(int page) {
    const float w = huddraw::ScreenWidth();
    const float h = huddraw::ScreenHeight();
    // Moves the two end pages by a correction for narrow screens that are not 4:3. At 1280 x 1024
    // it is (1 - 2 / 2.133) * 320 = 20, so page 0 rests at 20 and page 3 at -1300; at 640 x 480 it
    // is 0.
    const float f = StageMapRatio() < 1.6f ? (1.0f - (w / 640.0f) / (h / 480.0f)) * 320.0f : 0.0f;
    switch (page) {
    case 1: return -320.0f;
    case 2: return -640.0f;
    case 3: return -1280.0f - f;
    default: return f;
    }
}

float StageMapWideNodeOffset() {
    if (!StageMapWide()) return 0.0f;
    // The offsets apply while the scroll rests exactly on a page. Column 11 on page 1 comes to
    // -320 + 660 + 30 - 215 = 155; while the scroll is between pages the offset is 0.
    switch (StageMap.scroll) {
    case -320: return -215.0f;
    case -640: return -109.0f;
    case -1280: return -20.0f;
    default: return 0.0f;
    }
}

float StageMapNodeX(const StageMapNode& node) {
    return static_cast<float>(StageMap.scroll + node.column * 60 + 30) + StageMapWideNodeOffset();
}
float StageMapNodeY(const StageMapNode& node) { return static_cast<float>(node.row * 60 + 30); }

void StageMapBackgroundDraw() {
    if (!StageMapWide()) {
        KwSprite sprite{};
        sprite.scaleX = sprite.scaleY = 1.0f;
        sprite.texList = &StageMapTileList;
        sprite.anim = StageMapTiles;
        MenuMaterialScope::Set(StageMap.brightness);
        kwConstantMaterialColour[0] = 1.0f;
        for (int i = 0; i < 18; ++i) {
            const float x = StageMapTilePlaces[i][0] + static_cast<float>(StageMap.scroll);
            if (x < -256.0f || x > 896.0f) continue;
            sprite.position = {x, StageMapTilePlaces[i][1], 0.0f};
            // Drawn at once (not queued), so the help band drawn next lies over them.
            MenuSpriteDraw(i, &sprite, -1000.0f, 0x02u);
        }
        return;
    }
    // The wide picture's window jumps to a page's place once the scroll sits on it.
    float& offset = StageMap.wideOffset;
    const int scroll = StageMap.scroll;
    const int page = StageMapState.page;
    // Left edge of the window in the wide picture by page. Page 0 shows 0 to 853, page 1 shows 532
    // to 1385, and pages 2 and 3 share the window that begins where page 1's ends.
    static const float pageOffsets[4] = {0.0f, 532.0f, 1385.0f, 1385.0f};
    if (scroll == 0) offset = 0.0f;
    else if (scroll == -320) offset = 532.0f;
    else if (scroll == -640 || scroll == -1280) offset = 1385.0f;
    else ApproachValue(&offset, pageOffsets[std::clamp(page, 0, 3)], 46.0f);
    // 1385 is the picture width 2238 less the window width 853, so the window cannot run past the
    // right edge.
    offset = std::clamp(offset, 0.0f, 1385.0f);
    if (StageMapWidePicture) {
        constexpr float pictureWidth = 2238.0f;
        DrawScreenTexture(StageMapWidePicture, (640.0f - 853.0f) / 2.0f, 0.0f, 853.0f, 480.0f, 0.0001f,
                          offset / pictureWidth, 0.0f, (offset + 853.0f) / pictureWidth, 1.0f, 0xFFFFFFFFu);
    }
}

void StageMapHelpBand() {
    const std::uint32_t colour = 0x600000FFu;
    const KwColorVertex band[4] = {
        {0.0f, 26.0f, -1.0f, colour}, {640.0f, 26.0f, -1.0f, colour}, {0.0f, 58.0f, -1.0f, colour}, {640.0f, 58.0f, -1.0f, colour}};
    kwDrawPolygon2D(1, 4, band);
}

void StageMapNodesDraw() {
    const StageMapBlock& s = StageMapState;
    for (int n = 0; n < StageMapNodeCount; ++n) {
        if (!StageMap.available[n]) continue;
        const StageMapNode& node = StageMapNodes[n];
        const float x = StageMapNodeX(node);
        const float y = StageMapNodeY(node);
        if (n == s.selected && s.highlight) {
            // 5 degrees per frame swings the scale between 1.0 and 1.2 once every 72 frames; icon
            // and ring use the same value so that they pulse together.
            const float scale = 1.1f + 0.1f * std::cos(static_cast<float>(FrontEndFrameCounter) * 5.0f * 3.14159265f / 180.0f);
            MenuMaterialScope::Set(1.0f);
            StageMapFrameDraw(StageMapIcon(node), x, y, -100.0f, scale);
            StageMapFrameDraw(StageMapFrameCursor, x, y, -99.0f, scale);
        } else {
            // The selected node also comes here once the highlight is off, as while its missions
            // are open: it loses the ring and is drawn small and dim like its neighbours.
            MenuMaterialScope::Set(0.8f);
            StageMapFrameDraw(StageMapIcon(node), x, y, -100.0f, 0.7f);
        }
    }
    MenuMaterialScope::Set(1.0f);
    if (s.highlight) {
        StageMapHelpBand();
        const float at[3] = {0.0f, 28.0f, -50.0f};
        MenuMessageDraw(76, at, 1.0f);
    }
}

void StageMapTotalDraw() {
    StageMapFrameDraw(StageMapFrameLabel, 420.0f, 440.0f, -60.0f, 1.0f);
    StageMapFrameDraw(TextLanguage == 0 ? 102 : 103, 480.0f, 440.0f, -60.0f, 1.0f);
    const float at[3] = {620.0f, 440.0f, -60.0f};
    ShareNumberDrawRight(at, static_cast<std::int32_t>(std::min(GameRingTotal, GameRingTotalMax)), 7, 0.7f);
}

// The garden gets nine slots 30 units apart, from x - 120 to x + 120: five from gardenEmblems,
// then four from moreEmblems. Other stages get five, 50 apart from x - 101, one for each mission's
// grade; without a record the slots are drawn empty.
void StageMapEmblemSlots(const StageMapRecordRef& ref, float x, float y) {
    if (ref.kind == 2) {
        const std::uint8_t* bytes[9] = {};
        for (int i = 0; i < 5; ++i) bytes[i] = &SaveBlockLive.gardenEmblems[i];
        for (int i = 0; i < 4; ++i) bytes[5 + i] = &SaveBlockLive.moreEmblems[i];
        for (int i = 0; i < 9; ++i) {
            const float sx = x - 120.0f + 30.0f * static_cast<float>(i);
            StageMapFrameDraw(StageMapFrameSlot, sx, y, -40.0f, 1.0f);
            const float glyph[3] = {sx, y, -39.0f};
            if (*bytes[i]) ShareGlyphDraw(glyph, 13, 1.0f);
        }
        return;
    }
    for (int i = 0; i < 5; ++i) {
        const float sx = x - 101.0f + 50.0f * static_cast<float>(i);
        StageMapFrameDraw(StageMapFrameSlot, sx, y, -40.0f, 1.0f);
        const float glyph[3] = {sx, y, -39.0f};
        if (ref.record && ref.record->grade[i] > 0) ShareGlyphDraw(glyph, 13, 1.0f);
    }
}

// Reads through ref.record and indexes by mission unchecked, so the caller must have a record and
// a mission from 0 to 4; StageMapMissionPanelDraw tests both first.
void StageMapRecordRows(const StageMapRecordRef& ref, int mission, float x, float y) {
    const StageRecord& r = *ref.record;
    const StageRecordEntry& best = r.best[mission][0];
    const int firstLabel = TextLanguage == 0 ? 94 : 98;
    const std::int8_t time[3] = {static_cast<std::int8_t>(best.minutes), static_cast<std::int8_t>(best.seconds),
                                 static_cast<std::int8_t>(best.hundredths)};
    const bool four = ref.kind == 0 && (mission == 0 || mission == 3 || mission == 4);
    const int rows = four ? 4 : 2;
    for (int row = 0; row < rows; ++row) {
        const float ry = y + 24.0f * static_cast<float>(row);
        // Maps a drawn row to one of the labels time, rings, score and plays. In the short form
        // row 1 becomes 3, so mission 1 shows its time and then its play count, with label 97 for
        // Japanese text.
        const int which = four ? row : (row == 0 ? 0 : 3);
        StageMapFrameDraw(firstLabel + which, x - 80.0f, ry, -40.0f, 0.6f);
        StageMapFrameDraw(StageMapFrameLabel, x - 20.0f, ry, -40.0f, 0.6f);
        const float at[3] = {x + 100.0f, ry, -40.0f};
        switch (which) {
        case 0: ShareTimeDraw(at, time, 0.6f); break;
        case 1: ShareNumberDrawRight(at, best.rings, 7, 0.6f); break;
        case 2: ShareNumberDrawRight(at, best.score, 7, 0.6f); break;
        default: ShareNumberDrawRight(at, r.playCount[mission], 7, 0.6f); break;
        }
    }
}

void StageMapInfoPanelDraw() {
    const StageMapBlock& s = StageMapState;
    const StageMapNode& node = StageMapSelectedNode();
    if (node.stage == 31) return;
    const StageMapRecordRef ref = StageMapNodeRecord(node.stage, s.selected);
    MenuMaterialScope::Set(0.5f);
    StageMapFrameDraw(StageMapFrameInfoPlate, StageMap.panelX, StageMap.panelY, -45.0f, 1.0f);
    MenuMaterialScope::Set(1.0f);
    StageMapEmblemSlots(ref, StageMap.panelX, StageMap.panelY);
}

void StageMapMissionPanelDraw() {
    StageMapBlock& s = StageMapState;
    const StageMapNode& node = StageMapSelectedNode();
    if (node.stage == 31) return;
    const StageMapRecordRef ref = StageMapNodeRecord(node.stage, s.selected);
    const float x = StageMap.panelX;
    const float y = StageMap.panelY;
    const int m = s.missionCursor;
    MenuMaterialScope::Set(1.0f);
    if (ref.kind == 2) {
        s.missionCount = 6;
        for (int i = 0; i < 6; ++i) {
            const int character = StageMapGardenCharacters[i];
            const float ix = x - 125.0f + 50.0f * static_cast<float>(i);
            MenuMaterialScope::Set(SaveBlockLive.characterFlags[character] ? 1.0f : 0.5f);
            StageMapFrameDraw(StageMapGardenIcons[i], ix, y + 29.0f, -40.0f, 0.8f);
            if (i == m) {
                MenuMaterialScope::Set(1.0f);
                StageMapFrameDraw(StageMapFrameCursor, ix, y + 29.0f, -39.0f, 0.8f);
            }
        }
        MenuMaterialScope::Set(1.0f);
        return;
    }
    s.missionCount = 5;
    StageMapFrameDraw((m == 1 || m == 2) ? 92 : 93, x - 150.0f, y - 40.0f, -45.0f, 1.0f);
    StageMapEmblemSlots(ref, x, y);
    StageMapFrameDraw(StageMapFrameCursor, x - 101.0f + static_cast<float>(m) * 50.0f, y + 29.0f, -39.0f, 1.0f);
    if (ref.record && m >= 0 && m < 5) StageMapRecordRows(ref, m, x, y + 60.0f);
}

// The mission prompt: the band and the message of a stage or of the garden.
void StageMapPromptDraw() {
    StageMapHelpBand();
    const float at[3] = {0.0f, 28.0f, -50.0f};
    if (StageMapSelectedNode().stage == 90) MenuMessageDraw(78, at, 1.0f);
    else MenuCaptionDraw(at);
}

// Fixes the page for a few stages and leaves it as it is for the rest. It runs on every shown
// update whose selection is available, so for these stages it overrides the page
// StageMapCursorMove has set.
void StageMapPageFromSelection() {
    StageMapBlock& s = StageMapState;
    const int stage = StageMapSelectedNode().stage;
    if (stage == 11) s.page = 1;
    else if (stage == 13 || stage == 14 || stage == 90) s.page = 0;
    else if ((stage == 16 || stage == 18) && StageMapRatio() < 1.6f) s.page = 2;
}

// The map is left for play: the menus kept for the return to this node, the
// pictures faded out before the hand-over.
void StageMapLeaveForPlay() {
    StageMapBlock& s = StageMapState;
    // The state is saved while the block still says shown, before the flags below are cleared.
    // Clearing shown makes stageMapExec turn the brightness off, and sub-state 5 of
    // StageSelectUpdate waits for that fade before it calls StageMapStart.
    MenuStateSave();
    MenuReturnReason = 3;
    s.head.shown = s.head.inputOn = 0;
    ButtonPromptsOn = 0;
    MenuSubState = 5;
}

} // namespace

KwTexList StageMapTexList = {StageMapNames, 16};
KwTexList StageMapTileList = {StageMapTileEntries, 18};

// The kind steers the callers: 2 is the garden, which has no record; 1 is stage 70, whose missions
// show the short record rows; 0 covers the other stages. Callers test the record for null before
// they read it.
StageMapRecordRef StageMapNodeRecord(int stage, int node) {
    if (stage == 90) return {2, nullptr};
    if (stage == 70) {
        // Two nodes carry stage 70, so the number alone cannot name the record: node 18 leads to
        // character 5's record and node 20 to character 6's. An index outside the table falls back
        // to character 0.
        const int character = node >= 0 && node < StageMapNodeCount ? StageMapNodes[node].character : 0;
        return {1, &SaveBlockLive.stages[SaveRecordOfStage(70, character)]};
    }
    // Node 29 shows stage 34 and starts stage 36; both record into stage 34's record.
    return {0, MenuStageRecord(stage)};
}

// A stage node opens when the grade of its mission 0 is set, the same grade StageMapMissionAllowed
// asks for mission 1. The garden has no grades and opens as soon as one character flag is set.
bool StageMapNodeAvailable(int node) {
    if (node < 0 || node >= StageMapNodeCount) return false;
    const StageMapNode& n = StageMapNodes[node];
    const StageMapRecordRef ref = StageMapNodeRecord(n.stage, node);
    if (ref.kind == 2) {
        for (std::uint8_t flag : SaveBlockLive.characterFlags)
            if (flag) return true;
        return false;
    }
    return ref.record && ref.record->grade[0] != 0;
}

void StageMapAvailability() {
    StageMapBlock& s = StageMapState;
    for (int n = 0; n < StageMapNodeCount; ++n) StageMap.available[n] = StageMapNodeAvailable(n) ? 1 : 0;
    // A selection that is not available is moved to node 23, or to node 9 without testing that
    // one, so StageSelectUpdate still has to check availability on accept. Page 0 is set here; if
    // node 9 is available, the next shown update moves it to page 1.
    if (!StageMap.available[std::clamp<int>(s.selected, 0, StageMapNodeCount - 1)]) {
        s.page = 0;
        s.selected = static_cast<std::int8_t>(StageMap.available[StageMapNodeStart] ? StageMapNodeStart
                                                                                     : StageMapNodeFallback);
        return;
    }
    StageMapPageFromSelection();
}

void StageMapCreate() {
    MenuBlockClear(StageMapState);
    StageMap = {};
    StageMap.panelY = 300.0f;
    MenuTaskCreate("stageMapExec", stageMapExec, StageMapDisplay, [](Task*) { StageMapUnload(); });
    StageMapFramesBuild();
    StageMapTilesBuild();
}

void StageMapLoad() {
    if (StageMapState.head.loaded) return;
    TexArchiveLoad("stageMap", &StageMapTexList);
    TexArchiveLoad("stageMapBG", &StageMapTileList);
    if (StageMapWide()) {
        TextureHolderDelete(StageMapWidePicture);
        StageMapWidePicture = TextureLoadByPath("/VKC/stageMapBG/StageMap.dds");
    }
    StageMapState.head.loaded = 1;
}

void StageMapUnload() {
    if (!StageMapState.head.loaded) return;
    kwReleaseTextureList(&StageMapTexList);
    kwReleaseTextureList(&StageMapTileList);
    TextureHolderDelete(StageMapWidePicture);
    StageMapWidePicture = nullptr;
    StageMapState.head.loaded = 0;
}

// Eases brightness, scroll and panel one step per update towards the targets that the state block
// sets, and reports in head.busy whether any of them moved. StageSelectUpdate waits on that flag
// before it opens the nodes, returns to the menu or starts play.
void stageMapExec(Task*) {
    StageMapBlock& s = StageMapState;
    if (!s.head.shown) s.brightnessOn = s.nodesShown = s.infoPanel = s.missionPanel = s.panelMoving = 0;
    s.head.busy = 0;
    if (s.head.shown) StageMapAvailability();
    bool moved = false;
    // A full fade takes about 30 updates. brightnessMoved is kept apart from busy so that node
    // input waits for the fade and not for the scrolling.
    s.brightnessMoved = ApproachValue(&StageMap.brightness, s.brightnessOn ? 1.0f : 0.0f, 1.0f / 30.0f);
    moved |= s.brightnessMoved != 0;
    const int target = static_cast<int>(StageMapPageTarget(s.page));
    if (StageMap.scroll != target) {
        // Steps of 46 are cut off at the target, so the scroll lands on it exactly: 0 to -320
        // takes six full steps to -276 and a seventh of 44. The wide-screen code compares the
        // scroll with exact page values and relies on this.
        StageMap.scroll = StageMap.scroll < target ? std::min(StageMap.scroll + 46, target)
                                                   : std::max(StageMap.scroll - 46, target);
        moved = true;
    }
    const StageMapNode& node = StageMapSelectedNode();
    s.missionCount = static_cast<std::int8_t>(node.stage == 90 ? 6 : 5);
    // The panel goes to the side away from the node. Node 23 with the scroll at 0 has x 60 and y
    // 240, so the panel heads for 480, 140.
    const float panelX = StageMap.scroll + node.column * 60 < 340 ? 480.0f : 160.0f;
    const float panelY = node.row * 60 < 240 ? 200.0f : 140.0f;
    // The single | makes both calls run on each update; with || the panel would stand still
    // vertically until its sideways move ended.
    s.panelMoving = ApproachValue(&StageMap.panelX, panelX, 23.0f) | ApproachValue(&StageMap.panelY, panelY, 23.0f);
    moved |= s.panelMoving != 0;
    s.head.busy = moved ? 1 : 0;
}

void StageMapDisplay(Task*) {
    const StageMapBlock& s = StageMapState;
    if (!s.head.loaded) return;
    const MenuMaterialScope saved;
    if (StageMap.brightness != 0.0f) StageMapBackgroundDraw();
    MenuMaterialScope::Set(1.0f);
    if (s.nodesShown) {
        StageMapNodesDraw();
        if (!s.missionPanel) StageMapTotalDraw();
    }
    if (s.infoPanel) StageMapInfoPanelDraw();
    if (s.missionPanel) StageMapMissionPanelDraw();
    if (s.missionPanel && s.prompt) StageMapPromptDraw();
}

// Directions 0 and 1 go up and down within the same column; 2 and 3 go to the nearest column on
// that side. Selects the best available node, updates the page to suit it and returns 1, or
// returns 0 with nothing changed.
std::int32_t StageMapCursorMove(int direction) {
    StageMapBlock& s = StageMapState;
    const StageMapNode& from = StageMapSelectedNode();
    int best = -1;
    for (int n = 0; n < StageMapNodeCount; ++n) {
        if (!StageMap.available[n] || n == s.selected) continue;
        const StageMapNode& c = StageMapNodes[n];
        bool better = false;
        const StageMapNode* b = best >= 0 ? &StageMapNodes[best] : nullptr;
        switch (direction) {
        case 0: better = c.column == from.column && c.row < from.row && (!b || c.row > b->row); break;
        case 1: better = c.column == from.column && c.row > from.row && (!b || c.row < b->row); break;
        case 2:
        case 3: {
            const bool side = direction == 2 ? c.column < from.column : c.column > from.column;
            if (!side) break;
            if (!b) {
                better = true;
            } else if (c.column != b->column) {
                better = direction == 2 ? c.column > b->column : c.column < b->column;
            } else {
                // In the same column the node nearest in row wins, and on a tie the one earlier in
                // the table. Going right from node 23 (column 1, row 4), column 4 offers rows 4, 6
                // and 1, so row 4, stage 14, is taken if available.
                better = std::abs(c.row - from.row) < std::abs(b->row - from.row);
            }
            break;
        }
        default: break;
        }
        if (better) best = n;
    }
    if (best < 0) return 0;
    s.selected = static_cast<std::int8_t>(best);
    const StageMapNode& node = StageMapNodes[best];
    const int sx = StageMap.scroll + node.column * 60;
    int page = s.page;
    if (best > 23) {
        page = 3;
    } else if (!StageMapWide()) {
        // sx is the left edge of the node's cell under the present scroll. On a narrow screen 60
        // to 520 keeps the page: at scroll 0, column 8 (480) stays on page 0 while column 9 (540)
        // turns to page 1.
        if (sx > 59) {
            if (sx >= 521) page = page == 0 ? 1 : 2;
        } else {
            page = std::max(page - 1, 0);
        }
    } else if (sx > 59) {
        if (sx > 660 && page == 0) page = 1;
        else if (sx >= 841 && page == 1) page = 2;
    } else {
        // Going left from page 3 leads straight to page 1 on a wide screen: column 19 then stands
        // at -320 + 1140 + 30 - 215 = 635, still within the window.
        page = page == 3 ? 1 : std::max(page - 1, 0);
    }
    s.page = static_cast<std::int8_t>(page);
    return 1;
}

std::int32_t StageMapMissionAllowed() {
    const StageMapBlock& s = StageMapState;
    const StageMapNode& node = StageMapSelectedNode();
    const int m = s.missionCursor;
    const StageMapRecordRef ref = StageMapNodeRecord(node.stage, s.selected);
    if (ref.kind == 2) {
        if (m < 0 || m >= 6) return 0;
        return SaveBlockLive.characterFlags[StageMapGardenCharacters[m]] ? 3 : 0;
    }
    if (!ref.record || m < 0 || m >= 5) return 0;
    // Each later mission needs the grade of the one before it: mission 2 needs grade[1]. Mission 0
    // is open whenever the record exists.
    if (m != 0 && ref.record->grade[m - 1] == 0) return 0;
    return ref.kind == 1 ? 2 : 1;
}

// Writes the choice into the game globals and asks for ModeEnterStage. Returns 3 for the garden, 1
// for a stage, and 0 before any global is touched when the garden choice is out of range or its
// character's flag is unset.
std::int32_t StageMapStart() {
    const StageMapBlock& s = StageMapState;
    const StageMapNode& node = StageMapSelectedNode();
    const int m = s.missionCursor;
    // Node 29 is listed as stage 34 but plays as stage 36, and character 6 replaces the node's
    // character 0 below.
    int stage = node.stage == 34 ? 36 : node.stage;
    if (stage == 90) {
        if (m < 0 || m >= 6) return 0;
        int character = StageMapGardenCharacters[m];
        if (!SaveBlockLive.characterFlags[character]) return 0;
        PrevStageNumber = StageNumber;
        StageNumber = 90;
        StageSelectFlag = 0;
        // Walkers enter the garden on foot.
        if (character == 6) character = 2;
        else if (character == 7) character = 3;
        SetPlayer1Character(character);
        TwoPlayerMode = TwoPlayerKind = 0;
        DemoMode = 0;
        NextMode = ModeEnterStage;
        return 3;
    }
    SetStageNumber(static_cast<std::uint16_t>(stage));
    SetPlayer1Character(stage == 36 ? 6 : node.character);
    MissionNumber = static_cast<std::int8_t>(stage == 31 ? 0 : std::clamp(m, 0, 4));
    TwoPlayerMode = TwoPlayerKind = 0;
    DemoMode = 0;
    NextMode = ModeEnterStage;
    return 1;
}

int StageCharacterOf(int stage) {
    if (stage == 36) return 6;
    // The final base's later sections go to the walkers and the hunters in the
    // order the chain plays them (as a cleared section hands on).
    if (stage == 35) return 7;
    if (stage == 37) return 5;
    if (stage == 38) return 4;
    for (const StageMapNode& node : StageMapNodes)
        if (node.stage == stage) return node.character;
    // Stages without a node are looked up in story sequences 1 to 3, each walked until StoryStepOf
    // returns null. Steps of other kinds are passed over, and a stage found nowhere yields
    // character 0.
    for (int sequence = 1; sequence <= 3; ++sequence)
        for (int step = 0; const StoryStepRecord* record = StoryStepOf(sequence, step); ++step)
            if (record->kind == 1 && record->stage == stage) return record->character;
    return 0;
}

// Runs the screen as steps kept in MenuSubState: 0 shows the map, 1 waits for it to settle, 2
// picks a node, 3 picks a mission, 4 returns to the main menu and 5 starts play. Returns 1 on the
// update that hands over to play and 0 otherwise.
std::int32_t StageSelectUpdate() {
    StageMapBlock& s = StageMapState;
    const std::uint32_t pressed = MenuPressed[0];
    switch (MenuSubState) {
    case 0:
        s.head.shown = 1;
        s.brightnessOn = 1;
        MenuSubState = 1;
        break;
    case 1:
        if (s.head.busy) break;
        s.nodesShown = s.highlight = s.infoPanel = s.furtherSwitch = 1;
        MenuVoicePlay(3);
        MenuSubState = 2;
        break;
    case 2:
        if (s.brightnessMoved) break;
        if (pressed & PadB) {
            s.head.shown = s.head.inputOn = 0;
            ButtonPromptsOn = 0;
            MenuSubState = 4;
            MenuSound(MenuSeBack);
        } else if (pressed & (PadUp | PadDown | PadLeft | PadRight)) {
            const int direction = (pressed & PadUp) ? 0 : (pressed & PadDown) ? 1 : (pressed & PadLeft) ? 2 : 3;
            if (StageMapCursorMove(direction)) MenuSound(MenuSeMove);
        } else if (pressed & MenuPressAccept) {
            if (!StageMap.available[std::clamp<int>(s.selected, 0, StageMapNodeCount - 1)]) {
                MenuSound(MenuSeRefused);
                break;
            }
            MenuSound(MenuSeAccept);
            if (StageMapSelectedNode().stage == 31) {
                StageMapLeaveForPlay();
                break;
            }
            s.highlight = s.infoPanel = 0;
            s.missionPanel = s.prompt = 1;
            s.missionCursor = 0;
            MenuSubState = 3;
            if (StageMapSelectedNode().stage == 90) MenuVoicePlay(2);
        }
        break;
    case 3:
        if (pressed & PadB) {
            MenuSubState = 2;
            s.highlight = s.infoPanel = 1;
            s.missionPanel = s.prompt = 0;
            s.missionCursor = 0;
            MenuSound(MenuSeBack);
        } else if (pressed & PadLeft) {
            if (s.missionCursor > 0) {
                --s.missionCursor;
                MenuSound(MenuSeMove);
            }
        } else if (pressed & PadRight) {
            if (s.missionCursor < s.missionCount - 1) {
                ++s.missionCursor;
                MenuSound(MenuSeMove);
            }
        } else if (pressed & MenuPressAccept) {
            if (StageMapMissionAllowed() == 0) {
                MenuSound(MenuSeRefused);
                break;
            }
            MenuSound(MenuSeAccept);
            s.prompt = 0;
            StageMapLeaveForPlay();
        }
        break;
    case 4:
        // The flags cleared on PadB make stageMapExec fade the map out; the main menu is brought
        // up once nothing moves any more.
        if (s.head.busy) break;
        MainMenuModulesActivate();
        NewMenuSetReturnState(0);
        MenuScreenId = 1;
        break;
    case 5: {
        if (s.head.busy) break;
        const std::int32_t started = StageMapStart();
        if (started < 1 || started > 3) break;
        StoryReset();
        return 1;
    }
    default: break;
    }
    return 0;
}
