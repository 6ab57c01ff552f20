#pragma once
// Pictures and the platform model of the PC edition, read from .pak archives
// below the resource tree or from loose files:
//
//   PakLoad / PakTextureLoad   a shared pack opened for a screen, pictures taken
//                              out of it (both run as loading jobs);
//   PakRelease                 the screen is done with the shared pack;
//   TextureLoadByPath          one picture by a path whose folder names its pack
//                              (VKC\titlemenu\title_1.dds: the entry
//                              titlemenu\title_1.dds of VKC\titlemenu.pak), or
//                              the loose file when that pack does not exist;
//   DrawScreenTexture          a picture as a quad in 640 x 480 screen units;
//   PcModelLoad                the platform model file "vkc\model\cube2".
//
// Holders handed out belong to the caller (TextureHolderDelete). Main thread
// only, except the job bodies, which run on the loading worker.
#include <cstdint>
#include <string>

#include "platform/resource/PakJobs.h"

struct PcModel;

// The shared pack: the archive (made by the first PakLoad) and its open
// directory (null until a pack is opened).
extern Runix::Resource::PakArchive* PakSharedArchive;
extern Runix::Resource::PakData* PakSharedData;

// Opens "./resource/" + data folder + name (lower-cased, normalised) as the
// shared pack, through the loading wait NowLoadingMode picks. The pack open
// before is released. A missing pack leaves an empty directory.
void PakLoad(const char* name);
// Destroys the shared archive with its directory and clears both globals.
void PakRelease();

// Job record of PakTextureJob: the entry name and where the holder goes.
struct PakTextureJobRecord {
    const char* name;
    TextureHolder** result;
};
// Loading-job body: the entry of the shared pack made into a texture (one
// level), or null when no pack is open, the entry is missing or the picture
// is refused.
void PakTextureJob(void* record);
// Runs PakTextureJob as a loading job and returns its holder (or null).
TextureHolder* PakTextureLoad(const char* name);

// The parts of a picture path: the folder before the last separator and the
// file after it; the folder split again into its parent and the pack name.
struct TexturePathParts {
    std::string folder;
    std::string parent;
    std::string pack;
    std::string file;
};
TexturePathParts SplitTexturePath(const std::string& path);
// The pack path TextureLoadByPath looks for ("./resource/" + data folder +
// parent + "\" + pack + ".pak", not yet lower-cased or normalised).
std::string TexturePackPath(const TexturePathParts& parts);
// A new holder for the picture, or null. From a pack: one level for a ".png"
// path, the full chain otherwise; a loose file: the full chain.
TextureHolder* TextureLoadByPath(const char* path);

// Draws the holder's texture as a quad (x, y, width, height in 640 x 480 units,
// y down) at the depth (0 the nearest) with texture coordinates (s0, t0) to
// (s1, t1) and the colour (red in the top byte, alpha in the low byte), blended
// with its alpha. A null holder, or one without a texture, draws nothing. The
// viewport and shader mode are kept; alpha blending stays on.
void DrawScreenTexture(TextureHolder* holder, float x, float y, float width, float height, float depth, float s0,
                       float t0, float s1, float t1, std::uint32_t colour);

// The platform model's file, below the data folder.
constexpr const char* kPcModelFileName = "vkc\\model\\cube2";
// Reads the platform model and its textures (folder "\vkc\model\"). Null when
// the file is missing or damaged (one diagnostic); a mesh whose texture is
// missing, or named "NoTexture", has a record without texture.
PcModel* PcModelLoad();
// The same on a file image in memory; `origin` names it in the diagnostic.
PcModel* PcModelDecode(const std::uint8_t* data, std::size_t size, const char* origin);
