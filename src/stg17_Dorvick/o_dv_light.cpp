// Stage 17's glow lights and fan (o_dv_light): floating lights with a trail
// per screen, white-and-blue or in the placement's colour, and a humming fan.
#include "src/stg17_Dorvick/Stage17Internal.h"


#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwGlowState.h"
#include "graphics/kw/KwMisc.h"
#include "src/OBJECT/EffectCommon.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/Trail.h"
#include "src/main_gc/Game.h"
#include "src/main_gc/GameMemory.h"
#include "src/sound/SeSlot.h"
#include "src/stg17_Dorvick/RangeCheckOnly.h"

#include <algorithm>
#include <cmath>

using dorvick::At;
using dorvick::DegToAngle;
using dorvick::NodeModel;
using dorvick::Rand01;

namespace {

// Each glow light owns a zeroed record with two trails, one per screen, kept in the task's
// velocity work and freed by its destructor. The shared draw routine puts down a sprite and then
// extends the trail of the screen being drawn. The coloured light packs its placement scale into
// two colours in its update, and its display passes them on. The fan stands apart: its update
// turns a timer that the display uses as the blade angle.
constexpr const char* LightSource = "o_dv_light";

const ComObjTrailStyle LightTrailStyle = {1, 2.0f, 1.6f, 0x50FFFFA0u, 0x03A0FFFFu, nullptr, 1};

GlowLightRecord* RecordOf(Task* task) {
    return task ? reinterpret_cast<GlowLightRecord*>(task->velocityWork) : nullptr;
}

// The result indexes the two trails, so it is clamped to 0 or 1; without a hook it is 0.
int Screen() { return TaskHooks.currentScreen ? std::clamp(TaskHooks.currentScreen(), 0, 1) : 0; }

void LightSetup(Task* task, TaskFunc exec, TaskFunc sorted) {
    if (ObjectRangeCheckDefault(task)) return;
    auto* r = static_cast<GlowLightRecord*>(MemCalloc(1, sizeof(GlowLightRecord), LightSource, 1));
    if (!r) return;  // the init runs again next update
    task->velocityWork = reinterpret_cast<VelocityWork*>(r);
    task->exec = exec;
    task->displaySorted = sorted;
    task->destructor = ObjectGlowLightDestructor;
    // Either trail may be null: drawing and the destructor both test for it, and the light then
    // shows without that trail.
    r->trails[0] = ComObjTrailAlloc(9);
    r->trails[1] = ComObjTrailAlloc(9);
}

void LightDraw(Task* task, std::uint32_t colour, const ComObjTrailStyle& style) {
    GlowLightRecord* r = RecordOf(task);
    if (!r) return;
    const TaskWork* w = task->work;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    KwVector v;
    // The point in view space decides visibility, roll and trail distance, while the sprite and
    // trail are still given the world position.
    kwTransformPoint(kwGetCurrentMatrix(), &v, &at, 0);
    if (!GlowLightShown(v.z)) return;
    // The roll grows with the light's offset from the view centre relative to its depth, so the
    // sprite turns as the camera moves. For x 30, y 40, z -50, s is 10, the offset is 5 and the
    // roll 175 degrees.
    const float s = std::fabs(0.1f * v.z) + 5.0f;
    const Angle roll = static_cast<Angle>(std::sqrt((v.x / s) * (v.x / s) + (v.y / s) * (v.y / s)) * 35.0f * DegToAngle);
    EffFogSwitch(false);
    // Only the top six bits change. After drawing they are set to a fixed value, not to what they
    // held before, and fog is switched on again; the hidden-light return above comes before either
    // is touched.
    kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | 0x84000000u;
    kwSetTextureList(DorvickGlowTexList());
    SpriteDrawTex(0, &at, roll, 15.0f, 15.0f, colour, 1, 10.0f);
    // Paused: the trail neither grows nor resets.
    if (GameState != StatePause) {
        ComObjTrail* trail = r->trails[Screen()];
        // From a depth of 350 on, the trail is called with a null style instead of the light's
        // own.
        if (trail) ComObjTrailDraw(-v.z < 350.0f ? &style : nullptr, trail, &at);
    }
    kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | 0x94000000u;
    EffFogSwitch(true);
}

} // namespace

std::uint32_t GlowLight2Colour(float r, float g, float b, std::uint32_t alpha) {
    const auto c = [](float f) {
        // Channels are clamped to 0 to 1 before scaling, and the fraction is cut off: 1, 0.5, 0
        // with alpha 0x50 gives 0x50FF7F00.
        const float unit = f > 0.0f ? (f < 1.0f ? f : 1.0f) : 0.0f;
        return static_cast<std::uint32_t>(unit * 255.0f);
    };
    return alpha << 24 | c(r) << 16 | c(g) << 8 | c(b);
}

void GLIGHT(Task* task) { LightSetup(task, RangeCheckOnlyObject, ObjectGlowLightDisplay); }
void GLIGHT2(Task* task) { LightSetup(task, ObjectGlowLight2Exec, ObjectGlowLight2Display); }

void ObjectGlowLight2Exec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    // This light's scale holds red, green and blue, not a size. The packed results go into
    // rotation: 0 is the opaque sprite colour, 1 the trail colour with alpha 0x50.
    w->rotation[0] = static_cast<std::int32_t>(GlowLight2Colour(w->scale.x, w->scale.y, w->scale.z, 0xFF));
    w->rotation[1] = static_cast<std::int32_t>(GlowLight2Colour(w->scale.x, w->scale.y, w->scale.z, 0x50));
}

void ObjectGlowLightDisplay(Task* task) {
    // A copy is used because the shared style is constant and has no texture list; the list is
    // fetched at draw time.
    ComObjTrailStyle style = LightTrailStyle;
    style.textureList = DorvickGlowTexList();
    LightDraw(task, 0xFFFFFFFFu, style);
}

void ObjectGlowLight2Display(Task* task) {
    const TaskWork* w = task->work;
    ComObjTrailStyle style = LightTrailStyle;
    style.textureList = DorvickGlowTexList();
    style.headColour = static_cast<std::uint32_t>(w->rotation[1]);
    // Same colour with alpha 0, so the trail fades out towards its tail.
    style.tailColour = static_cast<std::uint32_t>(w->rotation[1]) & 0x00FFFFFFu;
    LightDraw(task, static_cast<std::uint32_t>(w->rotation[0]), style);
}

void ObjectGlowLightDestructor(Task* task) {
    if (GlowLightRecord* r = RecordOf(task)) {
        // Taken by reference so that the record's own pointers are cleared; the trails must go
        // before the record that holds them.
        for (ComObjTrail*& t : r->trails) {
            if (t) ComObjTrailFree(&LightTrailStyle, t);
            t = nullptr;
        }
        MemFree(r, LightSource, 2);
        task->velocityWork = nullptr;
    }
}

// ---- The fan --------------------------------------------------------------------------------------

namespace {
const CollisionShape FanShape = {0, ColliFormCylinder, 0x77, 0, 0, {0.0f, 50.0f, 0.0f}, 40.0f, 5.0f, 0.0f, 0, 0, 0, 0};
} // namespace

void FUN(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->exec = ObjectFanExec;
    task->display = ObjectFanDisplay;
    task->destructor = EmptyFunc;
    ColliInit(task, &FanShape, 1, 4);
}

void ObjectFanExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    if (w->collision) ColliRegister(task);
    // The timer is the blade angle. Its 16-bit wrap is exactly one turn, so the blade does not
    // jump; 0x180 a step makes a turn in about 171 updates.
    w->timer = static_cast<std::uint16_t>(w->timer + 0x180);
    SeRequestAtTimed(14, &w->position.x, w, 1, 0, 10);
}

void ObjectFanDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwSetTextureList(DorvickObjectTexList());
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    EpDrawModel(dorvick::FanHousing());
    const KwObject* blade = dorvick::FanBladeNode();
    // Added to the housing's matrix without a new push, so the blade inherits the fan's position
    // and heading and then spins about its own node.
    kwTranslateMatrix(m, blade->position.x, blade->position.y, blade->position.z);
    kwRotateMatrixY(m, static_cast<Angle>(static_cast<std::int16_t>(w->timer)));
    EpDrawModel(dorvick::FanBlade());
    kwPopMatrixStack();
}
