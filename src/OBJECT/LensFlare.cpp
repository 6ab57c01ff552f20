// The lens flare: the glare of a bright light when the camera looks toward
// it. A glare disc when looking almost straight at it, a bright centre sprite,
// and ten rings and discs along the line from the light's screen point
// through the screen centre, brighter the straighter the look. Flares of a set
// register in six slots and only the one nearest the camera draws.
#include "src/OBJECT/StageZones.h"

#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwSprite.h"
#include "platform/texlist/TexList.h"
#include "src/Camera/Camera.h"
#include "src/Kwutil/KwScreen.h"
#include "src/misc/GameGlobals.h"
#include "src/task/Task.h"

#include <algorithm>
#include <cmath>

namespace {

// LensFlareInit makes a task that does nothing but draw, and gives a flare of a set a slot through
// which the others can compare themselves with it. On each pass LensFlareIsNearest may rule such a
// flare out. Otherwise LensFlareDraw projects the light to 640 by 480 coordinates, derives two
// brightness curves from the cosine between view and light, and sends its sprites through
// LensFlareSprite. The current matrix must be the view matrix at that point. Fog and blend
// attributes are changed for the sprites and put back afterwards.
KwTexName LensFlareNames[LensFlareTextureCount] = {
    {"lens01", 0, nullptr}, {"lens02", 0, nullptr}, {"lens03", 0, nullptr}, {"lens04", 0, nullptr},
    {"lens05", 0, nullptr}, {"lens06", 0, nullptr}, {"lens07", 0, nullptr}, {"panlight", 0, nullptr},
};
KwTexList LensFlareOwnList = {LensFlareNames, LensFlareTextureCount};

// Each flare texture is drawn at its own size (32 pixels) at scale 1.
KwTexAnim LensFlareFrames[LensFlareTextureCount] = {};
bool LensFlareFramesMade = false;

// The offset runs along the line, 0 at the light and 1 at the screen centre. Falloff ties the size
// to the intensity: 0 keeps it fixed, and a negative one, such as -0.3, makes the element larger
// as the light dims.
struct LensFlareElement {
    int texture;
    float offset, size, falloff, alpha, depth;
};
const LensFlareElement LensFlareElements[] = {
    {1, 0.1f, 0.8f, 0.0f, 0.7f, -1.0f},  {2, 0.4f, 0.6f, 0.5f, 0.7f, -1.1f}, {3, 0.6f, 0.8f, 0.6f, 0.7f, -1.2f},
    {1, 0.8f, 1.2f, 0.6f, 0.4f, -1.3f},  {3, 1.0f, 1.2f, -0.3f, 0.7f, -1.4f}, {4, 1.2f, 0.7f, 1.0f, 0.7f, -1.5f},
    {2, 1.4f, 1.7f, 0.0f, 0.7f, -1.6f},  {5, 1.5f, 0.6f, 1.0f, 0.7f, -1.7f}, {6, 1.8f, 1.5f, 0.0f, 0.7f, -1.8f},
    {2, 0.0f, 4.0f, 2.0f, 0.4f, -1.9f},
};

Task* LensFlareSlots[LensFlareSlotCount] = {};

KwTexList* LensFlareList() {
    // A list set from outside takes precedence; the own list is loaded once, on the first draw
    // that needs it.
    if (LensFlareTextures) return LensFlareTextures;
    static bool loaded = false;
    if (!loaded) {
        loaded = true;
        TexListLoadByNames(&LensFlareOwnList);
    }
    return &LensFlareOwnList;
}

void LensFlareSprite(int texture, float x, float y, float scale, float depth, float alpha, bool widen) {
    if (!LensFlareFramesMade) {
        LensFlareFramesMade = true;
        for (int i = 0; i < LensFlareTextureCount; ++i)
            LensFlareFrames[i] = {32, 32, 16, 16, 0, 0, 256, 256, static_cast<std::int16_t>(i), 0};
    }
    kwConstantMaterialColour[0] = alpha;
    kwConstantMaterialColour[1] = kwConstantMaterialColour[2] = kwConstantMaterialColour[3] = 1.0f;
    const LensFlareSpot spot = LensFlareSplit(x, scale, widen);
    const KwSprite sprite = {{spot.x, y, 0.0f}, spot.scaleX, scale, 0, LensFlareList(), LensFlareFrames};
    kwDrawSprite2D(texture, &sprite, depth, kKwSpriteTranslucent | kKwSpriteMaterialColour);
}

void LensFlarePass(Task* task) {
    const TaskWork* w = task->work;
    if ((w->rotation[0] & 1) && !LensFlareIsNearest(task)) return;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    LensFlareDraw(&at);
}

} // namespace

KwTexList* LensFlareTextures = nullptr;

float LensFlareIntensity(float dot) {
    if (!(dot > 0.6f)) return 0.0f;
    // The fourth power keeps the flare faint until the look is nearly straight: a cosine of 0.8
    // gives t 0.6 and about 0.13, while 1.0 gives t 1.2 and about 2.07, so the result can exceed
    // 1.
    const float t = (dot - 0.6f) * 3.0f;
    return t * t * t * t;
}

float LensFlareGlare(float dot) {
    if (!(dot > 0.99f)) return 0.0f;
    // The ramp counts from 0.98 but is cut off at 0.99, so the glare appears at about 0.25 and
    // grows to 1 at a cosine of 1.
    const float t = (dot - 0.98f) * 50.0f;
    return t * t;
}

void LensFlareDraw(const KwVector* light) {
    KwVector p;
    kwTransformPoint(kwGetCurrentMatrix(), &p, light, 0);
    const float length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    if (!(length > 0.0f)) return;
    // The view looks along -z: the cosine between the view and the light.
    const float dot = -p.z / length;
    if (!(dot > 0.0f)) return;
    // Additive: the sprites take their blend codes from the texture context
    // (source alpha, one), in place of source alpha with inverse source alpha.
    KwTextureContext* context = kwCurrentTextureContext;
    const std::uint32_t attributesWere = context->attributes;
    context->attributes = (attributesWere & 0x03FFFFFFu) | 0x84000000u;
    KwFogSettings& fog = kwFogSettings();
    const std::int8_t fogWas = fog.enable;
    fog.enable = 0;
    kwRefreshFog();
    const KwScreenValues& sv = kwScreenValues();
    // Keeps a light almost beside the camera from being divided by a tiny depth: z -0.2 counts as
    // -1.
    const float d = p.z < -1.0f ? p.z : -1.0f;
    const float scale = sv.focalDistance / -d;
    const float sx = 320.0f + p.x * sv.aspectX * scale;
    const float sy = 240.0f - p.y * sv.aspectY * scale;
    if (const float g = LensFlareGlare(dot); g > 0.0f)
        LensFlareSprite(LensFlareGlareTexture, sx, sy, 20.0f * g, -12.0f, 0.9f * g, true);
    const float intensity = LensFlareIntensity(dot);
    const float dx = 320.0f - sx, dy = 240.0f - sy;
    // The centre sprite does not depend on the intensity: it has full alpha whenever the light is
    // in front of the camera.
    LensFlareSprite(0, sx, sy, 1.0f, -13.0f, 1.0f, false);
    for (const LensFlareElement& e : LensFlareElements) {
        const float size = std::max(0.0f, (1.0f - e.falloff * (1.0f - intensity)) * e.size);
        LensFlareSprite(e.texture, sx + e.offset * dx, sy + e.offset * dy, size, e.depth - 10.0f, e.alpha * intensity,
                        true);
    }
    fog.enable = fogWas;
    kwRefreshFog();
    context->attributes = attributesWere;
    kwSetAlphaBlend(1, 4, 5);
    // The constant colour ends at zeros and not at its earlier value, so a later draw that uses it
    // must set its own.
    kwConstantMaterialColour[0] = kwConstantMaterialColour[1] = kwConstantMaterialColour[2] =
        kwConstantMaterialColour[3] = 0.0f;
}

LensFlareSpot LensFlareSplit(float x, float scale, bool widen) {
    if (!SplitScreen) return {x, scale};
    // In split screen x is doubled and screen 1 is moved on by 640, so 320 becomes 640 or 1280.
    // The horizontal scale doubles only with widen, which the centre sprite does not ask for.
    return {2.0f * x + (CameraCurrentScreen == 1 ? 640.0f : 0.0f), widen ? 2.0f * scale : scale};
}

int LensFlareIsNearest(Task* task) {
    const CameraView* view = CameraCurrentScreen >= 0 && CameraCurrentScreen < CameraBlockCount
                                 ? CameraViews[CameraCurrentScreen]
                                 : nullptr;
    if (!view || !task || !task->work) return 1;
    const auto distance = [&](const Task* t) {
        const TaskVector& q = t->work->position;
        const float x = q.x - view->pos.x, y = q.y - view->pos.y, z = q.z - view->pos.z;
        return x * x + y * y + z * z;
    };
    // Squared distances are enough for comparing. Only a strictly nearer flare rules this one out,
    // so two at equal distance both draw.
    const float mine = distance(task);
    for (Task* other : LensFlareSlots)
        if (other && other != task && other->work && distance(other) < mine) return 0;
    return 1;
}

void LensFlareUnregister(Task* task) {
    for (Task*& slot : LensFlareSlots)
        if (slot == task) slot = nullptr;
}

void LensFlareInit(Task* task) {
    task->exec = EmptyFunc;
    task->destructor = LensFlareUnregister;
    task->displayOverFade = LensFlarePass;
    if (!(task->work->rotation[0] & 1)) return;
    // With the slots taken, a further flare stays unregistered: it still measures itself against
    // the registered ones, but they do not measure themselves against it.
    for (Task*& slot : LensFlareSlots)
        if (!slot) {
            slot = task;
            return;
        }
}
