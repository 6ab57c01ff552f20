#pragma once
// The kindergarten's health centre (room 4): the doctor's check-up, which cures
// the carried pet's first ailment and shows its remedy, the three-page report of
// the pet, and the lines that report reads from the pet's record.
#include "src/Lumo/Kinder.h"

#include <cstdint>

// ---- What the report and the check-up read -----------------------------------------------------

// The doctor's opening remark for a draw r in [0, 1): 114..119.
int KinderHealthRemark(float r);
// The report's health line: the diagnosis 120 + 2m of the first ailment m, or 134
// (none); the record is only read.
int KinderHealthLineMessage(const std::uint8_t* record);
// The character line for a character code (-1 none), the class line for a class 0..2.
int KinderCharacterLineMessage(int code);
int KinderClassLineMessage(int characterClass);
// The karate grade line of a best-progress byte: the message (-1 for the text "-")
// and the number it is filled with.
int KinderGradeLine(int progress, std::int32_t* value);
// A report page turned by a step (-1 previous, +1 next), wrapping within 0..2.
int KinderReportTurn(int page, int step);
// The width a report text wraps in: w / (size / 24).
float KinderReportWrapWidth(float width, float size);

// ---- The room ----------------------------------------------------------------------------------

struct HealthCentreWork {
    std::uint32_t state; // 0..11
    Task* task;
    Task* pet;
    std::int32_t character;
    std::int32_t ailment;
    std::uint8_t reportOpen;
    std::int8_t reportPage;
    std::int16_t reportCounter;
    Task* reportPet;
    TaskFunc reportDisplay, reportDisplayLate;
    Task* examPet;
    std::uint8_t itemShown;
    float bounceHeight, bounceSpeed, animalFrame;
    std::uint8_t windowShown;
    AL_MsgWin* window;
    std::uint8_t menuDone;
    std::int8_t menuChoice;
    Task* menuWindow;
    Task* buttons[3];
    Task* labels[3];
    AL_MsgTable* file;
    Task* treatment;
    std::int32_t cameraLevel;
};
extern HealthCentreWork* AL_KinderHealth; // the room on show (null none)

struct TreatmentWork {
    std::uint8_t step; // 0, 1, 2, 4 (done)
    std::uint8_t ailment;
    std::uint16_t flags; // 0x100 frame shown, 0x200 remedy shown
    std::int16_t timer;
    std::int32_t spinX, spinY;
    float frameScaleX, frameScaleY;
    Task* panel;
    TaskFunc panelDisplay;
    Task* caption;
    const AL_MsgTable* file;
};
// The treatment window of an ailment (0..5), a child of the room.
Task* KinderTreatmentCreate(Task* parent, int ailment, const AL_MsgTable* file);
TreatmentWork* KinderTreatmentOf(Task* task);
void KinderTreatmentExec(Task* task);

// Bounces the carried item once: speed -0.01 a frame, a bounce keeps half the speed.
void KinderItemBounce(float* height, float* speed);

void AlgKinderHeExec(Task* task);
// The report's pages and the string drawer they write with.
void KinderHealthDrawReport(HealthCentreWork* w);
void KinderReportString(const char* text, float x, float y, float size, int align, float width);
