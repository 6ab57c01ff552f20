/*
 * Loads the cue sheets of a sound bank and selects the descriptor tables that effect ids are
 * looked up in. The built-in tables are computed at compile time; a load puts pointers to them, or
 * to the caller's table, into the shared SeWorkData record. A bank change lowers the cue manager's
 * ready flag, swaps sheets and tables, then raises the flag, except that SeBankClear leaves it
 * down for its callers to raise. SoundInit has to run first, because table and flag writes do
 * nothing while the record or the manager is null.
 */
#include "src/sound/SoundBank.h"

#include "platform/resource/Resource.h"
#include "platform/runix/base/PathResolver.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/sound/EventSeq.h"
#include "src/sound/SoundCue.h"
#include "src/sound/SoundHooks.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr const char* SoundBankSource = "..\\..\\src\\sound\\sound.c";

// The empty-brace initializer zeroes the rows, which also lets the constexpr builders below
// declare a local table and fill it step by step.
template <std::size_t N>
struct SoundBankRows {
    std::array<SeDescriptor, N> rows{};
};

// Priority, flags and distance start at 0, and the builders override single rows afterwards. The
// cue must fit a signed byte: anything above 127 would turn negative and mark the row as one that
// never plays.
constexpr SeDescriptor SoundBankRow(int sheet, int cue) {
    return SeDescriptor{std::uint8_t(sheet), std::int8_t(cue), 0, 0, 0};
}

constexpr SoundBankRows<34> SoundBankSystem0() {
    SoundBankRows<34> t;
    const int tail[] = {50, 20, 29, 21, 22, 32, 23, 24, 25, 33, 34, 26, 35, 36};
    // The first 20 rows use their own number as cue and later rows read the list, so row 20 plays
    // cue 50 and row 28 plays tail[8], cue 25. The list needs exactly 14 entries to reach row 33.
    for (int n = 0; n < 34; ++n) t.rows[n] = SoundBankRow(0, n < 20 ? n : tail[n - 20]);
    for (int n : {0, 1, 2, 18, 28}) t.rows[n].priority = 2, t.rows[n].flags = SeDescAfterClear;
    t.rows[4].priority = 1;
    t.rows[4].flags = SeDescAfterClear;
    for (int n : {3, 6, 29, 30, 31}) t.rows[n].flags = SeDescAfterClear;
    t.rows[20].priority = 2;
    return t;
}

constexpr SoundBankRows<37> SoundBankCommon1() {
    SoundBankRows<37> t;
    const int tail[] = {50, 15, 16, 17, 18, 19, 20, 21, 22, 23, 60, 37, 24, 25, 40, 41, 42, 27, 28, 29, 30, 31};
    // Rows 13 and 14 get cue 0 only as a placeholder and are set just below to cues 30 and 31, the
    // same cues that rows 35 and 36 take from the end of the list.
    for (int n = 0; n < 37; ++n) t.rows[n] = SoundBankRow(1, n < 13 ? n : n < 15 ? 0 : tail[n - 15]);
    t.rows[13].cue = 30;
    t.rows[14].cue = 31;
    t.rows[8].priority = 1;
    t.rows[8].flags = SeDescAfterClear;
    t.rows[21].priority = 2;
    t.rows[25].flags = SeDescDistanceGate;
    t.rows[26].maxDistance = 200;
    return t;
}

constexpr SoundBankRows<38> SoundBankCommon4() {
    SoundBankRows<38> t;
    const int tail[] = {26, 27, 28, 53, 36, 37, 38, 29, 30, 31, 42, 43, 44};
    // Row numbers and cues part at row 25: row 28 plays tail[3], cue 53. The flag and distance
    // lines below index by row, not by cue.
    for (int n = 0; n < 38; ++n) t.rows[n] = SoundBankRow(4, n < 25 ? n : tail[n - 25]);
    for (int n : {8, 13, 16, 28, 29, 30, 33, 35, 36}) t.rows[n].flags = SeDescDistanceGate;
    t.rows[28].maxDistance = 200;
    t.rows[32].maxDistance = 2000;
    t.rows[36].maxDistance = 100;
    return t;
}

constexpr SoundBankRows<9> SoundBankCommon7() {
    SoundBankRows<9> t;
    const int cues[] = {0, 1, 8, 2, 7, 3, 4, 5, 6};
    for (int n = 0; n < 9; ++n) t.rows[n] = SoundBankRow(7, cues[n]);
    t.rows[7].flags = SeDescDistanceGate;
    t.rows[7].maxDistance = 400;
    return t;
}

constexpr SoundBankRows<9> SoundBankMenu() {
    SoundBankRows<9> t;
    const int cues[] = {0, 1, 2, 7, 8, 9, 10, 11, 12};
    for (int n = 0; n < 9; ++n) t.rows[n] = SoundBankRow(1, cues[n]);
    return t;
}

constexpr auto SoundBankSystem0Rows = SoundBankSystem0();
constexpr auto SoundBankCommon1Rows = SoundBankCommon1();
constexpr auto SoundBankCommon4Rows = SoundBankCommon4();
constexpr auto SoundBankCommon7Rows = SoundBankCommon7();
constexpr auto SoundBankMenuRows = SoundBankMenu();
constexpr SeDescriptor SoundBankEventRow[1] = {{4, 100, 0, SeDescLong, 0}};

// Acts only while bit 0 of the level flags is set; it then drops bits 0 and 1 and returns both
// stored levels and the cue manager's level to 0.
void SoundBankLevelReset() {
    SeWork* w = SeWorkData;
    if (!w || !(w->levelFlags & 1)) return;
    w->levelFlags = std::uint8_t(w->levelFlags & ~3);
    w->normalLevel = 0;
    w->pausedLevel = 0;
    if (SoundCueManagerInstance) SoundCueManagerInstance->level = 0.0f;
}

void SoundBankSetReady(int ready) {
    if (SoundCueManagerInstance) SoundCueManagerInstance->ready = std::uint8_t(ready);
}

// Stores the pointer without copying, so a table passed in by a caller has to stay alive until
// another one replaces it.
void SoundBankSetTable(int t, const SeTable* table) {
    if (SeWorkData) SeWorkData->tables[t] = table;
}

// Tables 0 to 3 are left in place, so a load that starts with this keeps the system and common
// effects selected earlier.
void SoundBankClearTables4To7() {
    for (int t = 4; t < 8; ++t) SoundBankSetTable(t, nullptr);
}

// Loads the numbered cue sheets of one bank folder ("MLT" or "MPB").
void SoundBankFolderLoad(const char* folder, const char* bankName) {
    // Playing effects stop even when the name turns out to be null or too short to load.
    SeStopAll();
    if (!bankName) return;
    const std::size_t length = std::strlen(bankName);
    // The last four characters are cut off as the extension, so "menu.mlt" in folder "MLT" becomes
    // "MLT/menu". A name of four characters or fewer would leave no stem.
    if (length <= 4) return;
    const std::string stem(bankName, length - 4);
    const std::string relative = std::string(folder) + "/" + stem;
    // The resolved host path serves only to list the folder; the sheets themselves are loaded by
    // their relative path.
    const std::string host = Runix::Base::ResolvePath(std::string(kResourceRoot) + ResourceRelativeName(relative));

    std::vector<std::string> names;
    std::error_code ec;
    std::filesystem::directory_iterator it(host, ec);
    if (ec) {
        RuntimeDiagnostic("Open CSB files error. (%s)", relative.c_str());
        return;
    }
    for (const auto& entry : it) {
        const std::string name = entry.path().filename().string();
        if (name.size() > 3 && name.compare(name.size() - 3, 3, "csb") == 0) names.push_back(name);
    }
    // Name order, so that the result never depends on how the file system lists them.
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
        // The characters before the extension, read as a decimal number.
        int number = 0;
        const std::size_t digits = name.size() >= 4 ? name.size() - 4 : 0;
        // "12.csb" has two characters before its extension and gives sheet 12; a name without a
        // leading digit gives 0. Stopping once the number reaches 1000 keeps a long run of digits
        // from overflowing the int.
        for (std::size_t i = 0; i < digits && name[i] >= '0' && name[i] <= '9' && number < 1000; ++i)
            number = number * 10 + (name[i] - '0');
        if (number >= SoundCueSheetCount) continue;
        SoundCueSheetLoad(number, (relative + "/" + name).c_str());
    }
    // Only stems starting with e0 or E0 bring a sequence: "e0012.mlt" loads
    // "MLT/e0012/e0012004000.mid", while "e_test.mlt" loads none.
    if (std::strcmp(folder, "MLT") == 0 && stem.size() >= 2 && (stem[0] == 'e' || stem[0] == 'E') && stem[1] == '0')
        SeqFileLoad((relative + "/" + stem + "004000.mid").c_str());
}

} // namespace

// The counts here are written by hand and must match the row counts of the builders above.
const SeTable SeSystemTable0 = {34, SoundBankSystem0Rows.rows.data()};
const SeTable SeCommonTable1 = {37, SoundBankCommon1Rows.rows.data()};
const SeTable SeCommonTable4 = {38, SoundBankCommon4Rows.rows.data()};
const SeTable SeCommonTable7 = {9, SoundBankCommon7Rows.rows.data()};
const SeTable SeMenuTable = {9, SoundBankMenuRows.rows.data()};
const SeTable SeEventTable = {1, SoundBankEventRow};

// Can be called again: the record and the manager are created only when null, while the sequencer,
// the slots and the pause state are set up afresh each time. Ready is raised last, once everything
// exists.
void SoundInit() {
    if (!SeWorkData) SeWorkData = static_cast<SeWork*>(MemCalloc(1, sizeof(SeWork), SoundBankSource, 100));
    if (!SoundCueManagerInstance) {
        SoundCueManagerInstance = new SoundCueManager();
        SoundCueManagerInit(SoundCueManagerInstance);
    }
    SeqClear();
    SeqBufferInit();
    SeReset();
    SoundPaused = false;
    SoundBankSetReady(1);
}

// Effects are stopped while the manager and the record still exist. Both pointers end up null, so
// a later SoundInit builds them anew.
void SoundShutdown() {
    SeStopAll();
    if (SoundCueManagerInstance) {
        SoundCueManagerEnd(SoundCueManagerInstance);
        delete SoundCueManagerInstance;
        SoundCueManagerInstance = nullptr;
    }
    SeqBufferFree();
    if (SeWorkData) MemFree(SeWorkData, SoundBankSource, 120);
    SeWorkData = nullptr;
    SoundPaused = false;
}

void SeBankFileLoad(const char* bankName) { SoundBankFolderLoad("MLT", bankName); }

void SeVoiceBankFileLoad(const char* bankName) { SoundBankFolderLoad("MPB", bankName); }

// Replaces the bank-dependent tables 4, 5 and 7 and leaves table 6 null. With a null name tables 4
// to 7 all stay null, yet the ready flag is still raised.
void SeBankLoad(const char* bankName, const SeTable* table5) {
    SoundBankSetReady(0);
    SoundBankClearTables4To7();
    SeSlotsClear();
    if (bankName) {
        SeBankFileLoad(bankName);
        SoundBankSetTable(4, &SeCommonTable4);
        SoundBankSetTable(7, &SeCommonTable7);
        SoundBankSetTable(5, table5);
    }
    SoundPaused = false;
    SoundBankSetReady(1);
}

void SeBankLoadWithVoices(const char* bankName, const SeTable* table5, int voiceVariant) {
    SeBankLoad(bankName, table5);
    // SeBankLoad has just raised the flag, so it is lowered again while the hook runs.
    SoundBankSetReady(0);
    if (PlayerCharacter[0] >= 0) {
        SeCharacterBanksHook(1, voiceVariant);
        SoundBankSetReady(1);
    }
}

void SeBankLoadEvent(const char* eventBankName) {
    SeStopAll();
    SoundBankLevelReset();
    SoundBankSetReady(0);
    SoundBankClearTables4To7();
    SeSlotsClear();
    if (eventBankName) {
        // A lowercase e as first letter also brings in the shared "e_test" sheets, loaded ahead of
        // the event's own, and the system table. For other names table 0 stays as it was.
        if (eventBankName[0] == 'e') {
            SeBankFileLoad("e_test.mlt");
            SoundBankSetTable(0, &SeSystemTable0);
        }
        SeBankFileLoad(eventBankName);
        // Effect id 0 has top bits 0, which select table 5, and row 0, so it resolves to sheet 4,
        // cue 100.
        SoundBankSetTable(5, &SeEventTable);
    }
    SoundPaused = false;
    SoundBankSetReady(1);
}

// Goes further than SeBankLoad: it also resets the levels, calls SeReset and selects tables 0 and
// 1, so it does not depend on an earlier load for the system and common effects.
void SeBankLoadFull(const char* bankName, const SeTable* table5) {
    SeStopAll();
    SeStopAll();
    SoundBankLevelReset();
    SoundBankSetReady(0);
    SeReset();
    if (bankName) {
        SeBankFileLoad(bankName);
        SoundBankSetTable(0, &SeSystemTable0);
        SoundBankSetTable(1, &SeCommonTable1);
        SoundBankSetTable(4, &SeCommonTable4);
        SoundBankSetTable(7, &SeCommonTable7);
        SoundBankSetTable(5, table5);
    }
    SoundPaused = false;
    SoundBankSetReady(1);
}

// Leaves the ready flag at 0; whoever calls this has to raise it after putting new tables in
// place, as SeBankMenu and SeBankStage do.
void SeBankClear() {
    SeStopAll();
    SoundBankLevelReset();
    SoundBankSetReady(0);
    SeReset();
    SoundPaused = false;
}

void SeBankMenu() {
    SeBankClear();
    SeBankFileLoad("menu.mlt");
    SoundBankSetTable(0, &SeSystemTable0);
    // With the menu rows as table 5, effect id 3 plays sheet 1, cue 7.
    SoundBankSetTable(5, &SeMenuTable);
    SoundBankSetReady(1);
}

void SeBankStage() {
    const int stage = StageNumber;
    // Stages 70 to 79 and 90 upwards return before anything is touched, so the current bank keeps
    // playing; 80 to 89 go on.
    if (stage >= 90 || (stage >= 70 && stage <= 79)) return;
    SeBankClear();
    SeCharacterBanksHook(0, 0);
    SoundBankSetTable(0, &SeSystemTable0);
    SoundBankSetTable(1, &SeCommonTable1);
    SoundBankSetReady(1);
}

// Reads from the "MPB" folder and replaces table 5 alone; the other tables keep their pointers,
// and a null name keeps table 5 too.
void SeVoiceBankLoad(const char* bankName, const SeTable* table5) {
    SeStopAll();
    SoundBankSetReady(0);
    SeSlotsClear();
    if (bankName) {
        SeVoiceBankFileLoad(bankName);
        SoundBankSetTable(5, table5);
    }
    SoundPaused = false;
    SoundBankSetReady(1);
}
