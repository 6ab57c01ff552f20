#pragma once
// The row of collected small-animal and drive icons at the bottom right. The row holds
// the last ten icons; a newer one pushes the oldest out, which tumbles away while the
// row scrolls over by one place. An idle row slides out; the next catch slides it in.
#include <cstdint>

struct Task;

struct ExtraEntry {
    std::int32_t value; // icon number: 0..20 small animals, 21..24 drive items
    std::int32_t life;
};

struct ExtraRecord {
    ExtraEntry entries[20]; // 0..9 departing (newest at 9), 10..19 the row (oldest at 10)
    std::uint32_t count;
    float slide;
    float slideSpeed;
    float scroll;
    std::int32_t holdTimer;
};

extern ExtraRecord ExtraRecords[3];
extern const std::int32_t ExtraIconTextures[25];

ExtraRecord* ExtraRecordOfPlayer(std::uint32_t player);
void ExtraAdd(std::uint32_t player, std::int32_t icon);
void ExtraReset();
void Extra_Exec(Task* task);
void ExtraDisplay(Task* task);
void ExtraDraw(std::uint32_t player, float x0, float y0, float width);
