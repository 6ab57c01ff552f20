#pragma once
// What the later Bastrel stages' starts and ends share: the land of the
// stage's number (lit, from the data library) with its texture list linked
// into the archive rows, the textures, the placement over the stage's object
// list, the camera, the particle core, the lights and the music. Each stage
// does its own clip task first and its hooks, fog, hints and sounds after.
#include "src/main_gc/Game.h"
#include "src/set/SetObject.h"
#include "src/texture/TexArchive.h"

struct BastrelStageFiles {
    int stage;                     // "objLandTable00NN", "texlist_landtxNN", "stgNN_light.bin"
    TexArchivePair* objects;       // the object rows, the land's row at `landRow`
    int landRow;
    TexArchivePair* background;    // the background rows, the land's list in row 1
    TexList* const** groups;       // the object groups: the Bastrel lists, effects, rings, then null
    const ObjectList* list;
    const LightEntry* lightA;
    const LightEntry* lightB;
    const char* music;
};

// In the stage start's order, from the land to the music.
void BastrelStageStart(const BastrelStageFiles& s);
// The end's particle core, textures, placement and land, in that order.
void BastrelStageEnd(const BastrelStageFiles& s);
