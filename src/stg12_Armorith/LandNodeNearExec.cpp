#include "src/stg12_Armorith/LandNodeNearExec.h"

#include "graphics/kw/KwBasicModel.h"
#include "src/player/PlayerCore.h"
#include "src/set/SetObject.h"
#include "src/task/Task.h"

LandNodeRecord* LandNodeRecordOf(const Task* task) {
    return task ? reinterpret_cast<LandNodeRecord*>(task->auxWork) : nullptr;
}

float LandNodeRadius(const KwObject& node) {
    if (!node.model) return 0.0f;
    if (node.form == KwModelForm::Basic) return static_cast<const KwBasicModel*>(node.model)->radius;
    return static_cast<const KwModel*>(node.model)->radius;
}

void LandNodeNearExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    const LandNodeRecord* r = LandNodeRecordOf(task);
    if (!r || !r->node.model) return;
    TaskWork* w = task->work;
    if (PlayerInSphere(&r->centre, LandNodeRadius(r->node) + 15.0f)) w->flags |= 0x100u;
    else w->flags &= static_cast<std::uint16_t>(~0x100u);
}

void LandBoxModel::Build(float x0, float y0, float z0, float x1, float y1, float z1, float radius,
                         const KwVector& centre) {
    for (int i = 0; i < 8; ++i) points[i] = {(i & 1) ? x1 : x0, (i & 2) ? y1 : y0, (i & 4) ? z1 : z0};
    const std::uint16_t faces[24] = {0, 1, 2, 3, 4, 6, 5, 7, 0, 4, 1, 5, 2, 3, 6, 7, 0, 2, 4, 6, 1, 5, 3, 7};
    for (int i = 0; i < 24; ++i) indices[i] = faces[i];
    meshSet = {kKwBasicQuads, 6, indices, nullptr, nullptr, nullptr, nullptr, 24};
    material = {0, 0, 0, 0, kKwBasicDoubleSided};
    land = {points, nullptr, 8, &meshSet, &material, 1, 1, centre, radius};
    node.flags = 0x17u;
    node.model = &land;
    node.form = KwModelForm::Basic;
    node.scale = {1.0f, 1.0f, 1.0f};
}
