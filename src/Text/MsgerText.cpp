/*
 * Loads the stage's and the system's message tables as a pair and opens message windows on their
 * texts. MsgerTextLoad must succeed before the stage and system lookups have texts to give, and
 * MsgerTextFree returns both tables and counts to the unloaded state. MsgerSay reports its window
 * in a slot of the caller, while MsgerCreate makes an owner task whose user data is the slot. The
 * two then watch each other: an emptied slot ends the owner, and freeing the owner ends the
 * window.
 */
#include "src/Text/MsgerText.h"

#include "src/Text/MsgFile.h"
#include "src/Text/MsgWindow.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/task/Task.h"

std::int32_t MsgerEvent[2] = {0, 0};
Task* (*MsgerObjectHook)(Task* parent, const float* position, std::int32_t a, std::int32_t b) = nullptr;

namespace {

MsgTable* MsgerStageTable = nullptr;
MsgTable* MsgerSystemTable = nullptr;
std::int32_t MsgerStageEntries = -1;
std::int32_t MsgerSystemEntries = -1;

// "「死」（メッセージ設定が範囲外なのだ）"
const unsigned char MsgerOutOfRangeBytes[] = {
    0x81, 0x75, 0x8E, 0x80, 0x81, 0x76, 0x81, 0x69, 0x83, 0x81, 0x83, 0x62, 0x83, 0x5A, 0x81, 0x5B, 0x83, 0x57,
    0x90, 0xDD, 0x92, 0xE8, 0x82, 0xAA, 0x94, 0xCD, 0x88, 0xCD, 0x8A, 0x4F, 0x82, 0xC8, 0x82, 0xCC, 0x82, 0xBE,
    0x81, 0x6A, 0x00};
// "むふふぅ" and a coloured second line naming the missing text.
const unsigned char MsgerMissingBytes[] = {
    0x82, 0xDE, 0x82, 0xD3, 0x82, 0xD3, 0x82, 0xA3, 0x0A, 0x08, '8', '0', 'f', 'f', 'f', 'f', 0x83, 0x65,
    0x83, 0x4C, 0x83, 0x58, 0x83, 0x67, 0x08, 'r', 0x00};

// The user data pointer itself is the slot, so its address is good for no longer than the task
// lives.
Task** MsgerOwnerSlot(Task* task) { return reinterpret_cast<Task**>(&task->userData.pointer); }

void MsgerDmyTaskDestruct(Task* task) {
    // A window still open goes with its owner, or it would be left with a slot inside a freed
    // task. After a normal end the slot is null and nothing is freed twice.
    if (Task* window = *MsgerOwnerSlot(task)) TaskFree(window);
}

} // namespace

const char* const MsgerOutOfRangeText = reinterpret_cast<const char*>(MsgerOutOfRangeBytes);
const char* const MsgerMissingText = reinterpret_cast<const char*>(MsgerMissingBytes);

std::int32_t MsgerTextLoad(const char* stageFileName) {
    // A second load would overwrite the table pointers and lose the tables they hold.
    if (MsgerStageTable || MsgerSystemTable) return -1;
    MsgerStageTable = MsgFileLoadCount(stageFileName, &MsgerStageEntries);
    MsgerSystemTable = MsgFileLoadCount("mhsys", &MsgerSystemEntries);
    // One table alone is not kept: the free below also sets both counts back to -1.
    if (!MsgerStageTable || !MsgerSystemTable) {
        MsgerTextFree();
        return -1;
    }
    return MsgerStageEntries + MsgerSystemEntries;
}

void MsgerTextFree() {
    MsgTableFree(MsgerStageTable);
    MsgTableFree(MsgerSystemTable);
    MsgerStageTable = MsgerSystemTable = nullptr;
    MsgerStageEntries = MsgerSystemEntries = -1;
}

std::int32_t MsgerStageCount() { return MsgerStageEntries; }
std::int32_t MsgerSystemCount() { return MsgerSystemEntries; }
const char* MsgerStageText(int n) { return MsgTableText(MsgerStageTable, n); }
const char* MsgerSystemText(int n) { return MsgTableText(MsgerSystemTable, n); }

Task* MsgerSay(int number, Task** ownerSlot) {
    // Language 0 goes with the fall-back because its bytes are Shift-JIS whatever language the
    // player chose.
    if (const char* text = MsgerSystemText(number))
        return EfMsgWnd0CreateEx(5, text, 120, TextLanguage, ownerSlot, 0);
    return EfMsgWnd0CreateEx(1, MsgerOutOfRangeText, 120, 0, ownerSlot, 0);
}

Task* MsgerSayRandom(int base, Task** ownerSlot) {
    // Another owner's window keeps the floor.
    if (EfMsgWndCurrent && (!ownerSlot || !*ownerSlot)) return nullptr;
    // For a random number from 0 to 32767 this gives 0 to 99 and then 0 to 3: 16384 becomes 50,
    // and 50 % 4 is 2.
    const int pick = (GameRand() * 100 / 32768) % 4;
    return MsgerSay(base + pick, ownerSlot);
}

void MsgerDmyTaskExec(Task* task) {
    // A slot that was never filled ends the owner in the same way, on its first run.
    if (!*MsgerOwnerSlot(task)) TaskFree(task);
}

Task* MsgerCreate(int mode, Task* parent, const float* position, std::int32_t a, std::int32_t b) {
    if (mode == 2) return MsgerObjectHook ? MsgerObjectHook(parent, position, a, b) : nullptr;
    if (mode != 0 && mode != 1) return nullptr;
    Task* owner = parent ? TaskCreateChild(0, MsgerDmyTaskExec, parent)
                         : TaskCreateWithWork(2, "MsgerDmyTaskExec", MsgerDmyTaskExec, TaskWithWork);
    if (!owner) return nullptr;
    // Set before the window opens, so that the owner can clean up from the moment its slot is
    // filled.
    owner->destructor = MsgerDmyTaskDestruct;
    *MsgerOwnerSlot(owner) = nullptr;
    const char* text = MsgerStageText(b);
    // An empty text counts as missing too, so the fall-back shows instead of a blank window.
    const bool missing = !text || !*text;
    EfMsgWnd0CreateEx(mode == 0 ? 5 : 1, missing ? MsgerMissingText : text, 600, missing ? 0 : TextLanguage,
                      MsgerOwnerSlot(owner), 0);
    return owner;
}
