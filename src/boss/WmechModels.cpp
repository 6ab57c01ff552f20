// Program data of the guard-robot library: the lock-on cursor, the missile,
// the tracer and the three flash models, small boxes built once; and the
// child-task helper every library piece is made with.
#include "src/Enemy/EnemyModels.h"
#include "src/boss/WmechInternal.h"
#include "src/main_gc/GameMemory.h"

namespace {

struct WmechModelSet {
    EnemyChunkModel cursor, missile, tracer, flash[3];
    WmechModelSet() {
        // A flat plate lying on the floor.
        EnemyBoxModelBuild(cursor, {5.0f, 0.3f, 5.0f});
        // Long along z, the nose ahead.
        EnemyBoxModelBuild(missile, {0.8f, 0.8f, 3.0f}, {0.0f, 0.0f, 0.5f});
        // A thin rod from the origin along z.
        EnemyBoxModelBuild(tracer, {0.15f, 0.15f, 2.0f}, {0.0f, 0.0f, 2.0f});
        EnemyBoxModelBuild(flash[0], {1.0f, 1.0f, 1.5f});
        EnemyBoxModelBuild(flash[1], {1.3f, 0.6f, 1.0f});
        EnemyBoxModelBuild(flash[2], {0.6f, 1.3f, 0.6f});
    }
};

WmechModelSet& WmechModels() {
    static WmechModelSet set;
    return set;
}

} // namespace

KwModel* WmechCursorModel() { return &WmechModels().cursor.model; }
KwModel* WmechMissileModel() { return &WmechModels().missile.model; }
KwModel* WmechTracerModel() { return &WmechModels().tracer.model; }
KwModel* WmechFlashModel(int which) { return &WmechModels().flash[which >= 0 && which < 3 ? which : 0].model; }

Task* WmechChildWithRecord(Task* parent, TaskFunc exec, std::size_t bytes, const char* source, int line) {
    if (!parent) return nullptr;
    Task* task = TaskCreateChild(TaskWithWork, exec, parent);
    if (!task) return nullptr;
    void* record = task->work ? MemCalloc(1, bytes, source, line) : nullptr;
    if (!record) {
        task->exec = TaskFree;
        return nullptr;
    }
    task->velocityWork = static_cast<VelocityWork*>(record);
    task->destructor = EmptyFunc;
    return task;
}
