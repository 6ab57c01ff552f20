#pragma once
// What the stage-18 files share: the stage's models and texture lists (data
// of the program, built once) and small helpers.
#include "src/stg18_Saltmere/Stage18.h"

#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwObject.h"

#include <cstdint>

struct TexList;
struct UvAnim;

// The animated sheet (29-texture list): one quad whose first material's
// texture is rewritten before each draw.
KwModel* SaltmereSheetModel();
// The texture word of the sheet's first material (low 14 bits the texture).
std::uint16_t* SaltmereSheetTextureWord();
// The scrolling surface frames (sixteen, sharing one model) and its UV scroll.
KwModel* SaltmereSurfaceModel(int frame);
const UvAnim* SaltmereSurfaceUv();
// The far background ("kd_sm_gc201" / "kd_sm_gc202").
KwModel* SaltmereBackgroundModel();
// The splash frames (32, sharing one model) and their texture lists.
KwModel* SaltmereSplashModel(int frame);
KwTexList* SaltmereSplashTexList(int frame);
// The warp hole's two looks and their lists ("dz_swallpaint").
KwModel* SaltmereWarpModel(int look);
KwTexList* SaltmereWarpTexList(int look);

// The lists the archives load into.
TexList* SaltmereLevelUpTexListEntry();   // "levupdai_tmtex"
TexList* SaltmereObjectTexListEntry();    // "objtex_stg18" (35; the flecks' texture first)
TexList* SaltmereSheetTexListEntry();     // "stg18_suimenanim" (29)
TexList* SaltmereBgTexListEntry();        // "bgtex18" (6)
KwTexList* SaltmereSurfaceTexList();      // "dz_sm_water256a"
KwTexList* SaltmereBackgroundTexList();   // "kd_sm_gc201", "kd_sm_gc202"

// A bubble or swirl child no longer clears its owner's slot when it goes.
void SaltmereParticlesForget(Task* child);

float SaltmereRandom();  // rand / 32768 of the game's generator
