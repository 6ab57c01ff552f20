// The spark burst.
#include "src/Enemy/Spark/EnemySpark.h"

#include "src/Kwutil/KwLine3D.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/GameMemory.h"
#include "src/score/Score.h"

#include <cmath>

namespace {

// Throws out bursts of short-lived points, one task per spark. SparkCreate hangs a record on each
// task's auxWork, SparkExecute moves the spark and counts its frames down, and SparkDisplay hands
// it to the line drawer as a single point. The task functions share nothing but that record, and
// both do nothing while it is null.
const char SparkSourcePath[] = "..\\..\\src\\Enemy\\Spark\\e_spark.c";

// Colour and extra frames by the spark's place in the burst (i mod 4).
struct SparkLook {
    std::int16_t frames;
    std::uint32_t colour;
};
constexpr SparkLook SparkLooks[4] = {{12, 0xFFE03000u}, {15, 0xFFFF6010u}, {12, 0xFFE03000u}, {18, 0xFFA04030u}};

} // namespace

void SparkCreate(int count, const float* position, const float* velocity) {
    if (!position) return;
    for (int i = 0; i < count; ++i) {
        Task* task = TaskCreate(3, SparkExecute, "SparkExecute");
        // A failed task or record ends the burst early; the sparks already made live on.
        if (!task) return;
        auto* s = static_cast<EnemySparkRecord*>(MemCalloc(1, sizeof(EnemySparkRecord), SparkSourcePath, 115));
        if (!s) {
            TaskFree(task);
            return;
        }
        for (int k = 0; k < 3; ++k) s->position[k] = position[k] + (0.5f - EnemyRandomUnit()) * 0.5f;
        if (!velocity) {
            s->velocity[0] = (0.5f - EnemyRandomUnit()) * 2.6f;
            s->velocity[1] = EnemyRandomUnit() * 1.7f;
            s->velocity[2] = (0.5f - EnemyRandomUnit()) * 2.6f;
            // A free burst lasts 30 frames longer than an aimed one: its four looks get 42, 45, 42
            // and 48 frames, against 12, 15, 12 and 18.
            s->framesLeft = 30;
        } else {
            s->velocity[0] = velocity[0] + (0.5f - EnemyRandomUnit()) * 1.5f;
            s->velocity[1] = velocity[1] + EnemyRandomUnit() * 0.5f;
            s->velocity[2] = velocity[2] + (0.5f - EnemyRandomUnit()) * 1.5f;
            s->framesLeft = 0;
        }
        const SparkLook& look = SparkLooks[i % 4];
        s->framesLeft = static_cast<std::int16_t>(s->framesLeft + look.frames);
        s->colour = look.colour;
        task->auxWork = reinterpret_cast<AuxWork*>(s);
        task->display = SparkDisplay;
    }
}

void SparkExecute(Task* task) {
    EnemySparkRecord* s = EnemySparkOf(task);
    if (!s || GameFreeze) return;
    const std::int16_t was = s->framesLeft;
    s->framesLeft = static_cast<std::int16_t>(was - 1);
    // A count of 12 gives twelve moving runs; the thirteenth finds 0 and hands the task to
    // TaskFree for its next run.
    if (was < 1) {
        task->exec = TaskFree;
        return;
    }
    const KwVector g = GravityDirection();
    // Moves by the old velocity first, so this frame's gravity shows in the next step.
    for (int k = 0; k < 3; ++k) s->position[k] += s->velocity[k];
    s->velocity[0] += g.x * 0.02f;
    s->velocity[1] += g.y * 0.02f;
    s->velocity[2] += g.z * 0.02f;
}

void SparkDisplay(Task* task) {
    const EnemySparkRecord* s = EnemySparkOf(task);
    if (!s) return;
    KwVector point = {s->position[0], s->position[1], s->position[2]};
    const float len = std::sqrt(s->velocity[0] * s->velocity[0] + s->velocity[1] * s->velocity[1] +
                                s->velocity[2] * s->velocity[2]);
    // The point is drawn 0.6 ahead along the flight: velocity (3, 0, 4) has length 5, so k is 0.12
    // and the shift (0.36, 0, 0.48). A spark at rest skips the division by zero.
    if (len > 0.0f) {
        const float k = 0.6f / len;
        point.x += s->velocity[0] * k;
        point.y += s->velocity[1] * k;
        point.z += s->velocity[2] * k;
    }
    AddLine3DPoint(&point, &s->colour, 5);
}
