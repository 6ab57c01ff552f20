#pragma once
// Pieces shared by every loader that reads pictures out of .pak archives: the
// texture holder the loaders hand out, and the loading job that opens a pack on
// the loading worker.
#include <cstdint>

#include "graphics/kw/KwDrawState.h"

namespace Runix::Resource {
class PakArchive;
class PakData;
} // namespace Runix::Resource

// A loaded picture: its texture description (the loaders set only the texture;
// whoever draws it fills the other words) and one word of the caller's own (the
// platform model keeps a mesh's index count there).
struct TextureHolder {
    KwTexDesc desc{};
    std::int32_t extra = 0;
};
static_assert(sizeof(KwTexDesc) == sizeof(void*) + 6 * sizeof(std::int32_t), "seven description words");

// A new holder for the texture (which it now owns), or null for a null texture.
TextureHolder* TextureHolderNew(Runix::RenderCore::Texture* texture);
// Deletes the holder's engine texture and the holder; null is ignored.
void TextureHolderDelete(TextureHolder* holder);

// Job record of PakOpenJob: the archive, the normalised lower-case path and
// where the opened directory goes.
struct PakOpenJobRecord {
    Runix::Resource::PakArchive* archive;
    const char* path;
    Runix::Resource::PakData** result;
};
// Loading-job body: opens the pack in the archive (which releases the
// directory it held before) and stores the new directory.
void PakOpenJob(void* record);
// Runs PakOpenJob as a loading job through the wait NowLoadingMode picks and
// returns the opened directory (empty, never null, for a missing or damaged
// pack unless the path is empty).
Runix::Resource::PakData* PakOpenByLoadingJob(Runix::Resource::PakArchive* archive, const char* path);
