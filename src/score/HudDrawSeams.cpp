// STAND-INS: see HudDrawSeams.h.
#include "src/score/HudDrawSeams.h"

namespace hudseam {

// Each draw call appends a record to DrawLog instead of drawing, while fog and screen size are
// plain values that callers set and read back.
std::vector<DrawRecord> DrawLog;
bool FogEnabled = true;

namespace {
int HudSeamWidth = 640;
int HudSeamHeight = 480;
}

void DrawLogClear() { DrawLog.clear(); }

void DrawQuad(DrawKind kind, DrawList list, int texture, float x0, float y0, float x1, float y1, float z,
              std::uint32_t colour) {
    DrawLog.push_back({kind, list, texture, x0, y0, x1, y1, z, colour});
}

void DrawSprite(DrawList list, int texture, float x, float y, float scale, float z) {
    // A sprite has no rectangle: its scale is stored in x1, y1 stays 0 and the colour is white.
    DrawLog.push_back({DrawKind::Sprite, list, texture, x, y, scale, 0.0f, z, 0xFFFFFFFFu});
}

void DrawBar(float x0, float y0, float x1, float y1, std::uint32_t colour) {
    DrawLog.push_back({DrawKind::Bar, DrawList::None, 0, x0, y0, x1, y1, 0.0f, colour});
}

void FogSet(bool on) { FogEnabled = on; }

int ScreenWidth() { return HudSeamWidth; }
int ScreenHeight() { return HudSeamHeight; }
void SeamSetScreenSize(int width, int height) {
    // Both sides must be positive, otherwise the previous pair is kept whole.
    if (width > 0 && height > 0) {
        HudSeamWidth = width;
        HudSeamHeight = height;
    }
}

} // namespace hudseam
