/*
 * Builds the stage's coloured boxes and the matching land boxes into one shared set, the first
 * time it is asked for. Callers go through the accessor, which runs the build step on every call;
 * a flag makes later calls return at once, so references into the set stay good.
 */
#include "src/stg31_Mossval/Stage31Models.h"

Stage31ModelSet& Stage31Models() {
    static Stage31ModelSet set;
    set.Build();
    return set;
}

void Stage31ModelSet::Build() {
    if (built) return;
    built = true;
    palmTrunk.Box(-4.0f, 0.0f, -4.0f, 4.0f, 72.0f, 4.0f, 0x806040FFu);
    palmCrown.Box(-30.0f, 66.0f, -30.0f, 30.0f, 74.0f, 30.0f, 0x30A040FFu);
    // The two flower trees differ in height; the bobbing flower's head rests 15 above its root.
    const float stems[2] = {18.0f, 12.0f};
    for (int k = 0; k < 2; ++k) {
        // The stem's top and the head's place use the same height, so the head sits on the stem.
        flower[k].stem.Box(-1.5f, 0.0f, -1.5f, 1.5f, stems[k], 1.5f, 0x40A030FFu);
        flower[k].head.Box(-8.0f, -1.5f, -8.0f, 8.0f, 1.5f, 8.0f, k ? 0xF0C030FFu : 0xE04060FFu);
        flower[k].headAt = {0.0f, stems[k], 0.0f};
    }
    bobFlower.stem.Box(-1.5f, 0.0f, -1.5f, 1.5f, 15.0f, 1.5f, 0x40A030FFu);
    bobFlower.head.Box(-6.0f, -3.0f, -6.0f, 6.0f, 3.0f, 6.0f, 0xC060F0FFu);
    bobFlower.headAt = {0.0f, 15.0f, 0.0f};
    spikes.Box(-20.0f, 0.0f, -10.0f, 20.0f, 20.0f, 10.0f, 0xA0A0B0FFu);
    grass.Box(-8.0f, 0.0f, -1.5f, 8.0f, 9.8f, 1.5f, 0x50C040FFu);
    shadow.Box(-25.0f, 0.2f, -25.0f, 25.0f, 0.4f, 25.0f, 0x203020FFu);
    totemTall.Box(-2.6f, 0.0f, -2.6f, 2.6f, 22.0f, 2.6f, 0xB07040FFu);
    totemShort.Box(-2.6f, 0.0f, -2.6f, 2.6f, 16.5f, 2.6f, 0x906030FFu);
    rock.Box(-20.0f, 0.0f, -20.0f, 20.0f, 25.0f, 20.0f, 0x808070FFu);
    // The land takes the same half widths and heights as the drawn rock; change both together.
    rockLand.BuildCentred(20.0f, 0.0f, 25.0f, 20.0f);
    // The platforms: their tops at the node, 10 deep.
    ashiba.Box(-30.0f, -10.0f, -30.0f, 30.0f, 0.0f, 30.0f, 0xC09050FFu);
    ashibaLand.BuildCentred(30.0f, -10.0f, 0.0f, 30.0f);
    fallWhole.Box(-60.0f, -10.0f, -60.0f, 60.0f, 0.0f, 60.0f, 0xB08060FFu);
    fallLand.BuildCentred(60.0f, -10.0f, 0.0f, 60.0f);
    fallPiece.Box(-11.0f, -10.0f, -11.0f, 11.0f, 0.0f, 11.0f, 0xA07050FFu);
    // A five by five grid of pieces 24 apart; each a little turned.
    for (int i = 0; i < FallPieceCount; ++i) {
        // Piece 7 lies at x = 24 * (2 - 2) = 0 and z = 24 * (1 - 2) = -24. Pieces are 22 wide, and
        // the outer ones reach 48 + 11 = 59, just inside the whole platform's 60.
        const float x = 24.0f * static_cast<float>(i % 5 - 2), z = 24.0f * static_cast<float>(i / 5 - 2);
        fallPieces[i] = {{x, 0.0f, z}, {static_cast<Angle>(0x200 * (i % 3)), static_cast<Angle>(0x800 * i), 0}};
    }
}
