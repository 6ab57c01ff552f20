#pragma once
// The placement status record of one set-file entry. The placement code owns it and
// gives its flags their meaning; the task system only clears the alive bit when a
// task spawned from the entry is freed.
#include <cstdint>

struct Task;
struct SetEntry;

struct SetStatus {
    std::uint8_t spawnCount;
    std::uint8_t state;
    std::uint16_t flags;
    Task* task;
    SetEntry* entry;
    union {
        float rangeSq;  // despawn range, squared
        void* saved;    // while flag 0x0002 is set: the saved transform
    };
};

constexpr std::uint16_t SetStatusAlive = 0x0001;
