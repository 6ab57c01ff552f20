#pragma once
// The PC edition's own models and screen quads:
//   - PcModel: meshes of plain float vertices (the garden's transporter read
//     from "vkc\model\cube2" by PcModelLoad, platform/resource/PakTexture.h,
//     and the translucent disc made here), drawn with kwDrawPcModel;
//   - kwDrawScreenQuad: a textured quad in 640 x 480 screen units (the
//     cut-scene player's movie picture; DrawScreenTexture draws through it);
//   - the two pictures of the loading screen, loaded when the library starts.
//
// Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/kw/KwMatrix.h"
#include "platform/resource/PakJobs.h"

namespace Runix::RenderCore {
class Texture;
}

// One vertex of a platform model, 36 bytes as the model file holds it. The
// colour has red in the top byte and alpha in the low byte.
struct PcVertex {
    float x, y, z;
    float nx, ny, nz;
    std::uint32_t colour;
    float u, v;
};
static_assert(sizeof(PcVertex) == 36, "a platform model vertex is 36 bytes");

// A platform model. Mesh i draws its own run of `vertices`: mesh 0 the first
// meshes[0]->extra vertices, mesh 1 the next meshes[1]->extra, and so on. A
// mesh record's description holds its texture (null: a mesh without texture).
struct PcModel {
    PcModel();
    std::int32_t meshCount = 0;
    std::vector<PcVertex> vertices;
    std::vector<TextureHolder*> meshes;
};

// Kinds of kwDrawPcModel.
inline constexpr std::int32_t kPcModelFan = 0;
inline constexpr std::int32_t kPcModelTriangles = 1;
inline constexpr std::int32_t kPcModelStrip = 2; // any other value draws strips too

// Colour of the disc's vertices: grey with alpha 0x5D.
inline constexpr std::uint32_t kPcModelDiscColour = 0x9191915Du;

// A model of one mesh and no mesh records: 19 vertices, the centre and then
// eighteen points round the unit circle in the x-z plane (a fan).
PcModel* PcModelCreateDisc();
// Deletes every mesh's texture and record, then the model; null is ignored.
void kwReleasePcModel(PcModel* model);
// The index of the first vertex of mesh `mesh` and its vertex count; false
// when the model has no such run inside its vertex list.
bool kwPcModelMeshRun(const PcModel* model, std::int32_t mesh, std::uint32_t* first, std::uint32_t* count);
// Draws the model at (x, y, z), turned about Z, Y and X (in that order, zero
// angles skipped) and scaled, relative to the top of the matrix stack.
// kind 0 fans, 1 triangles, anything else strips.
void kwDrawPcModel(float x, float y, float z, Angle angleX, Angle angleY, Angle angleZ, float scaleX,
                   float scaleY, float scaleZ, PcModel* model, std::int32_t kind);

// Draws the description's texture as a quad in the current viewport's 640 x 480
// units: (x, y) the top-left corner, depth 0 the nearest (scale k = -1; else
// k = -(1 + depth) / depth), (s0, t0) to (s1, t1) the texture coordinates and
// colour red in the top byte, alpha in the low byte. The description's wrap
// and filter words are set (clamp, linear, mipmaps, no palette). A null
// description or texture draws nothing.
void kwDrawScreenQuad(KwTexDesc* desc, float x, float y, float width, float height, float depth, float s0,
                      float t0, float s1, float t1, std::uint32_t colour);
// The scale of a screen quad's positions for a depth.
float kwScreenQuadScale(float depth);
// A colour word with red in the top byte as the batch's ARGB.
inline std::uint32_t kwRgbaToArgb(std::uint32_t rgba) { return (rgba >> 8) | (rgba << 24); }

// ---- Loading-screen pictures ----------------------------------------------------------
inline constexpr int kLoadingPictureText = 0;
inline constexpr int kLoadingPictureIcon = 1;
// Loads "LOAD_text_<language>.dds" (language 0..5 of TextLanguage, 0 for any
// other value) and "LOAD.dds" from gd_PC\VKC\NowLoading.pak below the working
// folder. A missing picture leaves an empty texture in its entry. Run by
// kwInitGraphicsLibrary with the language the game passed down before the
// start (kwSetLoadingPictureLanguage, 0 until then); pictures loaded before
// are deleted first.
void kwSetLoadingPictureLanguage(int language);
void kwLoadLoadingPictures();
void kwLoadLoadingPicturesFor(int language);
// The name of the text picture for a language.
std::string kwLoadingTextPictureName(int language);
// Entry 0 (the text) or 1 (the icon sheet); null before the library starts.
Runix::RenderCore::Texture* kwLoadingPicture(int entry);
// Deletes both pictures (the library's shut-down).
void kwFreeLoadingPictures();
