// "G LIGHT SW": invisible zones that light the players who stand inside them
// with scene light 5, and the one manager per stage that turns the touches of a
// frame into light changes.
#include "src/stg34_BastrelTavik/BastrelInternal.h"

#include "src/OBJECT/StageZones.h"
#include "src/c_colli/Collision.h"
#include "src/set/SetObject.h"

GLightZoneState GLightZones = {};
Task* GLightManager = nullptr;

namespace {

// The zone shapes by type: form, the two flag bytes, the attribute mask.
struct GLightShapeRow {
    std::uint8_t form, solid, attack;
    std::uint32_t flags;
};
constexpr GLightShapeRow GLightShapeRows[4] = {
    {4, 0xf0, 0x00, 0x382000u},
    {0, 0xf0, 0x00, 0x382000u},
    {2, 0xf0, 0x00, 0x382000u},
    {2, 0x70, 0x00, 0x2400u},
};

} // namespace

void GLightManagerStep(GLightZoneState& state, std::uint8_t defaultLight, std::uint8_t selector[2]) {
    for (int p = 0; p < 2; ++p) {
        if (!state.touched[p] && state.previous[p]) selector[p] = defaultLight;
        if (state.touched[p] && !state.previous[p]) selector[p] = GLightZoneLight;
        state.previous[p] = state.touched[p];
        state.touched[p] = 0;
    }
}

void GLightManagerExec(Task*) { GLightManagerStep(GLightZones, LightSwitchStageDefault, LightPlayer); }

void ObjectGlobalLightManager(Task* task) { task->exec = GLightManagerExec; }

void GLightManagerFree(Task* task) {
    if (GLightManager == task) GLightManager = nullptr;
    GLightZones = {};
}

void GLightSwExec(Task* task) {
    if (BzOutOfRange(task)) return;
    CollisionRecord* record = task->work->collision;
    for (int p = 0; p < 2; ++p)
        if (record && ColliTouchedByPlayer(record, p)) GLightZones.touched[p] = 1;
    ColliRegister(task);
}

void GLightSwInit(Task* task) {
    if (BzOutOfRange(task)) return;
    if (!GLightManager) {
        Task* manager = TaskCreateWithWork(1, "ObjectGlobalLightManager", ObjectGlobalLightManager, TaskWithWork);
        if (!manager) return;  // the init runs again next frame
        manager->destructor = GLightManagerFree;
        GLightManager = manager;
        GLightZones = {};
    }
    TaskWork* w = task->work;
    const int type = w->rotation[2] & 3;
    w->timer = static_cast<std::uint16_t>(type);
    w->rotation[0] = 0;
    w->rotation[2] &= ~0xFF;
    const GLightShapeRow& row = GLightShapeRows[type];
    CollisionShape shape = BzShape(row.form, row.solid, row.attack, row.flags, {0, 0, 0}, w->scale.x, w->scale.y, w->scale.z);
    if (type == 0) shape.angY = w->rotation[2];
    if (!ColliInit(task, &shape, 1, 4)) return;
    ColliCalcRadius(task);
    task->exec = GLightSwExec;
    task->display = EmptyFunc;
}
