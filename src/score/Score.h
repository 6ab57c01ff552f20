#pragma once
// The counters and the HUD, as other subsystems see them: rings, lives, score
// and the play clock; the HUD's state and its draw layer.
#include "src/player/Player.h"

#include <cstdint>
#include <vector>

// The stage counters: rings, lives, score, the play clock and the totals.
//
// Objects, enemies, characters, stage modules and bosses change them only through
// RingsAdd, LivesAdd and ScoreAdd. Every write that other code watches is copied
// at once into the counter mirror. Main thread only.
//
// Public for other subsystems: everything in this header.

struct PlayClock {
    std::int8_t minutes;
    std::int8_t seconds;
    std::int8_t frames;
};

// The copy of the counters other subsystems read through CounterMirrorPtr.
struct CounterMirror {
    std::int8_t minutes, seconds, frames;
    std::int8_t rank;
    std::int8_t checkpointMinutes, checkpointSeconds, checkpointFrames;
    std::int16_t lives[2];
    std::int16_t rings[2];
    std::int16_t ringTotal;
    std::uint32_t updateCount;
    std::uint32_t score;
};

extern std::int16_t Rings[2];             // 0..999
extern std::int16_t Lives[2];             // at most 99; may go below 0
extern std::uint32_t Score;               // 0..99,999,999
extern PlayClock PlayTime;                // stops at 99:59:59
extern PlayClock CheckpointTime;
extern std::uint32_t ClockFrameCount;     // logic updates of play; also the demo record index
extern std::int16_t RestartRings;
extern std::uint32_t RestartScore;
extern std::int16_t RestartRingTotal;
extern std::int16_t StageRingTotal;
extern std::uint32_t GameRingTotal;       // 0..9,999,999
extern std::int8_t LastRank;
extern std::uint8_t SpecialAttackLevel[2][3];
extern std::int8_t SpecialAttackNotice[2];
extern std::uint8_t CatchUpSetting;       // 0 off; 1 on; 2 on and every level raised

// Flags that stop the clock.
extern std::uint8_t ClockStopped;         // 1: the clock stands
extern std::uint8_t GameFreeze;           // nonzero: play frozen, nothing counts
// A running mini event (MiniEventRunning) stops the clock as well.

extern CounterMirror CounterMirrorRecord;
extern CounterMirror* CounterMirrorPtr;   // set by the game start-up

constexpr std::uint32_t ScoreMax = 99999999u;
constexpr std::uint32_t GameRingTotalMax = 9999999u;

void CountersInit();
// `player` uses bit 0 only. The sum is formed in 16 bits.
void RingsAdd(int player, std::int16_t amount);
void LivesAdd(int player, std::int16_t amount);
void ScoreAdd(std::uint32_t points);
void RingsRestore();
void LivesReset();
void CheckpointTimeSave();
void CheckpointTimeRestore();
void CheckpointTimeClear();
void TimerTick();
// Each part that is not negative replaces its part of PlayTime.
void TimerSet(int minutes, int seconds, int frames);
std::int32_t CatchUpLevel2P(int player);
// GameRingTotal plus amount, kept within 0..9,999,999.
void GameRingTotalAdd(std::int32_t amount);
// The object placement's count of the stage's rings (RestartRingTotal included) into
// StageRingTotal, held within its 16 bits; mirrored.
void StageRingTotalSet(int total);

// The stage-flow steps the lifecycle calls.
// Stage init without a chain going on: checkpoint time cleared, restart values 0.
void CountersStageInit();
// A chained section begins: checkpoint time saved, the current rings, score and ring
// total kept as the restart values.
void CountersCarryOver();
// A restart: the checkpoint time, the restart rings and the restart score come back.
void CountersRestore();
// Rings and score back to the restart values (a restart that keeps the clock does not).
void RingsScoreRestore();
// The kart race loses a life of an empty player slot (capped at 99, mirrored).
void KartLifeLost(int slot);
void SpecialAttackClear();
// The per-frame function adds the frame's logic updates to the mirror.
void CounterMirrorAdvance(int updates);

// The two-player special-attack rules as pure functions (RingsAdd uses them).
struct RingMarks {
    int t1, t2, t3;
};
RingMarks SpecialAttackRingMarks(int modelKind, int variant, int catchUp);
// The level reached by going from oldRings to newRings (0 when none).
int SpecialAttackLevelReached(RingMarks marks, int oldRings, int newRings);
// The level after the character's adjustment; 0 when the character gets none.
int SpecialAttackLevelAdjust(int level, int characterId, int modelKind, int variant, int catchUp);

// What CatchUpLevel2P needs to know of the players and their stage is theirs
// (CatchUpInputs, src/player/Player.h).
// The base level of a player's character (before the setting-2 raise); the
// hunters' numbers come from the running hunt (CurrentHunt).
int CatchUpBaseLevel(int player, int character, const CatchUpInputs& in);

// The head-up display and the one routine that draws every on-screen number.
//
// Layouts are on a 640 x 480 virtual screen; HudOffsetX / HudOffsetY are added to
// every HUD position. All drawing goes through the HUD draw layer (below).
//
// Public for other subsystems: everything in this header.

// The descriptor of one drawn number (templates are static; value, and at times the
// position or colour, are written before drawing).
struct NumberDesc {
    std::uint8_t flags;  // 0x01 scale field, 0x08 fixed digits from max, 0x10 two digits
                         // through the module hook, 0x20 colon glyphs, 0x40 leading zeros,
                         // 0x80 depth 1.0
    std::uint8_t layout; // bits 0..2 layer; 0x10 top edge, 0x20 bottom edge; 0x40 first digit one
                         // glyph right of x; 0x80 left-aligned at x; else centred
    std::uint32_t max;
    std::uint32_t value;
    float x, y;
    float scale;
    std::uint32_t colour;
    // Glyph width and height at scale 1 (0: the standard 32 units); the glyphs are
    // drawn this far apart as well.
    std::uint16_t digitSize = 0;
    // The top six bits of the material blend word for the glyphs (source code in
    // bits 29..31, destination code in bits 26..28); 0: source-alpha blending
    // (0x94000000).
    std::uint32_t blend = 0;
};
constexpr std::uint32_t NumberBlendSourceAlpha = 0x94000000u;
constexpr std::uint32_t NumberBlendMask = 0xFC000000u;

extern float HudOffsetX;
extern float HudOffsetY;        // 7.0 during play
extern std::uint8_t HudVisible;
// HUD-off switches beside HudVisible: the two-player HUD off (in two-player
// games only) and two further flags that hide the HUD while either is set.
extern std::uint8_t HudTwoPlayerOff;
extern std::uint8_t HudSuppressed[2];
extern std::uint8_t HudLivesShown;
extern std::uint8_t HudRingsShown;
extern std::uint8_t OverlayVisible;
extern std::uint8_t HudSecondCharacter;

constexpr float HudOffsetYPlay = 7.0f;

// Hundredths shown for a count of frames: frames x 100 x 0.01666 raised to the next
// whole number.
int HundredthsOfFrames(int frames);

void DispNumber(const NumberDesc& desc);
void HudDraw();
void ScoreHudDraw();
void TimeHudDraw(bool bossLayout);
void RingsHudDraw(int row, std::uint16_t blink, int player);
void LivesHudDraw();
void KeyIconDraw();
void WinMarkersDraw(int player);
void TimeDraw(float x, float y, int minutes, int seconds, int hundredths);
void RingsHudDrawKart(std::uint16_t blink, int player, float y);
void LivesHudDrawKart(int icon);
// The per-restart reset: rings shown, no second character.
void HudStageReset();
// The blink value of a clock frame count (rises and falls over 128 frames, b x 257).
std::uint16_t HudBlinkValue(std::uint32_t clockFrames);

// The HUD's own draw layer: every 2D draw of the HUD, the number drawer, the
// result tallies and the boss-series screen goes through here to the graphics
// library (glyphs, icons and result pictures as translucent textured quads,
// sprites through kwDrawSprite2D, bars through kwDrawPolygon2D, fog through the
// stored fog settings and kwRefreshFog). The 2D layouts adapt to the back-buffer
// size of the application globals.
//
// While a test's watch is set (DrawWatch), each draw also hands it one record
// (kind, texture, rectangle, depth, colour), with which tests check layouts
// without a display; the record is made whether or not a texture or a device is
// there. The game sets no watch.
//
// Depths: quads take the HUD's screen depth (0 nearest .. 1 farthest, as the
// layouts give it); sprites take a view depth (negative, -1 nearest).
//
// Public for other subsystems: HudConsoleTexList, HudLifeIconList and
// HudTexturesRelease; the rest is for src/score and its tests.

struct KwTexList;
struct TexList;

// The result pictures ("RESULT", loaded by the tallies and the boss series);
// null while not loaded or when the archive is missing.
extern TexList* ResultTexList;

namespace huddraw {

enum class DrawKind : std::uint8_t {
    Glyph,   // a digit or colon of CONSOLE (texture = glyph 0..10)
    Icon,    // a translucent textured quad of CONSOLE (ring icon) or a life-icon list
    Sprite,  // a sprite record drawn at a point (key, win markers, fight names)
    Picture, // a picture of the result atlas (texture = the picture's number)
    Bar,     // an untextured translucent polygon
    Window,  // a result window frame (nine quads)
};

// Which texture list a draw uses.
enum class DrawList : std::uint8_t { Console, LifeIcon, Result, BossResult, None };

struct DrawRecord {
    DrawKind kind;
    DrawList list;
    int texture;          // glyph, texture index or picture number
    float x0, y0, x1, y1; // screen rectangle (sprites: x0, y0 the point, x1 the scale)
    float z;
    std::uint32_t colour;
    std::uint32_t blend = NumberBlendSourceAlpha; // top six bits of the material blend word
};

// The watch on the HUD's draws, for tests; null in the game.
struct DrawWatchHooks {
    void (*drawn)(const DrawRecord& record);
};
extern DrawWatchHooks DrawWatch;

// Texture coordinates of a quad (0..1 across the texture).
struct QuadUv {
    float u0, v0, u1, v1;
};

// A translucent textured quad: texture `texture` of the list (for LifeIcon the
// list is the icon list `lifeIconKind`), the whole texture unless uv is given.
void DrawQuad(DrawKind kind, DrawList list, int texture, float x0, float y0, float x1, float y1, float z,
              std::uint32_t colour, int lifeIconKind = 0);
// A digit or colon of CONSOLE with the blend bits of its number (NumberDesc::blend;
// 0 is source alpha).
void DrawGlyph(int glyph, float x0, float y0, float x1, float y1, float z, std::uint32_t colour, std::uint32_t blend);
// A digit of the running module's own number glyphs: the rectangle (left, top,
// right, bottom in texture coordinates) of the texture with the global id
// ModuleNumberTexture, drawn as a strip (logged as a Glyph of no list).
void DrawModuleGlyph(const float rect[4], float x0, float y0, float x1, float y1, float z, std::uint32_t colour,
                     std::uint32_t blend);
// A picture of the result atlas (texture 0 of the result list): `picture` is the
// record's number; `atlas` its rectangle in texture coordinates.
void DrawPicture(int picture, const QuadUv& atlas, float x0, float y0, float x1, float y1, float z,
                 std::uint32_t colour, bool opaque = false);
// The same with the picture's four corners given (top-left, bottom-left,
// top-right, bottom-right), for a picture scaled or turned on screen.
void DrawPictureCorners(int picture, const QuadUv& atlas, const float corners[4][2], float z, std::uint32_t colour);
// A sprite of the list at (x, y): the 32 x 32 record of the HUD (centre 16, 16,
// the whole texture) unless `nameStrip` asks for the texture's own size with
// its left edge at x (the boss-series fight names).
void DrawSprite(DrawList list, int texture, float x, float y, float scale, float z, int lifeIconKind = 0,
                bool nameStrip = false);
// An untextured translucent bar.
void DrawBar(float x0, float y0, float x1, float y1, std::uint32_t colour);
// A result window frame on its four corners (top-left, bottom-left, top-right,
// bottom-right): eight-unit corner pieces (texture 1, mirrored per corner), edges
// (texture 2) and the centre (texture 3) of the result list, white, translucent.
void DrawWindow(const float corners[4][2], float z);

// The fog switch the HUD turns off around its drawing: the fog-enable byte of
// the stored fog settings, applied with kwRefreshFog.
void FogSet(bool on);
bool FogOn();

// The back-buffer size the 2D layouts adapt to (the application globals;
// 640 x 480 while they hold no usable size).
float ScreenWidth();
float ScreenHeight();

// The texture lists the HUD draws from: CONSOLE is the game-mode machine's play
// list; the result pictures are the tallies' ResultTexList; the boss-series
// names are set by the series screen while it runs.
KwTexList* HudConsoleTexList();
// Life icons by model kind 0..16 (null outside). The character loaders load a
// character's icon list by its names when the character is loaded; a kind
// without a loader (11) has its list loaded on first use here.
KwTexList* HudLifeIconList(int kind);
// Loads the life icons of a model kind by their names now (the character
// loaders); a later first use finds them loaded.
void HudLifeIconLoad(int kind);
void SetBossResultList(KwTexList* list);
// Releases the life-icon lists' textures (they load again on next use); the
// mode cleanup calls it before the texture tables are reset.
void HudTexturesRelease();

} // namespace huddraw
