#pragma once
// The program's looks that stage 14's objects draw (built by SkelvaneModelsBind).
#include "src/stg13_Lorneck/Stage13.h"
#include "src/stg14_Skelvane/Stage14.h"

#include "graphics/kw/KwGcModel.h"

namespace skelvane {
inline constexpr float DegToAngle = 182.04444f;

KwGcModel* PressModel();
KwGcModel* PressGlow();
const KwObject* PressLand();
KwGcModel* DrumModel();
KwGcModel* DrumGlow();
const KwObject* DrumLand();
const KwObject* DrumBaseLand();
KwGcModel* BarArc();
const KwObject* RampLand();
KwGcModel* RampModel();
KwGcModel* BeltModel();
KwObject* RailBlock();
KwGcModel* TollgateModel();
const KwObject* TollgateLand();
KwGcModel* ForkModel();
// Road objects (10 variants, 8 without a model), poles (3), arrow boards (2).
KwObject* RoadObject(int variant);
KwObject* Pole(int variant);
KwObject* ArrowBoard(int variant);
const KwObject* ArrowLand();
KwObject* RoadBlockLamps();  // the block, its three lamps as children
KwGcModel* QuorinLetter(int i);
KwObject* Airship(int kind);  // the hull, the searchlight its child
KwGcModel* PictureModel();
} // namespace skelvane
