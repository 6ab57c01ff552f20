#pragma once
// The garden core's services for the places' rooms, menus and transporter: the
// kindergarten master and the small interface its rooms call, the entrance
// menu's two title plates, the pet select menu's input, and the handheld link
// (its port handshake, the device behind it and the manager that drives it).
// Included through Lumo.h.
#include "src/task/Task.h"

#include <cstddef>
#include <cstdint>

struct KwTexList;
struct KwTexAnim;

// ---- The kindergarten ----------------------------------------------------------------------------

// The master's flag word bits.
enum : std::uint32_t {
    KinderRequest = 0x1,   // a room change is pending
    KinderLeave = 0x2,     // back to the lobby (set by the hall)
    KinderSuspended = 0x4, // player 1 is suspended
    KinderFading = 0x8,    // fading out
};
struct AlgKinderState {
    std::uint32_t flags;
    std::int32_t requestedRoom, requestedValue;
    std::int32_t currentRoom, currentValue;
    std::int32_t fadeLevel; // 0..255
    Task* camera;           // the normal camera, kept for the rooms
    Task* carriedPet;       // the pet carried in (null none)
};
extern AlgKinderState AlgKinder;
inline constexpr int KinderFadeStep = 9;
inline constexpr std::uint32_t KinderBackground = 0xFF001A9Cu;

// The area's master (created at level 2 by the area's prolog).
void AlgKinderMaster(Task* task);
// Records a room change unless one is pending; 1 in every case.
int AlgKinderRequestRoom(std::int32_t room, std::int32_t value);
void AL_SuspendPlayerOnce();
void AlgKinderResumePlayer();
// The task function of a room (null for 5, 7 and above 8).
TaskFunc AlgKinderRoomExec(std::int32_t room);

// The kindergarten's rooms, each a child task of the master: the hall, the
// corridor, the classroom, the black market, the health centre, the
// principal's and the fortune teller's rooms (src/Lumo/Kinder*.cpp).
void AlgKinderHoExec(Task* task);
void AlgKinderCoExec(Task* task);
void AlgKinderClExec(Task* task);
void AlgKinderBlExec(Task* task);
void AlgKinderHeExec(Task* task);
void AlgKinderPrExec(Task* task);
void AlgKinderFoExec(Task* task);

// ---- The entrance menu plates --------------------------------------------------------------------

// The entrance menu manager's work (the manager owns and allocates it).
struct EntranceMenuWork {
    std::int32_t busy;
    std::int32_t request; // 0 nothing; 1, 2 and 4 ask plates to leave
    std::int32_t level;   // 0 main, 1 destination, 2 third
    Task* leftPlate;
    Task* rightPlate;
    // The menus' own fields: the shown race kinds (the exit item's row), the
    // course list's rows, the two-player columns' counts, levels per course,
    // the cursor and its copy from the start of the frame, the back row, the
    // information window's pets and the manager's children.
    std::int32_t kindCount, rowCount, leftCount, rightCount, levelCount;
    std::int32_t column, row, previousColumn, previousRow, backRow;
    Task* holderPet;
    Task* previewPet;
    Task* manager;
    Task* messageBar;
    Task* backdrop;
};
extern EntranceMenuWork* EntranceMenu;
extern std::int8_t EntranceDestination; // 0..5
// The plates' art, given by the entrance menu: the plate frames and icons, and
// the captions (0 Japanese, 1 the other languages). Nothing is drawn without it.
struct EntPlateArt {
    KwTexList* plateList;
    KwTexAnim* plateTable;
    int plateEntries;
    KwTexList* captionList[2];
    KwTexAnim* captionTable[2];
    int captionEntries[2];
};
extern EntPlateArt AL_EntPlateArt;
// The entrance's plate pictures and the caption pictures of the text language
// with the plates' own sprite tables; a null plate list takes the art away.
void AL_EntPlateArtSet(KwTexList* plates, KwTexList* captions);

struct EntPlateWork {
    std::int8_t state;
    std::uint8_t subState;
    std::uint8_t counter;
    std::uint16_t wait;
    std::int32_t caption, icon;
    float offset, baseX, scale, alpha;
};
EntPlateWork* AL_EntPlateWorkOf(Task* task);
void AL_EntPlateCreateLeft(Task* parent);
void AL_EntPlateCreateRight(Task* parent, std::uint16_t wait);
void AL_EntPlateExecLeft(Task* task);
void AL_EntPlateExecRight(Task* task);
void AL_EntPlateClearLeft(Task* task);
void AL_EntPlateClearRight(Task* task);
void AL_EntPlateDisplay(Task* task, int pass);
void AL_EntPlateDisplayPlain(Task* task);
void AL_EntPlateDisplayFull(Task* task);
void AL_EntPlateDisplaySide(Task* task, int pass);
void AL_EntPlateDisplaySideA(Task* task);
void AL_EntPlateDisplaySideB(Task* task);
// The plate colour (red, green, blue) of a menu level and destination.
void AL_EntPlateColourLeft(std::int32_t level, std::int32_t destination, std::uint8_t rgb[3]);
void AL_EntPlateColourRight(std::int32_t level, std::uint8_t rgb[3]);

// ---- The pet select menu's input -----------------------------------------------------------------

struct LumoSelectChoice {
    std::uint8_t* record; // null none
    std::int32_t changed;
};
struct LumoSelectMenuWork {
    std::int32_t mode;   // 0..4
    std::int32_t result; // 4 chosen, 3 cancelled
    std::int32_t column, row;
    std::int32_t page[2], pageChanged[2];
    std::int32_t mark[2], markChanged[2];
    LumoSelectChoice choice[4];
    // The menu's own fields: the windows close on the close request and mark
    // busy while they animate; the cursor shows from creation.
    std::int32_t closeRequest, busy, cursorShown;
};
extern LumoSelectMenuWork* LumoSelectMenu;
// The menu manager task's step byte is the first byte of its main work.
extern Task* LumoSelectMenuTask;
extern std::uint8_t* LumoSelectChosen[8];
extern std::int32_t LumoSelectPhase;
extern std::int32_t LumoSelectChosenCount;
extern std::uint8_t LumoSelectWindowReady;
// The garden pad table: per player {held, pressed, menu word}; rows 0 and 1
// are copied from pad ports 0 and 1 (AL_GardenPadRefresh).
struct GardenPadRow {
    std::uint32_t held, pressed, menu;
};
extern GardenPadRow AL_GardenPad[4];
void AL_GardenPadRefresh();
// The garden pad-input task "FExec": clears the four rows, then refreshes rows
// 0 and 1 every frame (rows 2 and 3 stay zero).
struct Task;
Task* AL_JoyInputCreate();
// The players' handheld slot buffers (2,048 bytes each).
extern std::uint8_t LumoSelectLinkBuffers[4][2048];

// The select menu's windows know the work as `LumoSelectWork` and these as the
// one-window input (Single: modes 0 and 2), the karate pair (Duel: mode 1), the
// race party (Party: mode 3) and the two-window swap (Swap: mode 4).
void AL_SelectMenuInputSingle();
void AL_SelectMenuInputDuel();
void AL_SelectMenuInputParty();
void AL_SelectMenuInputSwap();
// The input function of a menu mode (null outside 0..4).
void (*AL_SelectMenuInput(std::int32_t mode))();

// ---- The handheld link ---------------------------------------------------------------------------

// One link port, as the handshake keeps it. The device writes status, word,
// errors and (for transfers and answers) request and result between frames.
struct AL_LinkPort {
    std::uint32_t state;    // 0 searching, 1 announcing, 2 garden peer, 3 another device
    std::uint32_t subState;
    std::uint32_t request;
    std::uint32_t result;   // 1 received, 2 failed
    std::uint32_t word4;
    std::uint32_t length;
    const std::uint8_t* source;
    std::uint32_t managerWords[4];
    std::int32_t counter;
    std::int32_t errors;
    std::uint32_t words[2];
    std::uint16_t receivedId;
    std::uint8_t status;    // bit 3: a word has arrived
    std::uint32_t word;     // the last received word
};
extern AL_LinkPort AL_LinkPorts[4];
extern std::uint32_t AL_LinkNews;
inline constexpr std::uint32_t LinkGreetingGarden = 0x4C756D6Fu; // "Lumo"
inline constexpr std::uint32_t LinkGreetingOther = 0x4C554D4Fu;  // "LUMO"
inline constexpr std::uint32_t LinkBlockSize = 1024;

// The link device behind the ports. This machine has none: without one set,
// no word ever arrives and no error is counted, so every port stays searching.
class AL_LinkDevice {
public:
    virtual ~AL_LinkDevice() = default;
    // Between frames: the port's status byte, last word, error count, and
    // answers to its request or transfer.
    virtual void Poll(int port, AL_LinkPort& record) = 0;
    // A block transfer starts: the device sends `length` bytes of `block` and
    // writes what it receives back into it before it reports result 1.
    virtual void Send(int port, std::uint8_t* block, std::uint32_t length) = 0;
};
void AL_LinkDeviceSet(AL_LinkDevice* device);
AL_LinkDevice* AL_LinkDeviceGet();

void AL_LinkPortStep(int port, int mode);
int AL_LinkPortSend(int port, std::uint8_t* source);
void AL_LinkPortsReset();

inline constexpr int LinkRequests = 11;
struct AL_LinkSlot {
    std::int32_t linkState;
    std::int32_t counter;
    std::uint16_t phase;
    std::int32_t transferMode;
    std::int32_t recordFlag;
    std::int32_t blocking;
    std::int32_t request[LinkRequests];
    std::int32_t present[LinkRequests];
    std::int32_t value0, value1, value2;
    std::uint8_t items[8];
    std::uint8_t record[2048];
    std::uint8_t egg[2048];
};
struct AL_LinkManagerBlock {
    std::int32_t mode; // 0 not started, 1 running, 2 held until player 1 presses A
    std::int32_t attention;
    Task* task;
    std::int32_t state;
    AL_LinkSlot slots[4];
};
extern AL_LinkManagerBlock* AL_LinkManager;
// Set once the entrance has cleared the slots this visit (the module's select resets it).
extern std::int32_t AL_LinkManagerReset;
void AL_LinkManagerCreate();
void AL_LinkManagerDestruct(Task* task);
void AL_LinkManagerExecutor(Task* task);
void AL_LinkManagerStart();
void AL_LinkManagerClearSlot(int port);
std::int32_t AL_LinkManagerGetState();
int AL_LinkManagerAnyRequest();
std::int32_t AL_LinkManagerTake0();
std::int32_t AL_LinkManagerTake1();
std::int32_t AL_LinkManagerTake2();
std::int32_t AL_LinkManagerTakeItem();
