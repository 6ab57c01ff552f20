#pragma once
// What the stage-18 files share: the stage's models and texture lists (data
// of the program, built once) and small helpers.
#include "src/stg18_Saltmere/Stage18.h"

#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwObject.h"

#include <cstdint>

struct TexList;
struct UvAnim;

// The splash frames (32, sharing one model) and their texture lists.
KwModel* SaltmereSplashModel(int frame);
KwTexList* SaltmereSplashTexList(int frame);
// The warp hole's two looks and their lists ("dz_swallpaint").
KwModel* SaltmereWarpModel(int look);
KwTexList* SaltmereWarpTexList(int look);


// A bubble or swirl child no longer clears its owner's slot when it goes.
void SaltmereParticlesForget(Task* child);

float SaltmereRandom();  // rand / 32768 of the game's generator
