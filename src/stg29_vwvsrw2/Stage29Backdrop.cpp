// Stage 29's backdrop as program data: the earth (a globe of blue seas and
// green bands) and two wrecks of hull plates, with their texture lists, and
// the wrecks' turning.
#include "src/stg29_vwvsrw2/Stage29.h"

#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "src/OBJECT/GcColourModel.h"
#include "src/texture/TexArchive.h"

#include <cmath>

namespace {

// A globe of `rings` x `segments` quads in strips, one colour a band.
struct Globe {
    // The nodes point at these models and at one another, so a Globe must stay where it was built;
    // a plain copy would still point into the old one.
    GcColourModel bands[6];
    KwObject nodes[6] = {};

    // Builds six bands of 30 degrees from pole to pole, each with its own model. Band 2, for
    // example, runs from 60 to 90 degrees, ending at the equator.
    Globe(float radius) {
        constexpr int segments = 16;
        const std::uint32_t colours[6] = {0xFFFFFFFFu, 0xFF30A040u, 0xFFC06020u,
                                          0xFFC06020u, 0xFF30A040u, 0xFFFFFFFFu};
        for (int b = 0; b < 6; ++b) {
            GcColourModel& m = bands[b];
            const float a0 = 3.14159265f * static_cast<float>(b) / 6.0f;
            const float a1 = 3.14159265f * static_cast<float>(b + 1) / 6.0f;
            // The last step repeats the first at a full turn to close the band. That gives 17
            // pairs, or 34 points, whose indices fit in a byte.
            for (int s = 0; s <= segments; ++s) {
                const float t = 6.2831853f * static_cast<float>(s) / segments;
                // The edge nearer the top pole goes in first, so even indices lie on it and odd
                // ones on the lower edge. Both strips below depend on this order.
                for (float a : {a0, a1})
                    m.positions.insert(m.positions.end(), {radius * std::sin(a) * std::cos(t), radius * std::cos(a),
                                                           radius * std::sin(a) * std::sin(t)});
            }
            // Seas in the middle bands: blue, the land's colour at the poles.
            m.colours = {b == 2 || b == 3 ? 0xFFA05020u : colours[b]};
            std::vector<std::uint8_t> outside, inside;
            for (int i = 0; i < 2 * (segments + 1); ++i) outside.push_back(static_cast<std::uint8_t>(i));
            // Swapping each pair (1, 0, 3, 2 instead of 0, 1, 2, 3) reverses the winding, so the
            // band has faces towards the inside as well.
            for (int i = 0; i <= segments; ++i)
                inside.insert(inside.end(), {static_cast<std::uint8_t>(2 * i + 1), static_cast<std::uint8_t>(2 * i)});
            m.Finish(false, radius, {outside, inside});
            nodes[b].flags = 0x17u;
            nodes[b].model = &m.model;
            nodes[b].scale = {1.0f, 1.0f, 1.0f};
            // Callers are given just the first node, so this chain is what leads them to the other
            // bands.
            if (b > 0) nodes[b - 1].sibling = &nodes[b];
        }
    }
};

// A wreck: three hull plates crossed, in grey and rust.
struct Wreck {
    GcColourModel plates[3];
    KwObject nodes[3] = {};

    // The plates scale with size: at 160 the first spans 320 by 32 by 160 and the third 192 by 96
    // by 16.
    Wreck(float size, std::uint32_t colour, KwVector at) {
        plates[0].Box(-size, -size * 0.1f, -size * 0.5f, size, size * 0.1f, size * 0.5f, colour);
        plates[1].Box(-size * 0.2f, -size * 0.8f, -size * 0.2f, size * 0.2f, size * 0.8f, size * 0.2f, 0xFF304060u);
        plates[2].Box(-size * 0.6f, -size * 0.3f, -size * 0.05f, size * 0.6f, size * 0.3f, size * 0.05f, colour);
        for (int i = 0; i < 3; ++i) {
            nodes[i].flags = 0x17u;
            nodes[i].model = &plates[i].model;
            nodes[i].scale = {1.0f, 1.0f, 1.0f};
            if (i > 0) nodes[i - 1].sibling = &nodes[i];
        }
        nodes[0].position = at;
    }
};

// Built on the first call and kept for the rest of the program, so the node pointers handed out
// stay valid and callers do not free them.
Globe& Earth() {
    static Globe globe(900.0f);
    return globe;
}

Wreck& DebrisModel(int which) {
    // The first call builds both wrecks, whichever one was asked for.
    static Wreck first(160.0f, 0xFF707880u, {-500.0f, 0.0f, 400.0f});
    static Wreck second(90.0f, 0xFF2050A0u, {700.0f, 200.0f, -300.0f});
    return which == 0 ? first : second;
}

TexListEntry EarthEntries[2] = {{"earth512_2", 0, nullptr}, {"y_co8_11", 0, nullptr}};
TexList EarthList = {{EarthEntries, 2}};
TexListEntry FirstDebrisEntries[2] = {{"spacenbg128", 0, nullptr}, {"spacenbg64", 0, nullptr}};
TexList FirstDebrisList = {{FirstDebrisEntries, 2}};
TexListEntry SecondDebrisEntries[1] = {{"spacenbg64", 0, nullptr}};
TexList SecondDebrisList = {{SecondDebrisEntries, 1}};

} // namespace

KwObject* Stg29Earth() { return &Earth().nodes[0]; }
KwObject* Stg29Debris(int which) { return &DebrisModel(which == 0 ? 0 : 1).nodes[0]; }
KwTexList* Stg29EarthTexList() { return &EarthList; }
KwTexList* Stg29DebrisTexList(int which) { return which == 0 ? &FirstDebrisList : &SecondDebrisList; }

// The masks keep angles within one turn. At frame 0x100 wreck 0 is at x 0x3100, y 0x200, and wreck
// 1 at x 0x3200, y 0x400. Wreck 1 turns twice as fast, completing a y turn in 16384 frames against
// 32768.
DebrisTurn Stg29DebrisTurn(int which, std::uint32_t frame) {
    const auto f = static_cast<std::int32_t>(frame);
    if (which == 0) return {(f + 0x3000) & 0xFFFF, (2 * f) & 0xFFFF};
    return {(2 * f + 0x3000) & 0xFFFF, (4 * f) & 0xFFFF};
}

void Stg29DebrisDraw(int which, std::uint32_t frame) {
    KwObject* wreck = Stg29Debris(which);
    const DebrisTurn turn = Stg29DebrisTurn(which, frame);
    kwSetTextureList(Stg29DebrisTexList(which));
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, Stg29DebrisDepth, 0.0f);
    // About the model's own position; a zero angle is no turn at all.
    kwTranslateMatrix(kwGetCurrentMatrix(), wreck->position.x, wreck->position.y, wreck->position.z);
    if (turn.x != 0) kwRotateMatrixX(kwGetCurrentMatrix(), turn.x);
    if (turn.y != 0) kwRotateMatrixY(kwGetCurrentMatrix(), turn.y);
    // Undoes the move made before the turns, so the wreck's own position stays fixed while it
    // spins. Wreck 0's point (-500, 0, 400) ends at (-500, -2509.281, 400) from the eye at any
    // angle; without this step it would be shifted by its position twice.
    kwTranslateMatrix(kwGetCurrentMatrix(), -wreck->position.x, -wreck->position.y, -wreck->position.z);
    kwDrawGcObject(wreck);
    kwPopMatrixStack();
}
