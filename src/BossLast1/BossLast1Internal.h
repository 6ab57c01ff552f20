#pragma once
// What the fight pieces share inside their folder: the program data (models
// and motions), the freeze test and small vector helpers.
#include "src/BossLast1/BossLast1.h"

#include <cstddef>
#include <cstdint>

struct KwModel;
struct KwMotion;
struct KwObject;

// The allocator's source tags of the pieces' records.
inline constexpr const char* BL1IkuraSource = "BossLast1\\bl1_ikura";
inline constexpr const char* BL1DrawSource = "BossLast1\\bl1_drawmotion";
inline constexpr const char* BL1CameraSource = "BossLast1\\bl1_camera";
inline constexpr const char* BL1SmokeSource = "BossLast1\\bl1_eff_smoke";
inline constexpr const char* BL1TubeSource = "BossLast1\\bl1_eff_tube";

// Nothing acts while play is frozen.
bool BL1Frozen();
// A draw of the shared generator / 32768 (0 to just below 1).
float BL1Random();

// ---- Program data ----
// The orb: its static tree and its animated tree with the 7-frame motion.
KwObject* BL1OrbStaticTree();
KwObject* BL1OrbAnimatedTree();
const KwMotion* BL1OrbMotion();
KwModel* BL1TubeModel(int which);  // 0 or 1
KwModel* BL1GlowModel();
KwModel* BL1RingModel();
KwModel* BL1PodModel();

// The eight corners of a smoke segment's prism strip: the triangle (0, 0.5),
// (1, -0.25), (-1, -0.25) from z 0 (`near`) to z 1 (`far`).
struct KwColorVertex;
void BL1PrismStrip(std::uint32_t nearColour, std::uint32_t farColour, KwColorVertex* out);

// Sets a task's record slot from a zeroed allocation; false (and the task
// freed) when it cannot be had.
void* BL1RecordAlloc(Task* task, std::size_t bytes, const char* source, int line);
// The point a follower task follows (kept in its user data).
inline const KwVector* BL1Followed(const Task* task) {
    return static_cast<const KwVector*>(task->userData.pointer);
}
template <class T>
T* BL1Record(Task* task) {
    return task ? reinterpret_cast<T*>(task->auxWork) : nullptr;
}
