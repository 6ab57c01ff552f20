#pragma once
// Stage 31's object models, data of the program: the palm, the two flower
// trees and the bobbing flower, the spikes, grass, rock, shadow and totems,
// and the two platforms with the pieces the falling one breaks into, as small
// coloured shapes; the platforms' land as boxes whose tops are at their nodes.
#include "graphics/kw/KwObject.h"
#include "src/OBJECT/GcColourModel.h"
#include "src/land/LandBox.h"

// A flower: its stem (the tree's root) and its head (the root's first child),
// drawn at the head's place.
struct Stage31Flower {
    GcColourModel stem, head;
    KwVector headAt;
};

// One piece of the broken falling platform, at its place and turn in the
// platform's frame.
struct Stage31PlatformPiece {
    KwVector at;
    Angle angles[3];
};

struct Stage31ModelSet {
    GcColourModel palmTrunk, palmCrown;
    Stage31Flower flower[2];  // HANA: the first tree from scale x 1.0, else the second
    Stage31Flower bobFlower;  // HANA2
    GcColourModel spikes, grass, shadow, totemTall, totemShort, rock;
    LandBoxModel rockLand;
    GcColourModel ashiba, fallWhole, fallPiece;
    LandBoxModel ashibaLand, fallLand;
    static constexpr int FallPieceCount = 25;
    Stage31PlatformPiece fallPieces[FallPieceCount];
    bool built = false;
    void Build();
};
Stage31ModelSet& Stage31Models();
