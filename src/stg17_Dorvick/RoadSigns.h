#pragma once
// The second walker boss's road (o_sp_robj): a small signboard with two looks
// (SB_S), signboards showing one of three pictures (SIGNBOARDS) and road-side
// parts picked from a ten-row table (ROBJ). Two parts break into fragments and
// flying paper when struck, and stay broken across a despawn; four turn
// see-through while the camera is inside them.
#include "graphics/kw/KwMatrix.h"
#include "src/stg17_Dorvick/RobjExec.h"
#include "src/task/Task.h"

#include <cstdint>

struct EfCrash3DPart;
struct KwModel;

// The row flags of the part table.
enum : std::uint32_t { RobjWholeTree = 0x4, RobjPapers = 0x8 };
// The break-state bits of a part's sub-mode byte.
enum : std::uint8_t { RobjHit = 0x01, RobjHitBySecond = 0x02, RobjThrown = 0x40, RobjRemnant = 0x80 };

struct RobjBreakRecord {
    KwTexList* texList;
    KwObject* remnant;
    const EfCrash3DPart* fragments;
    std::int32_t fragmentCount;
};

inline constexpr int RobjPartCount = 10;
extern const DecorTable RobjPartTable;
// The break record of a part (null for the parts that do not break).
const RobjBreakRecord* RobjBreakOf(int part);

// Object-list inits.
void SbSInit(Task* task);
void SignboardsInit(Task* task);
void RobjInit(Task* task);
void RobjDestructor(Task* task);
// The part exec of parts 4 and 5.
void RobjHitSpotBreakExec(Task* task, TaskWork* work, const DecorRow* row);

void SbSDisplay(Task* task);
void SignboardsDisplay(Task* task);
void RobjPlainDisplay(Task* task);
void RobjScaledDisplay(Task* task);
void RobjNearFadeDisplay(Task* task);

// Look B when bit 0 of rotation x's low byte is set.
inline bool SbSLookB(std::int32_t rotationX) { return (rotationX & 0x01) != 0; }
// The picture: texture 5, 6 or 7 by rotation x's low byte.
inline int SignboardsPicture(std::int32_t rotationX) { return 5 + (rotationX & 0xFF) % 3; }
// Scale x clamped into the table (below 0 or not a number: 0; past the last
// row: 9), written back; the part is its whole part.
int RobjPartOf(TaskWork* work);
// The fragments' start: 0.6 toward the attacker and 0.8 up; straight up when
// the attacker is missing or stands on the part.
KwVector RobjBreakVelocity(const TaskWork* part, const TaskWork* attacker);
// Near-fade test of a part whose view-space point is `v` and radius `r`:
// hidden when wholly behind the camera, near when the camera is inside.
enum class RobjFade { Hidden, Near, Far };
RobjFade RobjFadeOf(const KwVector& v, float r);
inline constexpr std::uint32_t RobjNearTint = 0x60FFFFFFu;

// Program data: the sign models and the paper.
KwModel* RobjSignModel();
KwModel* RobjPaperModel();
KwTexList* RobjSignTexList();
