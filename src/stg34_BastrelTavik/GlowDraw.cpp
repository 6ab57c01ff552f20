/*
 * Draws chunk models with a tint, a constant colour, a scale or a motion pose. The glow routines
 * put the draw between entering and leaving the glow state, and the scaled one widens the model's
 * radius only for its draw. The posed one swaps a tinted vertex list into the model; that list
 * sits in a shared scratch, so one such draw must end before another begins.
 */
#include "src/stg34_BastrelTavik/GlowDraw.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwGlowState.h"
#include "graphics/kw/KwMatrix.h"
#include "src/Kwutil/KwMotion.h"
#include "src/OBJECT/ObjectFramework.h"

#include <algorithm>

namespace {

constexpr std::uint32_t GlowColouredVertices = 35;

// The model's vertex list pointed at the tinted copy in the scratch for as long
// as this lives.
class GlowTintedList {
public:
    GlowTintedList(KwModel* model, std::uint32_t tint) : model_(GlowTintable(model, tint) ? model : nullptr) {
        if (!model_) return;
        // The copy is made from the model's own list, so the pointer is swapped only afterwards.
        CnkVListTint(tint, model_);
        own_ = model_->vertexList;
        words_ = model_->vertexWords;
        model_->vertexList = SharedScratch();
        model_->vertexWords = 0;
    }
    ~GlowTintedList() {
        if (!model_) return;
        model_->vertexList = own_;
        model_->vertexWords = words_;
    }
    GlowTintedList(const GlowTintedList&) = delete;
    GlowTintedList& operator=(const GlowTintedList&) = delete;

private:
    KwModel* model_;
    std::uint32_t* own_ = nullptr;
    std::uint32_t words_ = 0;
};

} // namespace

bool GlowTintable(const KwModel* model, std::uint32_t tint) {
    // The null tests must come before the read of the first word, whose low byte is the block
    // kind.
    return tint != GlowNoTint && model && model->vertexList && (model->vertexList[0] & 0xFFu) == GlowColouredVertices;
}

void DrawChunkModelWithTint(KwModel* model, std::uint32_t tint, std::uint32_t blendMode) {
    const KwGlowSaved saved = kwGlowStateEnter(blendMode);
    CnkModelDrawTint(tint, model);
    kwGlowStateLeave(saved);
}

void DrawChunkModelColored(KwModel* model, const float colour[4]) {
    SetConstantMaterialColor(colour[0], colour[1], colour[2], colour[3]);
    DrawChunkModelWithTint(model, GlowNoTint);
}

void DrawChunkModelScaledTint(KwModel* model, const float scale[3], std::uint32_t tint) {
    if (!model) return;
    kwScaleCurrentMatrix(scale[0], scale[1], scale[2]);
    const float radius = model->radius;
    // Radius 3 with scales 1, 2 and 0.5 is drawn as radius 6.
    model->radius = radius * std::max({scale[0], scale[1], scale[2]});
    CnkModelDrawTint(tint, model);
    model->radius = radius;
}

void DrawShapeMotionWithTint(KwObject* object, std::uint32_t tint, const KwMotion* motion, float frame,
                             const KwMotion* shape) {
    if (!object || !motion) return;
    auto* own = static_cast<KwModel*>(kwNodeConsoleModel(object));
    // Must outlive the draw call below; a null model leaves nothing to swap.
    const GlowTintedList tinted(own, tint);
    kwDrawShapeMotion(motion, object, shape, frame, kwDrawChunkModelCallback, 0);
}
