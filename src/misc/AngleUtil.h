#pragma once
// Angle, vector and texture-coordinate utilities shared by objects, enemies,
// bosses, stage modules and the garden: rotation matrices and directions
// decomposed into the three 16-bit angles of TaskWork rotations, angle
// interpolation, point-segment and point-plane distances, the camera view-cone
// test and the texture-coordinate animation of chunk models.
#include "graphics/kw/KwObject.h"
#include "src/Kwutil/KwGeometry.h"

#include <cstdint>

void MatrixToAnglesZYX(const KwMatrix* m, Angle* outX, Angle* outY, Angle* outZ);
void MatrixToAnglesYZX(const KwMatrix* m, Angle* outX, Angle* outY, Angle* outZ);
void MatrixToAnglesZXY(const KwMatrix* m, Angle* outX, Angle* outY, Angle* outZ);
void MatrixStackToAnglesZYX(Angle* outX, Angle* outY, Angle* outZ);
void MatrixStackToAnglesZXY(Angle* outX, Angle* outY, Angle* outZ);
void VectorToAnglesYX(float x, float y, float z, Angle* outY, Angle* outX);
void VectorToAnglesZX(float x, float y, float z, Angle* outZ, Angle* outX);

// b moved toward a the short way by wa / (wa + wb); not reduced to 16 bits.
Angle AngleInterpolate(Angle a, Angle b, std::int32_t wa, std::int32_t wb);

float SegmentPointDistSq(const KwVector* point, const KwLine* segment);
float PointPlaneSignedDistance(const KwPlane* plane, const KwVector* p, KwVector* foot);
void PointTowards(const KwVector* a, const KwVector* b, float distance, KwVector* out);
// 1 when the point is far enough off the current screen's view to skip work.
int CameraOutOfView(const KwVector* position, float radius);

// Texture-coordinate animation. A key table is a stream of 16-bit words:
// group count, key count, then per group: offset (16-bit words into the model's
// polygon list), pair count, key count x pair count (u, v) pairs, key-major.
// An index table: entry count, then per entry: offset, base value, cycle length.
struct UvAnim {
    std::uint32_t flags;  // bit 0 ping-pong, bit 1 scroll, bit 2 stepped
    std::uint32_t period; // frames per cycle; scroll: u speed low half, v speed high half
    std::uint32_t step;   // time units per frame
    const float* keyTimes;
    const std::int16_t* keys;
    const std::int16_t* keyCountSource;
    const std::int16_t* indexAnim;
};
void ModelUvAnimate(const UvAnim* anim, KwModel* model, std::uint32_t time);
void ModelUvScroll(const UvAnim* anim, KwModel* model, std::int32_t uOffset, std::int32_t vOffset);
