// The save-data screen (screens 9 and 24): the game's save files listed in
// the file select, a new file created, a file loaded or deleted, and the way
// back to the title or the options. Files "TAVIK2B__S01" to "...S10" are the
// player's; "...S00" is the working file a new game uses before it is saved.
#include "src/FrontEndInternal.h"

#include "graphics/kw/KwMisc.h"
#include "platform/loading/Loading.h"
#include "platform/resource/PcFile.h"
#include "platform/runix/base/PathResolver.h"
#include "src/adx/Bgm.h"
#include "src/card/Card.h"
#include "src/main_gc/Game.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/sound/SoundCue.h"
#include "src/task/Task.h"
#include "src/Text/Message.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

SaveDataValues SaveData = {0, 0, 0, 1, 0.0, 0, 0};

namespace {

constexpr const char* SaveDataFolder = "./resource/gd_PC/SAVEDATA";
constexpr int SaveDataFileCount = 11;
constexpr double SaveDataCardWaitMs = 1000.0;
constexpr int SaveDataErrorFrames = 60;

// The readers and writers use the file the save path points to: the first
// path buffer, named by its file number.
void SaveDataUseFile(int number) {
    SaveFileName(number);
    SavePath = SaveFilePathS();
}

// The save path names one file number; the scan and the operations change it
// and give it back.
int SaveDataPathNumber() {
    const char* path = SaveFilePathS();
    const std::size_t length = std::strlen(path);
    return length >= 2 ? std::atoi(path + length - 2) : 1;
}

// A folder that is there but cannot be listed (not a folder, no rights) is a
// failed scan; a missing folder holds no files (the first save makes it).
bool SaveDataFolderReadable() {
    const std::filesystem::path folder = Runix::Base::ResolvePath(SaveDataFolder);
    std::error_code error;
    if (!std::filesystem::exists(folder, error)) return !error;
    if (!std::filesystem::is_directory(folder, error)) return false;
    std::filesystem::directory_iterator listing(folder, error);
    return !error;
}

FileEntry SaveDataEntryOf(const SaveBlock& block, int number) {
    FileEntry entry{};
    const std::uint32_t frames = block.totalPlayTime;
    entry.lastStage = static_cast<std::int8_t>(block.lastStage);
    entry.lastCharacter = static_cast<std::int8_t>(block.lastCharacter);
    entry.emblems = block.emblemCount;
    entry.fileNumber = static_cast<std::uint8_t>(number);
    entry.hours = static_cast<std::int32_t>(frames / 216000u);
    entry.minutes = static_cast<std::int32_t>((frames % 216000u) / 3600u);
    entry.seconds = static_cast<std::int32_t>((frames % 3600u) / 60u);
    entry.saveWord = block.checksum;
    return entry;
}

// The slot of the file under the cursor (-1 on the new-file row).
int SaveDataCursorSlot() {
    const FileSelectBlock& f = FileSelectState;
    if (f.newRowSelected || f.cursor < 0 || f.cursor >= f.fileCount || f.cursor >= SaveDataFileCount) return -1;
    return f.entries[f.cursor].fileNumber;
}

void SaveDataPanels(int list, int confirm) {
    FileSelectState.cardShown = FileSelectState.cardInput = list;
    FileSelectState.questionShown = FileSelectState.questionInput = confirm;
}

void SaveDataCursorTo(int row) {
    FileSelectBlock& f = FileSelectState;
    f.cursor = static_cast<std::int8_t>(row);
    f.newRowSelected = row >= f.fileCount ? 1 : 0;
}

// No file read: the game goes on without one, its saves kept in the working file.
void SaveDataPlayWithoutFile() {
    SaveSlotSelected = -2;
    SaveDataUseFile(0);
    SaveBlockNew();
}

void SaveDataLeaveFromList() {
    SaveData.listReady = 0;
    MenuSubState = 1;
}

void SaveDataStateList() {
    FileSelectBlock& f = FileSelectState;
    const std::uint32_t pressed = MenuPressed[0];
    if (f.message != 705) f.message = 25;
    if (SaveListChanged()) {
        MenuSubState = 16;
        return;
    }
    if (pressed & MenuPressAccept) {
        if (!f.newRowSelected) {
            f.cursorShown = 0;
            SaveDataPanels(f.cardShown, 1);
            f.questionKind = static_cast<std::int8_t>(f.entries[f.cursor].damaged ? 1 : 0);
            f.answer = 1;
            MenuSubState = f.entries[f.cursor].damaged ? 6 : 5;
            MenuSound(MenuSeAccept);
            f.message = -1;
            MenuVoicePlay(16);
            return;
        }
        SaveData.listReady = 1;
        if (f.canCreate) {
            SaveData.startMs = FrontEndClockMs();
            VoiceLanguage = TextLanguage != 0 ? 1 : VoiceLanguage;
            MenuSubState = 12;
            f.message = -1;
        } else {
            if (f.full) f.message = 705;
            MenuSound(MenuSeRefused);
        }
        return;
    }
    const int last = f.fileCount - 1;
    int row = f.newRowSelected ? f.fileCount : f.cursor;
    if (pressed & PadUp) {
        if (f.newRowSelected || row == 0) return;
        --row;
    } else if (pressed & PadDown) {
        if (f.newRowSelected) {
            if (f.fileCount == 0) return;
            row = last;
        } else {
            row = row == last ? f.fileCount : row + 1;
        }
    } else if ((pressed & PadB) && SaveData.openedFrom == 6) {
        f.cursorShown = 0;
        MenuSound(MenuSeBack);
        SaveDataLeaveFromList();
        f.message = 23;
        return;
    } else {
        return;
    }
    SaveDataCursorTo(row);
    MenuSound(MenuSeMove);
    f.message = 25;
}

// Back to the list from a question.
void SaveDataQuestionClose() {
    FileSelectState.cursorShown = 1;
    SaveDataPanels(FileSelectState.cardShown, 0);
    MenuSubState = 3;
}

void SaveDataAnswerMove(int count) {
    FileSelectBlock& f = FileSelectState;
    const std::uint32_t pressed = MenuPressed[0];
    if ((pressed & PadLeft) && f.answer > 0) {
        --f.answer;
        MenuSound(MenuSeMove);
    } else if ((pressed & PadRight) && f.answer < count - 1) {
        ++f.answer;
        MenuSound(MenuSeMove);
    }
}

void SaveDataStateLoadQuestion() {
    FileSelectBlock& f = FileSelectState;
    const std::uint32_t pressed = MenuPressed[0];
    f.message = 27;
    SaveDataAnswerMove(3);
    if (pressed & MenuPressAccept) {
        switch (f.answer) {
        case 0:
            MenuSound(MenuSeAccept);
            SaveData.startMs = FrontEndClockMs();
            CardIndicatorShow(2);
            MenuSubState = 13;
            break;
        case 2:
            f.questionKind = 1;
            f.answer = 1;
            MenuSubState = 6;
            break;
        default:
            MenuSound(MenuSeBack);
            SaveDataQuestionClose();
            break;
        }
    } else if (pressed & PadB) {
        MenuSound(MenuSeBack);
        SaveDataQuestionClose();
    }
}

void SaveDataStateDeleteQuestion() {
    FileSelectBlock& f = FileSelectState;
    const std::uint32_t pressed = MenuPressed[0];
    f.message = f.entries[f.cursor].damaged ? 707 : 28;
    SaveDataAnswerMove(2);
    if ((pressed & MenuPressAccept) && f.answer == 0) {
        MenuSound(MenuSeAccept);
        SaveData.startMs = FrontEndClockMs();
        CardIndicatorShow(1);
        MenuSubState = 15;
    } else if ((pressed & MenuPressAccept) || (pressed & PadB)) {
        MenuSound(MenuSeBack);
        SaveDataQuestionClose();
    }
}

bool SaveDataWaited() { return FrontEndClockMs() - SaveData.startMs >= SaveDataCardWaitMs; }

// After a file was made, loaded or deleted the menus start afresh.
void SaveDataDone() {
    if (SaveData.openedFrom == 6) SaveDataPanels(0, 0);
    MenuStateResetAll();
}

void SaveDataError() {
    SaveData.errorDelay = SaveDataErrorFrames;
    MenuSubState = 14;
}

void SaveDataStateCreate() {
    if (!SaveDataWaited()) return;
    MenuSound(MenuSeAccept);
    if (!SaveNewFile()) {
        SaveDataError();
        return;
    }
    MenuSubState = 10;
    SaveDataDone();
}

// A file that changed or broke between the scan and the load is refused and the
// list read again: the game never goes on with a block that was not read.
void SaveDataStateLoad() {
    if (!SaveDataWaited()) return;
    const int slot = SaveDataCursorSlot();
    SaveStatus = 0;
    const std::int32_t previousSlot = SaveSlotSelected;
    const int previousNumber = SaveDataPathNumber();
    int result = 0;
    if (slot >= 0) {
        SaveSlotSelected = slot;
        SaveDataUseFile(slot);
        result = SaveBlockApply(0);
    }
    if (result != 1) {
        RuntimeDiagnostic("Save file %02d could not be read; the list is read again.\n", slot);
        SaveSlotSelected = previousSlot;
        SaveDataUseFile(previousNumber);
        MenuSound(MenuSeRefused);
        SaveDataPanels(0, 0);
        MenuSubState = 16;
        return;
    }
    MenuSubState = 10;
    SoundMonoApply();
    SaveDataDone();
}

void SaveDataStateDelete() {
    if (!SaveDataWaited()) return;
    const int slot = SaveDataCursorSlot();
    const int previousNumber = SaveDataPathNumber();
    SaveDataUseFile(slot < 0 ? 0 : slot);
    if (slot < 0 || PcFileDelete(SaveFilePathS()) != kPcFileOk) {
        SaveDataUseFile(previousNumber);
        SaveDataError();
        return;
    }
    SaveStatus = 0;
    MenuSubState = 9;
    SaveDataPlayWithoutFile();
    SoundMonoApply();
    MenuStateResetAll();
    FileSelectState.head.shown = 0;
}

} // namespace

bool SaveFilesScan(SaveScanRecord* record) {
    std::memset(record, 0, sizeof *record);
    const std::int32_t slot = SaveSlotSelected;
    const int number = SaveDataPathNumber();
    const bool readable = SaveDataFolderReadable();
    int valid = 0;
    for (int n = 0; readable && n < SaveDataFileCount; ++n) {
        SaveDataUseFile(n);
        if (!Runix::Base::PathEntryExists(SaveFilePathS())) {
            if (n > 0) ++record->freeNumbered;
            continue;
        }
        FileEntry& entry = record->entries[record->count++];
        if (SaveBlockApply(7) == 1) {
            entry = SaveDataEntryOf(SaveBlockLive, n);
            // The working file is not one of the ten the player keeps.
            if (n > 0) ++valid;
        } else {
            entry = {};
            entry.damaged = 1;
            entry.fileNumber = static_cast<std::uint8_t>(n);
        }
    }
    SaveSlotSelected = slot;
    SaveDataUseFile(number);
    record->drawn = 299;
    record->room = 225;
    record->full = valid == 10 ? 1 : 0;
    record->nine = 9;
    record->result = readable ? 1 : 0;
    return readable;
}

std::int32_t SaveListRefresh() {
    FileSelectBlock& f = FileSelectState;
    SaveScanRecord record;
    SaveBlockCapture();
    const bool scanned = SaveFilesScan(&record);
    SaveData.scanResult = record.result;
    if (!scanned) {
        f.listShown = 0;
        SaveBlockRestore();
        return 0;
    }
    f.cursor = 0;
    f.fileCount = record.count;
    f.room = static_cast<std::uint16_t>(record.room);
    f.drawn = static_cast<std::uint16_t>(record.drawn);
    f.full = static_cast<std::int8_t>(record.full);
    f.canCreate = (!record.full && record.freeNumbered > 0 && record.room >= 3) ? 1 : 0;
    f.newRowSelected = f.fileCount == 0 ? 1 : 0;
    std::memcpy(f.entries, record.entries, sizeof f.entries);
    f.listShown = 1;
    SaveBlockRestore();
    return 1;
}

std::int32_t SaveListChanged() {
    if (++SaveData.scanCounter % 10 != 0) return 0;
    const FileSelectBlock& f = FileSelectState;
    const std::int32_t loading = NowLoadingMode;
    const std::int32_t suppress[2] = {MenuPromptSuppress, MenuPromptSuppressPair};
    NowLoadingMode = 0;
    SaveBlockCapture();
    SaveScanRecord record;
    bool changed = !SaveFilesScan(&record) || record.count != f.fileCount;
    for (int i = 0; !changed && i < SaveDataFileCount; ++i)
        changed = record.entries[i].damaged != f.entries[i].damaged ||
                  record.entries[i].saveWord != f.entries[i].saveWord ||
                  record.entries[i].fileNumber != f.entries[i].fileNumber;
    SaveBlockRestore();
    NowLoadingMode = loading;
    MenuPromptSuppress = suppress[0];
    MenuPromptSuppressPair = suppress[1];
    return changed ? 1 : 0;
}

// A new game in the first free file among 01 to 10. 0 when there is none or
// the file could not be written: no file is shown as made that is not on disk.
std::int32_t SaveNewFile() {
    int free = 0;
    for (int n = 1; n < SaveDataFileCount && !free; ++n) {
        SaveDataUseFile(n);
        if (!Runix::Base::PathEntryExists(SaveFilePathS())) free = n;
    }
    if (!free) {
        SaveDataPlayWithoutFile();
        return 0;
    }
    SaveSlotSelected = free;
    SaveDataUseFile(free);
    SaveBlockNew();
    if (SaveGameBuild() != 1) {
        RuntimeDiagnostic("Save file %02d could not be written.\n", free);
        SaveDataPlayWithoutFile();
        return 0;
    }
    return 1;
}

void SaveDataScreenEnter() {
    MenuSubState = 0;
    StorageWarningCode = 0;
    FileSelectState.message = -1;
    ButtonPromptsOn = 1;
    MessageBoxTextsMake();
}

void SaveDataLeave() {
    if (MusicWork && MusicWork->player) StreamStop(0);
    if (BgmTask) TaskFree(BgmTask);
    BgmTaskCreate();
    FileSelectBlock& f = FileSelectState;
    f.head.shown = 0;
    f.head.inputOn = 0;
    // The file list's help line goes with it: its display draws the line whenever
    // one is set, so a line left behind would sit under every later screen's own.
    f.message = -1;
    MessageTextsLoad();
    if (SaveData.openedFrom == 6) {
        MenuScreenId = 6;
        MenuSubState = 1;
        OptionsReturnFromSaveData();
        BgmSetName("advsng_3.adx");
        BgmPlay();
        return;
    }
    ScreenEffectLoadBackdrop(1);
    MenuScreenId = 0;
    MenuSubState = 4;
}

std::int32_t SaveDataUpdate() {
    FileSelectBlock& f = FileSelectState;
    // A card (device) that came or went starts the screen again on a fresh list;
    // the change is taken every frame so that an old one never restarts it later.
    if (CheckDeviceStatusChanged() && MenuSubState != 0 && MenuSubState != 14) {
        SaveDataPanels(0, 0);
        SaveDataScreenEnter();
        SaveListRefresh();
    }
    switch (MenuSubState) {
    case 0:
        SaveDataPanels(0, 0);
        f.head.shown = 1;
        f.listShown = 1;
        MenuSubState = 1;
        break;
    case 1:
        SaveDataPanels(0, 0);
        f.cursorShown = 0;
        SaveData.scanResult = -1;
        MenuSubState = 2;
        [[fallthrough]];
    case 2:
        SaveRetryFlag = 0;
        if (SaveData.listReady == 0) {
            SaveData.listReady = 1;
            f.message = -1;
            if (SaveData.openedFrom == 0) {
                if (SaveSlotSelected >= 0) CardSlotReset(SaveSlotSelected);
                SaveDataPlayWithoutFile();
            }
            MenuSound(MenuSeBack);
            SaveDataLeave();
            break;
        }
        CardSlotReset(0);
        SaveListRefresh();
        if (SaveData.scanResult == 1) SaveDataPanels(1, 0);
        if (f.listShown && (f.canCreate || f.fileCount > 0)) {
            MenuSound(MenuSeAccept);
            MenuVoicePlay(12);
            f.cursorShown = 1;
            SaveDataCursorTo(0);
            MenuSubState = 3;
        } else if (MenuPressed[0] & PadB) {
            // A folder that cannot be read leaves a way back: the game goes on
            // without a file, as it does when the list is left.
            SaveDataLeaveFromList();
        } else if (MenuPressed[0] & MenuPressAccept) {
            MenuSound(MenuSeRefused);
        }
        break;
    case 3: SaveDataStateList(); break;
    case 5: SaveDataStateLoadQuestion(); break;
    case 6: SaveDataStateDeleteQuestion(); break;
    case 9:
        f.listShown = 0;
        f.cursorShown = 0;
        SaveDataPanels(f.cardShown, 0);
        MenuSubState = 0;
        SaveListRefresh();
        f.head.shown = 0;
        break;
    case 10: SaveDataLeave(); break;
    case 12: SaveDataStateCreate(); break;
    case 13: SaveDataStateLoad(); break;
    case 14:
        if (--SaveData.errorDelay <= 0) {
            SaveStatus = 0;
            SaveDataPanels(0, 0);
            SaveDataScreenEnter();
            SaveListRefresh();
        }
        break;
    case 15: SaveDataStateDelete(); break;
    case 16:
        f.message = -1;
        MenuSubState = 0;
        break;
    default: break;
    }
    return 0;
}
