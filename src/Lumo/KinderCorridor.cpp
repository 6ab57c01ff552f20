// The kindergarten's corridor, the one room the player walks freely in: six
// doors around it, each leading to another room, and a notice board. Facing a
// door close by slides its name in at the top of the screen; a button opens it
// and, half a second later, asks the master for that door's room. Every room
// comes back here in front of its own door.
#include "src/Lumo/Kinder.h"

#include "src/Lumo/PetBody.h"
#include "src/land/Land.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/Game.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"

// Slot i belongs to row i of Doors. Entry0 fills the slots and CorridorDest empties them. A slot
// left null takes its door out of the facing test in Walking.
Task* AL_KinderDoorTasks[6] = {};

namespace kinder_corridor {

// room and entry go to AlgKinderRequestRoom once the door has been opened; the other fields go to
// ALO_KinderModelPopCreate when the corridor is set up.
struct DoorRow {
    std::int32_t room, entry;
    std::uint32_t kind;
    float x, y, z;
    std::int32_t angle;
};
// The row number is the door's identity throughout: front, AL_KinderDoorTasks and the first six
// Captions all use it, so reordering the rows means reordering Captions too. Row 5 is also the
// fallback when front is not a door.
constexpr DoorRow Doors[6] = {
    {6, 0, 6, 0.0f, 0.0f, 88.3f, 0},           {4, 0, 4, -57.0f, 0.0f, 67.6f, 0x638E},
    {3, 0, 3, 57.0f, 0.0f, 67.6f, 0x9C72},     {2, 0, 2, 78.2f, 0.0f, -24.5f, 0},
    {8, 0, 8, -87.0f, 0.0f, 15.3f, 0x471C},    {0, 1, 1, 0.0f, 0.0f, -24.0f, 0},
};
// Held as a list of one x and z pair because AL_KinderFacingTest takes a list of spots.
constexpr float BoardSpot[1][2] = {{85.6f, 14.62f}};

struct Caption {
    std::int32_t message;
    std::uint32_t colour; // red, green, blue, alpha
};
// Indexed by front: rows 0 to 5 are the doors in the order of Doors, row 6 is the board.
constexpr Caption Captions[7] = {{0, 0x00922DFFu}, {1, 0x3252C4FFu}, {2, 0xF21E03FFu}, {3, 0x99282FFFu},
                                 {4, 0xE017B1FFu}, {5, 0x1E447FFFu}, {6, 0xE97900FFu}};

struct Entry {
    float x, z;
    std::int32_t angle;
};
// Where the player stands on arrival, chosen by AlgKinder.currentValue; a value outside 0 to 6
// uses row 0.
constexpr Entry Entries[7] = {{0.0f, 0.0f, 0x4000},   {77.0f, -9.0f, 0xC000}, {78.0f, 17.0f, 0},
                              {55.0f, 60.0f, 0x2000}, {0.0f, 80.0f, 0x4000},  {-55.0f, 60.0f, 0x6000},
                              {-78.0f, 17.0f, 0x8000}};

struct CorridorWork {
    // 0 sets the room up, 1 is walking, 2 counts down an opening door, 3 waits for the board to be
    // read, 4 idles after the room request.
    std::uint32_t state;
    std::int32_t doorTimer;
    std::int32_t front;   // -1 none, 0..5 a door, 6 the board
    // Compared with front in CaptionStep, so the text is laid out again only when the two differ;
    // it can also hold -1 or 6.
    std::int32_t caption; // the door whose caption is built
    AL_MsgTable* file;
    std::int32_t slide;   // 0..1024
    AL_MsgString* captionText;
    // 0 is closed, 1 makes the windows, 2 waits for the title, 3 waits for the page to be read
    // through.
    std::uint8_t boardStep;
    AL_MsgWin* title;
    AL_MsgWin* page;
};

CorridorWork* WorkOf(Task* task) { return static_cast<CorridorWork*>(task->userData.pointer); }

// Takes the pointer by reference and nulls it, so a second call does nothing and the drawing code
// can test it.
void FreeString(AL_MsgString*& s) {
    if (!s) return;
    AL_MsgFontFree(s);
    delete s;
    s = nullptr;
}

void FreeWindow(AL_MsgWin*& w) {
    if (!w) return;
    AL_MsgWinFree(w);
    delete w;
    w = nullptr;
}

// The result can be null, so callers test it before laying anything out.
const char* CoMessage(const CorridorWork* w, int n) { return AL_MsgTableText(w->file, n); }

// The caller owns the window and gives it back through FreeWindow.
AL_MsgWin* NewWindow(float x, float y, float width, float height) {
    auto* win = new AL_MsgWin{};
    AL_MsgWinInit(win);
    win->x = x;
    win->y = y;
    win->depth = -1.0f;
    win->width = width;
    win->height = height;
    AL_MsgWinShow(win);
    return win;
}

// The board is written in black on its light page, its marked words in blue
// (opaque: a clear ink would leave the marked words out). The glyph colours are
// taken when a text is laid out, so the garden's own inks come back at once.
struct BoardInk {
    // Member initialisers run before the constructor body, so these are the inks from before the
    // change.
    std::uint32_t kept[2] = {AL_MsgColorTable[0], AL_MsgColorTable[1]};
    BoardInk() {
        AL_MsgColorTable[0] = KinderBoardInk;
        AL_MsgColorTable[1] = KinderBoardMarkInk;
    }
    ~BoardInk() {
        AL_MsgColorTable[0] = kept[0];
        AL_MsgColorTable[1] = kept[1];
    }
    BoardInk(const BoardInk&) = delete;
    BoardInk& operator=(const BoardInk&) = delete;
};

// Called at the end of every AlgKinderCoExec. The windows are advanced before the switch, so a
// window made in step 1 gets its first AL_MsgWinExec a frame later.
void BoardStep(CorridorWork* w) {
    if (w->boardStep == 0) return;
    if (w->title) AL_MsgWinExec(w->title);
    if (w->page) AL_MsgWinExec(w->page);
    switch (w->boardStep) {
    case 1:
        w->title = NewWindow(160.0f, 152.0f, 320.0f, 30.0f);
        if (const char* t = CoMessage(w, 7)) {
            const BoardInk ink;
            AL_MsgWinAddStrEx(w->title, 1 | 4, t, TextLanguage == 0, 0, 0, 1, 1);
        }
        w->page = NewWindow(160.0f, 208.0f, 332.0f, 108.0f);
        w->page->cursorColour = 0xFF800000u;
        w->boardStep = 2;
        break;
    case 2:
        // The page stays empty until the title's queue has run out, so the two texts appear one
        // after the other.
        if (w->title->queueCount == 0) {
            const BoardInk ink;
            if (const char* t = CoMessage(w, 8)) AL_MsgWinAddStr(w->page, t, TextLanguage == 0);
            // The calls are made in reading order: message 8, a wait, a clear, message 9, then the
            // closing wait. Moving the clear before the wait would take message 8 away unread.
            AL_MsgWinWait(w->page);
            AL_MsgWinClear(w->page);
            if (const char* t = CoMessage(w, 9)) AL_MsgWinAddStr(w->page, t, TextLanguage == 0);
            AL_MsgWinWaitEnd(w->page);
            w->boardStep = 3;
        }
        break;
    case 3:
        if (w->page->queueCount == 0) {
            FreeWindow(w->title);
            FreeWindow(w->page);
            // Going back to 0 is the signal by which state 3 of AlgKinderCoExec returns control to
            // the player on the next frame.
            w->boardStep = 0;
        }
        break;
    default: break;
    }
}

// A change of front drops the old text, builds the new one and starts the slide from 0; an
// unchanged front moves the slide on by one. When front is -1 no text is built and DrawCaptionBar
// is not reached.
void CaptionStep(CorridorWork* w) {
    if (w->front != w->caption) {
        FreeString(w->captionText);
        if (w->front >= 0 && w->front < 7) {
            if (const char* t = CoMessage(w, Captions[w->front].message)) {
                w->captionText = new AL_MsgString{};
                AL_MsgFontMakeStr(w->captionText, t, TextLanguage == 0, 640);
            }
            w->slide = 0;
        }
        w->caption = w->front;
    } else if (w->front >= 0 && w->slide < 1024) {
        ++w->slide;
    }
}

// Runs once, as state 0. Missing land, camera, player or message file each skip their own part,
// and the room still reaches state 1.
void Entry0(Task* task, CorridorWork* w) {
    // The bought items still waiting show in the corridor, the one room walked freely.
    ItemIconSwitch = 1;
    LandTable* land = DataDllLookupLandTable("objLandTableKinderCo");
    if (land) LandManagerInitLit(land);
    else RuntimeDiagnostic("Kindergarten: the data library holds no \"objLandTableKinderCo\"; the corridor has no land.\n");
    if (NormalCameraWork* camera = AL_NormalCameraWorkOf(AL_NormalCameraTask)) camera->head.mode = 0;
    // Checked here because the value indexes Entries directly below.
    const int e = AlgKinder.currentValue >= 0 && AlgKinder.currentValue < 7 ? AlgKinder.currentValue : 0;
    if (TaskWork* player = PlayerTaskWorks[0]) {
        // Position and angle must be in place before PlayerSettle is called for the player.
        player->position = {Entries[e].x, 0.0f, Entries[e].z};
        player->rotation[1] = Entries[e].angle;
        PlayerSettle(0);
    }
    AlgKinderResumePlayer();
    GameInputActive = 1;
    for (int i = 0; i < 6; ++i)
        AL_KinderDoorTasks[i] =
            ALO_KinderModelPopCreate(task, Doors[i].kind, Doors[i].x, Doors[i].y, Doors[i].z, Doors[i].angle);
    w->file = AL_MsgFileLoad(TextLanguage, "MsgAlKinderCo");
    if (!w->file) RuntimeDiagnostic("Kindergarten: \"MsgAlKinderCo\" is missing; the corridor shows no texts.\n");
    // With both at -1, a first frame that faces nothing finds no change and builds no caption.
    w->front = w->caption = -1;
    if (Task* pet = AlgKinder.carriedPet; pet && !TaskIsDying(pet) && AL_PetWorkOf(pet)) AL_EmotionMarkUpdate(pet, 0);
    PauseForbidden = 0;
    w->state = 1;
}

// front is worked out afresh each frame. Doors are tested first and the board only when no door is
// faced, so a door wins where both would answer.
void Walking(CorridorWork* w) {
    w->front = -1;
    const TaskWork* player = PlayerTaskWorks[0];
    // front is already -1 here, so nothing is drawn while there is no player.
    if (!player) return;
    // Either of the two button bits counts, and only on the frame it goes down.
    const std::uint32_t pressed = PadStates[0].pressed & 0x06;
    // Only doors with a task are packed into spots, and index leads back to the row in Doors. If
    // door 2 had no task, door 3 would sit in spots[2] with index[2] = 3.
    float spots[6][2];
    int index[6], count = 0;
    for (int i = 0; i < 6; ++i) {
        if (!AL_KinderDoorTasks[i]) continue;
        spots[count][0] = Doors[i].x;
        spots[count][1] = Doors[i].z;
        index[count++] = i;
    }
    bool faced = false;
    const int near = AL_KinderFacingTest(player->position.x, player->position.z, player->rotation[1], spots, count,
                                         400.0f, &faced);
    if (near >= 0 && faced) {
        const int door = index[near];
        w->front = door;
        if (pressed) {
            // Input and pausing stay off through the countdown, so the player cannot walk away
            // from a door that is already opening.
            GameInputActive = 0;
            PauseForbidden = 1;
            if (KinderModelPop* pop = ALO_KinderModelPopOf(AL_KinderDoorTasks[door])) pop->phase = 1;
            // State 2 takes one off per frame starting with the next, so the request goes out on
            // the 30th frame after this one.
            w->doorTimer = 30;
            w->slide = 1024;
            w->state = 2;
        }
    } else if (AL_KinderFacingTest(player->position.x, player->position.z, player->rotation[1], BoardSpot, 1, 400.0f,
                                   &faced) == 0 &&
               faced) {
        w->front = 6;
        if (pressed) {
            GameInputActive = 0;
            // BoardStep runs later in this same frame and already makes the windows.
            w->boardStep = 1;
            w->state = 3;
        }
    }
    CaptionStep(w);
}

// A bar of texture 6 tinted in the caption colour: squeezed halves while short,
// then two ends and a middle.
void DrawCaptionBar(const CorridorWork* w) {
    const std::uint32_t colour = Captions[w->front].colour;
    const float textWidth = w->captionText ? static_cast<float>(w->captionText->width) : 0.0f;
    // The bar grows 16 units per slide step: 0, 16 and 32 use the squeezed halves, and from 48 on
    // the three pieces are drawn.
    int t = 16 * w->slide;
    if (t <= 32) {
        const SpriteRect bases[2] = {{64, 64, 64, 96, 0, 512, 0, 4096}, {64, 64, 64, 96, 3584, 4096, 0, 4096}};
        const SpriteRect deltas[2] = {{0, 8, 0, 0, 0, 0, 0, 0}, {8, 16, 0, 0, 0, 0, 0, 0}};
        DrawSpriteRectsLerp2D(deltas, bases, t, 2, colour, 6);
        return;
    }
    // The bar ends 32 units wider than its text. With a width of 100 the limit is 132: slide 9
    // gives 144, cut to 132, and the right edge stands at 64 + 132 = 196. Without text the limit
    // is 32 and the middle piece has no width.
    const int limit = static_cast<int>(textWidth) + 32;
    if (t > limit) t = limit;
    const auto x = [](int v) { return static_cast<std::int16_t>(v); };
    DrawSpriteRect2D({64, 80, 64, 96, 0, 512, 0, 4096}, colour, 6);
    DrawSpriteRect2D({80, x(48 + t), 64, 96, 512, 3584, 0, 4096}, colour, 6);
    DrawSpriteRect2D({x(48 + t), x(64 + t), 64, 96, 3584, 4096, 0, 4096}, colour, 6);
    // The text waits until the bar has its full length, so it does not appear over a bar still
    // growing.
    if (t == limit && w->captionText) AL_MsgFontDraw(w->captionText, 80.0f, 68.0f, 0.5f);
}

// Nine pieces of a texture around a rectangle with edges of `edge` units.
void NinePiece(int texture, int left, int right, int top, int bottom, int edge) {
    // Corners keep their size while the middle stretches. For left 128, right 512 and edge 16 the
    // cuts are 128, 144, 496 and 512; the outer quarters of the texture go to the edges.
    const int xs[4] = {left, left + edge, right - edge, right}, ys[4] = {top, top + edge, bottom - edge, bottom};
    static constexpr std::int16_t Us[4] = {0, 1024, 3072, 4096};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            DrawSpriteRect2D({static_cast<std::int16_t>(xs[i]), static_cast<std::int16_t>(xs[i + 1]),
                              static_cast<std::int16_t>(ys[j]), static_cast<std::int16_t>(ys[j + 1]), Us[i], Us[i + 1],
                              Us[j], Us[j + 1]},
                             0xFFFFFFFFu, texture);
}

void CaptionOverlay(Task* task) {
    const CorridorWork* w = WorkOf(task);
    if (!w) return;
    if (w->front >= 0 && w->front < 7) DrawCaptionBar(w);
    if (w->boardStep != 0) {
        // Back to front: the outer panel, the title strip, the page, and then the texts over them.
        NinePiece(8, 128, 512, 128, 352, 16);
        NinePiece(8, 144, 496, 144, 184, 16);
        NinePiece(9, 144, 496, 192, 336, 8);
        if (w->title) AL_MsgWinDraw(w->title);
        if (w->page) AL_MsgWinDraw(w->page);
    }
}

void CorridorDest(Task* task) {
    CorridorWork* w = WorkOf(task);
    if (w) {
        FreeString(w->captionText);
        FreeWindow(w->title);
        FreeWindow(w->page);
        AL_MsgFileFree(w->file);
        delete w;
    }
    task->userData.pointer = nullptr;
    // The slots are only forgotten here; no door task is freed by this loop.
    for (Task*& door : AL_KinderDoorTasks) door = nullptr;
    if (LandManagerTask) LandManagerKill();
}

} // namespace

// The first call creates the work and goes straight on to state 0. A door leads from 1 through 2
// to 4, while the board leads from 1 to 3 and back to 1.
void AlgKinderCoExec(Task* task) {
    using namespace kinder_corridor;
    CorridorWork* w = WorkOf(task);
    if (!w) {
        w = new CorridorWork{};
        task->userData.pointer = w;
        task->display = EmptyFunc;
        task->destructor = CorridorDest;
        task->displayLate = CaptionOverlay;
    }
    switch (w->state) {
    case 0: Entry0(task, w); break;
    case 1: Walking(w); break;
    case 2:
        if (--w->doorTimer <= 0) {
            const DoorRow& d = Doors[w->front >= 0 && w->front < 6 ? w->front : 5];
            AlgKinderRequestRoom(d.room, d.entry);
            // State 4 has no case of its own, so the room is requested once and front keeps its
            // caption on screen.
            w->state = 4;
        }
        break;
    case 3:
        if (w->boardStep == 0) {
            GameInputActive = 1;
            w->state = 1;
        }
        break;
    default: break;
    }
    // Comes after the switch so that a board opened by Walking starts in the same frame.
    BoardStep(w);
}
