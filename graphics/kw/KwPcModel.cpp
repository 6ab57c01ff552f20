// Platform models, screen quads and the loading-screen pictures.
#include "graphics/kw/KwPcModel.h"

#include "graphics/kw/KwBatch.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwRenderer.h"
#include "graphics/rendercore/RenderDevice.h"
#include "graphics/rendercore/Resources.h"
#include "platform/runix/base/Path.h"
#include "platform/runix/resource/PakArchive.h"
#include "platform/resource/Resource.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace rc = Runix::RenderCore;

namespace {

// Pixel-stage combine value that skips the texture stage: the vertex colour as it is.
constexpr std::int32_t kPcModelCombineNoTexture = 4;

// Both pictures belong to this array. kwLoadLoadingPicturesFor fills it and kwFreeLoadingPictures
// deletes and nulls it, so a pointer taken from kwLoadingPicture dangles after the next load or
// free.
rc::Texture* kwPcModelLoadingPictures[2] = {nullptr, nullptr};

// The vertex of standard format 11 (position, normal, ARGB colour, uv).
struct KwPcModelBatchVertex {
    float x, y, z, nx, ny, nz;
    std::uint32_t argb;
    float u, v;
};
static_assert(sizeof(KwPcModelBatchVertex) == 36, "format 11 vertices are 36 bytes");

// The screen mapping of the quads: a vertex (X k, Y k, k) lands at (X, Y) of the
// current viewport (y down) for every negative k. The clip w is -k, so the
// quads are not clipped away, and the depth grows with |k| (depth 0, k = -1,
// in front of depth 0.9, k = -2.1), inside the device's 0..1 range.
KwMatrix44 kwPcModelScreenProjection(float width, float height) {
    // Rows give clip x, y, z and w for a column vector. For X = 320 at width 640, clip x is 320k x
    // (-2 / 640) + k = 0, the centre. Depth after the divide is 1 - 0.5 / |k|: 0.5 for k = -1 and
    // about 0.76 for k = -2.1. A k between -0.5 and 0 would fall in front of the 0..1 range.
    KwMatrix44 p{};
    p.m[0] = -2.0f / width;
    p.m[2] = 1.0f;
    p.m[5] = 2.0f / height;
    p.m[6] = -1.0f;
    p.m[10] = -1.0f;
    p.m[11] = -0.5f;
    p.m[14] = -1.0f;
    return p;
}

// Clears sampler 0 as well as switching the combine value. Textured draws must set kPsCombine0
// back to 0 themselves, as kwDrawPcModel and kwDrawScreenQuad do.
void kwPcModelSetNoTexture() {
    KwTexDesc none;
    kwInitTextureDesc(&none, nullptr, 0, 0, 1);
    kwBindTextureSampler(&none, 0);
    kwSetPixelShaderInt(kwreg::kPsCombine0, kPcModelCombineNoTexture);
}

// A texture object can exist without holding a picture, so the pointer test alone is not enough.
bool kwPcModelHasTexture(const TextureHolder* mesh) {
    return mesh != nullptr && mesh->desc.texture != nullptr && mesh->desc.texture->IsValid();
}

// Takes the pointer by reference so that the array entry itself becomes null and a second delete
// does nothing.
void kwPcModelDeletePicture(rc::Texture*& texture) {
    delete texture;
    texture = nullptr;
}

} // namespace

PcModel::PcModel() = default;

// `meshes` stays empty while meshCount is 1, so kwDrawPcModel takes the whole vertex list and
// draws it untextured in the vertex colour. Points are spaced evenly in x, not in angle: i = 1
// gives x = -0.75, z = 0.66.
PcModel* PcModelCreateDisc() {
    auto* model = new PcModel;
    model->meshCount = 1;
    model->vertices.reserve(19);
    model->vertices.push_back(PcVertex{0, 0, 0, 0, 0, 0, kPcModelDiscColour, 0, 0});
    for (int i = 0; i <= 8; ++i) {
        const float x = -1.0f + 0.25f * static_cast<float>(i);
        model->vertices.push_back(PcVertex{x, 0, std::sqrt(std::max(0.0f, 1.0f - x * x)), 0, 0, 0,
                                           kPcModelDiscColour, 0, 0});
    }
    // The way back at negative z. It starts on the point (1, 0) where the first half ended and
    // finishes on (-1, 0) where that half began, which closes the fan without an extra vertex.
    for (int i = 0; i <= 8; ++i) {
        const float x = 1.0f - 0.25f * static_cast<float>(i);
        model->vertices.push_back(PcVertex{x, 0, -std::sqrt(std::max(0.0f, 1.0f - x * x)), 0, 0, 0,
                                           kPcModelDiscColour, 0, 0});
    }
    return model;
}

void kwReleasePcModel(PcModel* model) {
    if (!model) return;
    for (TextureHolder* mesh : model->meshes) TextureHolderDelete(mesh);
    delete model;
}

// Adds up the `extra` counts of the earlier meshes; a null record or a count of zero or less adds
// nothing. With counts 4, 6 and 3, mesh 2 starts at 10, has 3 vertices and needs a list of at
// least 13. The outputs are written only on success, and either may be null.
bool kwPcModelMeshRun(const PcModel* model, std::int32_t mesh, std::uint32_t* first, std::uint32_t* count) {
    if (!model || mesh < 0 || static_cast<std::size_t>(mesh) >= model->meshes.size()) return false;
    // Summed in 64 bits so that large counts cannot wrap round and slip past the size check below.
    std::uint64_t start = 0;
    for (std::int32_t i = 0; i < mesh; ++i) {
        const TextureHolder* m = model->meshes[static_cast<std::size_t>(i)];
        if (m && m->extra > 0) start += static_cast<std::uint64_t>(m->extra);
    }
    const TextureHolder* m = model->meshes[static_cast<std::size_t>(mesh)];
    const std::uint64_t n = m && m->extra > 0 ? static_cast<std::uint64_t>(m->extra) : 0;
    if (start + n > model->vertices.size()) return false;
    if (first) *first = static_cast<std::uint32_t>(start);
    if (count) *count = static_cast<std::uint32_t>(n);
    return true;
}

// Changes shared device state: the alpha test is read first and put back at the end, while the
// depth, blend and shader mode settings stay as set here. The matrix stack is balanced again on
// return.
void kwDrawPcModel(float x, float y, float z, Angle angleX, Angle angleY, Angle angleZ, float scaleX, float scaleY,
                   float scaleZ, PcModel* model, std::int32_t kind) {
    if (!model) return;
    if (const KwMatrix* top = kwGetCurrentMatrix()) kwSetWorldMatrix(top, 0);
    kwSetShaderMode(1);
    kwSetShaderMode(5);

    rc::RenderDevice* device = kwDrawDevice();
    std::uint32_t alphaTest = 0;
    if (device) {
        device->GetRenderState(rc::kRsAlphaTestEnable, &alphaTest);
        device->SetRenderState(rc::kRsZEnable, 1);
        device->SetRenderState(rc::kRsZFunc, rc::kCmpLess);
        device->SetRenderState(rc::kRsZWriteEnable, 1);
        device->SetRenderState(rc::kRsAlphaTestEnable, 0);
        device->SetRenderState(rc::kRsAlphaBlendEnable, 0);
    }

    const std::uint8_t code = kind == kPcModelFan         ? kKwPrimFan
                              : kind == kPcModelTriangles ? kKwPrimTriangles
                                                          : kKwPrimStrip;
    const float lightMask[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    for (std::int32_t i = 0; i < model->meshCount; ++i) {
        // One mesh draws the whole list; several draw their own runs, and the
        // primitive is counted with the vertices actually written.
        std::uint32_t first = 0;
        std::uint32_t count = static_cast<std::uint32_t>(model->vertices.size());
        // A single mesh must bypass kwPcModelMeshRun, which would reject the disc because it has
        // no mesh records. The skip comes before the push, so it needs no pop.
        if (model->meshCount != 1 && !kwPcModelMeshRun(model, i, &first, &count)) continue;

        if (kwPushMatrixStack() == 0) break; // a full stack: nothing more is drawn
        KwMatrix* top = kwGetCurrentMatrix();
        // Works on the entry just pushed, so each mesh starts from the caller's matrix instead of
        // piling its transform on the previous mesh's.
        kwTranslateMatrix(top, x, y, z);
        kwRotateMatrixZYX(angleZ, angleY, angleX, top);
        kwScaleCurrentMatrix(scaleX, scaleY, scaleZ);
        // The upload below reads table slot 0, so the finished matrix has to be stored there
        // first.
        kwStoreMatrix(top, 0);
        kwUploadWorldMatrix(kwGetMatrixTableSlot(0));
        kwSelectVertexFormat(11);

        // meshCount may exceed the number of records; such a mesh counts as untextured.
        TextureHolder* mesh = static_cast<std::size_t>(i) < model->meshes.size()
                                  ? model->meshes[static_cast<std::size_t>(i)]
                                  : nullptr;
        if (kwPcModelHasTexture(mesh)) {
            // A reference, so the sampler settings stay written in the mesh record after the draw.
            KwTexDesc& desc = mesh->desc;
            desc.wrapU = 0;
            desc.wrapV = 0;
            desc.minFilter = 1;
            desc.magFilter = 1;
            desc.mipmap = 1;
            desc.paletteBank = -1;
            kwBindTextureSampler(&desc, 0);
            kwSetPixelShaderInt(kwreg::kPsCombine0, 0);
            // Mesh 2 takes its texture coordinates through the identity matrix. Other textured
            // meshes use table slot 42, which must be filled before this call, since only slot 0
            // is stored here.
            if (i == 2)
                kwUploadTextureMatrix(&kwIdentityMatrix4x4(), 0, 2);
            else
                kwUploadTextureMatrix(kwGetMatrixTableSlot(42), 0, 1);
        } else {
            // A mesh without texture shows its vertex colours, never the
            // texture some earlier draw left bound.
            kwPcModelSetNoTexture();
        }
        kwSetShaderLight(0, 1.0f, 1.0f, 0.0f, lightMask, 1.0f, 1.0f);

        if (count > 0 && kwBeginPrimitive(code, count)) {
            for (std::uint32_t v = 0; v < count; ++v) {
                const PcVertex& s = model->vertices[first + v];
                // Field order has to match format 11. The colour's alpha moves from the low to the
                // top byte: the disc's 0x9191915D becomes 0x5D919191.
                const KwPcModelBatchVertex out{s.x, s.y, s.z, s.nx, s.ny, s.nz, kwRgbaToArgb(s.colour), s.u, s.v};
                kwWriteVertex(&out);
            }
            // Flushed per mesh, before the next one changes the texture and world matrix.
            kwFlushPrimitiveBatch();
        }
        kwPopMatrixStack();
    }
    if (device) device->SetRenderState(rc::kRsAlphaTestEnable, alphaTest);
}

// Zero is handled apart to avoid the division. A positive depth gives -1 - 1 / depth, which is
// always beyond -1: 1 gives -2 and 0.5 gives -3, so among positive depths the smaller one lies
// farther away.
float kwScreenQuadScale(float depth) { return depth == 0.0f ? -1.0f : -(1.0f + depth) / depth; }

void kwDrawScreenQuad(KwTexDesc* desc, float x, float y, float width, float height, float depth, float s0, float t0,
                      float s1, float t1, std::uint32_t colour) {
    // Returns before any state is touched, so there is nothing to restore.
    if (!desc || !desc->texture || !desc->texture->IsValid()) return;
    desc->wrapU = 0;
    desc->wrapV = 0;
    desc->minFilter = 1;
    desc->magFilter = 1;
    desc->mipmap = 1;
    desc->paletteBank = -1;
    kwBindTextureSampler(desc, 0);
    kwSetPixelShaderInt(kwreg::kPsCombine0, 0);
    kwSelectVertexFormat(5);
    const std::int32_t previousMode = KwShaderModeCurrent;
    kwSetShaderMode(0);

    // Screen mapping in place of the world and projection, put back afterwards.
    KwRenderer* renderer = KwRendererInstance;
    // Copies rather than pointers, taken before the uploads below replace the matrices. Without a
    // renderer nothing is kept or put back.
    KwMatrix44 keptWorld{}, keptProjection{};
    if (renderer) {
        keptWorld = renderer->worldMatrix;
        keptProjection = renderer->projection;
    }
    float viewport[4];
    kwGetViewportRect(viewport);
    // An empty viewport falls back to 640 x 480, which also keeps the projection from dividing by
    // zero.
    const KwMatrix44 projection = kwPcModelScreenProjection(viewport[2] > 0.0f ? viewport[2] : 640.0f,
                                                            viewport[3] > 0.0f ? viewport[3] : 480.0f);
    kwUploadWorldMatrix(&kwIdentityMatrix4x4());
    kwUploadProjectionMatrix(&projection);
    rc::RenderDevice* device = kwDrawDevice();
    std::uint32_t cull = rc::kCullNone;
    if (device) {
        device->GetRenderState(rc::kRsCullMode, &cull);
        // With culling off, a negative width or height still draws, as a mirrored quad.
        device->SetRenderState(rc::kRsCullMode, rc::kCullNone);
    }

    const float k = kwScreenQuadScale(depth);
    const std::uint32_t argb = kwRgbaToArgb(colour);
    struct QuadVertex {
        float x, y, z;
        std::uint32_t argb;
        float u, v;
    };
    static_assert(sizeof(QuadVertex) == 24, "format 5 vertices are 24 bytes");
    // Positions are multiplied by k because the projection divides by -k. At depth 0.9, k is about
    // -2.11 and the corner (320, 240) is stored as (-675.6, -506.7), yet it still lands on (320,
    // 240). The corners run round the edge, as a fan needs.
    const QuadVertex quad[4] = {
        {x * k, y * k, k, argb, s0, t0},
        {x * k, (y + height) * k, k, argb, s0, t1},
        {(x + width) * k, (y + height) * k, k, argb, s1, t1},
        {(x + width) * k, y * k, k, argb, s1, t0},
    };
    if (kwBeginPrimitive(kKwPrimFan, 4)) {
        for (const QuadVertex& v : quad) kwWriteVertex(&v);
        // Must come before the cull mode and matrices are put back, or the quad could be drawn
        // with the restored ones.
        kwFlushPrimitiveBatch();
    }

    if (device) device->SetRenderState(rc::kRsCullMode, cull);
    if (renderer) {
        kwUploadWorldMatrix(&keptWorld);
        kwUploadProjectionMatrix(&keptProjection);
    }
    kwSetShaderMode(previousMode);
}

// ---- Loading-screen pictures -------------------------------------------------------------

std::string kwLoadingTextPictureName(int language) {
    if (language < 0 || language > 5) language = 0;
    char name[32];
    std::snprintf(name, sizeof name, "LOAD_text_%d.dds", language);
    return name;
}

// Frees the old pair first so that a reload does not leak it. The array order matches
// kLoadingPictureText and kLoadingPictureIcon.
void kwLoadLoadingPicturesFor(int language) {
    kwFreeLoadingPictures();
    const std::string path = Runix::Base::NormalizePath(
        StringToLower(std::string(kResourceRoot) + "gd_PC\\VKC" + "\\" + "NowLoading" + ".pak"));
    std::unique_ptr<Runix::Resource::PakArchive> archive(Runix::Resource::PakArchive::Create());
    Runix::Resource::PakData* data = archive ? archive->OpenFile(path.c_str()) : nullptr;
    const std::string names[2] = {kwLoadingTextPictureName(language), "LOAD.dds"};
    for (int entry = 0; entry < 2; ++entry) {
        // Created even when the archive or entry is missing, so after a load a non-null pointer
        // does not prove that a picture is there.
        auto* texture = new rc::Texture();
        Runix::Resource::PakEntry found;
        if (data && data->Find(("\\" + names[entry]).c_str(), found) && found.data)
            texture->CreateFromMemory(found.data, found.size, 0, 0);
        kwPcModelLoadingPictures[entry] = texture;
    }
}

namespace {
int kwPcModelLoadingLanguage = 0;
} // namespace

// Only remembers the language; pictures already loaded stay until kwLoadLoadingPictures runs
// again.
void kwSetLoadingPictureLanguage(int language) { kwPcModelLoadingLanguage = language; }
void kwLoadLoadingPictures() { kwLoadLoadingPicturesFor(kwPcModelLoadingLanguage); }

rc::Texture* kwLoadingPicture(int entry) {
    return entry == 0 || entry == 1 ? kwPcModelLoadingPictures[entry] : nullptr;
}

void kwFreeLoadingPictures() {
    kwPcModelDeletePicture(kwPcModelLoadingPictures[0]);
    kwPcModelDeletePicture(kwPcModelLoadingPictures[1]);
}
