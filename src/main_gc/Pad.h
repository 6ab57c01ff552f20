#pragma once
// The game's pad records. Game code never reads the controllers: once per logic
// update PadStateRefresh copies the four controller ports into eight game pad
// records, derives the players' stick angle and strength, the jump and action
// button flags and the menu bits with auto-repeat, and in demo play replaces the
// players' input by recorded input (or records it).
#include "src/main_gc/PadRecords.h"

#include <cstddef>
#include <cstdint>

void PadStateRefresh();
// Ports, game records and menu bits only.
void PadStateRefreshLite();

// ---- demo input ------------------------------------------------------------------
// One recorded update of both players.
struct DemoRecord {
    std::uint32_t held[2];
    std::uint32_t pressed[2];
    std::int16_t stickX[2];
    std::int16_t stickY[2];
    std::uint8_t stickPushed[2];
    std::uint8_t padding[2];
    std::uint32_t angle1;
    float strength1;
    std::uint32_t angle2;
    float strength2;
};
static_assert(sizeof(DemoRecord) == 44, "a demo record is 44 bytes");

constexpr int DemoRecordCount = 20852;
constexpr std::size_t DemoFileRecordSize = 44;
// The demo input area (also the mini events' load buffer): 917,504 bytes.
constexpr std::size_t DemoAreaSize = 917504;
extern DemoRecord DemoRecords[DemoRecordCount];
// The raw bytes of the demo area (the file image before it is decoded).
std::uint8_t* DemoArea();

// The demo record index is the stage clock's frame count. Recording and playback stop
// at the end of the buffer: past it nothing is written and the players get no input.
// Decodes a big-endian demo image of `size` bytes into DemoRecords; records the
// image does not cover are zero.
void DemoDecode(const std::uint8_t* image, std::size_t size);
// Encodes records 0..count-1 big-endian into out (count x 44 bytes).
void DemoEncode(std::uint8_t* out, int count);
// Reads the demo of the stage ("demo%02d%s.bin", else the packed "demo%02d%s.prs") into
// the demo area and decodes it; false (records cleared) when neither can be read.
bool DemoLoad(int stage, bool twoPlayer);
// The file name the loader reads for a stage: "demo%02d%s.bin".
void DemoFileName(char* out, std::size_t size, int stage, bool twoPlayer, const char* extension);
// Writes records 0 to the current demo index inclusive (at most the whole buffer)
// big-endian to "./resource/gd_PC/" + name, replacing the file whole. False on failure
// (one diagnostic).
bool DemoRecordWrite(const char* name);
