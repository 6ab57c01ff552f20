/*
 * Moves decoded movie frames into render-core textures through three hooks handed to the movie
 * layer. The create hook returns a heap texture, or null when the device texture cannot be made.
 * The upload hook locks it and rewrites its texels for each frame, and the destroy hook deletes
 * it, so each created texture needs one destroy call.
 */
#include "graphics/kw/KwMovieTexture.h"

#include "graphics/rendercore/RenderCore.h"
#include "platform/sound/MoviePlayer.h"

#include <cstdint>

namespace {

namespace rc = Runix::RenderCore;

rc::Texture* KwMovieTextureCreate(int32_t width, int32_t height) {
    auto* texture = new rc::Texture();
    if (!texture->Create(rc::kTexture2D, rc::kPoolManaged, width, height, 1, rc::kFormatA8R8G8B8, 1, 0)) {
        delete texture;
        return nullptr;
    }
    return texture;
}

// The frame is R, G, B, A bytes; an A8R8G8B8 texel is B, G, R, A in memory.
bool KwMovieTextureUpload(rc::Texture* texture, const Runix::Movie::MovieFrame& frame) {
    if (!texture || frame.width <= 0 || frame.height <= 0) return false;
    const std::size_t needed = static_cast<std::size_t>(frame.pitch) * static_cast<std::size_t>(frame.height);
    // Rows may be padded but not short: 100 pixels need a pitch of at least 400, and 50 rows at
    // pitch 416 need 20800 bytes.
    if (frame.pitch < frame.width * 4 || frame.pixels.size() < needed) return false;
    rc::TextureLock lock;
    if (!texture->Lock(0, &lock, 0) || !lock.data) return false;
    for (int32_t y = 0; y < frame.height; ++y) {
        // Source and texture rows each step by their own pitch, which may differ.
        const uint8_t* src = frame.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.pitch);
        uint8_t* dst = static_cast<uint8_t*>(lock.data) + static_cast<std::size_t>(y) * lock.pitch;
        for (int32_t x = 0; x < frame.width; ++x) {
            dst[4 * x + 0] = src[4 * x + 2];
            dst[4 * x + 1] = src[4 * x + 1];
            dst[4 * x + 2] = src[4 * x + 0];
            dst[4 * x + 3] = src[4 * x + 3];
        }
    }
    texture->Unlock();
    return true;
}

void KwMovieTextureDestroy(rc::Texture* texture) { delete texture; }

} // namespace

void kwInstallMovieTextureHooks() {
    Runix::Movie::MovieTextureHooks hooks;
    hooks.create = KwMovieTextureCreate;
    hooks.upload = KwMovieTextureUpload;
    hooks.destroy = KwMovieTextureDestroy;
    Runix::Movie::SetMovieTextureHooks(hooks);
}
