/*
 * Turns a save block into a whole file image, writes it at once or after a delay, reads it back,
 * and draws the saving indicator. A delayed write sits in SfPending while its task counts frames;
 * the task's last run, an early free of the task and SaveFileFlushPending all end in
 * SfCompletePending, so each image is written by one path. Direct and delayed writes share
 * SfWriteImage and report through SaveStatus, which the indicator polls. CardIndicatorCreate has
 * to run before CardIndicatorShow has any effect.
 */
#include "src/card/Card.h"

#include "src/Text/MsgFont.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/DressingDraw.h"
#include "src/misc/GameGlobals.h"
#include "src/task/Task.h"

#include "platform/app/FrameTimer.h"
#include "platform/resource/PcFile.h"
#include "platform/runix/base/PathResolver.h"
#include "platform/steam/Achievements.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

CardSlot CardSlots[2] = {};
std::int32_t SaveSlotSelected = -1;
std::uint8_t SaveSubState = 0;
std::int32_t CardResult = -2;
std::int8_t SaveStatus = 0;
std::int32_t GardenNewFileFlag = 0;
std::uint8_t SaveRetryFlag = 0;
std::uint8_t SaveRevertOnFailure = 0;
Task* CardIndicatorTask = nullptr;

namespace {

char SfPathS[64] = "./resource/gd_PC/SAVEDATA/TAVIK2B__S01";
char SfPathD[64] = "./resource/gd_PC/SAVEDATA/TAVIK2B__D01";
constexpr const char* SfFolder = "./resource/gd_PC/SAVEDATA";
constexpr const char* SfGardenFile = "./resource/gd_PC/SAVEDATA/TAVIK2B__ALF";

// A delayed write: its own image and path, fixed when it was scheduled.
struct SfPendingWrite {
    int slot = 0;
    std::string path;
    std::vector<std::uint8_t> image;
    // Null once the task is already being freed, which tells SfCompletePending not to free it a
    // second time.
    Task* task = nullptr;
};
// Held by pointer because each task keeps the raw address of its record in userData; growing the
// vector moves the owners, not the records.
std::vector<std::unique_ptr<SfPendingWrite>> SfPending;

CardClockFunction SfClock = nullptr;
bool SfIndicatorShown = false;
bool SfIndicatorStarted = false;
std::uint32_t SfIndicatorStart = 0;

std::uint32_t SfNowMs() {
    if (SfClock) return SfClock();
    FrameTimer* timer = FrameTimer::GetInstance();
    return timer ? static_cast<std::uint32_t>(timer->clock.ElapsedMs()) : 0;
}

bool SfSlotValid(int slot) { return slot >= 0 && slot <= 1; }

// Writes a whole image: the folder is made when missing, the bytes go to a temporary
// file renamed into place (PcFileWrite), so a failure keeps the previous file.
bool SfWriteImage(const std::string& path, const std::uint8_t* image) {
    PcFileLastStatus = 0;
    Runix::Base::MakeDirectory(SfFolder);
    if (PcFileWrite(path, image, SaveFileSize) != kPcFileOk) {
        PcFileLastStatus = kPcFileError;
        return false;
    }
    return true;
}

// The end of a delayed write, as its task closes it.
void SfCloseDelayed(SfPendingWrite& write, bool failed) {
    CardSlot& slot = CardSlots[write.slot];
    slot.counter1 = slot.counter2 = 0;
    if (failed) {
        // The revert applies to one closing write: the flag is cleared below on success as well as
        // on failure.
        if (SaveRevertOnFailure) SaveBlockLastSaved = SaveBlockPrevious;
        SaveStatus = -1;
        slot.operation = 0;
    } else {
        slot.operation = 1;
        // Other writes still pending keep the status busy; a failure stays reported.
        if (SaveStatus != -1) SaveStatus = SfPending.size() > 1 ? 1 : 0;
    }
    SaveRevertOnFailure = 0;
    // The marks come from the image just written, not from the live block, so the achievement
    // matches what reached the file.
    if (!failed && write.image.size() >= SaveFileBlockOffset + SaveOffset::TwoPlayerMarks + 3) {
        const std::uint8_t* marks = write.image.data() + SaveFileBlockOffset + SaveOffset::TwoPlayerMarks;
        if (marks[0] == 0x11 && marks[1] == 0x11 && marks[2] == 0x11) AchievementRequest(12 + 1, 1);
    }
}

// Writes and closes one pending write and drops it from the list (its task, when it
// still runs, frees itself without writing again).
void SfCompletePending(SfPendingWrite* write) {
    const bool ok = SfWriteImage(write->path, write->image.data());
    SfCloseDelayed(*write, !ok);
    // Copied first because the erase below destroys the record that write points to.
    Task* task = write->task;
    for (auto it = SfPending.begin(); it != SfPending.end(); ++it) {
        if (it->get() == write) {
            SfPending.erase(it);
            break;
        }
    }
    if (task) {
        // Detached before the free; otherwise SfDelayedWriteAbandon would run on a record that is
        // already gone.
        task->userData.pointer = nullptr;
        task->destructor = nullptr;
        TaskFree(task);
    }
}

void SfWriteTaskWithWaiting(Task* task) {
    auto* write = static_cast<SfPendingWrite*>(task->userData.pointer);
    if (!write || !task->auxWork) {
        TaskFree(task);
        return;
    }
    std::uint32_t& counter = task->auxWork->words[1];
    // The old count is compared: runs 1 to 61 see 0 to 60 and wait, run 62 sees 61 and writes. The
    // task is freed by that call, so neither task nor counter may be used after it.
    if (counter++ > static_cast<std::uint32_t>(SaveDelayedWriteFrames - 1)) SfCompletePending(write);
}

// The task is freed before it wrote (a stage teardown, the end of the task system):
// the save is written now instead of dropped.
void SfDelayedWriteAbandon(Task* task) {
    auto* write = static_cast<SfPendingWrite*>(task->userData.pointer);
    if (!write) return;
    // The task is already on its way out, so the link is cut on both sides before the write is
    // completed.
    write->task = nullptr;
    task->userData.pointer = nullptr;
    SfCompletePending(write);
}

// "Saving..." in the text language, made when first shown and let go when the
// indicator ends.
EfMsgTex* SfSavingPicture = nullptr;

void SfSavingPictureFree() {
    EfMsgTexFree(SfSavingPicture);
    SfSavingPicture = nullptr;
}

void SfSavingDraw() {
    static const char* const texts[] = {"\x83\x5A\x81\x5B\x83\x75\x92\x86", "Saving...", "Sauvegarde en cours...",
                                        "Guardando...", "Speichern...", "Salvataggio..."};
    // A language outside 0 to 5 falls back to the English text.
    const int language = TextLanguage >= 0 && TextLanguage < 6 ? TextLanguage : 1;
    if (!SfSavingPicture) SfSavingPicture = EfMsgTexCreate(texts[language], language);
    if (!SfSavingPicture) return;
    constexpr float scale = 0.7f;
    const float width = (SfSavingPicture->boxWidth - 1) * scale;
    const float w = SfSavingPicture->texWidth * scale, h = SfSavingPicture->texHeight * scale;
    // Right-aligned: a boxWidth of 101 gives a width of 70 and x = 540. The back picture is drawn
    // there, and the text 2 units up and left at 538, so its box ends at 608.
    const float x = 608.0f - width + 2.0f, y = 50.0f;
    const dressdraw::FogOff fog;
    dressdraw::PictureOfText("saving.back", SfSavingPicture->list, SfSavingPicture->text, x, y, x + w, y + h,
                             0xFF204F60u, 0.9998f);
    dressdraw::PictureOfText("saving.text", SfSavingPicture->list, SfSavingPicture->text, x - 2.0f, y - 2.0f,
                             x - 2.0f + w, y - 2.0f + h, 0xFFB0B0FFu, 0.9999f);
}

void SfIndicatorDrawStep() {
    // Once started, the indicator stays for a full second even if SaveStatus drops back to 0
    // sooner. The elapsed time is an unsigned difference, so it stays right when the millisecond
    // counter wraps.
    if (SaveStatus == 1 && !SfIndicatorStarted) {
        SfIndicatorStarted = true;
        SfIndicatorShown = true;
        SfIndicatorStart = SfNowMs();
    } else if (SfIndicatorStarted && SfNowMs() - SfIndicatorStart >= 1000u) {
        // With a delayed write still pending, SaveStatus stays 1 and the next step starts another
        // second. A status of 1 with nothing pending, as CardIndicatorShow can set, ends here.
        SfIndicatorShown = false;
        SfIndicatorStarted = false;
        // A delayed write still waiting keeps the status busy until it is written.
        if (SaveStatus == 1 && SfPending.empty()) SaveStatus = 0;
        SfSavingPictureFree();
        return;
    }
    if (SfIndicatorShown) SfSavingDraw();
}

void SfIndicatorDisplay(Task*) {
    SfIndicatorDrawStep();
}

void SfIndicatorExec(Task* task) {
    // Puts back the callback that CardIndicatorShow removes.
    if (!task->displayTop) task->displayTop = SfIndicatorDisplay;
}

void SfIndicatorEnd(Task*) {
    CardIndicatorTask = nullptr;
    SfIndicatorShown = SfIndicatorStarted = false;
    SfSavingPictureFree();
}

// Ends whatever the slot was doing. SaveStatus and SaveRetryFlag change only when the slot is the
// selected one; a negative SaveSlotSelected matches neither slot.
void SfSlotEnd(int slot, bool setRetry) {
    if (!SfSlotValid(slot)) return;
    CardSlots[slot].counter1 = CardSlots[slot].counter2 = 0;
    if (slot == SaveSlotSelected) {
        // Ending a slot in mid-operation counts as a failure: busy 1 becomes -1, 2 becomes -2, and
        // a failure already reported is kept. Any other status becomes 0 and may ask for a retry.
        switch (SaveStatus) {
        case 2: case -2: SaveStatus = -2; break;
        case 1: case -1: SaveStatus = -1; break;
        case 3: case -3: SaveStatus = -3; break;
        default:
            SaveStatus = 0;
            if (setRetry) SaveRetryFlag = 1;
            break;
        }
    }
    CardSlots[slot].state = 0;
    CardSlots[slot].operation = 0;
}

} // namespace

// Points at the buffer itself, so SaveFileName changes the path seen here without a new
// assignment.
const char* SavePath = SfPathS;

void SaveFileName(int number) { std::snprintf(SfPathS, sizeof SfPathS, "./resource/gd_PC/SAVEDATA/TAVIK2B__S%02d", number); }
void SaveFileNameD(int number) { std::snprintf(SfPathD, sizeof SfPathD, "./resource/gd_PC/SAVEDATA/TAVIK2B__D%02d", number); }
const char* SaveFilePathS() { return SfPathS; }
const char* SaveFilePathD() { return SfPathD; }

// The caller provides SaveFileSize bytes in image and SaveBlockSize bytes in block. The text
// header has two 32-byte halves, the title and the emblem count.
void SaveFileImageBuild(const std::uint8_t* block, std::uint8_t* image) {
    // Clears the picture area and whatever follows the block, so no stale bytes of the caller's
    // buffer reach the file.
    std::memset(image, 0, SaveFileSize);
    const int count = block[SaveOffset::EmblemCount];
    char text[32];
    if (PictureLanguage != 0) {
        std::memset(image, ' ', SaveFileHeaderSize);
        static constexpr char title[] = "TAVIK ODYSSA 2";
        std::memcpy(image, title, sizeof title - 1);
        std::memcpy(image + 32, "EMBLEM:", 7);
        // The count is one byte, so %3d always gives three characters. 120 gives "120 Emblems", 11
        // characters at bytes 39 to 49, and the copied terminator lands on byte 50. Zero takes the
        // singular.
        const int n = std::snprintf(text, sizeof text, count <= 1 ? "%3d Emblem" : "%3d Emblems", count);
        std::memcpy(image + 39, text, static_cast<std::size_t>(n) + 1);
    } else {
        // Title, a full-width blank, "number of emblems" and a full-width colon in Shift-JIS.
        static constexpr std::uint8_t japanese[16] = {0x81, 0x40, 0x83, 0x47, 0x83, 0x93, 0x83, 0x75,
                                                      0x83, 0x8C, 0x83, 0x80, 0x90, 0x94, 0x81, 0x46};
        std::memset(image, ' ', SaveFileHeaderSize);
        static constexpr char title[] = "TAVIK ODYSSA 2";
        std::memcpy(image, title, sizeof title - 1);
        std::memcpy(image + 32, japanese, sizeof japanese);
        // Here n is always 3: digits at bytes 48 to 50, the two closing bytes at 51 and 52, the
        // terminator at 53.
        const int n = std::snprintf(text, sizeof text, "%3d", count);
        std::memcpy(image + 48, text, static_cast<std::size_t>(n));
        image[48 + n] = 0x96;
        image[49 + n] = 0x87;
        image[50 + n] = 0;
    }
    std::memcpy(image + SaveFileBlockOffset, block, SaveBlockSize);
}

int SaveFileWrite(int slot, const char* path, const std::uint8_t* block) {
    if (!path || !block || slot < 0 || slot > 1) return -1;
    std::vector<std::uint8_t> image(SaveFileSize);
    SaveFileImageBuild(block, image.data());
    SaveStatus = 1;
    CardSlots[slot].operation = 1;
    CardSlots[slot].counter1 = CardSlots[slot].counter2 = 0;
    const bool ok = SfWriteImage(path, image.data());
    CardSlots[slot].operation = 0;
    // A success still reports busy while delayed writes wait, since they will set the final
    // status.
    SaveStatus = ok ? (SfPending.empty() ? 0 : 1) : -1;
    return ok ? 0 : -1;
}

int SaveFileWriteDelayed(int slot, const char* path, const std::uint8_t* block) {
    if (!path || !block || slot < 0 || slot > 1) return -1;
    auto write = std::make_unique<SfPendingWrite>();
    write->slot = slot;
    write->path = path;
    write->image.resize(SaveFileSize);
    SaveFileImageBuild(block, write->image.data());
    Task* task = TaskCreate(0, SfWriteTaskWithWaiting, "WriteTaskWithWaiting");
    if (task && !task->auxWork) task->auxWork = TaskAllocWork4();
    if (!task || !task->auxWork) {
        // The destructor is not set yet, so this free cannot trigger the abandon path for a write
        // that was never queued.
        if (task) TaskFree(task);
        CardSlots[slot].operation = 0;
        SaveStatus = -1;
        return -1;
    }
    task->auxWork->words[1] = 0;
    task->userData.pointer = write.get();
    task->destructor = SfDelayedWriteAbandon;
    write->task = task;
    // Moving the owner leaves the record at the same address, so the pointer stored in the task
    // stays valid.
    SfPending.push_back(std::move(write));
    CardSlots[slot].counter1 = CardSlots[slot].counter2 = 0;
    CardSlots[slot].operation = 4;
    SaveStatus = 1;
    return 0;
}

// SfCompletePending drops the front entry whether or not its write succeeds, so the loop ends even
// when the disk refuses every write.
void SaveFileFlushPending() {
    while (!SfPending.empty()) SfCompletePending(SfPending.front().get());
}

int SaveFilePendingCount() { return static_cast<int>(SfPending.size()); }

// Unlike the writers, an invalid slot is treated as slot 0 instead of being refused.
int SaveFileRead(int slot, const char* path, std::uint8_t* destination) {
    if (!path || !destination) return -1;
    if (!SfSlotValid(slot)) slot = 0;
    PcFileLastStatus = 0;
    // A missing file leaves SaveStatus as it was, which lets a caller tell it from a failed read.
    if (PcFileExists(path) != kPcFileOk) return -1;
    // Read into a separate buffer, so a failed read leaves destination unchanged.
    std::vector<std::uint8_t> image(SaveFileSize);
    if (PcFileRead(path, image.data(), SaveFileSize) != kPcFileOk) {
        SaveStatus = -2;
        return -1;
    }
    CardSlots[slot].counter1 = CardSlots[slot].counter2 = 0;
    SaveStatus = 0;
    std::memcpy(destination, image.data() + SaveFileBlockOffset, SaveBlockSize);
    CardSlots[slot].operation = 0;
    return 0;
}

int CardSlotReset(int) { return -1; }
void CardSlotEnd(int slot) { SfSlotEnd(slot, true); }
void CardSlotEndQuiet(int slot) { SfSlotEnd(slot, false); }

int CardSlotStatus(CardSlotStatusRecord* out, int slot) {
    if (!out || slot < 0 || slot > 1) return -1;
    *out = {0, 0, CardSlots[slot].counter1, CardSlots[slot].counter2, CardSlots[slot].state};
    return 0;
}

void CardSystemEnd() {
    // Flushed first, so the remaining images are on disk and their tasks freed before the card
    // state is cleared.
    SaveFileFlushPending();
    if (CardIndicatorTask) TaskFree(CardIndicatorTask);
    CardIndicatorTask = nullptr;
    CardSlots[0].state = CardSlots[1].state = 0;
}

// Swaps the task's own step for TaskFree, so the task ends at its next run.
void CardCloseOperationExec(Task* task) { task->exec = TaskFree; }

void CardIndicatorCreate() {
    if (CardIndicatorTask) return;
    Task* task = TaskCreate(0, SfIndicatorExec, "CardIndicatorExec");
    if (!task) return;
    task->destructor = SfIndicatorEnd;
    CardIndicatorTask = task;
}

void CardIndicatorShow(int status) {
    if (!CardIndicatorTask) return;
    SaveStatus = static_cast<std::int8_t>(status);
    // The step is run by hand just below; with the callback removed it is not repeated until
    // SfIndicatorExec restores it.
    CardIndicatorTask->displayTop = nullptr;
    SfIndicatorDrawStep();
}

int CardGardenSaveListed(int number) {
    if (number < 0) return 0;
    return PathExists(SfGardenFile) ? 1 : 0;
}

void CardIndicatorSetClock(CardClockFunction clock) { SfClock = clock; }
