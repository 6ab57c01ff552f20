#pragma once
// Modules: every stage, boss fight, kart race, the garden, the cut-scene player and
// each full-screen mode is a ModuleRecord with start, end and per-frame functions,
// found by name in the 77-row module table.
//
// All modules are compiled into the program (no module files are read): each module
// registers its record, or its own select and epilog, for its row name with
// ModuleRegister before the mode machine loads it.
#include <cstdint>

struct ModuleRecord {
    char name[8];           // blank-padded, not terminated
    std::uint32_t kind;     // 0 stage/boss/kart/garden, 1 title/card warnings, 2 cut scene,
                            // 3 front end, 4 ending/other print, 5 emblem award
    void (*start)();
    void (*end)();
    std::int32_t (*exec)(); // 0 running; 1, -1, -2 finish it
};

struct ModuleTableRow {
    const char* name;
    void (*select)();
    void (*epilog)();
};

constexpr int ModuleTableRowCount = 77;
extern const ModuleTableRow ModuleTable[ModuleTableRowCount];

// The current module record; ModuleUnload does not clear it. ModuleLoad clears it
// first, so a module that cannot be selected never leaves a stale record to start.
extern ModuleRecord* CurrentModuleRecord;
extern const ModuleTableRow* CurrentModuleRow;

// Loading modes.
constexpr int ModuleFixedArea = 0;
constexpr int ModuleAllocated = 1;

// Registers a module for a row name: its record (the row's select makes it current),
// or a select and epilog of its own (either may be null). False for a name that is
// not in the table. A later registration replaces an earlier one.
bool ModuleRegister(const char* name, ModuleRecord* record, void (*select)() = nullptr,
                    void (*epilog)() = nullptr);
void ModuleUnregister(const char* name);

// The module file name the original loader reads: name + "D" (none for "LUMOMAIN") + ".REL".
void ModuleFileName(char* out, int size, const char* name);

// Selects the row of that name; 1 when the row exists and a module is registered for
// it, else 0 with one diagnostic naming the module (no record is current then).
int ModuleLoad(int mode, const char* name);
void ModuleUnload();
// The module of StageNumber (stg%02d, the bosses, the kart race, the garden); in demo
// play also the stage's demo input. 1 when a module was selected.
int StageModuleLoad();
// The module name of a stage number, or null when that stage loads nothing.
const char* StageModuleName(int stage);
void ModuleRecordSet(ModuleRecord* record);

// Fourteen hooks that the running module fills (message text, trails, kart, garden,
// cut scene); cleared by the stage teardown.
using ModuleHook = std::intptr_t (*)(std::intptr_t);
extern ModuleHook ModuleHookTable[14];
