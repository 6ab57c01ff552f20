#pragma once
// Screen tints: colour multipliers of the whole frame, read from small timelines
// of keys by event, stage, mini event or movie, and the plain screen brightness.
// Every tint ends in pixel-shader register 70 as (red, green, blue, 1).
//
// A timeline's keys hold a colour from their start to their end frame and fade
// from and back to white over 30 frames around it; keys closer than 60 frames
// to each other do not fade in their gap.
//
// Public for other subsystems: everything in this header.
#include <cstdint>

struct KwTintKey {
    float startFrame;
    float endFrame;
    float red;
    float green;
    float blue;
};

// A timeline row keyed by one number.
struct KwTintTimeline {
    std::int32_t key;
    std::int32_t keyCount;
    const KwTintKey* keys;
};

// A timeline row keyed by three numbers (the stage tints).
struct KwTintTimeline3 {
    std::int32_t key[3];
    std::int32_t keyCount;
    const KwTintKey* keys;
};

// Pixel-shader register 70 = (v, v, v, 1).
void kwSetScreenBrightness(float value);
// The tint of the current event number at the event frame.
void kwApplyEventTint();
// The stage tint at a frame for the stage number and two further stage words.
void kwApplyStageTint(float frame, std::int32_t stage, std::int32_t word1, std::int32_t word2);
// The tint of the current mini-event number at the mini-event frame.
void kwApplyMiniEventTint();
// The tint of a movie key at the movie frame.
void kwApplyMovieTint(std::int32_t movieKey);
// Finds the key for the frame among keys[0..count-1] (count >= 1) and applies it.
void kwFindTint(const KwTintKey* keys, int count, float frame);
// Computes the tint and writes it to register 70.
void kwApplyTint(float frame, int inside, const KwTintKey* current, const KwTintKey* previous);

// The colour the two operations above write, without writing it.
void kwComputeTint(float frame, int inside, const KwTintKey* current, const KwTintKey* previous, float* rgb);
void kwFindTintColor(const KwTintKey* keys, int count, float frame, float* rgb);

// The fixed tables (event and movie rows; the stage and mini-event tables are empty).
const KwTintTimeline* kwEventTintTable(int* count);
const KwTintTimeline* kwMovieTintTable(int* count);

// The tint keys of the game above: the selectors read them, the mini event and
// the cut-scene player write them (a number of -1: none). They live here, below
// the game that writes them, so the render layer never reaches up for them.
extern std::int32_t MiniEventTintNumber; // the current mini-event number (the mini event)
extern float MiniEventTintFrame;         // the mini-event frame
extern std::int32_t EventTintNumber;     // the current event number (the cut-scene player)
extern float EventTintFrame;             // the event frame
extern float MovieTintFrame;             // the frame of the full-screen movie loop
