// The garden file: the load task (read once per visit, or create the file), the
// save task (write when the player leaves, then the game's own save), both showing
// their outcome in the warning window; and the memory-card routines that write or
// read one GardenBuffer copy as a whole file image.
//
// A garden file that is there but cannot be read, or is too short to hold its
// block, is damaged like one whose checksum fails: it is never overwritten, and
// the player is told once more when leaving that the garden was not saved. The
// player's garden is always the one garden file, whichever main save slot is
// played; the inactive copy holds another player's garden from a file of its
// own, read for a visit and written back to that file alone, so a visitor's
// garden can never overwrite the player's.
#include "src/Lumo/Lumo.h"

#include "platform/app/FrameTimer.h"
#include "platform/resource/PcFile.h"
#include "platform/runix/base/PathResolver.h"
#include "src/card/Card.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

// Runs the garden's file traffic through two tasks and a pair of slot routines. Each task steps a
// small state machine over a work block, loops through its states within one call and yields in
// its finish state while the warning window has messages pending. AL_SaveRequest links them:
// starting a load clears it, a garden read or created sets it, and the runtime's hook writes
// nothing while it is zero. AL_GardenFileDamaged carries a failed load forward to the leaving
// message. Every write stamps the checksum into the garden copy before building the image from it.
std::int32_t AL_LoadRunning = 0, AL_SaveRunning = 0, AL_SaveRequest = 0, AL_GardenFileDamaged = 0;
GardenCardSlot AL_CardSlots[2];

namespace {

const char LoadSource[] = "Lumo\\al_confirmload";
const char SaveSource[] = "Lumo\\al_confirmsave";
const char CardSource[] = "Lumo\\al_memorycard";
// BlockEnd is the smallest file length that still holds a whole garden block; a file of exactly
// that many bytes is accepted. The read buffer is 4 bytes larger than the 64,512 that are read.
constexpr std::size_t TitleField = 32, ReadBufferSize = 64516, BlockEnd = GardenFileBlockAt + GardenBlockSize;

AL_SaveClockFunction SaveClock = nullptr;

// An installed clock takes precedence over the frame timer. Without either the time reads 0.
std::uint32_t NowMs() {
    if (SaveClock) return SaveClock();
    FrameTimer* timer = FrameTimer::GetInstance();
    return timer ? static_cast<std::uint32_t>(timer->clock.ElapsedMs()) : 0;
}

// Both tasks share these states. StateNew has to stay 0, because the load task's zeroed work block
// starts there without setting a state. A state that a task has no case for falls to its default
// and finishes.
enum : std::int32_t {
    StateNew,
    StatePrepare,
    StateExists,
    StateRead,
    StateCheck,
    StateCreate,
    StateWrite,
    StateGameSave,
    StateSaveCheck,
    StateFinish,
    StateNotSaved,
};

// The load and save tasks both keep this block behind userData.pointer, zeroed at allocation. The
// window field is 1 while this task has the warning window open, and source is the tag passed when
// its buffer is allocated and freed.
struct FileTaskWork {
    std::int32_t state;
    std::int32_t window;
    std::uint8_t* buffer;
    std::int32_t blockSize;
    std::size_t bufferSize;
    std::uint32_t noted;
    const char* source;
    std::int32_t started; // the font and warning uses are taken
};

FileTaskWork* WorkOf(Task* task) { return task ? reinterpret_cast<FileTaskWork*>(task->userData.pointer) : nullptr; }

// Clearing the pointer makes a repeated call do nothing, so AllocBuffer and the destructors can
// call this whether or not a buffer exists.
void FreeBuffer(FileTaskWork* w) {
    if (w->buffer) MemFree(w->buffer, w->source, 176);
    w->buffer = nullptr;
    w->bufferSize = 0;
}

// The old buffer goes first, so a task holds one at most. The new one is zeroed, which is what
// leaves zeros behind a short file's bytes, and bufferSize is 0 when the allocation fails.
bool AllocBuffer(FileTaskWork* w, std::size_t size, int line) {
    FreeBuffer(w);
    w->buffer = static_cast<std::uint8_t*>(MemCalloc(1, size, w->source, line));
    w->bufferSize = w->buffer ? size : 0;
    return w->buffer != nullptr;
}

// While the window is open a further call changes nothing, so the first height stays. A new file
// whose write fails adds its message to the window that the create step opened.
void Open(FileTaskWork* w, float height) {
    if (w->window) return;
    AL_MsgWarnOpen(60.0f, 120.0f, 520.0f, height);
    AL_MsgWarnShow();
    w->window = 1;
}

// Whether the garden file is there at all (readable or not).
bool GardenFilePresent() {
    std::error_code error;
    // With the error_code overload a failed lookup gives false instead of throwing.
    return std::filesystem::exists(Runix::Base::ResolvePathForChange(GardenFileName), error);
}

// Reads the first 64,512 bytes (fewer for a shorter file; the rest stays zero):
// the bytes read, or -1 when the file does not open.
long GardenFileReadInto(std::uint8_t* buffer, const char* path = GardenFileName) {
    std::FILE* file = Runix::Base::OpenFile(path, "rb");
    if (!file) return -1;
    // An element size of 1 makes the result a byte count. A read that breaks off midway returns
    // what it got, and the callers then treat the file as too short.
    const std::size_t got = std::fread(buffer, 1, GardenFileReadSize, file);
    std::fclose(file);
    return static_cast<long>(got);
}

// Builds the image of the active garden and writes it in one go. The buffer stays with the work
// block until the next AllocBuffer or the destructor, and a failed allocation reports the same
// error as a failed write.
int WriteImage(FileTaskWork* w, int line) {
    if (!AllocBuffer(w, GardenFileSize, line)) return kPcFileError;
    // The stamp goes into the garden copy itself, so it has to come before the image takes its
    // bytes from there; otherwise the file would carry an old checksum and fail its next load.
    AL_SaveStampChecksum(AL_SaveGetActive());
    AL_CardMakeImage(w->buffer, AL_SaveGetActive());
    return PcFileWrite(GardenFileName, w->buffer, GardenFileSize);
}

// ---- The load task --------------------------------------------------------------------------------

void LoadDestructor(Task* task) {
    FileTaskWork* w = WorkOf(task);
    // The work is null when its allocation failed, and then no font or warning use was taken that
    // would need releasing.
    if (w && w->started) {
        AL_MsgWarnRelease();
        AL_MsgFontRelease();
    }
    if (w) {
        FreeBuffer(w);
        MemFree(w, LoadSource, 205);
        task->userData.pointer = nullptr;
    }
    // Without a request no garden was accepted, and the active copy may still hold bytes that
    // failed their checksum. Starting afresh here clears them out.
    if (!AL_SaveRequest) AL_SaveNewGarden();
    SaveStatus = 0;
    AL_LoadRunning = 0;
}

// The common end for a file that is unreadable, short or fails its checksum. AL_SaveRequest stays
// 0, so the destructor sets up a new garden and the hook leaves the file alone; the flag remembers
// the damage for leaving.
void LoadDamaged(FileTaskWork* w, const char* why) {
    AL_DebugPrint("load error : crc\n");
    RuntimeDiagnostic("%s: %s; a new garden is played and the file is kept as it is.\n", GardenFileName, why);
    AL_GardenFileDamaged = 1;
    Open(w, 204.0f);
    AL_MsgWarnPut(59);
    AL_MsgWarnPut(61);
    AL_MsgWarnWait();
    w->state = StateFinish;
}

// The first call allocates the work and takes the font and warning uses. The loop then runs state
// after state in the same call, so the file is read or created at once, and later calls only wait
// in StateFinish.
void LoadExec(Task* task) {
    FileTaskWork* w = WorkOf(task);
    if (!w) {
        w = static_cast<FileTaskWork*>(MemCalloc(1, sizeof(FileTaskWork), LoadSource, 205));
        if (!w) {
            task->exec = TaskMarkFree;
            return;
        }
        w->source = LoadSource;
        w->started = 1;
        task->userData.pointer = w;
        AL_MsgFontInit();
        AL_MsgWarnInit();
    }
    for (;;) {
        switch (w->state) {
        case StateNew:
            AL_SaveNewGarden();
            // Slot values other than 0 and 1 skip the file altogether: the player gets the new
            // garden made above, and with AL_SaveRequest still 0 the hook will not save it.
            w->state = SaveSlotSelected == 0 || SaveSlotSelected == 1 ? StatePrepare : StateFinish;
            break;
        case StatePrepare:
            w->blockSize = 8192;
            PcFileLastStatus = 0;
            w->state = StateExists;
            break;
        // Presence decides here, not readability. A file that exists but cannot be opened goes on
        // to StateRead and ends as damaged; sending it to StateCreate would put it at risk of
        // being replaced.
        case StateExists: w->state = GardenFilePresent() ? StateRead : StateCreate; break;
        case StateRead: {
            GardenNewFileFlag = 0;
            // Running out of memory says nothing about the file, so this ends without marking it
            // damaged and without allowing saves.
            if (!w->buffer && !AllocBuffer(w, ReadBufferSize, 205)) {
                w->state = StateFinish;
                break;
            }
            const long got = GardenFileReadInto(w->buffer);
            // The negative result is tested before the cast to size_t, where -1 would turn into a
            // huge count and pass the length test.
            if (got < 0) {
                LoadDamaged(w, "the garden file cannot be read");
            } else if (static_cast<std::size_t>(got) < BlockEnd) {
                LoadDamaged(w, "the garden file is too short to hold a garden");
            } else {
                w->state = StateCheck;
            }
            break;
        }
        case StateCheck: {
            std::uint8_t* active = AL_SaveGetActive();
            // The block is checked in place in the active copy. If the check fails the bad bytes
            // stay there until the destructor makes a new garden.
            std::memcpy(active, w->buffer + GardenFileBlockAt, GardenBlockSize);
            if (AL_SaveCheckChecksum(active)) {
                // The checksum is tested on the bytes as they were stored, so sanitizing has to
                // follow it.
                AL_SaveSanitize(active, GardenFileName);
                // From here on the garden counts as loaded: the destructor keeps it and the hook
                // may write it.
                AL_SaveRequest = 1;
                AL_GardenFileDamaged = 0;
                w->state = StateFinish;
            } else {
                LoadDamaged(w, "the garden file is damaged (its checksum does not match)");
            }
            break;
        }
        case StateCreate:
            // SaveStatus is 1 while file work is under way. Success leaves it at 1 for StateWrite,
            // which sets it back to 0 on both of its paths; the failure path below resets it
            // itself.
            SaveStatus = 1;
            GardenNewFileFlag = 1;
            if (PcFileCreate(GardenFileName) == kPcFileOk) {
                Open(w, 204.0f);
                AL_MsgWarnPut(54);
                w->state = StateWrite;
            } else {
                SaveStatus = 0;
                AL_DebugPrint("load error : create 0\n");
                RuntimeDiagnostic("%s: the garden file cannot be created; the garden is not saved.\n", GardenFileName);
                Open(w, 204.0f);
                AL_MsgWarnPut(59);
                AL_MsgWarnWait();
                w->state = StateFinish;
            }
            break;
        case StateWrite:
            SaveStatus = 1;
            if (WriteImage(w, 576) == kPcFileOk) {
                SaveStatus = 0;
                // Set after the write has succeeded. When it fails the request stays 0, so the
                // hook makes no later attempt on this file.
                AL_SaveRequest = 1;
                AL_GardenFileDamaged = 0;
            } else {
                SaveStatus = 0;
                AL_DebugPrint("save error : save 0\n");
                RuntimeDiagnostic("%s: the new garden file could not be written.\n", GardenFileName);
                Open(w, 204.0f);
                AL_MsgWarnPut(58);
                AL_MsgWarnWait();
            }
            w->state = StateFinish;
            break;
        case StateFinish:
            // The task stays alive, one check per call, until the queued messages are gone.
            // Closing and marking the task free come after that.
            if (w->window && AL_MsgWarnPending() > 0) return;
            if (w->window) AL_MsgWarnClose();
            w->window = 0;
            task->exec = TaskMarkFree;
            return;
        default: w->state = StateFinish; break;
        }
    }
}

// ---- The save task --------------------------------------------------------------------------------

void SaveDestructor(Task* task) {
    FileTaskWork* w = WorkOf(task);
    AL_DebugPrint("al_confirmsave:FDest()\n");
    // Pairs with AL_AlwaysRunAdd in StartSaveTask; the entry must go before the task does, or the
    // list would keep a dead task.
    AL_AlwaysRunRemove(task);
    if (w && w->started) {
        AL_MsgWarnRelease();
        AL_MsgFontRelease();
    }
    if (w) {
        FreeBuffer(w);
        MemFree(w, SaveSource, 220);
        task->userData.pointer = nullptr;
    }
    SaveStatus = 0;
    // StartSaveTask refuses while this is set, so clearing it here is what lets the next save
    // begin.
    AL_SaveRunning = 0;
}

// Clearing makes the next message replace what is shown. If the garden is written but the game's
// save fails, message 54 gives way to 58 instead of standing beside it.
void SaveOpen(FileTaskWork* w) {
    Open(w, 200.0f);
    AL_MsgWarnClear();
}

void SaveFailed(FileTaskWork* w) {
    SaveStatus = 0;
    SaveOpen(w);
    AL_MsgWarnPut(58);
    AL_MsgWarnWait();
    w->state = StateFinish;
}

// A normal save runs prepare, garden write, game save, status check and finish, all in one call up
// to the first wait. The not-saved variant enters at StateNotSaved and goes straight to finish.
// StartSaveTask supplies the work; a task without it ends at once.
void SaveExec(Task* task) {
    FileTaskWork* w = WorkOf(task);
    if (!w) {
        task->exec = TaskMarkFree;
        return;
    }
    // The font and warning uses are taken on the first run, not at creation, so a task destroyed
    // before it ever ran has nothing to release.
    if (!w->started) {
        w->started = 1;
        AL_MsgFontInit();
        AL_MsgWarnInit();
        w->noted = NowMs();
    }
    for (;;) {
        switch (w->state) {
        case StatePrepare:
            w->blockSize = 8192;
            PcFileLastStatus = 0;
            w->state = StateWrite;
            break;
        case StateWrite:
            SaveStatus = 1;
            // The garden goes first. If its write fails the game's own save is not attempted.
            if (WriteImage(w, 576) == kPcFileOk) {
                SaveOpen(w);
                AL_MsgWarnPut(54);
                w->noted = NowMs();
                w->state = StateGameSave;
            } else {
                RuntimeDiagnostic("%s: the garden could not be written.\n", GardenFileName);
                SaveFailed(w);
            }
            break;
        case StateGameSave: {
            SaveStatus = 1;
            const int saved = SaveGameAfterResult(0);
            // The time is noted again after the game's save, so the minimum display time counts
            // from its end and a slow save does not use it up.
            w->noted = NowMs();
            if (saved) {
                w->state = StateSaveCheck;
            } else {
                // The game's own save failed: the player is told (message 54 alone
                // would say all was saved).
                AL_DebugPrint("save error : save main save 1\n");
                RuntimeDiagnostic("The game's save after the garden failed.\n");
                SaveFailed(w);
            }
            break;
        }
        case StateSaveCheck:
            // SaveStatus was set to 1 before the game's save, so both an untouched 1 and a reset 0
            // count as success. Other values are reported as failures.
            if (SaveStatus == 0 || SaveStatus == 1) {
                SaveStatus = 0;
                w->state = StateFinish;
            } else {
                AL_DebugPrint("save error : save main save 1\n");
                // Printed before SaveFailed, which sets SaveStatus to 0 and would lose the number.
                RuntimeDiagnostic("The game's save after the garden failed (save status %d).\n", SaveStatus);
                SaveFailed(w);
            }
            break;
        case StateNotSaved:
            // A damaged garden file is kept as it is: the player hears it again when leaving.
            SaveOpen(w);
            AL_MsgWarnPut(61);
            AL_MsgWarnWait();
            // Cleared once the message is queued, so the damage is announced a single time for
            // this load.
            AL_GardenFileDamaged = 0;
            w->state = StateFinish;
            break;
        case StateFinish: {
            if (w->window && AL_MsgWarnPending() > 0) return;
            // Keeps the window up for more than a second even when no message is pending. The
            // unsigned difference survives a wrap of the clock: noted at 0xFFFFFF00 and read at
            // 0x300 it gives 0x400, or 1024 ms, and the task may end.
            if (NowMs() - w->noted <= 1000) return;
            if (w->window) AL_MsgWarnClose();
            w->window = 0;
            task->exec = TaskMarkFree;
            return;
        }
        default: w->state = StateFinish; break;
        }
    }
}

// One save task runs at a time, and a request made during it is dropped. The flag is taken before
// the task is created and given back if creation fails, as no destructor would then clear it.
void StartSaveTask(bool notSaved) {
    if (AL_SaveRunning) return;
    AL_SaveRunning = 1;
    Task* task = TaskCreate(2, SaveExec, "FExec");
    if (!task) {
        AL_SaveRunning = 0;
        return;
    }
    task->destructor = SaveDestructor;
    if (auto* w = static_cast<FileTaskWork*>(MemCalloc(1, sizeof(FileTaskWork), SaveSource, 220))) {
        w->source = SaveSource;
        w->state = notSaved ? StateNotSaved : StatePrepare;
        task->userData.pointer = w;
    }
    AL_AlwaysRunAdd(task);
}

// ---- Card slots -------------------------------------------------------------------------------------

void CardMount(int slot) {
    AL_DebugPrint("\nCard Mount\n");
    PcFileLastStatus = 0;
    AL_CardSlots[slot].mounted = 1;
    AL_DebugPrint("  Mount Success\n\n");
}

} // namespace

// Passing null returns the save task to the frame timer.
void AL_SaveClockSet(AL_SaveClockFunction clock) { SaveClock = clock; }

// The target must hold GardenFileSize bytes. The checksum has to be in the copy already, since it
// is taken over as it stands.
void AL_CardMakeImage(std::uint8_t* image, const std::uint8_t* copy) {
    std::memset(image, 0, GardenFileSize);
    std::memset(image, ' ', 2 * TitleField);
    // The titles are copied without their terminating zeros, so the rest of each 32-byte field
    // stays spaces: 11 after these 21 characters and 16 after the second title's 16.
    std::memcpy(image, "TAVIK ODYSSA 2 BATTLE", 21);
    std::memcpy(image + TitleField, "LUMO GARDEN DATA", 16);
    // The icon block (bytes 64 to 12,351) is the program's own and no reader looks at it: left blank.
    std::memcpy(image + GardenFileBlockAt, copy, GardenBlockSize);
}

void AL_ConfirmLoadStart() {
    if (AL_LoadRunning) return;
    AL_LoadRunning = 1;
    // Cleared before the load begins, so a request left from an earlier visit cannot let the hook
    // write a garden that has not been loaded yet.
    AL_SaveRequest = 0;
    Task* task = TaskCreate(2, LoadExec, "FExec");
    if (!task) {
        AL_LoadRunning = 0;
        return;
    }
    task->destructor = LoadDestructor;
}

void AL_ConfirmSaveStart() { StartSaveTask(false); }

void AL_ConfirmNotSavedStart() { StartSaveTask(true); }

const char* AL_GardenFileOf(int copy) {
    // The path follows the active index, not the copy's number. With copy 1 active, copy 1 maps to
    // the player's garden file and copy 0 to the other one.
    return (copy & 1) == AL_SaveActiveIndex() ? GardenFileName : GardenAnotherFileName;
}

// Writes one copy to the file that belongs to it and returns 1 on success, 0 otherwise. Just the
// low bit of the slot counts. The active copy has its data finished first; the other needs an
// accepted garden.
int AL_SaveCardWriteSlot(int slot) {
    slot &= 1;
    const char* path = AL_GardenFileOf(slot);
    if (slot == AL_SaveActiveIndex()) {
        AL_SaveDataFinish();
    } else if (!OtherGardenPresent) {
        // An inactive copy that holds no accepted garden (none read, a damaged
        // one, or the player's own) is zeros: there is nothing to write.
        RuntimeDiagnostic("%s: no other garden is loaded; nothing is written.\n", path);
        return 0;
    }
    GardenCardSlot& s = AL_CardSlots[slot];
    s.blockSize = 8192;
    PcFileLastStatus = 0;
    if (!s.mounted) CardMount(slot);
    s.busy = 1;
    s.dataSize = static_cast<std::int32_t>(GardenBlockSize);
    auto* image = static_cast<std::uint8_t*>(MemCalloc(1, GardenFileSize, CardSource, 416));
    // Starts as an error, so a failed image allocation takes the same path as a failed write.
    int result = kPcFileError;
    if (image) {
        AL_SaveStampChecksum(GardenBuffers[slot].bytes);
        AL_CardMakeImage(image, GardenBuffers[slot].bytes);
        SaveStatus = 1;
        result = PcFileWrite(path, image, GardenFileSize);
        SaveStatus = 0;
        MemFree(image, CardSource, 416);
    }
    s.result = result;
    s.busy = 0;
    AL_DebugPrint(result == kPcFileOk ? "Write %s Start\n" : "Write %s Error\n", path);
    if (result != kPcFileOk) {
        RuntimeDiagnostic("%s: the garden could not be written.\n", path);
        // A failure drops the mount, and the next use of this slot mounts it again.
        AL_CardUnmount(slot);
    }
    return result == kPcFileOk ? 1 : 0;
}

// Fills a copy from its file and returns 1 if a whole block was read. The checksum is not tested
// here, so a 1 says nothing about the content.
int AL_SaveCardReadSlot(std::uint8_t* copy) {
    // Cleared up front, so a failed read leaves zeros and not the previous garden.
    std::memset(copy, 0, GardenBlockSize);
    const int slot = copy == GardenBuffers[1].bytes ? 1 : 0;
    // Changes noted for the earlier content of the inactive copy no longer apply once it is read
    // anew.
    if (slot != AL_SaveActiveIndex()) OtherGardenChanged = 0;
    const char* path = AL_GardenFileOf(slot);
    GardenCardSlot& s = AL_CardSlots[slot];
    s.blockSize = 8192;
    PcFileLastStatus = 0;
    if (!s.mounted) CardMount(slot);
    s.dataSize = static_cast<std::int32_t>(GardenBlockSize);
    s.busy = 1;
    auto* buffer = static_cast<std::uint8_t*>(MemCalloc(1, ReadBufferSize, CardSource, 537));
    long got = -1;
    if (buffer) {
        got = GardenFileReadInto(buffer, path);
        // The limit is cast to long because got may be -1. Compared as unsigned, that would count
        // as long enough and copy an empty buffer.
        if (got >= static_cast<long>(BlockEnd)) std::memcpy(copy, buffer + GardenFileBlockAt, GardenBlockSize);
        MemFree(buffer, CardSource, 537);
    }
    const bool ok = got >= static_cast<long>(BlockEnd);
    s.result = ok ? kPcFileOk : kPcFileError;
    s.busy = 0;
    AL_DebugPrint(ok ? "Read %s Start\n" : "Read %s Error\n", path);
    if (!ok) AL_CardUnmount(slot);
    return ok ? 1 : 0;
}

// Set when a record inside the other garden is touched, and cleared when that garden is read again
// or its save starts.
std::int32_t OtherGardenChanged = 0;

// Callers may pass a record from either garden. The address decides, from the other copy's first
// byte up to but not including its end, so records of the active garden are ignored.
void AL_OtherGardenTouched(const std::uint8_t* record) {
    const std::uint8_t* other = AL_SaveGetOther();
    if (record && OtherGardenPresent && record >= other && record < other + GardenBlockSize) OtherGardenChanged = 1;
}

// Writes the other garden back when one is present and has been touched. A 0 can mean that there
// was nothing to do or that the write failed.
int AL_OtherGardenSave() {
    if (!OtherGardenPresent || !OtherGardenChanged) return 0;
    OtherGardenChanged = 0;
    return AL_SaveCardWriteSlot(1 - AL_SaveActiveIndex());
}

// The runtime's save inside the garden: the active copy, and only a garden that
// was loaded or created (a damaged file stays as it is).
std::intptr_t AL_CardSlotHook(std::intptr_t) {
    if (!AL_SaveRequest) return 0;
    return AL_SaveCardWriteSlot(AL_SaveActiveIndex());
}

void AL_CardUnmount(int slot) {
    // Logged just for a mounted slot, so unmounting twice, as a failed write followed by
    // AL_CardExit does, prints once.
    if (AL_CardSlots[slot & 1].mounted) AL_DebugPrint("Unmount slot %1d\n", slot & 1);
    AL_CardSlots[slot & 1].mounted = 0;
}

void AL_CardExit() {
    for (int slot = 0; slot < 2; ++slot) AL_CardUnmount(slot);
    AL_DebugPrint("\nMemoryCard Exit\n");
}
