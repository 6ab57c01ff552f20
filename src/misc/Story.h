#pragma once
// Story sequences: fixed lists of steps (a cut scene, a stage with a character, the
// ending, back to the front end). Game mode 12 runs the current step once; the step
// switches the game mode, and when that mode ends the mode machine comes back to 12.
#include <cstdint>

extern std::uint8_t StorySequence;     // 1..15, 0 none
extern std::uint8_t StoryStep;         // the step to execute next
extern std::uint8_t StoryLastStep;     // the step executed last
extern std::uint8_t StoryStepAdvanced; // 1 after StoryStep advanced; cleared by a stage opening

struct StoryStepRecord {
    std::uint8_t kind;       // 0 cut scene, 1 stage, 2 front end, 3 ending
    std::uint8_t character;
    std::uint8_t stage;
    std::int16_t event;
    std::int16_t nextEvents[3];
};

// The cut scenes handed to the cut-scene player by a kind-0 step (-1 = none).
extern std::int16_t StoryCutScenes[4];

// The record of a sequence and step, or null past its end or for an unknown sequence.
const StoryStepRecord* StoryStepOf(int sequence, int step);
int StoryStepCount(int sequence);

void StorySequenceStep();
void StoryStepExecute(const StoryStepRecord& record);

// Front end: start a sequence. Mode machine: clear the story state. State machine: a
// cleared story stage advances the step.
void StoryStart(int sequence);
void StoryReset();
void StoryAdvance();
