#pragma once
// Special textures of the library (the screen copy, render-target textures
// with their shared depth surface, rendering into a texture), the library's
// start and end, and the screen-space drawing the immediate primitives use.
#include <cstdint>

namespace Runix::RenderCore {
class Texture;
}
struct KwLightRecord;

// Kind 2: a 512 x 512 A8R8G8B8 render target (and on first use the shared
// 512 x 512 depth surface); any other kind: a width x height A8R8G8B8 texture
// with `levels` levels (0 = full chain) in the managed pool. Nothing is
// created for a zero size. The object is returned even when creation failed.
Runix::RenderCore::Texture* kwCreateTexture(std::uint32_t width, std::uint32_t height, std::int32_t kind,
                                            std::int32_t levels);
Runix::RenderCore::Texture* kwCreateTextureKind(std::int32_t kind, std::uint32_t width, std::uint32_t height);
// Releases and deletes a texture of kwCreateTexture (render target or not);
// nothing for null. Not while rendering into it.
void kwReleaseRenderTarget(Runix::RenderCore::Texture* texture);
void kwBeginRenderToTexture(Runix::RenderCore::Texture* texture);
void kwEndRenderToTexture();

// Set while a texture is the render target.
extern std::int32_t kwRenderToTexture;

void kwCreateScreenCopyTexture();
void kwCaptureScreen();
Runix::RenderCore::Texture* kwScreenCopyTexture();
// The screen copy as a screen quad widened to the back buffer's aspect.
void kwDrawFullScreenTexture(std::int32_t alpha);
// The quad kwDrawFullScreenTexture draws, in 640 x 480 units: x, y, width, height.
void kwFullScreenTextureRect(float* out4);

// Draws a texture (or none) as a screen quad in 640 x 480 units (y down) with
// an ARGB colour; translucent quads blend with the source alpha.
void kwDrawScreenTexture(Runix::RenderCore::Texture* texture, float x, float y, float width, float height,
                         float u0, float v0, float u1, float v1, std::uint32_t argb, bool translucent);

// Copies a cache image of width x height 32-bit texels (B, G, R, A bytes, rows
// packed) into the top-left corner of a texture of kwCreateTexture; nothing when
// the texture is smaller than the image or cannot be locked.
void GlyphCacheUpload(Runix::RenderCore::Texture* texture, const std::uint8_t* image, std::uint32_t width,
                      std::uint32_t height);

// Run once when the library starts (after the renderer exists); returns 0.
std::int32_t kwInitGraphicsLibrary();
// The final release: the library's own resources, and the game's work areas
// let go of (kwReleaseWorkAreas) so that the game may free them.
void kwShutdownGraphicsLibrary();
bool kwGraphicsLibraryStarted();
// The library's five light records (null outside 0..4 or before start).
KwLightRecord* kwGraphicsLibraryLight(int index);
