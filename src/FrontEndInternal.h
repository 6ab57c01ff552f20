#pragma once
// The front end's own shared state: the module functions, the state blocks of
// the modules built here, the menu tasks' create functions and the hand-over
// values the screens write. Private to the front end's files (and its tests).
#include "src/FrontEnd.h"
#include "graphics/kw/KwMatrix.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct DataBattleChara;
struct KwMotion;
struct KwObject;
struct KwTexList;
struct ModuleRecord;
struct StageRecord;

// ---- the front-end module --------------------------------------------------------------------
extern ModuleRecord AdvertiseRecord;
void AdvertiseSelect();
void AdvertiseInit();
void AdvertiseFree();
std::int32_t AdvertiseExec();
void FrontEndInit();
std::int32_t FrontEndDispatch();
void FrontEndResume();
void MenuStateSave();
void MenuStateRestore();
void MenuStateResetAll();
void MenuOverlayTaskCreate();
void MenuOverlayDraw(Task* task);
// The two drawing calls the menu queues end in: kwDrawSprite2D and
// DrawScreenTexture, unless a test installed recorders (null restores them).
using MenuSpriteRenderFunction = void (*)(int frame, const KwSprite* sprite, float depth, std::uint32_t flags);
using MenuQuadRenderFunction = void (*)(TextureHolder* texture, float x, float y, float width, float height,
                                        float depth, float s0, float t0, float s1, float t1, std::uint32_t colour);
void MenuSetRenderFunctions(MenuSpriteRenderFunction sprite, MenuQuadRenderFunction quad);
// Empties the sprite queue and the quad ring without drawing them.
void MenuSpriteFlushDiscard();
// Registers "OTHERPRINT", "TITLE" and "MCWARN".
void OtherPrintRegister();
extern Task* MenuOverlayTask;
// Words of state block `row` (0..21) and their count.
std::int32_t* MenuBlockWords(int row);
int MenuBlockWordCount(int row);
extern const int MenuStateBlockSizes[MenuStateBlockCount];

// The front-end flag byte (cleared every frame, set when the front end ends)
// and the draw flag byte that every screen module clears.
extern std::uint8_t FrontEndFlagByte;
extern std::uint8_t FrontEndDrawFlag;

// Attract sequence: the row to play next (0..7), and the flag that makes the
// next FrontEndInit restore the progress kept before the demo.
extern std::int32_t AttractIndex;
extern std::uint8_t AfterDemoFlag;
struct AttractRow {
    std::int32_t stage, variant, character1, character2;
};
extern const AttractRow AttractTable[8];

// ---- screens ---------------------------------------------------------------------------------
std::int32_t TitleScreenUpdate();
// The set functions of the screens the front end comes back to.
void StageSelectModulesActivate();
void KartModulesActivate();
void BossAttackModulesActivate();
void EmblemResultModulesActivate();
void SoundTestModulesActivate();
// Story sequence 4 (the opening) started from the front end: next mode 12.
void StartStorySequenceFour();

// ---- menu tasks (created once by FrontEndInit, in this order) -----------------------------------
void AlphaTitleCreate();
void ScreenEffectCreate();
void FadeManagerCreate();
void AdvShareDataCreate();
// A task for a module whose pictures come with a later screen: it runs and
// draws nothing (mainMenu, twoPVS, download, tutorial, rvxTitle and the menus
// not built yet).
void MenuIdleTaskCreate(int row, const char* name);

// ---- alphaTitle -----------------------------------------------------------------------------------
struct AlphaTitleBlock {
    MenuBlockHead head;
    std::int32_t blink;
    std::int32_t kill;
};
extern AlphaTitleBlock AlphaTitleState;
struct AlphaTitleDrift {
    std::int32_t active;
    std::int32_t frame;
    float x, y, z;
    float dx, dy, dz;
    float scale;
};
inline constexpr int AlphaTitleDriftCount = 64;
struct AlphaTitleValues {
    float titleAlpha;
    std::int32_t introRunning;
    std::int32_t introFrame;
    std::int32_t rotation;
    float flashAlpha;
    float logoScale;
    std::int32_t slide1, slide2;
    AlphaTitleDrift drift[AlphaTitleDriftCount];
};
extern AlphaTitleValues AlphaTitle;
inline constexpr int AlphaTitleIntroFrames = 150;
// Frames of the module's table.
inline constexpr int AlphaTitleFramePrompt = 6;
inline constexpr int AlphaTitleFrameInputOn = 7;
inline constexpr int AlphaTitleFrameLogo = 8;
inline constexpr int AlphaTitleFrameCount = 12;
extern KwTexList AlphaTitleTexList;
extern KwTexAnim AlphaTitleFrames[AlphaTitleFrameCount];
extern TextureHolder* AlphaTitlePictures[2];
void AlphaTitleLoad();
void AlphaTitleUnload();
void alphaTitleExec(Task* task);
void AlphaTitleDisplay(Task* task);
void AlphaTitleIntroStart();
void AlphaTitleSpriteDraw(int frame, const float* position, std::uint32_t flags);
void AlphaTitleSpriteDrawScaled(int frame, const float* position, float scale);

// ---- advShareData ------------------------------------------------------------------------------
extern MenuBlockHead AdvShareDataState;
void AdvShareDataLoad();
void AdvShareDataUnload();
inline constexpr int AdvShareGlyphCount = 14;

// ---- backdrop, fade manager ---------------------------------------------------------------------
void ScreenEffectReset();
void ScreenEffectLoad();
void ScreenEffectUnload();
void FadeManagerLoad();
// The front end's model camera: at `position`, looking down -z with the menus' field of view.
void MenuModelCamera(const KwVector& position);
void FadeManagerUnload();
void fadeManagerExec(Task* task);
void FadeManagerDraw(Task* task);
// The whole display with the 4:3 perspective of 70 degrees that the screen
// modules place their screen sprites through (no camera runs here to set one).
void MenuScreenSetUp();
// The aspect value of the backdrop: (width / 640) / (height / 480).
float MenuScreenAspect();
// width / height of the screen (the title picture's measure).
float MenuScreenRatio();

// ---- messages ------------------------------------------------------------------------------------
inline constexpr int MenuMessageCacheSize = 32;

// ---- shared drawing helpers ------------------------------------------------------------------
// The material colour and blend word that menu drawing changes and puts back.
struct MenuMaterialScope {
    float colour[4];
    std::uint32_t blend, andMask, orMask;
    MenuMaterialScope();
    ~MenuMaterialScope();
    MenuMaterialScope(const MenuMaterialScope&) = delete;
    MenuMaterialScope& operator=(const MenuMaterialScope&) = delete;
    // All four components of the material colour to one value.
    static void Set(float value);
};
// A frame of a module's table drawn through the menu sprite queue: the sprite
// is built at {x, y} of `position` with the scales and angle, at depth
// position[2]. Frames outside 0..frameCount-1 and null tables draw nothing.
struct MenuFrameSet {
    KwTexList* list;
    KwTexAnim* frames;
    int count;
};
void MenuFrameDraw(const MenuFrameSet& set, int frame, const float* position, float scaleX, float scaleY,
                   Angle angle, std::uint32_t flags);
// The translated picture of text languages 2 to 5 into `holder` (the one it
// held freed): `format` names the language twice ("VKC\\x_%d\\x_%d.dds").
void MenuLanguagePictureLoad(TextureHolder*& holder, const char* format);
// Sets the centre of frames first..last (inclusive) to half their size.
void MenuFramesCentre(KwTexAnim* frames, int first, int last);
// A menu module's state block cleared but for its loaded word: the pictures it
// holds stay with it.
template <class Block>
void MenuBlockClear(Block& block) {
    const std::int32_t loaded = block.head.loaded;
    std::memset(&block, 0, sizeof block);
    block.head.loaded = loaded;
}
// A menu module's task at level 2 with its exec, display and destructor (null
// when it could not be made: the module is then simply absent).
Task* MenuTaskCreate(const char* name, void (*exec)(Task*), void (*display)(Task*), void (*destructor)(Task*));
// A clock in milliseconds for the waits of the card operations (tests install
// their own; null restores the platform clock).
double FrontEndClockMs();
void FrontEndSetClock(double (*clock)());

// The menu sound effects: 0x8000 move, 0x8001 accept, 0x8008 start, 0x8009 back, 0x800a refused.
inline constexpr int MenuSeMove = 0x8000, MenuSeAccept = 0x8001, MenuSeStart = 0x8008, MenuSeBack = 0x8009,
                     MenuSeRefused = 0x800a;
void MenuSound(int id);
// "accept" is A or START.
inline constexpr std::uint32_t MenuPressAccept = 0x0Cu;

// ---- progress the menus read -------------------------------------------------------------------
// Story c (0 hero, 1 dark, 2 last) finished: the award flag its end sets.
bool MenuStoryCleared(int story);
// The step a story resumes at (the kept progress of the save block), bounded by
// the sequence's length.
int MenuStoryKeptStep(int story);
// The save block's stage record of a stage number (null for none).
StageRecord* MenuStageRecord(int stage);

// ---- newMenu (the hub's pictures) -------------------------------------------------------------
// A page of buttons. Pages 0 and 5 carry a label per button in `bytes`; on
// pages 1 to 3 a nonzero byte hides (and the hub disables) that button.
struct NewMenuPageState {
    std::int32_t shown;
    std::int32_t highlight; // the cursor's button is highlighted (the hub's input word)
    std::int32_t moving;    // the page is flying in or out (the hub's busy word)
    std::int32_t spare;
    std::int8_t cursor;
    std::int8_t bytes[7];
};
inline constexpr int NewMenuPageCount = 6;
inline constexpr int NewMenuPageTop = 0, NewMenuPageSingle = 1, NewMenuPageThree = 2, NewMenuPageExtras = 3,
                     NewMenuPageOptions = 5;
struct NewMenuBlock {
    MenuBlockHead head;
    std::int8_t language;      // 1 when the text language is not Japanese
    std::int8_t variant;       // the label variant
    std::int8_t secondPadMissing; // 1 while port 1 has no controller
    std::int8_t spare;
    std::int32_t dimmed;       // page 0 at half brightness
    // Page 5 keeps, after its six labels, the label its second button shows while
    // the bonus entry is locked.
    NewMenuPageState pages[NewMenuPageCount];
    std::int32_t rest[47 - 6 - 6 * NewMenuPageCount];
};
extern NewMenuBlock NewMenuState;
inline constexpr int NewMenuFrameCount = 114;
inline constexpr int NewMenuLabelCount = 26;
// {frame normal, frame highlighted} of a label in each variant; -1 none.
extern std::int16_t NewMenuLabels[NewMenuLabelCount][2][2];
struct NewMenuProgress {
    float progress;   // 0..180
    std::int32_t visible;
    float positions[7][2];
};
extern NewMenuProgress NewMenuPages[NewMenuPageCount];
extern KwTexList NewMenuTexList;
extern KwTexAnim NewMenuFrames[NewMenuFrameCount];
void NewMenuCreate();
// The block's start contents that a reset puts back: labels, cursors, the bonus label.
void NewMenuBlockDefaults();
void NewMenuLoad();
void NewMenuUnload();
void newMenuExec(Task* task);
void NewMenuDisplay(Task* task);
void NewMenuPagePlace(int page);
void NewMenuButtonDraw(const float* position, int label, float brightness, float scale, bool highlight);
void NewMenuSpriteDraw(int frame, const float* position, float scale);

// ---- the hub (screen 1) -------------------------------------------------------------------------
std::int32_t MainMenuUpdate();
// The hub's language flag and the entries the progress enables.
void MainMenuEntriesSet();
void NewMenuCursorNext(NewMenuPageState* list, int count);
void NewMenuCursorPrev(NewMenuPageState* list);
void NewMenuHide();
// The hub's entries whose screens are not in this program refuse.
bool MainMenuSingleEnabled(int entry);
// Two single-player entries enabled or more: the list is shown; else the story select opens at once.
int MainMenuSingleEnabledCount();

// ---- storyMain (story select) and the story start --------------------------------------------
struct StoryColumnState {
    std::int32_t headerShown;
    std::int32_t opened;
    std::int32_t headerMoving;
    std::int32_t listShown;
    std::int32_t listMoving;
    std::int8_t cursor;
    std::int8_t cursorShown;
    std::int8_t count;
    std::int8_t spare;
};
struct StoryMainBlock {
    MenuBlockHead head; // inputOn: the column cursor is shown
    std::int32_t titleShown;
    std::int32_t titleMoving;
    std::int8_t column;
    std::int8_t spare[3];
    StoryColumnState columns[3];
    std::int8_t returnToEmblems;
    std::int8_t spare2[3];
    std::int32_t rest[37 - 8 - 18];
};
extern StoryMainBlock StoryMainState;
struct StoryColumnAnim {
    float headerAlpha, listAlpha;
    float x, y, depth;
    std::int32_t top;
    float scroll;
    std::int32_t row;
    std::int32_t upArrow, downArrow;
};
struct StoryMainAnimValues {
    float titleAlpha;
    StoryColumnAnim columns[3];
};
extern StoryMainAnimValues StoryMainAnim;
inline constexpr int StoryMainFrameCount = 45;
extern KwTexAnim StoryMainFrames[StoryMainFrameCount];
extern KwTexList StoryMainTexList;
extern const std::uint8_t StoryEpisodeSteps[3][15];
// The story-summary values the story select clears before a summary.
extern float StorySummaryValues[4];
// The step that was current before SetStorySequenceStep.
extern std::int32_t StoryKeptStep;
void storyMainCreate();
void storyMainLoad();
void storyMainUnload();
void storyMainExec(Task* task);
void storyMainDisplay(Task* task);
void StoryListFollow(StoryColumnState& column, StoryColumnAnim& anim);
void StoryColumnsReset();
void StoryMenuHide();
void StoryStartModulesActivate();
std::int32_t StoryStartScreen();
void SetStorySequenceStep(int step, int sequence);
void StartStorySequence(int sequence);
std::int32_t StorySelectUpdate();

// ---- arasuji (story synopsis) --------------------------------------------------------------------
struct ArasujiBlock {
    MenuBlockHead head; // inputOn: the text crawls
    std::int32_t picture;
    std::int32_t row;
    std::int32_t done;
};
extern ArasujiBlock ArasujiState;
struct ArasujiLine {
    std::int16_t message;
    std::int16_t voice;  // -1 none
    std::int16_t offsets[6];
};
struct ArasujiRow {
    std::int8_t column;  // -1 ends the table
    std::int8_t firstEpisode;
    std::int8_t picture;
    const ArasujiLine* lines;
    std::int32_t lineCount;
};
inline constexpr int ArasujiRowCount = 49;
extern const ArasujiRow ArasujiRows[ArasujiRowCount + 1];
struct ArasujiValues {
    float brightness;
    float crawl;
    std::int32_t firstEpisode;
};
extern ArasujiValues Arasuji;
void ArasujiCreate();
void ArasujiReset();
void ArasujiLoad();
void ArasujiUnload();
void ArasujiChoose(int column, int episode);
void arasujiExec(Task* task);
void ArasujiDisplay(Task* task);
int ArasujiLinesLive();

// ---- stageMap (stage select) -------------------------------------------------------------------
struct StageMapBlock {
    MenuBlockHead head;
    std::int32_t brightnessOn;
    std::int32_t brightnessMoved;
    std::int8_t page;
    std::int8_t spare[3];
    std::int32_t nodesShown;
    std::int32_t highlight;
    std::int32_t panelMoving;
    std::int32_t infoPanel;
    std::int32_t missionPanel;
    std::int32_t prompt;
    std::int8_t missionCount;
    std::int8_t missionCursor;
    std::int8_t selected;
    std::int8_t spare2;
    std::int32_t rest[7];
    std::int32_t furtherSwitch; // word 21: cleared when the map is resumed after play
    std::int32_t rest2[5];
};
extern StageMapBlock StageMapState;
struct StageMapNode {
    std::int16_t stage;
    std::int8_t character;
    std::int8_t column;
    std::int8_t row;
};
inline constexpr int StageMapNodeCount = 33;
extern const StageMapNode StageMapNodes[StageMapNodeCount];
struct StageMapValues {
    float brightness;
    std::int32_t scroll;
    float panelX, panelY;
    float wideOffset;
    std::int32_t widePage;
    std::int32_t available[StageMapNodeCount];
};
extern StageMapValues StageMap;
inline constexpr int StageMapFrameCount = 104;
extern KwTexAnim StageMapFrames[StageMapFrameCount];
extern KwTexList StageMapTexList;
extern KwTexList StageMapTileList;
// Kinds of nodes: 0 a stage, 1 the kart course, 2 the garden.
struct StageMapRecordRef {
    int kind;
    StageRecord* record; // a stage's or a kart character's record; null for the garden
};
StageMapRecordRef StageMapNodeRecord(int stage, int node);
bool StageMapNodeAvailable(int node);
void StageMapAvailability();
void StageMapCreate();
void StageMapLoad();
void StageMapUnload();
void stageMapExec(Task* task);
void StageMapDisplay(Task* task);
std::int32_t StageMapCursorMove(int direction);
std::int32_t StageMapMissionAllowed();
std::int32_t StageMapStart();
std::int32_t StageSelectUpdate();
// The garden choices' characters and their icon frames.
extern const std::int8_t StageMapGardenCharacters[6];

// ---- fileSelect and the save-data screen ----------------------------------------------------------
struct FileEntry {
    std::int8_t lastStage;
    std::int8_t lastCharacter;
    std::uint8_t emblems;
    std::uint8_t fileNumber;
    std::int32_t hours, minutes, seconds;
    std::uint8_t damaged;
    std::uint8_t spare[3];
    std::uint32_t saveWord;
};
static_assert(sizeof(FileEntry) == 24, "a file entry is six words");
struct FileSelectBlock {
    MenuBlockHead head;
    std::int32_t cardShown, cardInput, cardMoving;
    std::int32_t listShown, cursorShown, listMoving;
    FileEntry entries[11];
    std::int32_t fileCount;
    std::uint16_t room, drawn; // copied from the scan record: room for a new file (below 3 none), drawn count
    std::int8_t cursor, canCreate, newRowSelected, full;
    std::int32_t questionShown, questionInput, questionMoving;
    std::int8_t questionKind, answer, spare[2];
    std::int32_t cardObjectsShown, cardObjectsMoving;
    std::int8_t cardPresent[2], cardSlot, spare2;
    std::int32_t message;
    std::int32_t dialogOpen;
    std::int32_t rest[96 - 88];
};
extern FileSelectBlock FileSelectState;
struct FileSelectValues {
    std::int32_t cardAngle;
    float listBrightness;
    std::int32_t listX, listTop, listRow;
    float cardObjectsAlpha;
};
extern FileSelectValues FileSelectAnim;
inline constexpr int FileSelectFrameCount = 114;
void fileSelectCreate();
void fileSelectLoad();
void fileSelectUnload();
void fileSelectExec(Task* task);
void fileSelectDisplay(Task* task);
// The new-file row shows once the list's window (from row `top`) reaches its
// end; its variant: 0 a file can be made, 1 the ten files exist, 2 neither.
bool FileSelectNewRowVisible(const FileSelectBlock& state, int top);
int FileSelectNewRowVariant(const FileSelectBlock& state);
// The pictures of a file row: the last stage's (-1 none) and the last character's.
int FileSelectStageFrame(int lastStage, int lastCharacter, int language);
int FileSelectCharacterFrame(int lastCharacter);

struct SaveScanRecord {
    std::int32_t drawn;     // 299
    std::int32_t room;      // 225
    std::int32_t count;
    std::int32_t full;      // ten valid numbered files
    std::int32_t result;    // 1 after a scan
    std::int32_t nine;
    std::int32_t freeNumbered; // numbered files (01 to 10) that are absent
    FileEntry entries[11];
};
// Reads the eleven files into the record; false when the save folder cannot be listed.
bool SaveFilesScan(SaveScanRecord* record);
std::int32_t SaveListRefresh();
std::int32_t SaveListChanged();
std::int32_t SaveNewFile();
void SaveDataScreenEnter();
void SaveDataLeave();
std::int32_t SaveDataUpdate();
struct SaveDataValues {
    std::int32_t openedFrom;  // 0 title, 6 options
    std::int32_t cursorSlot;
    std::int32_t scanCounter;
    std::int32_t listReady;
    double startMs;
    std::int32_t errorDelay;
    std::int32_t scanResult;
};
extern SaveDataValues SaveData;

// ---- maker-logo screen -----------------------------------------------------------------------------
struct VektLogoWork {
    std::uint8_t state;
    std::uint8_t frame;
};
extern std::uint32_t OtherPrintDone;
extern float VektLogoFade;
extern std::int32_t VektLogoTimer;
extern Task* VektLogoTask;
void OtherPrintSelect();
void OtherPrintInit();
void OtherPrintFree();
std::int32_t OtherPrintExec();
void VektLogoStart();
void execVektlogo(Task* task);
void VektLogoDraw(Task* task);
void VektLogoEnd(Task* task);

// ---- emblem award and congratulations ----------------------------------------------------------
inline constexpr int GetEmblemMotionFrames = 120;
struct GetEmblemStateRecord {
    Task* task = nullptr;
    std::int32_t counter = 0;      // frames of the award so far
    float motionFrame = 0.0f;
    std::int32_t sparkleAngle = 0; // never reset: it goes on from one award to the next
};
extern GetEmblemStateRecord GetEmblemState;
struct CongratulationRowRecord {
    const std::int32_t* messages; // front-end text numbers
    std::uint32_t count;
    std::uint32_t celebrated;     // 1: band, picture, jingle and voice
};
inline constexpr int CongratulationKindCount = 20;
extern const CongratulationRowRecord CongratulationRow[CongratulationKindCount];
// The row of a kind 1..19, null for any other kind.
const CongratulationRowRecord* CongratulationRowOf(int kind);
struct CongStateRecord {
    Task* task = nullptr;
    std::uint32_t kindIndex = 0;    // 0..3 in the award queue
    std::uint32_t messageIndex = 0;
    std::int32_t timer = 0;
    std::uint32_t bandCounter = 0;
};
extern CongStateRecord CongState;
struct CongWork {
    std::uint8_t state;
};
// The x of each digit of `count` (1, 2 or 3 places); the number of places.
int EmblemCountPlaces(int count, float* x);
void EmblemCountDraw(int count);
void getEmblemExec(Task* task);
void GetEmblemDraw(Task* task);
void GetEmblemEnd(Task* task);
void CongStart();
void execCong(Task* task);
void CongDraw(Task* task);
void CongEnd(Task* task);
void CongSpriteDraw(int frame, float x, float y, float depth, float scaleX);

// ---- ending and staff roll ------------------------------------------------------------------------
inline constexpr int CreditRowCount = 549;
inline constexpr int CreditGlyphCount = 109;
inline constexpr int StaffRollFrameCount = 116;
inline constexpr float StaffRollHeroSpeed = 2.3003976f;
inline constexpr float StaffRollDarkSpeed = 2.1709006f;
struct CreditRowRecord {
    std::uint32_t kind = 0;      // 0 blank, 1 first font, 2 second font, 3..9 logo frame kind + 106
    float colour[4] = {};        // alpha, red, green, blue
    const char* text = nullptr;
};
struct CreditGlyphRecord {
    std::uint32_t code;
    std::uint32_t frame;
    float width;                 // filled by StaffRollLoad from the frame's width
};
extern std::vector<CreditRowRecord> CreditRow;
extern CreditGlyphRecord CreditGlyph[CreditGlyphCount];
extern KwTexAnim StaffRollFrames[StaffRollFrameCount];
struct StaffRollStateRecord {
    std::uint32_t active = 0;
    Task* task = nullptr;
    std::uint32_t shotKind = 0;  // 0 none, 1 hero, 2 dark
    float scroll = 0.0f;         // screen y of row 0
    float speed = 0.0f;
    float counter = 0.0f;
    std::int32_t shot = -1;      // the screenshot shown, -1 none
    float alpha = 0.0f;
    std::int32_t endCounter = 0;
};
extern StaffRollStateRecord StaffRollState;
// The screenshot the schedule of kind 1 or 2 names at a frame counter (-1 none).
int StaffRollScheduledShot(int kind, float counter);
void EndingRegister();
void EndingSelect();
void EndingInit();
std::int32_t EndingExec();
void EndingFree();
void starffRollExec(Task* task);
void StaffRollDraw(Task* task);
void StaffRollTextDraw(const CreditRowRecord& row, float y);
void StaffRollLogoDraw(int kind, float y);

// ---- options (menu module 8, screen 6; also inside the pause menu) ------------------------------
// Panels of the options: sound output, vibration, voice language, theme ring, win record.
enum : int { OptionsPanelSound, OptionsPanelVibration, OptionsPanelVoice, OptionsPanelTheme, OptionsPanelWins,
             OptionsPanelCount };
inline constexpr int OptionsItemCount = 6;
inline constexpr int MenuThemeCount = 11;
struct OptionsBlock {
    MenuBlockHead head;
    std::int32_t backgroundShown;
    std::int32_t ringShown;
    std::int32_t ringActive;
    std::int32_t panelShown[OptionsPanelCount];
    std::int32_t panelActive[OptionsPanelCount];
    std::int32_t brightnessMoved[4];   // background, ring, panels, theme ring
    std::int32_t textLanguage;         // word 21: (text language > 0), the voice panel's copy
    std::int8_t cursor;                // 0..5
    std::int8_t seventh;               // the ring has six items: always 0
    std::int8_t highlight;
    std::int8_t spare;
    std::int32_t themeAvailable[MenuThemeCount];
    std::int32_t themeCursor;
    std::int32_t themeCount;
    std::int8_t winChoice;             // 0 yes, 1 no
    std::int8_t spare2[3];
    std::int32_t rest[54 - 37];
};
extern OptionsBlock OptionsState;
struct OptionsValues {
    std::int32_t changed;          // a setting changed: leaving saves
    std::int32_t kept;             // the value being edited, put back by back
    std::int32_t keptTheme;
    std::int32_t vibrationTest;    // frames left of the pause menu's vibration test
    double saveStartMs;            // the save wait's start, -1 none
    std::int32_t started;
    std::int32_t stickStep[2];     // the stick unlock's two sequences: step 0..3
    std::int32_t stickCount[2];    // and their completed turns
    float backgroundBrightness, ringBrightness, panelBrightness[OptionsPanelCount];
    std::int32_t ringAngle, themeRingAngle; // degrees 0..359
    float items[OptionsItemCount][4];       // x, y, depth, scale
    float themeItems[MenuThemeCount][4];
};
extern OptionsValues Options;
inline constexpr int OptionsFrameCount = 78;
extern KwTexAnim OptionsFrames[OptionsFrameCount];
extern KwTexList OptionsTexList;
// The voice line the pause menu starts for each theme.
extern const std::int16_t OptionsThemeVoices[MenuThemeCount];
void OptionsCreate();
void OptionsReset();
void OptionsLoad();
void OptionsUnload();
void OptionsDestroy(Task* task);
void optionsExec(Task* task);
void OptionsDisplay(Task* task);
void OptionsModulesActivate();
void OptionsPromptsOff();
std::int32_t OptionsScreenUpdate();
void OptionsReturnFromSaveData();
void OptionsRingTurn();
void OptionsThemeRingTurn();
void MenuThemeListRefresh();
// The theme of the index-th available theme (the first theme when none).
int MenuThemeByIndex(int index);
void MenuThemeStickUnlock();
// The options inside the pause menu: the pause's settings page.
void OptionsPauseOpen();
std::int32_t OptionsPauseStep();
void OptionsPauseClose();

// ---- two-player battle (screen 16) with battleA (module 19) and battleB (module 21) -------------
inline constexpr int BattleSlotCount = 12;
inline constexpr int BattleACharacterCount = 15;
inline constexpr int BattleKindCount = 7;
struct BattleACharacter {
    std::int32_t offered;
    std::int8_t costumeChosen;
    std::int8_t costumeAvailable;
    std::int8_t spare[14];
};
static_assert(sizeof(BattleACharacter) == 20, "a character record is 20 bytes");
struct BattleAState {
    MenuBlockHead head;
    std::int32_t panelShown, panelMoving;
    std::int32_t sceneShown;
    std::int32_t cameraRunning;
    std::int32_t sceneMoving;
    std::int8_t playerCursor[2]; // the character each player points at, -1 none
    std::int8_t playerState[2];  // 0 choosing, 1 chosen
    BattleACharacter characters[BattleACharacterCount];
    std::int8_t playerCostume[2];
    std::int8_t spare[2];
    std::int32_t kindPanelShown, kindPanelMoving;
    std::int8_t battleKind;
    std::int8_t kindOpen[BattleKindCount];
    std::int32_t labelsShown;
    std::int32_t message;
    std::int8_t joinPage;        // the kind panel's page: 0 the list, 1 and 2 the join pages
    std::int8_t joinForm;        // the second join page's last piece: 0 or 1
    std::int8_t spare2[2];
    std::int32_t rest[101 - 93];
};
extern BattleAState BattleAStateBlock;
// The scene's data-library objects, looked up when the view is made: the
// fifteen character rows ("_charaObject": model, idle, choosing and chosen
// motions, plate frame, rating, text number), the seven camera motions
// ("cameraMoion", one per battle kind) and the two cursor models
// ("cursorObj"). Each is null when the library lacks it: the scene then
// draws nothing of it, motions stay on frame 0 and the camera on its first.
extern const DataBattleChara* BattleACharaRecords;
extern const KwMotion* BattleACameraMotions;
extern KwObject* BattleACursorModels;
struct BattleAAnimValues {
    float panelAlpha;
    std::int32_t scroll;      // 0..1023
    float kindPanelAlpha;
    float motionFrame[BattleACharacterCount];
    std::int32_t motionPhase[BattleACharacterCount]; // 0 idle, 1 choosing, 2 chosen loop
    float labelAlpha[BattleACharacterCount];
    float cameraFrame;
    std::int32_t cameraMotion; // the kind whose camera motion runs
    std::int32_t ringAngle;
};
static_assert(sizeof(BattleAAnimValues) == 51 * 4, "the start values are 51 words");
extern BattleAAnimValues BattleAAnim;
// Motion speeds (idle, choosing, chosen) of a character.
float BattleAMotionSpeed(int character, int phase);
void battleACreate();
void battleAReset();
void battleALoad();
void battleAUnload();
void battleAExec(Task* task);
void battleADisplay(Task* task);
// The frames of a win counter's digits (hundreds and tens only when shown).
int BattleAWinDigits(std::int32_t wins, int* frames);
// Where a character's player tag shows in the last drawn scene: the screen
// point (640 x 480) and the tag's scale there; false when the character was
// not drawn or stands behind the camera.
struct BattleATag {
    float x, y, scale;
};
bool BattleATagOf(int c, BattleATag* tag);

struct BattleBState {
    MenuBlockHead head;
    std::int32_t stagePanelShown, stagePanelMoving;
    std::int32_t levelRow;
    std::int8_t column;
    std::int8_t spare[3];
    std::int32_t rowCount;
    std::int8_t slideDirection;
    std::int8_t spare2[3];
    std::int32_t rulesPanelShown, rulesPanelMoving;
    std::int8_t rules[4];
    std::int8_t ruleCursor, done;
    std::int8_t spare3[2];
    std::int32_t rulesLineShown, onRulesLine, rulesLineMoving;
    std::int32_t rest[22 - 17];
};
extern BattleBState BattleBStateBlock;
struct BattleBValues {
    float stagePanelX, rulesPanelX, rulesLineAlpha;
    std::int32_t windowTop, windowRow;
};
extern BattleBValues BattleBAnim;
// {stage, cell frame, picture frame Japanese, picture frame other}; -1 ends a level.
extern const std::int32_t BattleBStageTable[3][4][3][4];
void battleBCreate();
void battleBReset();
void battleBLoad();
void battleBUnload();
void battleBExec(Task* task);
void battleBDisplay(Task* task);
// The stage of a cell (category 1..3, level 0..3, cell 0..2), -1 none.
std::int32_t BattleBCell(int category, int level, int cell);
// The stage of the chosen cell: category = battleA's kind, column 1..3.
std::int32_t BattleBStageAt();

extern const std::int8_t BattleSlotEntries[BattleSlotCount];
extern const std::int8_t BattleKindSlots[BattleKindCount][BattleSlotCount];
struct BattleScreenValues {
    std::int32_t secondPad;     // 2 once pad 2 joined
    std::int32_t confirmed[2];
    std::int32_t joinCounter;
    std::int32_t readyCounter;
    std::int32_t cursor[2];     // index into the kind's slot list
    std::int32_t ready[2];
    std::int32_t lastSlots[2];  // the last battle's slots, -1 none
};
extern BattleScreenValues BattleScreen;
std::int32_t BattleScreenUpdate();
void BattleMusicStart();
void BattleScreenResume(std::int32_t reason);
void BattleScreenLeave(std::int32_t reason);
void BattleScreenHide();
bool BattleStageAllowed(int row, int column);
void BattleSlotsRefresh();
// Steps player p's cursor (step +1 / -1); false when it could not move.
bool BattleCursorMove(int player, int step);
void BattleCursorsToSlots();
void BattleCharacterSet(int player, int slot);
void BattleChoiceMemoCheck();
// Kind 0's draw of kind, level, stage and characters; false when no cell
// could be found (the draws are bounded).
bool BattleRandomSetup();
void BattleCharacterVoice(int player);

// ---- kart-race select (screen 10) with kartRace (module 13) ------------------------------------
inline constexpr int KartDriverCount = 6;
inline constexpr int KartRaceFrameCount = 67;
struct KartRacePlayer {
    std::int8_t driver;        // 0..5; the second player's negative (or 7 and up) is none
    std::uint8_t parameters[4];
    std::uint8_t alternate;    // the driver's other kart
    std::uint8_t ready;
};
struct KartRaceBlock {
    MenuBlockHead head;
    std::int32_t titleShown, titleMoving;
    std::int32_t panelsShown, panelsMoving;
    KartRacePlayer players[2];
    std::int8_t spare[2];
    std::int32_t courseShown, courseMoving;
    std::int32_t course;       // 0..2
    std::int8_t modelsShown;
    std::int8_t twoPlayer;     // the form: one driver panel or one per player
    std::int8_t messageShown;
    std::int8_t returnByte;    // 0 the hub, 1 the emblem results, 2 the two-player screen
    std::int32_t rest[35 - 16];
};
static_assert(sizeof(KartRaceBlock) == 35 * 4, "the kart block is 35 words");
extern KartRaceBlock KartRaceState;
struct KartRaceValues {
    float titleAlpha, panelsAlpha;
    float bars[2][4];
    float courseAlpha, modelsAlpha;
};
extern KartRaceValues KartRaceAnim;
struct KartScreenValues {
    std::int32_t delay;        // frames before the course list after a race
    std::int32_t padLostLatch; // the second pad's loss was answered
};
extern KartScreenValues KartScreen;
// The characters of drivers 0..5.
extern const std::int8_t KartDriverCharacters[KartDriverCount];
// The driver table "player00" of the data library holds 12 rows (driver + 6
// for the driver's other kart).
inline constexpr int KartDriverRows = 2 * KartDriverCount;
// The four kart parameters of a driver's row, null for none (a negative or
// too large driver, or no table).
const std::uint8_t* KartDriverRow(int driver, int alternate);
// The driver's frame of a row; -1 for none.
int KartDriverFrame(int driver, int alternate);
// The unlock of each driver's other kart, kept after the menus' unlock flags.
std::uint8_t& KartAlternateFlagByte(int driver);
bool KartAlternateUnlocked(int driver);
void kartRaceCreate();
void kartRaceLoad();
void kartRaceUnload();
void kartRaceExec(Task* task);
void kartRaceDisplay(Task* task);
void kartRaceModelPass(Task* task);
void soundTestModelPass(Task* task);
void KartHide();
void KartReturn();
std::int32_t KartScreenUpdate();

// ---- boss attack (screen 12) with bossAttack (module 15) ----------------------------------------
struct BossAttackBlock {
    MenuBlockHead head;
    std::int32_t cursor;     // 0 hero, 1 dark, 2 last
    std::int32_t returnByte; // nonzero: back to the emblem results
};
static_assert(sizeof(BossAttackBlock) == 6 * 4, "the boss-attack block is six words");
extern BossAttackBlock BossAttackState;
extern float BossAttackBrightness;
inline constexpr int BossAttackFrameCount = 13;
extern KwTexAnim BossAttackFrames[BossAttackFrameCount];
// The list's rows: three once the last story is cleared.
int BossAttackRowCount();
void BossAttackCreate();
void BossAttackLoad();
void BossAttackUnload();
void bossAttackExec(Task* task);
void BossAttackDisplay(Task* task);
std::int32_t BossAttackScreenUpdate();

// ---- emblem results (screen 15) with emblemResult (module 18) -----------------------------------
inline constexpr int EmblemResultLayerCount = 8;
inline constexpr int EmblemResultPageCount = 4;
inline constexpr int EmblemResultPageRows = 32;
inline constexpr int EmblemResultFrameCount = 259;
inline constexpr int EmblemLockedLabel = 171;
struct EmblemResultLayerWords {
    std::int32_t on, word, changed, word2;
};
struct EmblemResultBlock {
    MenuBlockHead head;
    EmblemResultLayerWords layer0;
    std::uint8_t summaryVariant, titleEmblem, spare0[2];
    EmblemResultLayerWords layer1;
    std::int8_t page, spare1[3];
    EmblemResultLayerWords layer2;
    std::uint32_t timeFrames;
    EmblemResultLayerWords layer3;
    EmblemResultLayerWords layer4;
    std::int8_t cursor;
    std::uint8_t rowCount;
    std::int8_t spare4[2];
    EmblemResultLayerWords layer5;
    EmblemResultLayerWords layer6;
    std::int32_t dialog[6 + 11]; // never opened on this screen
    struct {
        std::int32_t on, word, changed;
    } layer7;
    std::int32_t selectedRow;    // -1 none
    std::int32_t listTop, listRow; // the rows' window
    std::int32_t spare7[3];
    std::int32_t helpText;       // -1 none
};
static_assert(sizeof(EmblemResultBlock) == 63 * 4, "the emblem-results block is 63 words");
extern EmblemResultBlock EmblemResultState;
extern float EmblemResultFade[EmblemResultLayerCount];
struct EmblemResultRow {
    std::int32_t stage;     // 70 kart, 71 kart mini game, 90 garden, 60 boss attack
    std::int32_t character; // -1 none
    std::int32_t labelJapanese, labelOther;
    std::int32_t kind;      // 0 stage row, 1..14 summary rows, -1 the end
    std::int32_t count;     // emblem marks shown
    std::uint8_t flags[12];
};
struct EmblemResultPage {
    EmblemResultRow rows[EmblemResultPageRows];
    std::int32_t count;
};
extern EmblemResultPage EmblemResultPages[EmblemResultPageCount];
extern KwTexAnim EmblemResultFrames[EmblemResultFrameCount];
// The "on" word of layer 0..7 (its "changed" word two words on), null for another.
std::int32_t* EmblemResultLayerWord(int layer);
void EmblemResultCreate();
void EmblemResultLoad();
void EmblemResultUnload();
void EmblemResultBuild();
void EmblemResultHelpText();
// 0 start a stage, 1 continue the story, 2 garden race, 3 garden karate, 4 kart, 5 boss attack, 6 nothing.
std::int32_t EmblemResultRowAction();
// Hours (up to 999), minutes and seconds of a play time in frames.
void EmblemPlayTime(std::uint32_t frames, std::int32_t* out);
void EmblemSpriteDraw(int frame, float scale, const float* position, std::uint32_t flags);
void emblemResultExec(Task* task);
void EmblemResultDraw(Task* task);
std::int32_t EmblemResultScreen();

// ---- sound test (screen 8) with soundTest (module 10) -------------------------------------------
inline constexpr int SoundTestCategoryCount = 6;
inline constexpr int SoundTestListRows = 64;
inline constexpr int SoundTestFrameCount = 18;
inline constexpr int MusicFileCount = 156;
struct SoundTestCategoryState {
    std::int32_t listShown, listMoving;
    std::int8_t cursor;
    std::int8_t count;       // heard tracks of the category
    std::int8_t spare[2];
};
struct SoundTestBlock {
    MenuBlockHead head;
    std::int32_t panelShown, panelBright, panelMoving;
    std::int32_t modelShown, playing, modelMoving;
    std::int32_t tabsShown, tabsMoving;
    std::int8_t category, categoryCount;
    std::int8_t currentCategory; // the open category + 1, 0 none
    std::int8_t spare;
    SoundTestCategoryState categories[SoundTestCategoryCount];
    std::int8_t messageFlag, spare2[3];
    std::int32_t rest[48 - 32];
};
static_assert(sizeof(SoundTestBlock) == 48 * 4, "the sound-test block is 48 words");
extern SoundTestBlock SoundTestState;
struct SoundTestValues {
    float panelAlpha;
    float modelY;
    std::int32_t modelAngle[3]; // about x, y and z
    float tabsAlpha;
    std::int32_t tabTop, tabRow;
    float listAlpha[SoundTestCategoryCount];
    std::int32_t listTop[SoundTestCategoryCount], listRow[SoundTestCategoryCount];
};
extern SoundTestValues SoundTestAnim;
// A track of the sound test: its music, its row frame for Japanese text and
// for the other languages, and the front-end message describing it. The table
// holds 110 rows, the last with music -1.
struct SoundTestTrack {
    std::int32_t music;
    std::int32_t frameJapanese;
    std::int32_t frameOther;
    std::int32_t message;
};
static_assert(sizeof(SoundTestTrack) == 16, "a track row is 16 bytes");
inline constexpr int SoundTestTrackRows = 110;
extern const std::array<SoundTestTrack, SoundTestTrackRows> SoundTestTracks;
// The row of music `music` in the track table; -1: it has none.
int SoundTestTrackOf(int music);
// The description text of front-end message `message` when it is a track's
// description; null otherwise (the front-end text table asks).
const char* SoundTestDescriptionText(int message);
// A category's heard tracks: their two row frames {Japanese, other languages}
// and their rows of the track table (-1 none).
struct SoundTestList {
    std::int32_t rows[SoundTestListRows][2];
    std::int16_t track[SoundTestListRows];
    std::int32_t count;
};
// The music of entry `i` of a category's list; -1: none.
int SoundTestListMusic(const SoundTestList& list, int i);
extern SoundTestList SoundTestLists[SoundTestCategoryCount];
// A track the sound test started is playing.
extern std::int32_t SoundTestPlaying;
// The 156 music file names; their order numbers the heard-music bits.
const char* const* MusicFileList();
// The sound test's turning model: a note of three boxes (program data).
KwObject* SoundTestModel();
// The line the sound test shows for music `music`: its file's name without
// the extension, in capitals; empty for a number outside the table.
std::string SoundTestTitle(int music);
// Points the music's heard bits at the list (the front end's registration does).
void SoundTestMusicListInstall();
void SoundTestBuildLists();
bool SoundTestMusicEnded();
void soundTestCreate();
void soundTestLoad();
void soundTestUnload();
void soundTestExec(Task* task);
void soundTestDisplay(Task* task);
std::int32_t SoundTestScreenUpdate();

// ---- display-rate setting (screen 7) with tvSetting (module 9) ----------------------------------
inline constexpr int TvSettingFrameCount = 16;
inline constexpr std::int32_t TvSettingTestFrames = 300;
struct TvSettingBlock {
    MenuBlockHead head;
    std::int32_t backgroundShown, backgroundMoved;
    std::int32_t buttonsShown, buttonsMoved;
    std::int8_t cursor; // 0 the test, 1 the 50 Hz rate, 2 the 60 Hz rate
    std::int8_t help;
    std::int8_t spare[2];
    std::int32_t panelShown, panelMoved;
    std::int32_t countdown; // frames of the test left
    std::int32_t rest[18 - 12];
};
static_assert(sizeof(TvSettingBlock) == 18 * 4, "the display-rate block is 18 words");
extern TvSettingBlock TvSettingState;
struct TvSettingValues {
    float backgroundBrightness;
    float progress; // 0..180
    float buttons[3][2];
    float panelBrightness;
};
extern TvSettingValues TvSettingAnim;
struct TvSettingButtonPlace {
    float x, y;
    std::int32_t angle;
};
const TvSettingButtonPlace* TvSettingButtonPlaces();
// The countdown's digit frame: 12 in the first second (clamped) down to 8.
int TvSettingCountdownFrame(std::int32_t countdown);
void TvSettingCreate();
void TvSettingLoad();
void TvSettingUnload();
void tvSettingExec(Task* task);
void TvSettingDisplay(Task* task);
std::int32_t TvSettingScreenUpdate();
