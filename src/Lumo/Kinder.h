#pragma once
// The kindergarten's shared pieces: its message file and message index, the
// message bar and text labels, the 2D sprite helpers, the framed windows,
// buttons and panels drawn from the kindergarten sprite sheet, the pop models,
// the rooms' cameras and the small pet-record helpers; and the rooms built on
// them (hall, corridor).
#include "src/Lumo/Lumo.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct EfMsgTex;
struct CameraBlock;
struct CameraEntry;

// ---- Texts -----------------------------------------------------------------------------------------

// A message's string number and its link: 4096 goes on with the next entry, a
// negative value (or 8192) ends the message, any other value goes on at that entry.
struct KinderIndexEntry {
    std::int16_t string;
    std::int16_t link;
};
inline constexpr int KinderMessageCount = 147;
inline constexpr std::int16_t KinderLinkNext = 4096;
extern const KinderIndexEntry KinderMessageIndex[KinderMessageCount];

struct KinderMsgSlot {
    AL_MsgTable* file;
    const KinderIndexEntry* index; // null: lookups give nothing
    std::int32_t indexCount;
};
extern KinderMsgSlot KinderMsgSlots[2];

// An expanded message file read into a table whose every string lies inside the
// file and ends there; null (one diagnostic) for a file without an offset run.
// The data is owned by the table from then on (FileFree).
AL_MsgTable* AL_KinderMsgDecode(std::uint8_t* data, std::size_t size, const char* name);
// "msgLumoKinWhole" + "_j/_e/_f/_s/_g/_i" + ".prs" into slot 0 (the old file freed first).
AL_MsgTable* AL_KinderMsgFileLoad();
void AL_KinderMsgFileFree(int slot);
void AL_KinderSetMessageIndex(int slot, const KinderIndexEntry* index, int count);
// The string of index entry `number` of the slot, or null.
const char* AL_KinderGetMessage(int number, int slot);
// The strings of a message's chain joined with "\n"; false for a negative number
// or a message with no string. A chain never visits an entry twice.
bool AL_KinderJoinMessage(int number, int slot, std::string* out);
EfMsgTex* AL_KinderMakeTextPicture(const char* text, std::uint16_t* width, std::uint16_t* height);
EfMsgTex* AL_KinderMakeMessagePicture(int number, int slot, std::uint16_t* width, std::uint16_t* height);
void AL_KinderFreePicture(EfMsgTex* picture);
// The template with its first two-character "<" token replaced by the insert (a
// template without "<" is copied unchanged; a "<" at the very end is dropped).
// The result is the caller's (MemFree with KinderTextSource); 1, or 0 without memory.
int AL_KinderInsertText(const char* templ, const char* insert, char** out);
void AL_KinderTextFree(char* text);
void AL_KinderDummyTextCreate();
void AL_KinderDummyTextFree();
extern EfMsgTex* AL_KinderDummyText;

// ---- 2D helpers --------------------------------------------------------------------------------------

// A rectangle of the 640 x 480 screen and its window in the bound texture in
// 1/4096 of the texture's size.
struct SpriteRect {
    std::int16_t left, right, top, bottom, uLeft, uRight, vTop, vBottom;
};
static_assert(sizeof(SpriteRect) == 16, "a SpriteRect is eight 16-bit values");

// 0xRRGGBBAA turned into 0xAARRGGBB.
inline constexpr std::uint32_t KinderRgbaToArgb(std::uint32_t rgba) { return rgba >> 8 | rgba << 24; }
// The x of the visible left edge of the 640 x 480 screen on the display.
float KinderVisibleLeft();
// The depth the 2D pieces draw at for a layout depth (larger draws nearer).
float KinderDepth(float depth);
// The kindergarten's 2D texture list ("al_stg_kinder_ad_tex").
KwTexList* AL_KinderAdTex();
void Setup2DProjection();
void Setup2DTexturedProjection();
void DrawSpriteRect2D(const SpriteRect& rect, std::uint32_t rgba, int texture = 0, float depth = -1.0f);
void DrawSpriteRectTiled2D(int count, const SpriteRect* rects, int columns, int rows, int texture = 0);
void DrawMenuCursorFrame(float y, std::uint32_t rgba);
void DrawMenuRowShades(const SpriteRect& rect, float y);
// base + delta * t / 16 per value, rounded toward zero.
SpriteRect SpriteRectLerp(const SpriteRect& delta, const SpriteRect& base, int t);
void DrawSpriteRectsLerp2D(const SpriteRect* deltas, const SpriteRect* bases, int t, int count, std::uint32_t rgba,
                           int texture = 0);
void DrawColorRect2D(std::uint32_t rgba, float left, float right, float top, float bottom, float depth);

// ---- Message bar and labels ------------------------------------------------------------------------

struct KinderMessageBar {
    std::uint8_t state;
    std::uint8_t alpha;
    std::int16_t delay;
    std::uint8_t page;          // 255: none yet
    std::uint8_t changeRequest;
    std::uint8_t count;
    std::uint8_t textDelay;
    std::int16_t messages[4];
    std::uint16_t slots[4];
    float textX;
    std::int16_t textAlpha;
    std::uint32_t nextMark;
    std::uint32_t ownTextFlag;
    char* ownText;
};
extern Task* AL_KinderMessageBarTask;
extern EfMsgTex* AL_KinderMessageBarText;
Task* AL_KinderMessageBarCreate(Task* parent);
KinderMessageBar* AL_KinderMessageBarOf(Task* task);
void AL_KinderMessageBarExec(Task* task);
void AL_KinderMessageBarDisp(Task* task);
void AL_KinderMessageBarDest(Task* task);
// Shows message m alone on the current bar (-1 clears it).
void AL_KinderBarShow(int message);

struct KinderTextDesc {
    std::uint8_t slot;
    std::uint8_t flags; // 1 watch, 2 centre, 4 garden string, 8 fit the width
    std::uint8_t value;
    std::uint32_t colour, litColour;
    std::int32_t message;
    const std::uint8_t* watched;
    float x, y, depth, scale, maxWidth;
    const char* text;
};
struct KinderLabel {
    std::uint8_t value;
    std::uint16_t flags; // 0x200 watching, 0x100 lit
    const std::uint8_t* watched;
    EfMsgTex* picture;
    float x, y, depth, scale;
    float width, height;
    std::uint32_t colour, litColour;
};
// The scale a label draws at: fitted to the maximum width with flag 8, times the
// description's scale when that is neither 0 nor 1.
float AL_KinderLabelScale(std::uint8_t flags, float descScale, float maxWidth, float pictureWidth);
Task* AL_KinderPMessageCreate(Task* parent, const KinderTextDesc* desc);
KinderLabel* AL_KinderLabelOf(Task* task);
void AL_KinderPMessageExec(Task* task);
void AL_KinderPMessageDisp(Task* task);
void AL_KinderPMessageDest(Task* task);
void AL_KinderDrawTextPicture(EfMsgTex* picture, const std::uint32_t* colour, float x, float y, float sx, float sy,
                              float depth);

// ---- Windows, buttons, panels ----------------------------------------------------------------------

// One row of a kindergarten sprite table: a size, a window of the texture in
// texels, the texture and flags (0x20: takes the sprite colour).
struct KinderSprite {
    std::int16_t width, height, centreX, centreY, left, top, right, bottom, texture, flags;
};
inline constexpr int KinderWindowSprites = 20;
extern const KinderSprite KinderWindowSpriteTable[KinderWindowSprites];
extern std::uint32_t KinderSpriteColour; // 0xAARRGGBB; 0 = untinted
void KinderSetSpriteColor(std::uint32_t argb);
void KinderDrawSprite(const KinderSprite& sprite, float x, float y, float sx, float sy, float depth,
                      const char* what = "kinder.sprite");

struct KinderWindowDesc {
    float x, y, depth;
    std::uint32_t colour;
    float width, height;
    std::uint32_t flags; // 1 ornament / watching, 2 ornament in the corners
    // A window's ornament, or a button's lit colour and watched byte.
    std::uint32_t ornamentRow, ornamentColour;
    float ornamentScale, x0, y0, x1, y1;
    std::uint32_t litColour;
    const std::uint8_t* watched;
};
struct KinderFrameParams {
    float scaleX, scaleY;
};
// One piece drawn by the frame drawer (tests read them).
struct KinderFramePiece {
    int row;
    float x, y, sx, sy;
};
// The pieces of a frame, in drawing order (7 at most).
int KinderWindowFramePieces(const KinderFrameParams* params, const KinderWindowDesc& desc, float border,
                            KinderFramePiece* out);
void KinderWindowDrawFrame(const KinderFrameParams* params, const KinderWindowDesc& desc, float border, float depth);
void KinderDrawNextMark(float x, float y, float depth);

struct KinderButton {
    std::uint8_t id;
    std::uint16_t flags; // 1 lit
    std::int32_t angle;
    float scale, amplitude;
    KinderWindowDesc desc;
};
// A panel tile as drawn: its place, width and texel right edge.
struct KinderPanelTile {
    float x, y, width;
    int texelRight;
};
// The tiles of a panel's fill in drawing order.
int KinderPanelTiles(int style, const KinderWindowDesc& desc, KinderPanelTile* out, int capacity);

Task* ALO_KinderWindowCreate(Task* parent, const KinderWindowDesc* desc);
Task* ALO_KinderButtonCreate(Task* parent, std::uint8_t id, const KinderWindowDesc* desc);
Task* ALO_KinderTextButtonCreate(Task* parent, std::uint8_t id, const KinderWindowDesc* desc, const char* text);
Task* ALO_KinderPanelCreate(Task* parent, int style, const KinderWindowDesc* desc);
KinderButton* ALO_KinderButtonOf(Task* task);
void ALO_KinderButtonExec(Task* task);

// ---- The ring of decorations -----------------------------------------------------------------------

struct KinderRingSpawner {
    std::uint8_t state; // 0 spawning, 1 done
    std::uint8_t count;
    std::uint16_t counter;
    std::uint32_t active;
    std::int32_t angle;
    float x, y, z;
    std::uint32_t* request; // the word the pet's behaviour sets every frame
};
struct KinderRingItem {
    std::uint8_t model;
    std::int32_t angle;
    float x, y, z, growth;
};
// Ten decorations grown around the pet while its behaviour keeps asking.
Task* AL_KinderRingCreate(Task* pet);
Task* AL_KinderRingSpawn(Task* parent, const float centre[3], std::uint32_t* request);
KinderRingSpawner* AL_KinderRingSpawnerOf(Task* task);
KinderRingItem* AL_KinderRingItemOf(Task* task);
void AL_KinderRingSpawnerExec(Task* task);
Task* AL_KinderRingItemCreate(Task* spawner, float x, float y, float z);

// ---- Figures -------------------------------------------------------------------------------------

struct KinderFigure {
    std::uint8_t state;  // 1..3 a motion, 4 the long sequence
    std::uint32_t motion; // 0..2
    std::uint32_t step, hold;
    float frame;
};
struct KinderSwing {
    std::uint8_t state;
    std::uint16_t wait;
    std::int32_t angle;
};
// The black market's keeper: r < 0.4 motion 0, < 0.8 motion 1, else 2, looped for good.
void KinderKeeperPick(KinderFigure* figure, float r);
void KinderKeeperStep(KinderFigure* figure);
// The principal's (0) and the health centre's (1) figures.
void KinderFigurePick(KinderFigure* figure, float r);
void KinderFigureStep(KinderFigure* figure, int which, float (*draw)());
void KinderSwingStep(KinderSwing* swing, float r);
void ALO_KinderHangyoExecutor(Task* task);
void ALO_KinderHangyoPrExecutor(Task* task);
void ALO_KinderHangyoHeExecutor(Task* task);
void ALO_KinderSwingExecutor(Task* task);

// ---- Pop models, cameras, pet records --------------------------------------------------------------

struct KinderModelPop {
    std::uint8_t phase; // 0 rest, 1 opening, 2 open, 3 closing
    std::int32_t angle;
    std::uint32_t kind;
    float x, y, z, frame;
};
Task* ALO_KinderModelPopCreate(Task* parent, std::uint32_t kind, float x, float y, float z, std::int32_t angle);
KinderModelPop* ALO_KinderModelPopOf(Task* task);
void ALO_KinderModelPopExecutor(Task* task);

struct KinderPendingCamera {
    std::uint32_t flags; // 1 pending
    float x, y, z;
    std::uint32_t angle1, angle2;
};
extern KinderPendingCamera AL_KinderPendingCamera;
void AL_KinderSetCamera(float x, float y, float z);
void AL_KinderCameraFunc(CameraBlock* block, CameraEntry* entry);
void AL_KinderHallCameraFunc(CameraBlock* block, CameraEntry* entry);

int AL_KinderTakeNegativeMark(Task* pet);
int AL_KinderGetParamClass(Task* pet);
// The code of one of the record's strong leanings that hold, each weighed by a
// number from `draw` in [0, 1) (a later one wins only with a greater number); -1 none.
int AL_KinderPickParamCodeOf(const std::uint8_t* record, float (*draw)());
int AL_KinderPickParamCode(Task* pet);
int AL_KinderSetRecordByte132(Task* pet, std::int8_t value);
int AL_KinderTakeNegativeMarkOf(std::uint8_t* record);
// The ailment code of the record's first negative mark (-1 none) and that mark's
// place (0..5), the record left as it is.
int AL_KinderFirstNegativeMarkOf(const std::uint8_t* record, int* mark);
// Doors and notice board: the first spot within reach, and whether it is faced.
// Returns the spot's index, or -1; `faced` tells whether the player faces it.
int AL_KinderFacingTest(float x, float z, std::int32_t heading, const float (*spots)[2], int count, float reachSq,
                        bool* faced);

// Player 1's newly pressed buttons, also while the game takes no input from the pad
// (the rooms' menus run with the player's control off).
std::uint32_t KinderPressed();

// ---- Rooms -------------------------------------------------------------------------------------------

void AlgKinderHoDest(Task* task);
void ALO_KinderBuyerExecutor(Task* task);
extern Task* AL_KinderHallSign;
extern Task* AL_KinderDoorTasks[6];
// The notice board's inks (0xAARRGGBB): its text, and the words its texts mark.
inline constexpr std::uint32_t KinderBoardInk = 0xFF000000u, KinderBoardMarkInk = 0xFF0000FFu;

// ---- Classroom -------------------------------------------------------------------------------------

// A lesson as the class holds it: codes 20 + n and 30 + n are part n of lessons 20 and 30.
struct KinderLesson {
    int lesson, part;
};
struct KinderPupil {
    std::int32_t lesson, part; // -1: an empty seat
    std::uint8_t finished;
    Task* pet;
    std::uint8_t* record;
};
struct KinderClassroom {
    std::uint8_t exitSignal;
    std::int8_t phase, returnPhase, fallbackPhase; // -1: no return phase
    std::uint8_t menuCursor, menuChoice;
    std::uint8_t today;
    std::uint8_t answer;
    std::int8_t pupilCursor; // -1: none chosen
    std::int16_t inputDelay;
    std::uint32_t playTime;
    std::uint32_t notice;
    KinderPupil slots[4];
    std::uint8_t count;
    Task* main;
    Task* carried;
    Task* dialog;
    Task* pupilList;
    std::uint8_t* classRecord;
    std::int8_t musicCounter;
    std::int32_t cameraLevel;
};
extern KinderClassroom* AL_KinderClassroom;
extern std::int32_t AL_KinderTitleIndex;
extern std::uint32_t AL_KinderTitleColour;

bool KinderLessonValid(int lesson);
KinderLesson KinderLessonOfCode(int code);
int KinderLessonCode(const KinderLesson& lesson); // -1 for no lesson
int KinderTodayLesson(std::uint32_t playTime);
int KinderLessonNameMessage(int lesson);
// The text a pupil graduates with: message 95's lines with the lesson's name in
// place of their token. 0 when it could not be made; the caller frees the text
// with AL_KinderTextFree.
int AL_KinderGraduationText(int lesson, char** out);
int AL_KinderLessonLearntOf(const std::uint8_t* record, int lesson, int* part);
void AL_KinderLessonSetLearntOf(std::uint8_t* record, int lesson, int part);
int AL_KinderLessonLearnt(Task* pet, int lesson, int* part);
void AL_KinderLessonSetLearnt(Task* pet, int lesson, int part);
// The active garden copy's class record: four lesson codes, four enrolment times,
// the pupil count, four seat flags.
std::uint8_t* KinderClassRecord();
int KinderClassCount(const std::uint8_t* classRecord); // bounded to 0..4
// 1 when the seat's lesson has run its time (marking it), 0 when not (an
// enrolment time past the play time starts the lesson over).
int KinderSeatState(std::uint8_t* classRecord, int seat, std::uint32_t now);
// The seats after `seat` move down one; the last becomes empty.
void KinderClassCloseUp(std::uint8_t* classRecord, KinderPupil* slots, int count, int seat);
Task* AL_KinderCreatePetByMark(int value);
int KinderDialogHeight(int style, int textHeight);
float KinderDialogTextTop(int style, float top, int height, int textHeight);
Task* AL_KinderDialogCreate(Task* parent, int message, const char* text, int style, std::uint8_t* watched,
                            int openingTime);
void AL_KinderDialogClose(Task* dialog);
extern const KinderSprite KinderClassSpriteTable[15];
Task* AL_KinderPupilListCreate(Task* parent, const KinderPupil* slots, int count, std::int8_t* cursor);
Task* AL_KinderPupilItemCreate(Task* list, float x, float y, float depth, const KinderPupil* slot,
                               const std::int8_t* cursor, int id);
Task* AL_KinderClassmateCreate(Task* parent, int seat);
Task* AlgKinderClMainCreate(Task* parent);
void AlgKinderClDisp(Task* task);
void AL_KinderDrawTitleBar();
void AL_KinderDrawScreenShade(std::uint16_t fade);
// Moves the current matrix's origin onto the ray through a screen point at a view
// depth, so a 3D model stands at a place of the 2D layout.
void TranslateToScreenPoint(float x, float y, float depth);
// The area's fixed motion model at (-2.4, 3.4, -9.0) from the current matrix,
// posed at the frame the caller keeps.
void AL_KinderDrawMotionModel(const float* frame);
// The rooms' dark-red boxes chosen by four flags: the bottom-left box, the
// bottom-right box, and the top bar with caption A or B.
void AL_KinderDrawPanels(const std::uint8_t flags[4]);
