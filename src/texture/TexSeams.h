#pragma once
// STAND-INS for the graphics library's texture lists and the platform's texture
// loaders that the texture archives call. When the graphics library defines
// KwTexList / KwTexName and the platform its pack and console-archive loaders,
// TexList / TexName become aliases of those records and the functions below
// forward to the real loaders (then this file goes away).
#include <cstddef>
#include <cstdint>

namespace rtseam {

// Stands for KwTexName: name (or global index), attributes, texture-memory entry.
struct TexName {
    const char* name;
    std::uint32_t attributes;
    void* texture;
};

// Stands for KwTexList.
struct TexList {
    TexName* textures;
    std::uint32_t count;
};

// The platform's texture pack of that name into the list (count set); false when
// there is no pack. Stand-in: there are no packs.
bool TexArchivePackLoad(const char* name, TexList* list);

// The platform's console texture archive loader: fills the list (count, names,
// textures) from an expanded archive image of `size` bytes. Stand-in: reads the
// archive header's texture names and gives each entry a placeholder texture.
void GvmArchiveLoad(TexList* list, const std::uint8_t* image, std::size_t size);

// Loads each entry's texture by its own name from the platform packs. Stand-in: none.
void TexListLoadByNames(TexList* list);

// Releases every texture of a list. Stand-in: clears the entries' textures.
void ReleaseTextureList(TexList* list);

} // namespace rtseam
