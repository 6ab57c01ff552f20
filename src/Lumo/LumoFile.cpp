// The garden file: the file image of a GardenBuffer copy, and first versions of
// the load and save confirmation tasks and the memory-card routines. The tasks
// keep their states and outcomes; their warning windows belong to the garden's
// message windows, so until those land each outcome is one diagnostic.
//
// Both copies and both main save slots use the one garden file, as the game
// always has: a second garden is only ever read from it for comparison, and
// the garden ids (distinct per garden) keep that comparison honest.
#include "src/Lumo/Lumo.h"

#include "platform/runix/base/PathResolver.h"
#include "src/card/Card.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"

#include <cstdio>
#include <cstring>
#include <vector>

std::int32_t AL_LoadRunning = 0, AL_SaveRunning = 0, AL_SaveRequest = 0, AL_NewFileFlag = 0;
GardenCardSlot AL_CardSlots[2];

namespace {

constexpr std::size_t TitleField = 32, IconBlockAt = 64, IconBlockSize = 12288;

bool GardenFileWrite(const std::uint8_t* copy) {
    std::vector<std::uint8_t> image(GardenFileSize, 0);
    AL_CardMakeImage(image.data(), copy);
    SaveStatus = 1;
    const bool ok = Runix::Base::WriteFileAtomic(Runix::Base::ResolvePathForChange(GardenFileName), image.data(),
                                                 image.size());
    SaveStatus = 0;
    if (!ok) RuntimeDiagnostic("%s: the garden could not be written.\n", GardenFileName);
    return ok;
}

// 1 read (copy filled from the file's block), 0 no file, -1 unreadable.
int GardenFileRead(std::uint8_t* copy) {
    std::FILE* file = Runix::Base::OpenFile(GardenFileName, "rb");
    if (!file) return 0;
    std::vector<std::uint8_t> buffer(GardenFileReadSize, 0);
    const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), file);
    std::fclose(file);
    (void)got; // a short file reads as far as it goes, the rest stays zero
    std::memcpy(copy, buffer.data() + GardenFileBlockAt, GardenBlockSize);
    return 1;
}

void LoadTaskExec(Task* task) {
    std::uint8_t* active = AL_SaveGetActive();
    AL_SaveNewGarden();
    if (SaveSlotSelected == 0 || SaveSlotSelected == 1) {
        const int read = GardenFileRead(active);
        if (read == 1) {
            AL_NewFileFlag = 0;
            if (AL_SaveCheckChecksum(active)) {
                AL_SaveSanitize(active, GardenFileName);
                AL_SaveRequest = 1;
            } else {
                AL_DebugPrint("load error : crc\n");
                RuntimeDiagnostic("%s: the garden file is damaged; a new garden is played and not saved.\n",
                                  GardenFileName);
            }
        } else {
            AL_NewFileFlag = 1;
            AL_SaveNewGarden();
            AL_SaveStampChecksum(active);
            if (GardenFileWrite(active)) AL_SaveRequest = 1;
        }
    }
    task->exec = TaskMarkFree;
}

void LoadTaskDestructor(Task*) {
    if (!AL_SaveRequest) AL_SaveNewGarden();
    SaveStatus = 0;
    AL_LoadRunning = 0;
}

void SaveTaskExec(Task* task) {
    std::uint8_t* active = AL_SaveGetActive();
    AL_SaveStampChecksum(active);
    if (!GardenFileWrite(active)) AL_DebugPrint("save error : save 0\n");
    task->exec = TaskMarkFree;
}

void SaveTaskDestructor(Task* task) {
    AL_DebugPrint("al_confirmsave:FDest()\n");
    AL_AlwaysRunRemove(task);
    SaveStatus = 0;
    AL_SaveRunning = 0;
}

} // namespace

void AL_CardMakeImage(std::uint8_t* image, const std::uint8_t* copy) {
    std::memset(image, 0, GardenFileSize);
    std::memset(image, ' ', 2 * TitleField);
    std::memcpy(image, "TAVIK ODYSSA 2 BATTLE", 21);
    std::memcpy(image + TitleField, "LUMO GARDEN DATA", 16);
    // The icon block is the program's own (no reader looks at it): left blank.
    (void)IconBlockAt;
    (void)IconBlockSize;
    std::memcpy(image + GardenFileBlockAt, copy, GardenBlockSize);
}

void AL_ConfirmLoadStart() {
    if (AL_LoadRunning) return;
    AL_LoadRunning = 1;
    AL_SaveRequest = 0;
    Task* task = TaskCreate(2, LoadTaskExec, "FExec");
    if (!task) {
        AL_LoadRunning = 0;
        return;
    }
    task->destructor = LoadTaskDestructor;
}

void AL_ConfirmSaveStart() {
    if (AL_SaveRunning) return;
    AL_SaveRunning = 1;
    Task* task = TaskCreate(2, SaveTaskExec, "FExec");
    if (!task) {
        AL_SaveRunning = 0;
        return;
    }
    task->destructor = SaveTaskDestructor;
    AL_AlwaysRunAdd(task);
}

int AL_SaveCardWriteSlot(int slot) {
    AL_SaveDataFinish();
    GardenCardSlot& s = AL_CardSlots[slot & 1];
    s.blockSize = 8192;
    s.mounted = 1;
    s.busy = 1;
    s.dataSize = static_cast<std::int32_t>(GardenBlockSize);
    const bool ok = GardenFileWrite(GardenBuffers[slot & 1].bytes);
    s.result = ok ? 0 : -4;
    s.busy = 0;
    if (!ok) AL_CardUnmount(slot & 1);
    return ok ? 1 : 0;
}

int AL_SaveCardReadSlot(std::uint8_t* copy) {
    std::memset(copy, 0, GardenBlockSize);
    return GardenFileRead(copy) == 1 ? 1 : 0;
}

// The runtime's save inside the garden writes the active copy.
std::intptr_t AL_CardSlotHook(std::intptr_t) { return AL_SaveCardWriteSlot(AL_SaveActiveIndex()); }

void AL_CardUnmount(int slot) {
    if (AL_CardSlots[slot & 1].mounted) AL_DebugPrint("Unmount slot %1d\n", slot & 1);
    AL_CardSlots[slot & 1].mounted = 0;
}

void AL_CardExit() {
    for (int slot = 0; slot < 2; ++slot) AL_CardUnmount(slot);
    AL_DebugPrint("\nMemoryCard Exit\n");
}
