#pragma once
// Paper scraps (effect file ef_dv_paper): light scraps that fly out of a
// smashed road-side object, tumble, flutter, bounce on the ground and fade.
// All scraps of the stage live in one list driven by one manager task, made
// by the first spawn and freeing itself when the last scrap has gone.
#include "graphics/kw/KwMatrix.h"

#include <cstdint>

struct KwModel;
struct KwTexList;
struct Task;

enum : std::uint16_t {
    PaperDust = 0x0001,
    PaperPuffOnLanding = 0x0002,
    PaperVanishOnLanding = 0x0004,
    PaperLargePuffs = 0x0040,
    PaperNoGround = 0x0080,
    PaperTinted = 0x0200,
    PaperFlutter = 0x0400,
};

struct PaperScrap {
    KwVector position;
    KwVector velocity;
    std::int32_t rotation[3];
    float spin[3];          // degrees a frame
    KwTexList* texList;
    KwModel* model;
    float ground;
    std::int16_t life;
    std::uint16_t flags;
    float alpha;
    PaperScrap* next;
};

// The manager (null when none) and the newest scrap.
extern Task* PaperScrapManager;
extern PaperScrap* PaperScrapList;

// One stage's kind of scrap list: its manager task (name, functions, handle),
// its list, the flags every new scrap gets, the fall per frame in flight and
// the least speed that still bounces on landing. The road scraps are one kind;
// a stage with scraps of its own keeps its own list through these.
using PaperTaskFunc = void (*)(Task*);
struct PaperKind {
    const char* taskName;
    PaperTaskFunc exec, display, destructor;
    Task** manager;
    PaperScrap** list;
    std::uint16_t flags;
    float fall;
    float bounceMin;
};
void PaperKindCreate(const PaperKind& kind, const KwVector* position, const std::int32_t* angles, float ground,
                     const KwVector* velocity, const std::int32_t* spin, KwModel* model, KwTexList* texList);
// The manager's exec, display and destructor over a kind's list.
void PaperKindStep(const PaperKind& kind, Task* task);
void PaperKindDraw(const PaperKind& kind);
void PaperKindRelease(const PaperKind& kind, Task* task);

// One scrap: its start is the model's centre carried to `position` turned
// about Z, Y and X by `angles`; spins given (whole degrees a frame) or null
// for random ones. Dropped silently when no manager or record can be had.
void EfDvPaper3DCreate(const KwVector* position, const std::int32_t* angles, float ground, const KwVector* velocity,
                       const std::int32_t* spin, KwModel* model, KwTexList* texList);
void EfDvPaper3DExec(Task* task);
void EfDvPaper3DDisplay(Task* task);
void EfDvPaper3DDestructor(Task* task);
