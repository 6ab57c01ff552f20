#pragma once
// The front end: the module "ADVERTISE" (title, menus and their screens), the
// maker-logo screen "OTHERPRINT", and the menu services that the platform's PC
// pages, the pause menu and the stage start share with it.
//
// What other subsystems may call is this header; the rest is FrontEndInternal.h.
//
//   FrontEndRegister          the front end's modules entered in the module table
//   screen words              MenuScreenId, MenuSubState, MenuReturnReason, ...
//   MenuModule                the 25 menu modules and their set activation
//   sprite queue, quad ring   MenuSpriteDraw / MenuSpriteFlush, MenuQuadQueue / MenuQuadFlush
//   numbers and prompts       Share*Draw, DrawButtonPrompts*, ButtonPromptX, the press-start picture
//   easing and voices         ApproachValue, MenuVoicePlay
//   lists and theme colour    MenuListFollow, DrawMenuList, DrawSpriteStrip, MenuThemeColour
//   backdrop and fade         ScreenEffect*, the fade manager
//   messages                  FrontEndText, MenuMessageDraw, MenuTextDraw, ...
//
// Everything runs on the main thread inside the game's per-frame function.
#include "graphics/kw/KwSprite.h"

#include <cstdint>

struct Task;
struct TextureHolder;
struct EfMsgTex;

// ---- modules ---------------------------------------------------------------------------------
// Enters the front end's module records in the module table: "ADVERTISE" (the
// front end), "ENDING" (the staff roll), "OTHERPRINT" (maker logos) and the two records no mode starts,
// "TITLE" and "MCWARN". The shell calls it once before the game starts.
void FrontEndRegister();

// A start-up control for tests and tools: the next front-end frame leaves for
// play of `stage` with player 1 as `character` (demo play when `demo`), writing
// the stage, character, demo flag and next mode the way the stage selection
// does, instead of running its screen; the other hand-over values stay as the
// caller set them. One queued start at a time; a later call replaces it.
void FrontEndQueueStage(int stage, int character, bool demo);

// The character the game gives player 1 for `stage`: the stage map's node of the
// stage (the walker for stage 36, which the map enters from stage 34's node),
// else the first story step that plays it (hero, dark, last story), else the
// lead (0). Headless runs choosing a stage take their character from here.
int StageCharacterOf(int stage);

// ---- the emblem award scene ---------------------------------------------------------------------
// CreateGetEmblem starts the award scene (the emblem turning while the count
// steps to the save block's emblem count, then a congratulation screen for
// each kind in the award queue); EmblemAwardBusy stays nonzero until the whole
// scene has ended (0 at once when its task could not be made).
void CreateGetEmblem();
extern std::int32_t EmblemAwardBusy;
// The sparkle the award scatters round the emblem: the object effects above
// the front end fill it (null: no sparkles).
extern void (*GetEmblemSparkle)(const KwVector* position, const KwVector* velocity, float size);

// ---- screen words -------------------------------------------------------------------------------
extern std::int32_t MenuScreenId;       // 0..24, the screen whose update runs
extern std::int32_t MenuSubState;       // the current screen's state
extern std::int32_t MenuScreenTimer;    // frames a waiting screen has waited
extern std::int32_t MenuFadeInHold;     // nonzero: the screen fade-in is not stepped
extern std::int32_t MenuReturnReason;   // 0, 3, 4, 5, 6, 9, 10: where the front end resumes
extern std::int32_t ButtonPromptsOn;    // nonzero: the bottom row of prompts is drawn
extern std::int32_t FrontEndFirstEntry; // 1 on the first entry after the progress was cleared
extern std::int32_t TitleIntroPending;  // 1 until the title picture's intro has played
extern std::uint32_t FrontEndFrameCounter;
// The prompt-suppress word and its companion: while the first is nonzero the
// dispatcher draws no button prompts.
extern std::int32_t MenuPromptSuppress;
extern std::int32_t MenuPromptSuppressPair;
// The save-status code of the storage warnings (8: the options screen's save
// failed); cleared by the title and the front end's start and end.
extern std::uint8_t StorageWarningCode;

// ---- menu modules -------------------------------------------------------------------------------
struct MenuModuleRow {
    std::uint32_t active;
    void (*load)();
    void (*unload)();
};
inline constexpr int MenuModuleCount = 25;
inline constexpr int MenuStateBlockCount = 22;
enum : int {
    MenuRowAlphaTitle = 0,
    MenuRowStageMap = 2,
    MenuRowStoryMain = 3,
    MenuRowNewMenu = 5,
    MenuRowArasuji = 6,
    MenuRowFadeManager = 7,
    MenuRowOptions = 8,
    MenuRowTvSetting = 9,
    MenuRowSoundTest = 10,
    MenuRowAdvShareData = 11,
    MenuRowFileSelect = 12,
    MenuRowKartRace = 13,
    MenuRowBossAttack = 15,
    MenuRowEmblemResult = 18,
    MenuRowScreenEffect = 17,
    MenuRowBattleA = 19,
    MenuRowBattleB = 21,
    MenuRowControls = 22,
    MenuRowHowToPlay = 24,
};
extern MenuModuleRow MenuModule[MenuModuleCount];

// The four words every menu module's state block begins with.
struct MenuBlockHead {
    std::int32_t shown;   // 1 fades the pictures in, 0 out
    std::int32_t inputOn; // the cursor, highlight or prompt is shown
    std::int32_t busy;    // a fade or move runs; screens wait for 0
    std::int32_t loaded;  // the module's pictures are loaded
};
// The head of state block `row` (0..21), or null for another row.
MenuBlockHead* MenuBlock(int row);

// The set activation every screen change goes through: unless the pause menu's
// settings screen is open the music and voices stop and the music task goes; the
// rows in `rows` become the active ones; every inactive row is unloaded, then
// every active row loaded, in row order; the music task is made again.
void MenuModuleSetActivate(const int* rows, int count);
// The main set of row 0 (title, story, hub, save data, glyphs, backdrop). 1 when
// the music task already existed, 0 when it could not be made.
int MenuModulesActivate(int row);

// The title screen, the hub entry and the hub's return state (the platform's
// pages call the last two when they are left from the title path).
void TitleScreenEnter();
void MainMenuModulesActivate();
void MainMenuModulesLoad();
void NewMenuSetReturnState(std::int32_t entry);

// The screens 21 (controls), 22 (interview) and 23 (how to play) are the
// platform's pages: the shell installs each page's fade step, draw and update.
struct MenuPageHooks {
    void (*fadeStep)();
    void (*draw)();
    std::int32_t (*update)();
    void (*open)(); // the hub opens the page with it; a page without it is refused
};
extern MenuPageHooks MenuPages[3];
// The platform's leaderboard screen made ready when the hub is entered (the
// shell installs it; null does nothing).
extern void (*MenuLeaderboardPrepare)();
// The rest of the platform the hub reaches: the shell installs them; an entry
// whose service is missing is refused.
struct MenuPlatformHooks {
    void (*leaderboardClientPrepare)();
    std::int32_t (*leaderboardUpdate)(); // 1 when the screen was left
    void (*leaderboardDraw)();
    void (*achievementsOverlay)();
    std::int32_t (*pauseActive)();       // the platform's own pause holds the game
    void (*pauseBegin)();
    void (*creditsOpen)();
    void (*creditsDraw)();
    std::int32_t (*creditsUpdate)();     // 1 when finished
    void (*creditsClose)();
    void (*quit)();                      // asks the main loop to end the program
};
extern MenuPlatformHooks MenuPlatform;

// ---- sprite queue and quad ring ------------------------------------------------------------------
inline constexpr int MenuSpriteQueueSize = 512;
inline constexpr int MenuQuadRingSize = 32;
inline constexpr std::uint32_t MenuSpriteQueued = 0x20u; // the translucent flag also queues
// Draws frame `frame` of the sprite at `depth`; with flag 0x20 the sprite is
// queued instead and drawn by the next MenuSpriteFlush in depth order. Sprites
// beyond the queue's size are dropped (one diagnostic per flush).
void MenuSpriteDraw(int frame, const KwSprite* sprite, float depth, std::uint32_t flags);
void MenuSpriteFlush();
int MenuSpriteCount();
// A screen-texture quad drawn by the next MenuQuadFlush, in the order queued.
void MenuQuadQueue(TextureHolder* texture, float x, float y, float width, float height, float depth, float s0,
                   float t0, float s1, float t1, std::uint32_t colour);
void MenuQuadFlush();
int MenuQuadCount();
// A quad handed to the platform's depth-sorted screen quad list (opaque white).
void MenuScreenQuadAdd(TextureHolder* texture, float x, float y, float width, float height, float depth, float s0,
                       float t0, float s1, float t1);
// A white screen-texture quad at once with alpha 0..255.
void MenuAlphaQuadDraw(TextureHolder* texture, float x, float y, float width, float height, float depth, float s0,
                       float t0, float s1, float t1, float alpha);

// ---- number glyphs ---------------------------------------------------------------------------------
// Positions are {x, y, depth}. Glyph frames: 0..9 digits, 10 and 11 time
// separators, 12 and 13 symbols. Without the glyph data nothing is drawn.
void ShareGlyphDraw(const float* pos, int frame, float scale);
void ShareGlyphDrawStretched(const float* pos, float yScale);
// digits -N: exactly N digits with leading zeros; 0: as many as the value has.
void ShareNumberDraw(int digits, const float* pos, std::int32_t value, float scale);
void ShareNumberDrawRight(const float* pos, std::int32_t value, int places, float scale);
void ShareTimeDraw(const float* pos, const std::int8_t* time, float scale);
void ShareTimeDrawAlt(const float* pos, const std::int8_t* time, float scale);
void ShareTimeDrawShort(const float* pos, const std::int8_t* time, float scale);
void ShareTimeDrawLong(const float* pos, const std::int32_t* time, float scale);

// ---- button prompts and the press-start picture ---------------------------------------------------------
// The x of prompt column 0..5 for a text language (out-of-range languages as English).
float ButtonPromptX(int language, int column);
void DrawButtonPrompts(int first, int second, int third, std::uint32_t colour);
void DrawButtonPromptsMainMenu();
void DrawButtonPromptsBoard(std::uint32_t colour);
// The translated press-start picture of French, Spanish, German and Italian.
void PressStartPictureLoad();
void PressStartPictureFree();
extern TextureHolder* PressStartPicture;
extern float PressStartPictureWidth;
// The press-start prompt: immediate (the stage start's use) or queued (the title).
void AlphaTitlePressStartDraw(int immediate);

// ---- easing and voices --------------------------------------------------------------------------------
// Moves *value toward target by step without passing it: 0 when it already
// equals the target, else 1. A value that is not a finite number is put on the
// target at once; a target that is not a number leaves the value settled.
std::int32_t ApproachValue(float* value, float target, float step);
// Plays menu voice `id` (0..27) in the voice of the menu theme.
void MenuVoicePlay(int id);
// The voice number of an id and theme (themes outside 0..10 as the nearest), -1 none.
std::int32_t MenuVoiceNumber(int id, int theme);

// ---- lists, strips and the theme colour ------------------------------------------------------------------
struct MenuListWindow {
    std::int32_t* top;
    std::int32_t* row;
    std::int32_t cursor;
    std::int32_t visible;
};
using MenuItemDrawFunction = void (*)(int frame, float scale, const float* position, std::uint32_t flags);
struct MenuListQuad {
    std::int32_t width, height, left, top, right, bottom, slot;
};
struct MenuListDef {
    const std::int32_t (*rows)[2]; // {chosen frame, normal frame}; -1 = nothing
    std::int32_t itemCount;
    std::int32_t chosenTrailing, normalTrailing;
    std::int32_t frameOffset;
    float start[3];
    float step[3];
    MenuItemDrawFunction draw;
    std::int32_t form;             // 1: quads from the quad table
    const MenuListQuad* quads;
    TextureHolder* textures[4];
    float textureWidth, textureHeight;
    std::uint32_t colour;
};
struct MenuStrip {
    const KwTexAnim* frames;
    std::int32_t first;
    std::int32_t count;
    const float* position;
    MenuItemDrawFunction draw;
};
void MenuListFollow(MenuListWindow* window);
void DrawMenuList(const MenuListDef* list, const MenuListWindow* window, float chosenScale);
void DrawSpriteStrip(const MenuStrip* strip);
// {alpha, red, green, blue}, eased each front-end frame toward the theme's colour.
extern float MenuThemeColour[4];
void MenuThemeColourUpdate();
void OptionsTvModulesActivate();
// Set by the start-up when the display refreshes at 50 Hz: the first time the
// options open they ask for the display rate (screen 7) before the ring shows.
extern std::uint8_t DisplayRateAsk;

// ---- backdrop and fade manager --------------------------------------------------------------------------
struct ScreenEffectBlock {
    MenuBlockHead head;
    std::int32_t word4, word5;
    std::int32_t modelLayer, modelMoving, modelEnable;
};
extern ScreenEffectBlock ScreenEffectState;
extern float ScreenEffectAlpha;  // 0..1, eased toward the shown word
extern std::int32_t ScreenEffectTheme; // -1 none loaded
void ScreenEffectLoadBackdrop(int picture);
void ScreenEffectFreeBackdrop();
void screenEffectExec(Task* task);
void ScreenEffectDrawBackdrop(Task* task);

struct FadeManagerBlock {
    MenuBlockHead head;
    std::uint32_t colour; // ARGB; the alpha byte is replaced by the level
};
extern FadeManagerBlock FadeManagerState;
extern std::int32_t FadeManagerLevel; // 0..255
extern std::int32_t FadeManagerHold;

// ---- messages ----------------------------------------------------------------------------------------------
inline constexpr int FrontEndTextCount = 1000;
// Message n in the text language and prompt set; "" for a number without text.
const char* FrontEndText(int n);
int MenuMessageLineBreaks(int n);
void MenuMessageDraw(int n, const float* position, float scale);
// A new text picture of message n (EfMsgTexFree it), null when none can be made.
EfMsgTex* MenuMessagePicture(int n);
// Message n as the options' caption line (x 0, y 400), kept by the message cache.
void OptionsCaptionDraw(int n, float scale);
void MenuCaptionDraw(const float* position);
void MenuTextDraw(const char* text, const float* position);
void MenuTextDrawAround(const char* text, const float* position);
// The message cache: the number held by entry i, -1 when free.
std::int32_t MenuMessageCached(int entry);

// ---- arc placement -----------------------------------------------------------------------------------------
struct MenuArc {
    float targetX, targetY;
    std::int32_t word;
    Angle roll;
    float zOffset;
    float radius;
};
void MenuArcPoint(const MenuArc* arc, float t, float* out);
struct MenuArcFlat {
    float xOffset;
    float radius;
};
void MenuArcPointFlat(const MenuArcFlat* arc, float t, float* out);

// ---- kart screens' results -----------------------------------------------------------------
// What the kart screens leave for the kart race: the course choice 0..2, the
// menu mode word (0 or 1) and each player's extra-kart byte (0x80..0x87 pick
// an extra kart, anything else the character's own).
struct KartMenuResultsRecord {
    std::int32_t courseChoice;
    std::int32_t mode;
    std::uint8_t extraKart[2];
};
extern KartMenuResultsRecord KartMenuResults;
// The kart race fills this when it enters its module: the model of a
// character's kart for the kart select (`other`: the driver's other kart) and
// the texture list it is drawn with (null when it needs none); no model, null.
struct KwObject;
using KartSelectModelFunc = KwObject* (*)(int character, int other, KwTexList** texList);
extern KartSelectModelFunc KartSelectModel;

// ---- boss attack's run ---------------------------------------------------------------------
// The record the boss-attack run keeps (cleared when a course starts; its fifth
// word is 8 for the dark side's course) and the index of its boss table.
inline constexpr int BossAttackRecordWords = 93;
extern std::int32_t BossAttackRecord[BossAttackRecordWords];
extern std::int32_t BossAttackIndex;

// ---- staff roll ------------------------------------------------------------------------------
// The ending's staff roll (task "starffRollExec"), which the cut-scene player
// shows too: StaffRollLoad readies the pictures (shot kind 0 none, 1 hero, 2
// dark screenshots), StaffRollStart starts the roll at the story's speed,
// StaffRollEnd stops it and releases the pictures. StaffRollSpeedSet changes
// the scroll speed; a speed that is not above 0 keeps the current one.
// StaffRollActive is 1 from the start until the roll has passed.
void StaffRollStart();
void StaffRollLoad(int shotKind);
void StaffRollEnd();
void StaffRollSpeedSet(float speed);
float StaffRollSpeed();
std::uint32_t StaffRollActive();
