// The gimmicks' stand-in models as program data: coloured blocks with the
// sizes the objects' drawing and collision expect, and the land pieces of the
// solid gimmicks. Built once, on first use.
#include "src/OBJECT/GimmickInternal.h"

#include "graphics/kw/KwLibrary.h"
#include "src/OBJECT/GcColourModel.h"

namespace {

GcColourModel GimModels[static_cast<int>(GimModel::Count)];
bool GimModelsBuilt = false;

struct GimBox {
    GimModel which;
    float x0, y0, z0, x1, y1, z1;
    std::uint32_t rgba;
};

const GimBox GimBoxes[] = {
    {GimModel::Bubble, -1, -1, -1, 1, 1, 1, 0xC0E0FF80u},
    {GimModel::Dynamite, -3, 0, -3, 3, 10, 3, 0xC02020FFu},
    {GimModel::DynamiteFuse, -0.5f, 10, 4, 0.5f, 11, 6, 0xFFFFFFFFu},
    {GimModel::Balloon, -8, -12, -8, 8, 12, 8, 0xF04080FFu},
    {GimModel::CrusherTop, -20, -1, -20, 20, 0, 20, 0x606070FFu},
    {GimModel::CrusherBody, -20, -20, -20, 20, -1, 20, 0x404050FFu},
    {GimModel::CrusherLamp0, 19, -8, -3, 21, -4, 3, 0xFFFFFFFFu},
    {GimModel::CrusherLamp1, -21, -8, -3, -19, -4, 3, 0xFFFFFFFFu},
    {GimModel::IronHub, -4, -4, -4, 4, 4, 4, 0x505050FFu},
    {GimModel::IronBar, 0, -1, -1, 20, 1, 1, 0x707070FFu},
    {GimModel::IronBall, -10, -10, -10, 10, 10, 10, 0x303030FFu},
    {GimModel::Cage, -10, 0, -10, 10, 20, 10, 0xA08040FFu},
    {GimModel::IronContainer, -10, 0, -10, 10, 20, 10, 0x8090A0FFu},
    {GimModel::PetContainer, -10, 0, -10, 10, 20, 10, 0xF0C0E0FFu},
    {GimModel::Key, -1, -3, -0.3f, 1, 3, 0.3f, 0xFFD020FFu},
    {GimModel::Skull, -2, 0, -2, 2, 4, 2, 0xF0F0E0FFu},
    {GimModel::SiloBase, -12, -9, -12, 12, 0, 12, 0x607060FFu},
    {GimModel::SiloPlate, -3, -1, -3, 3, 0, 3, 0xE0C020FFu},
    {GimModel::Missile, -6, -1.5f, -1.5f, 6, 1.5f, 1.5f, 0xE0E0E0FFu},
    {GimModel::MissileFlame, -9, -1, -1, -6, 1, 1, 0xFF8020FFu},
    {GimModel::Launcher, -10, -10, -10, 10, 0, 10, 0x506070FFu},
    {GimModel::Rocket, -1.5f, -6, -1.5f, 1.5f, 6, 1.5f, 0xF0F0F0FFu},
};

} // namespace

void GimmickModelsBuild() {
    if (GimModelsBuilt) return;
    GimModelsBuilt = true;
    for (const GimBox& b : GimBoxes) GimModels[static_cast<int>(b.which)].Box(b.x0, b.y0, b.z0, b.x1, b.y1, b.z1, b.rgba);
}

KwGcModel* GimmickModel(GimModel which) {
    GimmickModelsBuild();
    const int i = static_cast<int>(which);
    return i >= 0 && i < static_cast<int>(GimModel::Count) ? &GimModels[i].model : nullptr;
}

void GimModelDraw(GimModel which) {
    if (KwGcModel* model = GimmickModel(which)) kwDrawGcModel(model);
}

void GimModelDrawColour(GimModel which, std::uint32_t colour) {
    if (KwGcModel* model = GimmickModel(which)) EpDrawModelColor(model, colour);
}

void GimLandBox::Build(float halfX, float y0, float y1, float halfZ, float radius) {
    const KwVector p[8] = {{-halfX, y1, -halfZ}, {-halfX, y1, halfZ}, {halfX, y1, -halfZ}, {halfX, y1, halfZ},
                           {-halfX, y0, -halfZ}, {-halfX, y0, halfZ}, {halfX, y0, -halfZ}, {halfX, y0, halfZ}};
    for (int i = 0; i < 8; ++i) points[i] = p[i];
    // Top, bottom and the four sides, each a quad in strip order.
    const std::uint16_t q[24] = {0, 1, 2, 3, 4, 6, 5, 7, 0, 4, 1, 5, 2, 3, 6, 7, 0, 2, 4, 6, 1, 5, 3, 7};
    for (int i = 0; i < 24; ++i) indices[i] = q[i];
    meshSet = {kKwBasicQuads, 6, indices, nullptr, nullptr, nullptr, nullptr, 24};
    material = {0xFF808080u, 0, 0, 0, kKwBasicDoubleSided};
    model = {points, nullptr, 8, &meshSet, &material, 1, 1, {0, (y0 + y1) * 0.5f, 0}, radius};
}

bool GimLandNode::Add(Task* owner, GimLandBox* box, std::uint32_t flags, const KwVector& position, Angle yaw,
                      Angle roll, const KwVector& scale) {
    slot = LandObjectAlloc();
    if (!slot) return false;
    KwObject& node = slot->node;
    node = KwObject{};
    node.flags = 0x17u & ~3u;
    node.model = &box->model;
    node.form = KwModelForm::Basic;
    node.scale = scale;
    node.position = position;
    node.angles[1] = yaw;
    node.angles[2] = roll;
    DynamicLandAdd(flags, &node, owner);
    return true;
}

void GimLandNode::Remove(Task* owner) {
    if (!slot) return;
    DynamicLandRemove(owner, &slot->node);
    LandObjectFree(slot);
    slot = nullptr;
}
