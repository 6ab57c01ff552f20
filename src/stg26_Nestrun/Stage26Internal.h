#pragma once
// What the stage-26 files share: the stage's models (data of the program,
// built once as coloured boxes and textured sheets until the stage's own data
// exists), its texture lists and small helpers.
#include "src/stg26_Nestrun/Stage26.h"

#include "graphics/kw/KwObject.h"
#include "src/OBJECT/GcColourModel.h"

#include <cstdint>

struct GemStyleRecord;

inline constexpr const char* Stage26Music = "n_estru.adx";

struct NestrunModelSet {
    CnkColourModel guardBody, guardLamp, eye, beam, pillar[2], piston[4], key, glint;
    CnkTexQuadModel water;
    KwObject guardRoot{};
    bool built = false;
    void Build();
};
NestrunModelSet& NestrunModels();

// The stage's object list ("objtex_stg26"; the debris fleck first) and the
// water's fourteen frames ("stg26_water").
KwTexList* NestrunObjectTexList();
KwTexList* NestrunWaterTexList();
// The hunt pieces' look of one-player play: the key, its glint, spin 192,
// bob 3.0 at step 384.
const GemStyleRecord& NestrunHuntLook();
// rand / 32768 of the game's generator.
float NestrunRandom();
// The screen being drawn (0 or 1).
int NestrunScreen();
