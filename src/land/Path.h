#pragma once
// Paths: polylines through the world along which players, characters and
// enemies move, the path arithmetic they share, and the path-control tasks that
// put players onto paths.
//
//   PathManagerInit(stagePaths);          // stage start: one control task per path with a control
//   PathCalcPosition(path, &position);    // position, angles, up and direction at a distance
//   PathNearestPoint(path, &pos, &point, &along);
#include "graphics/kw/KwMatrix.h"
#include "src/task/Task.h"

#include <cstdint>

struct PathPoint0 {
    float x, y, z;
};
struct PathPoint1 {
    std::int16_t angleX, angleY; // slope and heading at the point
    float length;                // of the segment to the next point
    float x, y, z;
};
struct PathPoint2 {
    KwVector up;
    float length;
    float x, y, z;
};
static_assert(sizeof(PathPoint0) == 12 && sizeof(PathPoint1) == 20 && sizeof(PathPoint2) == 28);

struct PathData {
    std::int16_t kind;       // bits 0..14: 0, 1 or 2; bit 15: closed loop
    std::int16_t pointCount;
    float totalLength;
    const void* points;
    TaskFunc control;        // exec of the path's control task, or null
};

inline int PathKind(const PathData* p) { return p->kind & 0x7FFF; }
inline bool PathIsLoop(const PathData* p) { return (p->kind & 0x8000) != 0; }

struct PathPosition {
    Angle startAngleX, startAngleY;
    Angle angleX, angleY;
    float distance;          // input; wrapped for loops
    KwVector position;
    KwVector startUp;
    KwVector up;
    KwVector direction;
};

struct PathSegment {
    std::int16_t startAngleX, startAngleY;
    float startLength;
    KwVector start;
    KwVector startUp;
    std::int16_t endAngleX, endAngleY;
    float endLength;
    KwVector end;
    KwVector endUp;
};

// The work of a path-control task (kept in its fourth work slot).
struct PathCtrlWork {
    std::uint8_t mode;       // 0: not yet set up
    std::uint8_t players;    // bit n: player n rides this path through this control
    std::int16_t timer[2];
    KwVector boxMax;
    KwVector boxMin;
    KwVector up;
    const PathData* path;
};

extern Task* PathManagerTask;

std::int32_t PathManagerInit(PathData** list);
Task* PathCtrlCreate(TaskFunc exec);
inline PathCtrlWork* PathCtrlWorkOf(Task* task) {
    return task ? reinterpret_cast<PathCtrlWork*>(task->auxWork) : nullptr;
}

void PathGetPoint(const PathData* p, std::int32_t n, KwVector* out);
void PathGetSegment(const PathData* p, std::int32_t i, PathSegment* out);
std::int32_t PathCalcPosition(const PathData* p, PathPosition* r);
std::int32_t PathFindSegment(const PathData* p, float d, std::int32_t* index);
std::int32_t PathDistanceToPoint(const PathData* p, std::uint32_t n, float* out);
float PathNearestPoint(const PathData* p, const KwVector* pos, KwVector* point, float* along);
float SegmentNearestPoint(const KwVector* a, const KwVector* b, const KwVector* pos, KwVector* out);
// The bounding box of a path's points (each kind read in its own layout), grown by margin.
void PathBoundingBox(const PathData* p, float margin, KwVector* boxMax, KwVector* boxMin);

void PathCtrlNearPoint(Task* task);
void PathCtrlNearPointFast(Task* task);
void PathCtrlOrientedUp(Task* task);
void PathCtrlOrientedDown(Task* task);
void PathCtrlOriented(Task* task);
void PathCtrlCurrent(Task* task);
