/*
 * Finds modules by name and makes one current. A name becomes a row index that runs over the
 * module table and then the spare row, and the same index finds the entry that ModuleRegister
 * filled. ModuleLoad sets the current row and calls its select, which picks up the registration
 * through ModuleSelectingRow; ModuleUnload later runs the record's end and then the row's epilog.
 * Modules must therefore be registered before they are loaded. StageModuleLoad sits on top,
 * turning the stage number into a name and preparing demo input.
 */
#include "src/main_gc/Game.h"

#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"

#include <cstdio>
#include <cstring>

ModuleRecord* CurrentModuleRecord = nullptr;
const ModuleTableRow* CurrentModuleRow = nullptr;

namespace {

void ModuleRowSelect();
void ModuleRowEpilog();

// Holds borrowed pointers, so a registered record must stay alive until it is unregistered and no
// longer current. An entry with neither record nor select counts as not registered, even if it has
// an epilog.
struct ModuleRegistration {
    ModuleRecord* record;
    void (*select)();
    void (*epilog)();
};

// Stage 02 is no stage of the game and has no row in its table (stages below
// it load as the garden); its row, kept apart from the table, is the row tests
// put their own stage module on, so no test ever stands in for a real stage.
constexpr int ModuleSpareRowCount = 1;
const ModuleTableRow ModuleSpareRows[ModuleSpareRowCount] = {
    {"stg02", ModuleRowSelect, ModuleRowEpilog},
};

// Indexed like ModuleRowAt: 0 to 76 are the table's rows and 77 is the spare "stg02".
ModuleRegistration ModuleRegistrations[ModuleTableRowCount + ModuleSpareRowCount] = {};
// Tells the shared select which row it is working for, since the function takes no argument. It is
// -1 except while ModuleLoad is calling select.
int ModuleSelectingRow = -1;
int ModuleLoadingMode = ModuleFixedArea;

// Every row's select: the registered select, else the registered record made current.
void ModuleRowSelect() {
    if (ModuleSelectingRow < 0) return;
    const ModuleRegistration& entry = ModuleRegistrations[ModuleSelectingRow];
    // A registered select takes precedence: the registered record is then not made current here,
    // so the select has to call ModuleRecordSet itself.
    if (entry.select) {
        entry.select();
    } else if (entry.record) {
        ModuleRecordSet(entry.record);
    }
}

const ModuleTableRow& ModuleRowAt(int row) {
    return row < ModuleTableRowCount ? ModuleTable[row] : ModuleSpareRows[row - ModuleTableRowCount];
}

// The inverse of ModuleRowAt. A pointer outside ModuleTable is taken to lie in the spare rows
// without a check, so pass only rows from these two arrays.
int ModuleRowOf(const ModuleTableRow* row) {
    if (row >= ModuleTable && row < ModuleTable + ModuleTableRowCount) return static_cast<int>(row - ModuleTable);
    return ModuleTableRowCount + static_cast<int>(row - ModuleSpareRows);
}

void ModuleRowEpilog() {
    if (!CurrentModuleRow) return;
    // Works from CurrentModuleRow because ModuleSelectingRow is already back to -1 by unload time.
    // The epilog is looked up now, so unregistering a loaded module means its epilog no longer
    // runs.
    const ModuleRegistration& entry = ModuleRegistrations[ModuleRowOf(CurrentModuleRow)];
    if (entry.epilog) entry.epilog();
}

int ModuleRowIndex(const char* name) {
    if (!name) return -1;
    for (int i = 0; i < ModuleTableRowCount + ModuleSpareRowCount; ++i) {
        if (std::strcmp(ModuleRowAt(i).name, name) == 0) return i;
    }
    return -1;
}

} // namespace

#define MODULE_ROW(text) {text, ModuleRowSelect, ModuleRowEpilog}
// Lookup is by name, so the order only decides the indexes. The list must fill the declared count:
// a missing entry would leave a null name for strcmp in ModuleRowIndex.
const ModuleTableRow ModuleTable[ModuleTableRowCount] = {
    MODULE_ROW("ADVERTISE"), MODULE_ROW("boss_stompor"), MODULE_ROW("boss_scorchel"), MODULE_ROW("boss_mrvk"),
    MODULE_ROW("boss_gloomsby"), MODULE_ROW("boss_titanox"), MODULE_ROW("boss_titanoxE"), MODULE_ROW("boss_last1"),
    MODULE_ROW("boss_last2"), MODULE_ROW("cart"), MODULE_ROW("lumo_karate"), MODULE_ROW("lumo_race"),
    MODULE_ROW("LUMOMAIN"), MODULE_ROW("EVENT"), MODULE_ROW("ENDING"), MODULE_ROW("EMBLEMGET"),
    MODULE_ROW("MCWARN"), MODULE_ROW("OTHERPRINT"), MODULE_ROW("TITLE"), MODULE_ROW("stg00"),
    MODULE_ROW("stg03"), MODULE_ROW("stg04"), MODULE_ROW("stg05"), MODULE_ROW("stg06"), MODULE_ROW("stg07"),
    MODULE_ROW("stg08"), MODULE_ROW("stg09"), MODULE_ROW("stg10"), MODULE_ROW("stg11"), MODULE_ROW("stg12"),
    MODULE_ROW("stg13"), MODULE_ROW("stg14"), MODULE_ROW("stg15"), MODULE_ROW("stg16"), MODULE_ROW("stg17"),
    MODULE_ROW("stg18"), MODULE_ROW("stg19"), MODULE_ROW("stg20"), MODULE_ROW("stg21"), MODULE_ROW("stg22"),
    MODULE_ROW("stg23"), MODULE_ROW("stg24"), MODULE_ROW("stg25"), MODULE_ROW("stg26"), MODULE_ROW("stg27"),
    MODULE_ROW("stg28"), MODULE_ROW("stg29"), MODULE_ROW("stg30"), MODULE_ROW("stg31"), MODULE_ROW("stg32"),
    MODULE_ROW("stg33"), MODULE_ROW("stg34"), MODULE_ROW("stg35"), MODULE_ROW("stg36"), MODULE_ROW("stg37"),
    MODULE_ROW("stg38"), MODULE_ROW("stg39"), MODULE_ROW("stg40"), MODULE_ROW("stg41"), MODULE_ROW("stg42"),
    MODULE_ROW("stg43"), MODULE_ROW("stg44"), MODULE_ROW("stg45"), MODULE_ROW("stg46"), MODULE_ROW("stg47"),
    MODULE_ROW("stg48"), MODULE_ROW("stg49"), MODULE_ROW("stg50"), MODULE_ROW("stg51"), MODULE_ROW("stg52"),
    MODULE_ROW("stg53"), MODULE_ROW("stg54"), MODULE_ROW("stg55"), MODULE_ROW("stg56"), MODULE_ROW("stg57"),
    MODULE_ROW("stg58"), MODULE_ROW("stg59"),
};
#undef MODULE_ROW

bool ModuleRegister(const char* name, ModuleRecord* record, void (*select)(), void (*epilog)()) {
    const int row = ModuleRowIndex(name);
    if (row < 0) return false;
    ModuleRegistrations[row] = {record, select, epilog};
    return true;
}

void ModuleUnregister(const char* name) {
    const int row = ModuleRowIndex(name);
    if (row >= 0) ModuleRegistrations[row] = {};
}

// "stg05" gives "stg05D.REL" and "LUMOMAIN" gives "LUMOMAIN.REL". A name too long for size is cut
// short but still terminated.
void ModuleFileName(char* out, int size, const char* name) {
    std::snprintf(out, static_cast<std::size_t>(size), "%s%s.REL", name,
                  std::strcmp(name, "LUMOMAIN") == 0 ? "" : "D");
}

void ModuleRecordSet(ModuleRecord* record) { CurrentModuleRecord = record; }

int ModuleLoad(int mode, const char* name) {
    ModuleLoadingMode = mode;
    CurrentModuleRecord = nullptr;
    // With the row cleared too, an unload after a failed load runs neither an end nor an epilog.
    // The previous module is not ended here, so unload it first.
    CurrentModuleRow = nullptr;
    const int row = ModuleRowIndex(name);
    if (row < 0) {
        RuntimeDiagnostic("Module %s is not in the module table.\n", name ? name : "(null)");
        return 0;
    }
    const ModuleRegistration& entry = ModuleRegistrations[row];
    if (!entry.record && !entry.select) {
        RuntimeDiagnostic("Module %s is not built into this program.\n", name);
        return 0;
    }
    // Set before the call, so a module's own select can already read its row.
    CurrentModuleRow = &ModuleRowAt(row);
    ModuleSelectingRow = row;
    CurrentModuleRow->select();
    ModuleSelectingRow = -1;
    return 1;
}

void ModuleUnload() {
    // The end function runs while the row is still current, before the epilog. The record stays
    // set afterwards, so a second unload would call end again.
    if (CurrentModuleRecord && CurrentModuleRecord->end) CurrentModuleRecord->end();
    if (CurrentModuleRow) {
        CurrentModuleRow->epilog();
        CurrentModuleRow = nullptr;
    }
    // Compiled-in modules own no image or BSS blocks: nothing to free in either mode.
    (void)ModuleLoadingMode;
}

const char* StageModuleName(int stage) {
    // Stages 0 to 59 share this buffer, so the returned name lasts only until the next such call.
    // "stg59" needs 6 of the 8 bytes.
    static char stageName[8];
    if (stage >= 0 && stage <= 59) {
        std::snprintf(stageName, sizeof stageName, "stg%02d", stage);
        return stageName;
    }
    switch (stage) {
    case 60: return "boss_stompor";
    case 61: return "boss_scorchel";
    case 62: return "boss_mrvk";
    case 63: return "boss_gloomsby";
    case 64: return "boss_titanox";
    case 65: return "boss_last1";
    case 66: return "boss_last2";
    case 67: return "boss_titanoxE";
    case 70:
    case 71: return "cart";
    case 90: return "LUMOMAIN";
    default: return nullptr;
    }
}

int StageModuleLoad() {
    // Read as signed 16 bits: 0xFFFF becomes -1, which has no module name.
    const int stage = static_cast<std::int16_t>(StageNumber);
    const char* name = StageModuleName(stage);
    if (!name) {
        CurrentModuleRecord = nullptr;
        CurrentModuleRow = nullptr;
        return 0;
    }
    const int loaded = ModuleLoad(ModuleFixedArea, name);
    if (stage >= 0 && stage <= 59) {
        if (DemoMode == 1) {
            // The demo is read whether or not the module was selected.
            DemoLoad(stage, TwoPlayerMode != 0);
        } else if (DemoMode == 3) {
            // Mode 3 keeps the records already in DemoRecords for this one load; as the mode is
            // now 1, the next numbered stage reads its demo file.
            DemoMode = 1;
        }
    }
    return loaded;
}
