// The appear step of the hidden orbs and the gold enemy.
#include "src/Enemy/yolm/Yolm.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwMisc.h"
#include "src/c_colli/Collision.h"

#include <cstring>

// Runs an entrance: a width kept in a kindData slot steps to 1 while the colour added to the model
// fades out. YolmAppearStep brings alpha up to zero first, then red, green and blue together, and
// then sets mode 1. YolmFadeBegin and YolmFadeEnd go around a draw as a pair, because the second
// restores the flags the first saved.
float YolmWidth(const EnemyWork* e) {
    float f;
    std::memcpy(&f, &e->kindData[1], sizeof f);
    return f;
}

void YolmSetWidth(EnemyWork* e, float width) { std::memcpy(&e->kindData[1], &width, sizeof width); }

float YolmStepToward(float value, float to, float step) {
    // Stops at the goal instead of passing it: 0.95 toward 1 by 0.1 gives 1, not 1.05.
    if (value < to) return value + step >= to ? to : value + step;
    if (value > to) return value - step <= to ? to : value - step;
    return to;
}

namespace {
// Draw-control bit: the constant colour added to every material of a model.
constexpr std::uint32_t YolmColourAdded = 0x20;
} // namespace

void YolmFadeBegin(const EnemyWork* e) {
    const YolmLook* look = YolmLookOf(const_cast<EnemyWork*>(e));
    SaveDrawControlFlags();
    SetConstantMaterialColor(look->alpha, look->red, look->green, look->blue);
    kwDrawControlFlags |= YolmColourAdded;
}

void YolmFadeEnd() {
    SetConstantMaterialColor(0.0f, 0.0f, 0.0f, 0.0f);
    RestoreDrawControlFlags();
}

void YolmAppearStep(TaskWork* work, EnemyWork* e) {
    if (!work || !e) return;
    YolmLook* look = YolmLookOf(e);
    // The spin slows with the fade: alpha -1 adds 8192 to the heading, alpha 0 adds nothing.
    work->rotation[1] -= static_cast<Angle>(look->alpha * 8192.0f);
    const float width = YolmStepToward(YolmWidth(e), 1.0f, 0.1f);
    YolmSetWidth(e, width);
    e->shadeSize = width * 12.0f;
    if (look->alpha < 0.0f) {
        look->alpha = YolmStepToward(look->alpha, 0.0f, 0.05f);
    } else if (look->red > 0.0f || look->green > 0.0f || look->blue > 0.0f) {
        look->red = YolmStepToward(look->red, 0.0f, 0.1f);
        look->green = YolmStepToward(look->green, 0.0f, 0.1f);
        look->blue = YolmStepToward(look->blue, 0.0f, 0.1f);
    } else {
        work->mode = 1;
        work->timer = 0;
        if (work->collision && work->collision->owner) ColliShapeEnable(work->collision->owner, 0);
    }
}
