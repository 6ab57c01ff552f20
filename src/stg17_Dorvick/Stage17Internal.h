#pragma once
// The program's looks that stage 17's objects draw (built by DorvickModelsBind).
#include "src/stg17_Dorvick/Stage17.h"

#include "graphics/kw/KwGcModel.h"
#include "src/misc/GameRand.h"

struct EfCrash3DPart;

namespace dorvick {
inline constexpr float DegToAngle = 182.04444f;
inline float Rand01() { return static_cast<float>(GameRand()) / 32768.0f; }
inline KwVector At(const TaskWork* w) { return {w->position.x, w->position.y, w->position.z}; }
inline KwGcModel* NodeModel(const KwObject* node) {
    return node ? static_cast<KwGcModel*>(kwNodeConsoleModel(node)) : nullptr;
}

KwGcModel* PressModel();
KwGcModel* PressGlow();
KwObject* PressLand();
KwGcModel* SlabModel();
KwGcModel* SlabGlow();
KwObject* SlabLand();
KwGcModel* SignModel();
KwGcModel* SignLargeModel();
KwGcModel* PanelModel();
KwGcModel* LampModel();
KwGcModel* BarrierModel();
KwGcModel* BarrierNearModel();
KwModel* SandModel();
// The mound's tree, its node motion and its shape motion (frames 0 to 7).
KwObject* SandTree();
const KwMotion* SandMotion();
const KwMotion* SandShape();
// The small sign's chunk model, shared by every SB_S, and its texture number word.
KwModel* SignBoardModel();
std::uint16_t* SignBoardTextureWord();
const EfCrash3DPart* BarrierFragments();
KwGcModel* FanHousing();
KwGcModel* FanBlade();
const KwObject* FanBladeNode();
} // namespace dorvick
