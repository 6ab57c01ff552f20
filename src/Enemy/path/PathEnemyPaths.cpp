// The twelve flight paths of the path-flying enemies, in the frame of their
// placement. Path 6 is a straight pass; the others are laid out from a few
// numbers each (turn and climb per segment), with even segments that add up
// to the path's length.
#include "src/Enemy/path/PathEnemy.h"

#include "graphics/kw/KwMatrix.h"
#include "src/land/Land.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

struct PathEnemyShape {
    std::int16_t count;
    float length;
    int turn;       // heading change per segment, the sign flipping half way with `weave`
    bool weave;
    float climb;    // rise per unit of length
    float startX;   // the first point; the path sets off toward -x
};

constexpr PathEnemyShape PathEnemyShapes[PathEnemyPathCount] = {
    {17, 1762.0f, 0x300, false, 0.0f, 700.0f},
    {13, 1813.1f, -0x300, false, 0.0f, 700.0f},
    {27, 2553.7f, 0x280, true, 0.0f, 900.0f},
    {16, 1070.6f, 0x200, false, 0.08f, 450.0f},
    {67, 1793.6f, 0x3E1, false, 0.0f, 300.0f},  // one full circle
    {32, 1922.8f, -0x200, true, 0.0f, 800.0f},
    {4, 1200.0f, 0, false, 0.0f, 600.0f},       // laid down point by point below
    {11, 1375.9f, 0x180, false, -0.06f, 600.0f},
    {25, 522.0f, 0x800, false, 0.0f, 100.0f},   // a tight turn
    {17, 1754.8f, -0x300, false, 0.0f, 700.0f},
    {11, 1371.7f, -0x180, false, 0.06f, 600.0f},
    {27, 2563.6f, -0x280, true, 0.0f, 900.0f},
};

struct PathEnemyPathStore {
    std::array<std::vector<PathPoint1>, PathEnemyPathCount> points;
    std::array<PathData, PathEnemyPathCount> paths{};
};

std::int16_t PathEnemyBank(int turn) { return static_cast<std::int16_t>(std::clamp(turn * 6, -0x2000, 0x2000)); }

std::vector<PathPoint1> PathEnemyLayOut(const PathEnemyShape& s) {
    std::vector<PathPoint1> out(static_cast<std::size_t>(s.count));
    const float step = s.length / static_cast<float>(s.count - 1);
    float x = s.startX, y = 0.0f, z = -150.0f;
    Angle heading = 0x8000;
    const float flat = step / std::sqrt(1.0f + s.climb * s.climb);
    for (int i = 0; i < s.count; ++i) {
        const int turn = s.weave && i >= s.count / 2 ? -s.turn : s.turn;
        PathPoint1& p = out[static_cast<std::size_t>(i)];
        p.angleX = PathEnemyBank(turn);
        p.angleY = static_cast<std::int16_t>(-std::atan(s.climb) * kKwAnglePerRadian);
        p.length = i < s.count - 1 ? step : 0.0f;
        p.x = x;
        p.y = y;
        p.z = z;
        x += flat * kwGetCosine(heading);
        z -= flat * kwGetSine(heading);
        y += flat * s.climb;
        heading += turn;
    }
    return out;
}

PathEnemyPathStore& PathEnemyPaths() {
    static PathEnemyPathStore store = [] {
        PathEnemyPathStore s;
        for (int i = 0; i < PathEnemyPathCount; ++i) {
            const PathEnemyShape& shape = PathEnemyShapes[i];
            if (i == 6) {
                s.points[6] = {{0, 0, 200.0f, 600.0f, 0.0f, -298.0f},
                               {0, 0, 800.0f, 400.0f, 0.0f, -298.0f},
                               {0, 0, 200.0f, -400.0f, 0.0f, -298.0f},
                               {0, 0, 0.0f, -600.0f, 0.0f, -298.0f}};
            } else {
                s.points[i] = PathEnemyLayOut(shape);
            }
            s.paths[i] = PathData{1, shape.count, shape.length, s.points[i].data(), nullptr};
        }
        return s;
    }();
    return store;
}

} // namespace

const PathData* PathEnemyPath(int index) {
    if (index < 0 || index >= PathEnemyPathCount) index = 0;
    return &PathEnemyPaths().paths[static_cast<std::size_t>(index)];
}
