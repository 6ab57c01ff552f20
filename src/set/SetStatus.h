#pragma once
// The placement status record of one set-file entry. The placement code owns it and
// gives its flags their meaning; the task system only clears the alive bit when a
// task spawned from the entry is freed.
#include <cstdint>

struct Task;
struct SetEntry;

struct SetStatus {
    std::uint8_t spawnCount;
    std::uint8_t state;     // a byte the object keeps across respawns
    std::uint16_t flags;
    Task* task;             // the task last created for this entry
    SetEntry* entry;
    union {
        float rangeSq;  // despawn range, squared
        void* saved;    // while flag 0x0002 is set: the saved transform
    };
};

enum : std::uint16_t {
    SetStatusAlive = 0x0001,        // a task of the entry exists
    SetStatusSaved = 0x0002,        // a saved transform is attached
    SetStatusObject4 = 0x0004,      // the object's own; cleared by initialisation and re-arming
    SetStatusKeepAlive = 0x0008,    // the range check never despawns it
    SetStatusNoRearm = 0x0010,      // not re-armed at stage start
    SetStatusKeepRestart = 0x0020,  // kept through a restart from a save point
    SetStatusObject40 = 0x0040,     // the object's own; cleared by initialisation
    SetStatusActive = 0x8000,       // may be spawned
};
