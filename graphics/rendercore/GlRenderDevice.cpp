#include "graphics/rendercore/GlRenderDevice.h"

#include "graphics/rendercore/EnumTables.h"
#include "graphics/rendercore/MainThreadQueue.h"
#include "graphics/rendercore/TextureFiles.h"

#include <SDL.h>
#include <dlfcn.h>
#include <epoxy/gl.h>
#include <link.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <regex>
#include <thread>

// How this device keeps the results the game's drawing code was written for
// ---------------------------------------------------------------------------
// Screen and render-target orientation. The game addresses the screen with
// y growing downwards (viewport, scissor, sprites) and reads textures with
// v = 0 on the first row in memory. Every surface this device draws into,
// the back buffer included, is a GL texture stored top row first: the vertex
// stage negates clip-space y, so GL's row 0 is the top of the picture. Then
// viewport and scissor rectangles are passed to GL unchanged, render-target
// textures are sampled the same way as textures loaded from files, and read
// backs (screenshots, back-buffer copies) need no flip. Only Present flips,
// once, when it copies the back buffer to the window, whose row 0 is at the
// bottom.
//
// Clip-space depth. The game's projections give z in [0, w]; GL clips z to
// [-w, w]. The vertex stage rewrites z as 2z - w, and with the default depth
// range of 0..1 the depth buffer holds the same values the game expects.
//
// Cull winding. Negating y mirrors every triangle, so a triangle the game
// sees as clockwise on screen is counter-clockwise in GL's window space. The
// cull table therefore maps "cull clockwise" to culling GL_CCW faces and
// "cull counter-clockwise" to GL_CW, for every target alike.
//
// Half-texel offsets. The game's rasteriser put pixel centres on integer
// coordinates, GL puts them on half-integers, and the screen-space code
// (sprites, screen quads, copies of the screen) is written for the former.
// The vertex stage shifts positions by half a pixel right and down (in the
// size of the current viewport), so texels line up as they did.
//
// These four steps are one rewrite of gl_Position that the device appends to
// every vertex shader (rc_ClipAdjust below); shaders need not know.
//
// Shader registers. Shaders are GLSL. Float constants live in
// "uniform vec4 vs_c[N]" / "uniform vec4 ps_c[N]" (register r = element r);
// a shader may hold a later run of registers in "vs_c<F>[N]" / "ps_c<F>[N]"
// instead (register F + i = element i), and registers that no array holds are
// never sent. Integer constants in "ivec4 vs_i[16]" / "ps_i[16]", booleans in
// "bool vs_b[16]" / "ps_b[16]". Pixel sampler s is "ps_s<s>", vertex sampler
// s is "vs_s<s>". Vertex inputs use the fixed locations of EnumTables.h.
// The alpha test, which GL 3.3 core lacks, is appended to fragment shaders
// that declare a vec4 output.
// ---------------------------------------------------------------------------

namespace Runix::RenderCore {

struct GlDeviceObject {
    virtual ~GlDeviceObject() = default;
};

namespace {

bool gGlDeviceContextAlive = false;

#if defined(__SANITIZE_ADDRESS__)
int GlDeviceKeepDriverLibrary(struct dl_phdr_info* info, size_t, void*) {
    const char* name = info->dlpi_name;
    if (name && (std::strstr(name, "_dri.so") || std::strstr(name, "libEGL_") || std::strstr(name, "libGLX_")))
        dlopen(name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}
#endif

struct GlDeviceTexture : GlDeviceObject {
    GLuint id = 0;
    GLenum target = GL_TEXTURE_2D;
    uint32_t format = 0;
    uint32_t width = 0, height = 0, depth = 1, mipCount = 1;
    bool cpuDecoded = false; // DXT kept as blocks here, stored decoded in GL
    bool renderTarget = false;
    std::vector<std::vector<uint8_t>> blockShadow; // per level (face 0) for cpuDecoded
    std::vector<uint8_t> staging;
    int32_t lockedLevel = -1;
    uint32_t lockFlag = 0;
    ~GlDeviceTexture() override {
        if (id && gGlDeviceContextAlive) glDeleteTextures(1, &id);
    }
};

struct GlDeviceSurfaceRef : GlDeviceObject {
    GlRenderDevice::Surface surface;
};

struct GlDeviceBuffer : GlDeviceObject {
    GLuint id = 0;
    GLenum target = GL_ARRAY_BUFFER;
    size_t size = 0;
    // Where the buffer's bytes start in id. A vertex buffer kept in one of the
    // device's shared vertex pools (see GlRenderDevice::vertexPools_) starts
    // at a whole vertex of its stride; the pool's buffer is the device's.
    size_t base = 0;
    bool pooled = false;
    // A lock either maps the buffer's range itself (mapped) or hands out a
    // CPU copy (staging, lockSize bytes) that the unlock uploads.
    std::unique_ptr<uint8_t[]> staging;
    uint32_t lockOffset = 0;
    uint32_t lockSize = 0;
    uint32_t lockFlag = 0;
    bool locked = false;
    bool mapped = false;
    ~GlDeviceBuffer() override {
        if (id && !pooled && gGlDeviceContextAlive) glDeleteBuffers(1, &id);
    }
};

struct GlDeviceShader : GlDeviceObject {
    GLuint id = 0;
    ~GlDeviceShader() override {
        if (id && gGlDeviceContextAlive) glDeleteShader(id);
    }
};

struct GlFormatInfo {
    GLenum internal, format, type;
    GLint swizzle[4]; // all 0 = none
};

constexpr GLint kGlSwzNone[4] = {0, 0, 0, 0};

GlFormatInfo GlDeviceFormatInfo(uint32_t f) {
    auto make = [](GLenum i, GLenum fm, GLenum t, const GLint* s) {
        GlFormatInfo info{i, fm, t, {s[0], s[1], s[2], s[3]}};
        return info;
    };
    static const GLint alphaOne[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ONE};
    static const GLint alphaOnly[4] = {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED};
    static const GLint lum[4] = {GL_RED, GL_RED, GL_RED, GL_ONE};
    switch (f) {
    case kFormatR8G8B8: return make(GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE, kGlSwzNone);
    case kFormatA8R8G8B8: return make(GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, kGlSwzNone);
    case kFormatX8R8G8B8: return make(GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, alphaOne);
    case kFormatR5G6B5: return make(GL_RGB8, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, kGlSwzNone);
    case kFormatX1R5G5B5: return make(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, alphaOne);
    case kFormatA1R5G5B5: return make(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, kGlSwzNone);
    case kFormatA4R4G4B4: return make(GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, kGlSwzNone);
    case kFormatA8: return make(GL_R8, GL_RED, GL_UNSIGNED_BYTE, alphaOnly);
    case kFormatA2B10G10R10: return make(GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, kGlSwzNone);
    case kFormatA8B8G8R8: return make(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, kGlSwzNone);
    case kFormatA2R10G10B10: return make(GL_RGB10_A2, GL_BGRA, GL_UNSIGNED_INT_2_10_10_10_REV, kGlSwzNone);
    case kFormatA16B16G16R16: return make(GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT, kGlSwzNone);
    case kFormatL8: return make(GL_R8, GL_RED, GL_UNSIGNED_BYTE, lum);
    case kFormatDXT1: return make(GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, kGlSwzNone);
    case kFormatDXT2:
    case kFormatDXT3: return make(GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, kGlSwzNone);
    case kFormatDXT4:
    case kFormatDXT5: return make(GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, kGlSwzNone);
    case kFormatD16Lockable:
    case kFormatD16: return make(GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, kGlSwzNone);
    case kFormatD32: return make(GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, kGlSwzNone);
    case kFormatD24S8: return make(GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, kGlSwzNone);
    case kFormatD24X8: return make(GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, kGlSwzNone);
    case kFormatD32FLockable: return make(GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, kGlSwzNone);
    case kFormatR16F: return make(GL_R16F, GL_RED, GL_HALF_FLOAT, kGlSwzNone);
    case kFormatG16R16F: return make(GL_RG16F, GL_RG, GL_HALF_FLOAT, kGlSwzNone);
    case kFormatA16B16G16R16F: return make(GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, kGlSwzNone);
    case kFormatR32F: return make(GL_R32F, GL_RED, GL_FLOAT, kGlSwzNone);
    case kFormatG32R32F: return make(GL_RG32F, GL_RG, GL_FLOAT, kGlSwzNone);
    case kFormatA32B32G32R32F: return make(GL_RGBA32F, GL_RGBA, GL_FLOAT, kGlSwzNone);
    default: return make(0, 0, 0, kGlSwzNone);
    }
}

GlDeviceTexture* GlDeviceTex(const Resource* r) {
    return r ? dynamic_cast<GlDeviceTexture*>(static_cast<GlDeviceObject*>(r->GetNative())) : nullptr;
}

GlDeviceBuffer* GlDeviceBuf(const Resource* r) {
    return r && r->GetNative() ? static_cast<GlDeviceBuffer*>(static_cast<GlDeviceObject*>(r->GetNative()))
                               : nullptr;
}

GLuint GlDeviceShaderId(const Resource* r) {
    if (!r || !r->GetNative()) return 0;
    return static_cast<GlDeviceShader*>(static_cast<GlDeviceObject*>(r->GetNative()))->id;
}

uint32_t GlDeviceVerticesFor(uint32_t type, uint32_t primitives) {
    switch (type) {
    case kPrimPointList: return primitives;
    case kPrimLineList: return primitives * 2;
    case kPrimLineStrip: return primitives ? primitives + 1 : 0;
    case kPrimTriangleList: return primitives * 3;
    case kPrimTriangleStrip:
    case kPrimTriangleFan: return primitives ? primitives + 2 : 0;
    default: return primitives;
    }
}

uint32_t GlDeviceUnit(uint32_t samplerNumber) {
    return samplerNumber < kPixelSamplerCount ? samplerNumber
                                              : kPixelSamplerCount + (samplerNumber - kVertexSamplerBase);
}

struct GlAttribFormat {
    GLint size;
    GLenum type;
    GLboolean normalized;
};

GlAttribFormat GlDeviceAttribFormat(uint32_t declType) {
    // Colours are 32-bit ARGB words, B G R A in memory: GL_BGRA with
    // normalised unsigned bytes hands the shader (r, g, b, a) in 0..1.
    static const GLint sizes[18] = {1, 2, 3, 4, GL_BGRA, 4, 2, 4, 4, 2, 4, 2, 4, 4, 4, 2, 4, 0};
    static const bool norm[18] = {false, false, false, false, true, false, false, false, true,
                                  true, true, true, true, false, true, false, false, false};
    if (declType >= 17) return {0, 0, GL_FALSE};
    return {sizes[declType], static_cast<GLenum>(DeclTypeTable().ToNative(declType)),
            norm[declType] ? GLboolean(GL_TRUE) : GLboolean(GL_FALSE)};
}

// Puts the shader's #version line first, then the device's prelude, then the
// shader (its #version blanked out, line numbers kept), and wraps main.
std::string GlDeviceWrapSource(const std::string& source, bool vertex) {
    std::string version = "#version 330 core\n";
    std::string body = source;
    size_t vpos = body.find("#version");
    if (vpos != std::string::npos) {
        size_t end = body.find('\n', vpos);
        if (end == std::string::npos) end = body.size();
        version = body.substr(vpos, end - vpos) + "\n";
        body.replace(vpos, end - vpos, std::string(end - vpos, ' '));
    }
    const int lineAfter = 1;
    std::string out = version;
    if (vertex) {
        out += "uniform vec4 rc_ClipAdjust;\n";
    } else {
        out += "uniform vec4 rc_AlphaTest;\n"
               "bool rc_AlphaPass(float a) {\n"
               "  int f = int(rc_AlphaTest.y + 0.5); float v = floor(clamp(a, 0.0, 1.0) * 255.0 + 0.5);\n"
               "  float r = rc_AlphaTest.z;\n"
               "  if (f == 0) return false; if (f == 1) return v < r; if (f == 2) return v == r;\n"
               "  if (f == 3) return v <= r; if (f == 4) return v > r; if (f == 5) return v != r;\n"
               "  if (f == 6) return v >= r; return true;\n"
               "}\n";
    }
    out += "#define main rc_UserMain\n#line " + std::to_string(lineAfter) + "\n";
    out += body;
    out += "\n#undef main\nvoid main() {\n  rc_UserMain();\n";
    if (vertex) {
        out += "  gl_Position = vec4(gl_Position.x + gl_Position.w * rc_ClipAdjust.x,\n"
               "                     gl_Position.y * rc_ClipAdjust.y + gl_Position.w * rc_ClipAdjust.z,\n"
               "                     2.0 * gl_Position.z - gl_Position.w, gl_Position.w);\n";
    } else {
        static const std::regex outVar(R"(\bout\s+(?:(?:highp|mediump|lowp)\s+)?vec4\s+([A-Za-z_]\w*)\s*;)");
        std::smatch m;
        if (std::regex_search(source, m, outVar))
            out += "  if (rc_AlphaTest.x > 0.5 && !rc_AlphaPass(" + m[1].str() + ".a)) discard;\n";
    }
    out += "}\n";
    return out;
}

GLuint GlDeviceCompile(GLenum stage, const std::string& source) {
    GLuint id = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(id, 1, &text, nullptr);
    glCompileShader(id);
    GLint ok = 0;
    glGetShaderiv(id, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(id, sizeof(log) - 1, nullptr, log);
        std::fprintf(stderr, "render core: %s shader not compiled: %s\n", stage == GL_VERTEX_SHADER ? "vertex" : "pixel",
                     log);
        glDeleteShader(id);
        return 0;
    }
    return id;
}

void GlDeviceSetSwizzle(GLenum target, const GLint* swz) {
    if (swz[0] == 0) return;
    glTexParameteriv(target, GL_TEXTURE_SWIZZLE_RGBA, swz);
}

} // namespace

struct GlProgramObject {
    GLuint id = 0;
    GLuint vs = 0, ps = 0;
    // The float registers a stage reads: "vs_c" / "ps_c" from register 0, and
    // "vs_c<N>" / "ps_c<N>" from register N. A register no array holds is not
    // sent (a shader that reads only a few high registers keeps the array the
    // driver copies on every change small).
    struct FloatRange {
        GLint location = -1;
        GLint first = 0, count = 0;
        bool contiguous = false; // element locations consecutive
    };
    std::vector<FloatRange> vsRanges, psRanges;
    GLint vsI = -1, psI = -1, vsB = -1, psB = -1;
    GLint vsISize = 0, psISize = 0, vsBSize = 0, psBSize = 0;
    GLint clipAdjust = -1, alphaTest = -1;
    uint64_t vsGen = 0, psGen = 0;
    float lastClip[4] = {-1, -1, -1, -1};
    float lastAlpha[4] = {-1, -1, -1, -1};
    // The float registers as this program holds them: a register written again
    // with the value it has is not sent (see GlDeviceUploadFloats).
    std::vector<std::array<float, 4>> vsHeld, psHeld;
    ~GlProgramObject() {
        if (id && gGlDeviceContextAlive) glDeleteProgram(id);
    }
};

struct GlDeclarationObject : GlDeviceObject {
    GLuint vao = 0;
    std::vector<VertexElement> elements;
    uint32_t boundBuffer[4] = {};
    uint32_t boundOffset[4] = {};
    uint32_t boundStride[4] = {};
    uint32_t boundInstances = 0;
    bool bound[4] = {};
    uint32_t boundIndex = 0;
    uint32_t streamMask = 0; // streams the elements read
    ~GlDeclarationObject() override {
        if (vao && gGlDeviceContextAlive) glDeleteVertexArrays(1, &vao);
    }
};

// ---------------------------------------------------------------- creation

GlRenderDevice* GlRenderDevice::Create(const DeviceCreateParams& params, std::string* error) {
    auto* device = new GlRenderDevice;
    if (!device->Setup(params, error)) {
        delete device;
        return nullptr;
    }
    return device;
}

bool GlRenderDevice::Setup(const DeviceCreateParams& params, std::string* error) {
    auto fail = [&](const std::string& text) {
        if (error) *error = text;
        return false;
    };
    if (!params.window) return fail("no window for the render device");
    params_ = params;
    window_ = params.window;
    if (params.fullScreen) SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GLContext context = SDL_GL_CreateContext(window_);
    if (!context) return fail(std::string("could not create an OpenGL 3.3 context: ") + SDL_GetError());
    context_ = context;
    if (SDL_GL_MakeCurrent(window_, context) != 0) return fail(std::string("could not use the GL context: ") + SDL_GetError());
    if (epoxy_gl_version() < 33) return fail("OpenGL 3.3 is required, the driver offers " + std::to_string(epoxy_gl_version()));
    gGlDeviceContextAlive = true;
    glReady_ = true;
    SetMainThread();
    KeepGlDriverMapped();

    const char* driver = SDL_GetCurrentVideoDriver();
    headless_ = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    if (params.verticalSync) swapIntervalSet_ = SDL_GL_SetSwapInterval(1) == 0;
    else SDL_GL_SetSwapInterval(0);
    SDL_DisplayMode mode;
    refreshRate_ = 60;
    if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0) refreshRate_ = static_cast<uint32_t>(mode.refresh_rate);
    if (params.fullScreen && params.refreshRate > 0) refreshRate_ = params.refreshRate;

    s3tcAvailable_ = epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc");
    s3tc_ = s3tcAvailable_;
    anisotropy_ = epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
                  epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic");
    if (anisotropy_) glGetFloatv(0x84FF /* MAX_TEXTURE_MAX_ANISOTROPY */, &maxAnisotropy_);
    mirrorOnce_ = epoxy_has_gl_extension("GL_ARB_texture_mirror_clamp_to_edge") ||
                  epoxy_has_gl_extension("GL_EXT_texture_mirror_clamp") ||
                  epoxy_has_gl_extension("GL_ATI_texture_mirror_once");
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);
    // The GL 3.3 core pipeline has vertex and pixel programs beyond the
    // highest level the game distinguishes.
    shaderLevel_ = kShaderLevel3;
    // Video memory in MiB from the memory-info extensions, else 0.
    videoMemory_ = 0;
    if (epoxy_has_gl_extension("GL_NVX_gpu_memory_info")) {
        GLint kb = 0;
        glGetIntegerv(0x9047 /* GPU_MEMORY_INFO_DEDICATED_VIDMEM_NVX */, &kb);
        videoMemory_ = kb > 0 ? static_cast<uint32_t>(kb) >> 10 : 0;
    } else if (epoxy_has_gl_extension("GL_ATI_meminfo")) {
        GLint info[4] = {};
        glGetIntegerv(0x87FC /* TEXTURE_FREE_MEMORY_ATI */, info);
        videoMemory_ = info[0] > 0 ? static_cast<uint32_t>(info[0]) >> 10 : 0;
    }

    int w = static_cast<int>(params.width), h = static_cast<int>(params.height);
    if (w <= 0 || h <= 0) SDL_GL_GetDrawableSize(window_, &w, &h);
    display_.windowed = params.fullScreen ? 0 : 1;
    display_.width = static_cast<uint32_t>(std::max(1, w));
    display_.height = static_cast<uint32_t>(std::max(1, h));
    display_.backBufferFormat = params.backBufferFormat ? params.backBufferFormat : kFormatA8R8G8B8;
    display_.depthFormat = params.depthFormat ? params.depthFormat : kFormatD24S8;
    display_.multisample = params.multisample;
    display_.verticalSync = params.verticalSync;

    glGenFramebuffers(1, &fbo_);
    glGenFramebuffers(1, &readFbo_);
    glGenFramebuffers(1, &drawFbo_);
    glGenVertexArrays(1, &emptyVao_);
    glGenSamplers(kPixelSamplerCount + kVertexSamplerCount, samplers_);
    for (uint32_t unit = 0; unit < kPixelSamplerCount + kVertexSamplerCount; ++unit) {
        glBindSampler(unit, samplers_[unit]);
        glSamplerParameteri(samplers_[unit], GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glSamplerParameteri(samplers_[unit], GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        samplerDescs_[unit] = SamplerDesc{kFilterPoint, kFilterPoint, kFilterNone, 0, 0, 0, 0};
    }
    // A vertex without a colour reads white, as the fixed pipeline did.
    glVertexAttrib4f(kAttrColor0, 1.0f, 1.0f, 1.0f, 1.0f);
    glVertexAttrib4f(kAttrColor1, 1.0f, 1.0f, 1.0f, 1.0f);
    glBindVertexArray(emptyVao_);
    return CreateBackBuffer(error);
}

namespace {

// Texture work outside drawing (allocation, uploads, locks, mip generation,
// copies and read-backs) binds on a unit of its own, past the sampler units:
// the draw bindings the sampler cache believes in stay as they are. (Binding
// on unit 0 and unbinding to 0 left the next draw sampling no texture: a model
// drawn after a texture archive was loaded came out black.)
struct GlWorkUnit {
    explicit GlWorkUnit(bool live) : live_(live) {
        if (live_ && depth++ == 0) glActiveTexture(GL_TEXTURE0 + kPixelSamplerCount + kVertexSamplerCount);
    }
    ~GlWorkUnit() {
        if (live_ && --depth == 0) glActiveTexture(GL_TEXTURE0);
    }
    GlWorkUnit(const GlWorkUnit&) = delete;
    GlWorkUnit& operator=(const GlWorkUnit&) = delete;
    static int depth;

private:
    bool live_;
};
int GlWorkUnit::depth = 0;

} // namespace

bool GlRenderDevice::CreateBackBuffer(std::string* error) {
    GlWorkUnit workUnit(context_ != nullptr);
    GlFormatInfo colour = GlDeviceFormatInfo(display_.backBufferFormat);
    if (!colour.internal || IsDepthFormat(display_.backBufferFormat) || IsBlockCompressed(display_.backBufferFormat))
        colour = GlDeviceFormatInfo(kFormatA8R8G8B8);
    glGenTextures(1, &backColour_);
    glBindTexture(GL_TEXTURE_2D, backColour_);
    glTexImage2D(GL_TEXTURE_2D, 0, colour.internal, display_.width, display_.height, 0, colour.format, colour.type,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    GlFormatInfo depth = GlDeviceFormatInfo(display_.depthFormat);
    if (!IsDepthFormat(display_.depthFormat)) depth = GlDeviceFormatInfo(kFormatD24S8);
    glGenTextures(1, &backDepth_);
    glBindTexture(GL_TEXTURE_2D, backDepth_);
    glTexImage2D(GL_TEXTURE_2D, 0, depth.internal, display_.width, display_.height, 0, depth.format, depth.type,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    colour_[0] = {backColour_, GL_TEXTURE_2D, display_.width, display_.height, false};
    depth_ = {backDepth_, GL_TEXTURE_2D, display_.width, display_.height, depth.format == GL_DEPTH_STENCIL};
    framebufferDirty_ = true;
    ApplyFramebuffer();
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        if (error) *error = "the back buffer could not be made";
        return false;
    }
    // Start from a defined picture: opaque black, far depth, stencil 0.
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClearDepth(1.0);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    return true;
}

void KeepGlDriverMapped() {
#if defined(__SANITIZE_ADDRESS__)
    dl_iterate_phdr(GlDeviceKeepDriverLibrary, nullptr);
#endif
}

GlRenderDevice::~GlRenderDevice() {
    if (context_ || GetResourceTable()) ReleaseResources();
}

bool GlRenderDevice::Init() {
    RENDERCORE_ON_MAIN_THREAD(Init());
    return CachedRenderDevice::Init();
}

void GlRenderDevice::ReleaseResources() {
    RENDERCORE_ON_MAIN_THREAD(ReleaseResources());
    FlushDraws();
    if (GetResourceTable() || GetDeclarationCache()) CachedRenderDevice::ReleaseResources();
    ReleaseSpareTargets();
    for (auto& [key, program] : programs_) delete program;
    programs_.clear();
    boundProgram_ = nullptr;
    if (!context_) return;
    if (glReady_) {
    glDeleteSamplers(kPixelSamplerCount + kVertexSamplerCount, samplers_);
    for (StreamBuffer& b : streamRing_) {
        if (b.fence) glDeleteSync(static_cast<GLsync>(b.fence));
        glDeleteBuffers(1, &b.id);
    }
    glDeleteVertexArrays(1, &emptyVao_);
    GLuint fbos[3] = {fbo_, readFbo_, drawFbo_};
    glDeleteFramebuffers(3, fbos);
    glDeleteTextures(1, &backColour_);
    glDeleteTextures(1, &backDepth_);
    }
    streamRing_.clear();
    for (VertexPool& pool : vertexPools_)
        if (glReady_) glDeleteBuffers(1, &pool.id);
    vertexPools_.clear();
    streamCurrent_ = 0;
    streamOffset_ = 0;
    glReady_ = false;
    gGlDeviceContextAlive = false;
    SDL_GL_MakeCurrent(window_, nullptr);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    context_ = nullptr;
    // Without a context no call needs the main thread: a later device (the
    // null device of a test, a headless run) must not hand work to a thread
    // that no longer drains the queue.
    ClearMainThread();
}

void GlRenderDevice::GetCaps(RenderCaps* out) {
    if (!out) return;
    *out = RenderCaps{};
    uint32_t t = static_cast<uint32_t>(maxTextureSize_);
    uint32_t words[14] = {t, t, 8, 64, 0xFFFFFFFFu, t, t, t, t, 0xFFFFFFu, 0xFFFFFFu, 4,
                          kFloatRegisterCount, kFloatRegisterCount};
    std::copy(std::begin(words), std::end(words), out->words);
}

// ---------------------------------------------------------------- framebuffers

void GlRenderDevice::ApplyFramebuffer() {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    if (!framebufferDirty_) return;
    GLenum drawBuffers[4];
    GLsizei count = 0;
    for (uint32_t i = 0; i < 4; ++i) {
        if (!(attachedColour_[i] == colour_[i]))
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i,
                                   colour_[i].texture ? colour_[i].target : GL_TEXTURE_2D, colour_[i].texture, 0);
        attachedColour_[i] = colour_[i];
        drawBuffers[i] = colour_[i].texture ? GL_COLOR_ATTACHMENT0 + i : GL_NONE;
        if (colour_[i].texture) count = static_cast<GLsizei>(i + 1);
    }
    glDrawBuffers(std::max<GLsizei>(count, 1), drawBuffers);
    if (!(attachedDepth_ == depth_) || attachedDepth_.hasStencil != depth_.hasStencil) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
        if (depth_.texture)
            glFramebufferTexture2D(GL_FRAMEBUFFER, depth_.hasStencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                                   GL_TEXTURE_2D, depth_.texture, 0);
        attachedDepth_ = depth_;
    }
    framebufferDirty_ = false;
}

bool GlRenderDevice::BindVolatileSurface(Texture* texture, Surface* out) const {
    if (!texture || !texture->GetNative()) return false;
    auto* object = static_cast<GlDeviceObject*>(texture->GetNative());
    if (auto* ref = dynamic_cast<GlDeviceSurfaceRef*>(object)) {
        *out = ref->surface;
        return true;
    }
    if (auto* tex = dynamic_cast<GlDeviceTexture*>(object)) {
        *out = {tex->id, tex->target == GL_TEXTURE_CUBE_MAP ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X) : tex->target,
                tex->width, tex->height, tex->format == kFormatD24S8};
        return true;
    }
    return false;
}

void GlRenderDevice::GetDepthSurface(Texture* holder) {
    RENDERCORE_ON_MAIN_THREAD(GetDepthSurface(holder));
    if (!holder) return;
    delete static_cast<GlDeviceObject*>(holder->GetNative());
    auto* ref = new GlDeviceSurfaceRef;
    ref->surface = depth_;
    holder->SetNative(ref);
}

void GlRenderDevice::SetDepthSurface(Texture* holder) {
    RENDERCORE_ON_MAIN_THREAD(SetDepthSurface(holder));
    FlushDraws();
    Surface s;
    if (!BindVolatileSurface(holder, &s)) return;
    depth_ = s;
    framebufferDirty_ = true;
}

void GlRenderDevice::RestoreDepthSurface(Texture* holder) {
    RENDERCORE_ON_MAIN_THREAD(RestoreDepthSurface(holder));
    if (!holder || !holder->GetNative()) return;
    SetDepthSurface(holder);
    delete static_cast<GlDeviceObject*>(holder->GetNative());
    holder->SetNative(nullptr);
}

void GlRenderDevice::GetRenderTarget(uint32_t index, Texture* holder) {
    RENDERCORE_ON_MAIN_THREAD(GetRenderTarget(index, holder));
    if (!holder || index >= 4) return;
    delete static_cast<GlDeviceObject*>(holder->GetNative());
    auto* ref = new GlDeviceSurfaceRef;
    ref->surface = colour_[index];
    holder->SetNative(ref);
}

void GlRenderDevice::SetRenderTargetTexture(uint32_t index, Texture* texture) {
    RENDERCORE_ON_MAIN_THREAD(SetRenderTargetTexture(index, texture));
    FlushDraws();
    if (index >= 4) return;
    Surface s;
    if (!BindVolatileSurface(texture, &s)) s = Surface{};
    colour_[index] = s;
    framebufferDirty_ = true;
    // A new first target makes the viewport its full size.
    if (index == 0 && s.texture) SetViewport(0.0f, 0.0f, static_cast<float>(s.width), static_cast<float>(s.height));
}

void GlRenderDevice::SetRenderTargetCubeFace(uint32_t index, Texture* texture, uint32_t face) {
    RENDERCORE_ON_MAIN_THREAD(SetRenderTargetCubeFace(index, texture, face));
    FlushDraws();
    if (index >= 4) return;
    GlDeviceTexture* tex = GlDeviceTex(texture);
    if (!tex || tex->target != GL_TEXTURE_CUBE_MAP || face > 5) {
        colour_[index] = Surface{};
        framebufferDirty_ = true;
        return;
    }
    colour_[index] = {tex->id, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, tex->width, tex->height, false};
    framebufferDirty_ = true;
    if (index == 0) SetViewport(0.0f, 0.0f, static_cast<float>(tex->width), static_cast<float>(tex->height));
}

void GlRenderDevice::RestoreRenderTarget(uint32_t index, Texture* holder) {
    RENDERCORE_ON_MAIN_THREAD(RestoreRenderTarget(index, holder));
    FlushDraws();
    if (!holder || index >= 4) return;
    Surface s;
    if (!BindVolatileSurface(holder, &s)) s = Surface{};
    colour_[index] = s;
    framebufferDirty_ = true;
    if (index == 0 && s.texture) SetViewport(0.0f, 0.0f, static_cast<float>(s.width), static_cast<float>(s.height));
    delete static_cast<GlDeviceObject*>(holder->GetNative());
    holder->SetNative(nullptr);
}

// ---------------------------------------------------------------- present and clear

void GlRenderDevice::PaceFrame() {
    // Without a working swap interval the frame rate would be unbounded; wait
    // out the rest of one refresh period. Runs without a display are not paced.
    if (headless_ || swapIntervalSet_ || !params_.verticalSync || refreshRate_ == 0) return;
    auto period = std::chrono::microseconds(1000000 / refreshRate_);
    auto now = std::chrono::steady_clock::now();
    if (lastPresent_.time_since_epoch().count() != 0 && now - lastPresent_ < period)
        std::this_thread::sleep_for(period - (now - lastPresent_));
    lastPresent_ = std::chrono::steady_clock::now();
}

RenderResult GlRenderDevice::Present() {
    RENDERCORE_ON_MAIN_THREAD(Present());
    FlushDraws();
    if (!context_) return kRenderFail;
    if (!screenshotPath_.empty()) {
        if (SaveBackBuffer(screenshotPath_.c_str(), kImagePNG) != kRenderOk)
            std::fprintf(stderr, "render core: screenshot not written to %s\n", screenshotPath_.c_str());
        screenshotPath_.clear();
    }
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo_);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, backColour_, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    const bool scissor = scissorEnabled_;
    glDisable(GL_SCISSOR_TEST);
    // The back buffer is stored top row first; the window's row 0 is the bottom.
    bool sameSize = static_cast<uint32_t>(w) == display_.width && static_cast<uint32_t>(h) == display_.height;
    glBlitFramebuffer(0, 0, static_cast<GLint>(display_.width), static_cast<GLint>(display_.height), 0, h, w, 0,
                      GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);
    if (scissor) glEnable(GL_SCISSOR_TEST);
    SDL_GL_SwapWindow(window_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    PaceFrame();
    return kRenderOk;
}

RenderResult GlRenderDevice::NativeClear(uint32_t flags, uint32_t argb, float depth, uint32_t stencil) {
    RENDERCORE_ON_MAIN_THREAD(NativeClear(flags, argb, depth, stencil));
    FlushDraws();
    ApplyFramebuffer();
    // The whole target is cleared whatever the scissor and write masks say.
    const bool scissor = scissorEnabled_;
    glDisable(GL_SCISSOR_TEST);
    GLbitfield mask = 0;
    if (flags & kClearTarget) {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
                     ((argb >> 24) & 0xFF) / 255.0f);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & kClearDepth) {
        glDepthMask(GL_TRUE);
        glClearDepth(depth);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & kClearStencil) {
        glStencilMask(0xFF);
        glClearStencil(static_cast<GLint>(stencil));
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    glClear(mask);
    if (scissor) glEnable(GL_SCISSOR_TEST);
    NativeApplyRenderState(kRsColorWriteEnable, CurrentRenderStateRaw(kRsColorWriteEnable));
    NativeApplyRenderState(kRsZWriteEnable, CurrentRenderStateRaw(kRsZWriteEnable));
    NativeApplyRenderState(kRsStencilWriteMask, CurrentRenderStateRaw(kRsStencilWriteMask));
    return kRenderOk;
}

// Viewport and scissor origin: the game counts y from the top of the target.
// Every target is stored top row first (see the notes at the top), so GL's
// y, counted from row 0, is the game's y and the rectangles pass unchanged.
void GlRenderDevice::NativeSetViewport(int32_t x, int32_t y, int32_t w, int32_t h) {
    // The same rectangle again changes nothing and keeps memory draws joined.
    const int32_t rect[4] = {x, y, std::max(0, w), std::max(0, h)};
    if (viewportSet_ && std::equal(rect, rect + 4, glViewport_)) return;
    FlushDraws();
    glViewport(rect[0], rect[1], rect[2], rect[3]);
    glDepthRange(0.0, 1.0);
    std::copy(rect, rect + 4, glViewport_);
    viewportSet_ = true;
}

void GlRenderDevice::NativeSetScissor(bool enable, int32_t l, int32_t t, int32_t r, int32_t b) {
    const int32_t rect[4] = {l, t, std::max(0, r - l), std::max(0, b - t)};
    if (scissorSet_ && enable == scissorEnabled_ && std::equal(rect, rect + 4, glScissor_)) return;
    FlushDraws();
    if (enable) glEnable(GL_SCISSOR_TEST);
    else glDisable(GL_SCISSOR_TEST);
    glScissor(rect[0], rect[1], rect[2], rect[3]);
    std::copy(rect, rect + 4, glScissor_);
    scissorEnabled_ = enable;
    scissorSet_ = true;
}

bool GlRenderDevice::NativeReset(const DisplaySettings& settings) {
    FlushDraws();
    if (!context_) return false;
    // Only the windowed flag changes; GL keeps every object across it.
    bool wantWindowed = settings.windowed != 0;
    if (SDL_SetWindowFullscreen(window_, wantWindowed ? 0 : SDL_WINDOW_FULLSCREEN) != 0) return false;
    return true;
}

// ---------------------------------------------------------------- render states

void GlRenderDevice::NativeApplyRenderState(uint32_t state, uint32_t raw) {
    FlushDraws();
    if (!context_) return;
    switch (state) {
    case kRsFillMode: glPolygonMode(GL_FRONT_AND_BACK, raw ? raw : GL_FILL); break;
    case kRsShadeMode:
        // The core pipeline has no shade model: flat shading is the shader's
        // choice ("flat" inputs). The value is kept for GetRenderState only.
        break;
    case kRsCullMode:
        // Cull winding: raw is the GL winding to cull. The y flip mirrors
        // every triangle, so the table already maps the game's clockwise to
        // GL_CCW (see the notes at the top); the same holds for every target.
        if (raw == GL_NONE) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
            glFrontFace(raw == GL_CW ? GL_CCW : GL_CW); // the culled winding is the back
        }
        break;
    case kRsZEnable: raw ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST); break;
    case kRsZFunc: glDepthFunc(raw ? raw : GL_NEVER); break;
    case kRsZWriteEnable: glDepthMask(raw ? GL_TRUE : GL_FALSE); break;
    case kRsAlphaTestEnable:
    case kRsAlphaFunc:
    case kRsAlphaRef: break; // read at draw time by the fragment stage
    case kRsAlphaBlendEnable: raw ? glEnable(GL_BLEND) : glDisable(GL_BLEND); break;
    case kRsSrcBlend:
    case kRsDestBlend: glBlendFunc(CurrentRenderStateRaw(kRsSrcBlend), CurrentRenderStateRaw(kRsDestBlend)); break;
    case kRsStencilEnable: raw ? glEnable(GL_STENCIL_TEST) : glDisable(GL_STENCIL_TEST); break;
    case kRsStencilFail:
    case kRsStencilZFail:
    case kRsStencilPass:
        glStencilOp(CurrentRenderStateRaw(kRsStencilFail), CurrentRenderStateRaw(kRsStencilZFail),
                    CurrentRenderStateRaw(kRsStencilPass));
        break;
    case kRsStencilFunc:
    case kRsStencilRef:
    case kRsStencilMask: {
        GLenum func = CurrentRenderStateRaw(kRsStencilFunc);
        glStencilFunc(func ? func : GL_NEVER, static_cast<GLint>(CurrentRenderStateRaw(kRsStencilRef)),
                      CurrentRenderStateRaw(kRsStencilMask));
        break;
    }
    case kRsStencilWriteMask: glStencilMask(raw); break;
    case kRsColorWriteEnable: glColorMask(raw & 1, (raw >> 1) & 1, (raw >> 2) & 1, (raw >> 3) & 1); break;
    case kRsMultisampleAntialias: raw ? glEnable(GL_MULTISAMPLE) : glDisable(GL_MULTISAMPLE); break;
    case kRsPointSize: {
        float size;
        std::memcpy(&size, &raw, sizeof(size));
        glPointSize(size > 0.0f && std::isfinite(size) ? size : 1.0f);
        break;
    }
    default: break;
    }
}

// ---------------------------------------------------------------- samplers

void GlRenderDevice::NativeBindTexture(uint32_t sampler, Texture* texture) {
    if (!context_) return;
    uint32_t unit = GlDeviceUnit(sampler);
    if (unit >= kPixelSamplerCount + kVertexSamplerCount) return;
    GlDeviceTexture* tex = GlDeviceTex(texture);
    GLenum target = tex ? tex->target : GL_TEXTURE_2D;
    GLuint id = tex ? tex->id : 0;
    // Binding what the unit holds changes nothing (samplers left empty are
    // unbound again on every draw that uses the sampler cache).
    if (unitTargets_[unit] == target && unitTextures_[unit] == id) return;
    FlushDraws();
    glActiveTexture(GL_TEXTURE0 + unit);
    if (unitTargets_[unit] && unitTargets_[unit] != target) glBindTexture(unitTargets_[unit], 0);
    glBindTexture(target, id);
    unitTargets_[unit] = target;
    unitTextures_[unit] = id;
    glActiveTexture(GL_TEXTURE0);
}

void GlRenderDevice::NativeSetSamplerState(uint32_t sampler, uint32_t word, uint32_t value) {
    FlushDraws();
    if (!context_) return;
    uint32_t unit = GlDeviceUnit(sampler);
    if (unit >= kPixelSamplerCount + kVertexSamplerCount || word >= kSamplerWordCount) return;
    SamplerDesc& d = samplerDescs_[unit];
    (&d.minFilter)[word] = value;
    GLuint s = samplers_[unit];
    switch (word) {
    case 0:
    case 2: {
        bool linear = d.minFilter == kFilterLinear || d.minFilter == kFilterAnisotropic;
        GLenum f = linear ? GL_LINEAR : GL_NEAREST;
        if (d.mipFilter == kFilterPoint) f = linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        else if (d.mipFilter >= kFilterLinear) f = linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
        glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(f));
        break;
    }
    case 1: {
        GLenum f = TextureFilterTable().ToNative(value);
        glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(f ? f : GL_NEAREST));
        break;
    }
    case 3:
    case 4:
    case 5: {
        GLenum mode = TextureAddressTable().ToNative(value);
        if (!mode || (value == kAddressMirrorOnce && !mirrorOnce_)) mode = GL_CLAMP_TO_EDGE;
        static const GLenum names[3] = {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R};
        glSamplerParameteri(s, names[word - 3], static_cast<GLint>(mode));
        break;
    }
    case 6: {
        float c[4] = {((value >> 16) & 0xFF) / 255.0f, ((value >> 8) & 0xFF) / 255.0f, (value & 0xFF) / 255.0f,
                      ((value >> 24) & 0xFF) / 255.0f};
        glSamplerParameterfv(s, GL_TEXTURE_BORDER_COLOR, c);
        break;
    }
    default: break;
    }
    if (anisotropy_ && (word == 0 || word == 1)) {
        bool aniso = d.minFilter == kFilterAnisotropic || d.magFilter == kFilterAnisotropic;
        glSamplerParameterf(s, 0x84FE /* TEXTURE_MAX_ANISOTROPY */, aniso ? maxAnisotropy_ : 1.0f);
    }
}

// ---------------------------------------------------------------- shaders

bool GlRenderDevice::CreateVertexShader(VertexShader* shader, const void* code, uint32_t size, uint32_t flags) {
    RENDERCORE_ON_MAIN_THREAD(CreateVertexShader(shader, code, size, flags));
    if (!shader || !code || size == 0 || !context_) return false;
    const char* text = static_cast<const char*>(code);
    std::string source(text, strnlen(text, size));
    GLuint id = GlDeviceCompile(GL_VERTEX_SHADER, GlDeviceWrapSource(source, true));
    if (!id) return false;
    auto* obj = new GlDeviceShader;
    obj->id = id;
    shader->SetNative(obj);
    shader->SetConstantTable(Shader::ParseConstantTable(text, size));
    return true;
}

bool GlRenderDevice::CreatePixelShader(PixelShader* shader, const void* code, uint32_t size, uint32_t flags) {
    RENDERCORE_ON_MAIN_THREAD(CreatePixelShader(shader, code, size, flags));
    if (!shader || !code || size == 0 || !context_) return false;
    const char* text = static_cast<const char*>(code);
    std::string source(text, strnlen(text, size));
    GLuint id = GlDeviceCompile(GL_FRAGMENT_SHADER, GlDeviceWrapSource(source, false));
    if (!id) return false;
    auto* obj = new GlDeviceShader;
    obj->id = id;
    shader->SetNative(obj);
    shader->SetConstantTable(Shader::ParseConstantTable(text, size));
    return true;
}

void GlRenderDevice::ReleasePrograms(uint32_t shaderId) {
    for (auto it = programs_.begin(); it != programs_.end();) {
        if (it->first.first == shaderId || it->first.second == shaderId) {
            if (boundProgram_ == it->second) {
                boundProgram_ = nullptr;
                glUseProgram(0);
            }
            delete it->second;
            it = programs_.erase(it);
        } else {
            ++it;
        }
    }
}

void GlRenderDevice::ReleaseVertexShader(VertexShader* shader) {
    RENDERCORE_ON_MAIN_THREAD(ReleaseVertexShader(shader));
    FlushDraws();
    if (!shader || !shader->GetNative()) return;
    GLuint id = GlDeviceShaderId(shader);
    if (context_) ReleasePrograms(id);
    if (vertexShader_ == id) vertexShader_ = 0;
    delete static_cast<GlDeviceObject*>(shader->GetNative());
    shader->SetNative(nullptr);
}

void GlRenderDevice::ReleasePixelShader(PixelShader* shader) {
    RENDERCORE_ON_MAIN_THREAD(ReleasePixelShader(shader));
    FlushDraws();
    if (!shader || !shader->GetNative()) return;
    GLuint id = GlDeviceShaderId(shader);
    if (context_) ReleasePrograms(id);
    if (pixelShader_ == id) pixelShader_ = 0;
    delete static_cast<GlDeviceObject*>(shader->GetNative());
    shader->SetNative(nullptr);
}

void GlRenderDevice::NativeBindVertexShader(VertexShader* shader) { vertexShader_ = GlDeviceShaderId(shader); }
void GlRenderDevice::NativeBindPixelShader(PixelShader* shader) { pixelShader_ = GlDeviceShaderId(shader); }

GlProgramObject* GlRenderDevice::CurrentProgram() {
    if (!vertexShader_ || !pixelShader_) return nullptr;
    auto key = std::make_pair(vertexShader_, pixelShader_);
    auto it = programs_.find(key);
    if (it != programs_.end()) return it->second;
    auto* program = new GlProgramObject;
    program->vs = vertexShader_;
    program->ps = pixelShader_;
    program->id = glCreateProgram();
    glAttachShader(program->id, vertexShader_);
    glAttachShader(program->id, pixelShader_);
    for (uint32_t loc = 0; loc < kAttrCount; ++loc) glBindAttribLocation(program->id, loc, AttributeName(loc));
    glLinkProgram(program->id);
    GLint ok = 0;
    glGetProgramiv(program->id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(program->id, sizeof(log) - 1, nullptr, log);
        std::fprintf(stderr, "render core: shader pair not linked: %s\n", log);
        glDeleteProgram(program->id);
        program->id = 0;
        programs_[key] = program;
        return program;
    }
    GLint active = 0;
    glGetProgramiv(program->id, GL_ACTIVE_UNIFORMS, &active);
    glUseProgram(program->id);
    boundProgram_ = program;
    for (GLint i = 0; i < active; ++i) {
        char name[128] = {};
        GLint arraySize = 0;
        GLenum type = 0;
        glGetActiveUniform(program->id, static_cast<GLuint>(i), sizeof(name) - 1, nullptr, &arraySize, &type, name);
        std::string n(name);
        if (n.size() > 3 && n.compare(n.size() - 3, 3, "[0]") == 0) n.resize(n.size() - 3);
        GLint loc = glGetUniformLocation(program->id, n.c_str());
        if (n.size() >= 4 && (n.compare(0, 4, "vs_c") == 0 || n.compare(0, 4, "ps_c") == 0) &&
            n.find_first_not_of("0123456789", 4) == std::string::npos && n.size() <= 7 && loc >= 0) {
            GlProgramObject::FloatRange range;
            range.location = loc;
            range.first = n.size() > 4 ? std::atoi(n.c_str() + 4) : 0;
            range.count = std::min<GLint>(arraySize, static_cast<GLint>(kFloatRegisterCount) - range.first);
            range.contiguous = arraySize < 2 || glGetUniformLocation(program->id, (n + "[1]").c_str()) == loc + 1;
            if (range.count > 0) (n[0] == 'v' ? program->vsRanges : program->psRanges).push_back(range);
        } else if (n == "vs_i") program->vsI = loc, program->vsISize = arraySize;
        else if (n == "ps_i") program->psI = loc, program->psISize = arraySize;
        else if (n == "vs_b") program->vsB = loc, program->vsBSize = arraySize;
        else if (n == "ps_b") program->psB = loc, program->psBSize = arraySize;
        else if (n == "rc_ClipAdjust") program->clipAdjust = loc;
        else if (n == "rc_AlphaTest") program->alphaTest = loc;
        else if (n.rfind("ps_s", 0) == 0 || n.rfind("vs_s", 0) == 0) {
            int s = std::atoi(n.c_str() + 4);
            if (n[0] == 'p' && s >= 0 && s < static_cast<int>(kPixelSamplerCount)) glUniform1i(loc, s);
            if (n[0] == 'v' && s >= 0 && s < static_cast<int>(kVertexSamplerCount))
                glUniform1i(loc, static_cast<GLint>(kPixelSamplerCount) + s);
        }
    }
    programs_[key] = program;
    return program;
}

void GlRenderDevice::PrepareShaders(VertexShader* vs, PixelShader* ps) {
    RENDERCORE_ON_MAIN_THREAD(PrepareShaders(vs, ps));
    FlushDraws();
    if (!context_ || !vs || !ps || !vs->GetNative() || !ps->GetNative()) return;
    const uint32_t keptVertex = vertexShader_, keptPixel = pixelShader_;
    GlProgramObject* const keptBound = boundProgram_;
    vertexShader_ = GlDeviceShaderId(vs);
    pixelShader_ = GlDeviceShaderId(ps);
    CurrentProgram();
    vertexShader_ = keptVertex;
    pixelShader_ = keptPixel;
    // Linking binds the new program; the one the next draw expects goes back.
    if (boundProgram_ != keptBound) {
        glUseProgram(keptBound ? keptBound->id : 0);
        boundProgram_ = keptBound;
    }
}

size_t GlRenderDevice::LinkedProgramCount() const {
    size_t count = 0;
    for (const auto& [key, program] : programs_)
        if (program->id != 0) ++count;
    return count;
}

namespace {

// Uploads the float registers written since the program last saw them, as
// one contiguous range (the world matrix changes per object; the rest rarely).
// Registers written again with the values the program already holds are left
// out: any uniform sent marks the program's constants changed, and the driver
// then copies the whole register array again for the next draw.
void GlDeviceUploadFloats(const GlProgramObject::FloatRange& range, const ConstantRegisters& r, uint64_t seen,
                          std::vector<std::array<float, 4>>* held) {
    const GLint limit = std::min<GLint>(range.first + range.count, static_cast<GLint>(r.floatHighWater));
    if (limit <= range.first) return;
    // Linking sets every uniform to zero.
    if (held->size() < static_cast<size_t>(limit)) held->resize(static_cast<size_t>(limit), {0.0f, 0.0f, 0.0f, 0.0f});
    GLint lo = -1, hi = -1;
    for (GLint reg = range.first; reg < limit; ++reg) {
        if (r.floatGeneration[reg] <= seen) continue;
        if (std::memcmp((*held)[static_cast<size_t>(reg)].data(), r.floats[reg], sizeof(r.floats[reg])) == 0) continue;
        if (lo < 0) lo = reg;
        hi = reg;
    }
    if (lo < 0) return;
    if (!range.contiguous) lo = range.first; // element locations not consecutive: start at element 0
    glUniform4fv(range.location + (lo - range.first), hi - lo + 1, &r.floats[lo][0]);
    for (GLint reg = lo; reg <= hi; ++reg)
        std::memcpy((*held)[static_cast<size_t>(reg)].data(), r.floats[reg], sizeof(r.floats[reg]));
}

} // namespace

void GlRenderDevice::UploadProgramState(GlProgramObject* p) {
    const ConstantRegisters& vs = registers_[0];
    const ConstantRegisters& ps = registers_[1];
    if (p->vsGen != vs.generation) {
        for (const GlProgramObject::FloatRange& range : p->vsRanges) GlDeviceUploadFloats(range, vs, p->vsGen, &p->vsHeld);
        if (p->vsI >= 0 && vs.intGeneration > p->vsGen)
            glUniform4iv(p->vsI, std::min<GLint>(p->vsISize, kIntRegisterCount), &vs.ints[0][0]);
        if (p->vsB >= 0 && vs.boolGeneration > p->vsGen)
            glUniform1iv(p->vsB, std::min<GLint>(p->vsBSize, kBoolRegisterCount), vs.bools);
        p->vsGen = vs.generation;
    }
    if (p->psGen != ps.generation) {
        for (const GlProgramObject::FloatRange& range : p->psRanges) GlDeviceUploadFloats(range, ps, p->psGen, &p->psHeld);
        if (p->psI >= 0 && ps.intGeneration > p->psGen)
            glUniform4iv(p->psI, std::min<GLint>(p->psISize, kIntRegisterCount), &ps.ints[0][0]);
        if (p->psB >= 0 && ps.boolGeneration > p->psGen)
            glUniform1iv(p->psB, std::min<GLint>(p->psBSize, kBoolRegisterCount), ps.bools);
        p->psGen = ps.generation;
    }
    // Clip-space rewrite appended to every vertex shader: y negated (targets
    // stored top row first), half a pixel right and down in viewport pixels
    // (pixel centres on integer coordinates), and z from [0, w] to [-w, w]
    // (done in the shader itself).
    float vpW = viewport_[2] > 0 ? viewport_[2] : 1.0f, vpH = viewport_[3] > 0 ? viewport_[3] : 1.0f;
    float clip[4] = {1.0f / vpW, -1.0f, 1.0f / vpH, 0.0f};
    if (p->clipAdjust >= 0 && std::memcmp(clip, p->lastClip, sizeof(clip)) != 0) {
        glUniform4fv(p->clipAdjust, 1, clip);
        std::memcpy(p->lastClip, clip, sizeof(clip));
    }
    float alpha[4] = {CurrentRenderStateRaw(kRsAlphaTestEnable) ? 1.0f : 0.0f,
                      static_cast<float>(RenderStateToEngine(kRsAlphaFunc, CurrentRenderStateRaw(kRsAlphaFunc))),
                      static_cast<float>(CurrentRenderStateRaw(kRsAlphaRef) & 0xFF), 0.0f};
    if (p->alphaTest >= 0 && std::memcmp(alpha, p->lastAlpha, sizeof(alpha)) != 0) {
        glUniform4fv(p->alphaTest, 1, alpha);
        std::memcpy(p->lastAlpha, alpha, sizeof(alpha));
    }
}

// ---------------------------------------------------------------- declarations and streams

bool GlRenderDevice::CreateVertexDeclaration(VertexDeclaration* decl, const VertexElement* elements) {
    RENDERCORE_ON_MAIN_THREAD(CreateVertexDeclaration(decl, elements));
    if (!decl || !elements || !context_) return false;
    auto* obj = new GlDeclarationObject;
    for (int i = 0; i < 63 && elements[i].stream != kDeclEndStream; ++i) {
        obj->elements.push_back(elements[i]);
        if (elements[i].stream < 4 && AttributeLocationFor(elements[i].usage, elements[i].usageIndex) >= 0)
            obj->streamMask |= 1u << elements[i].stream;
    }
    glGenVertexArrays(1, &obj->vao);
    declarations_.insert(obj);
    decl->SetNative(obj);
    return true;
}

void GlRenderDevice::ReleaseVertexDeclaration(VertexDeclaration* decl) {
    RENDERCORE_ON_MAIN_THREAD(ReleaseVertexDeclaration(decl));
    FlushDraws();
    if (!decl || !decl->GetNative()) return;
    auto* obj = static_cast<GlDeclarationObject*>(static_cast<GlDeviceObject*>(decl->GetNative()));
    declarations_.erase(obj);
    ForgetNative(obj);
    if (declaration_ == obj) {
        declaration_ = nullptr;
        if (context_) glBindVertexArray(emptyVao_);
    }
    delete obj;
    decl->SetNative(nullptr);
}

void GlRenderDevice::ForgetBuffer(uint32_t id) {
    // GL hands out a deleted buffer's name again; a vertex array that still
    // names it must set its pointers up anew.
    for (GlDeclarationObject* d : declarations_) {
        for (uint32_t s = 0; s < 4; ++s)
            if (d->boundBuffer[s] == id) d->bound[s] = false;
        if (d->boundIndex == id) d->boundIndex = 0xFFFFFFFFu;
    }
}

void GlRenderDevice::NativeBindDeclaration(VertexDeclaration* decl) {
    declaration_ = decl && decl->GetNative()
                       ? static_cast<GlDeclarationObject*>(static_cast<GlDeviceObject*>(decl->GetNative()))
                       : nullptr;
}

void GlRenderDevice::NativeBindStream(uint32_t stream, VertexBuffer* vb, uint32_t offset, uint32_t stride) {
    if (stream >= 4) return;
    GlDeviceBuffer* buf = GlDeviceBuf(vb);
    if (!buf) {
        streams_[stream] = StreamBinding{};
        return;
    }
    // A pooled buffer at a whole vertex of the stride is bound as the pool
    // from its start and drawn that many vertices further on.
    if (buf->base != 0 && stride != 0 && buf->base % stride == 0)
        streams_[stream] = {buf->id, offset, stride, static_cast<uint32_t>(buf->base / stride), buf};
    else
        streams_[stream] = {buf->id, static_cast<uint32_t>(buf->base + offset), stride, 0, buf};
}

void GlRenderDevice::NativeBindIndexBuffer(IndexBuffer* ib) {
    GlDeviceBuffer* buf = GlDeviceBuf(ib);
    indexBuffer_ = buf ? buf->id : 0;
    indexSize_ = ib ? ib->GetIndexSize() : 2;
}

uint32_t GlRenderDevice::SetupAttributes(uint32_t instanceCount) {
    if (!declaration_) {
        glBindVertexArray(emptyVao_);
        return 0;
    }
    GlDeclarationObject* d = declaration_;
    glBindVertexArray(d->vao);
    uint32_t instanced = instanceCount ? 1u : 0u;
    // The draw starts as many vertices further on as its per-vertex streams
    // all start into their pools; a stream that differs (and the instance
    // stream, which the start vertex does not move) takes its start in its
    // pointer instead.
    auto perVertex = [&](uint32_t s) { return (d->streamMask & (1u << s)) && !(instanced && s == 1); };
    uint32_t shift = 0;
    bool first = true;
    for (uint32_t s = 0; s < 4; ++s) {
        if (!perVertex(s) || !streams_[s].buffer) continue;
        if (first) shift = streams_[s].shift;
        else if (streams_[s].shift != shift) shift = 0;
        first = false;
    }
    for (uint32_t s = 0; s < 4; ++s) {
        StreamBinding b = streams_[s];
        const uint32_t kept = perVertex(s) ? shift : 0;
        b.offset += (b.shift - kept) * b.stride;
        bool same = d->bound[s] && d->boundBuffer[s] == b.buffer && d->boundOffset[s] == b.offset &&
                    d->boundStride[s] == b.stride && d->boundInstances == instanced;
        if (same) continue;
        bool any = false;
        for (const VertexElement& e : d->elements) {
            if (e.stream != s) continue;
            int loc = AttributeLocationFor(e.usage, e.usageIndex);
            if (loc < 0) continue;
            GlAttribFormat f = GlDeviceAttribFormat(e.type);
            if (!b.buffer || f.size == 0) {
                glDisableVertexAttribArray(static_cast<GLuint>(loc));
                continue;
            }
            any = true;
            glBindBuffer(GL_ARRAY_BUFFER, b.buffer);
            glVertexAttribPointer(static_cast<GLuint>(loc), f.size, f.type, f.normalized, static_cast<GLsizei>(b.stride),
                                  reinterpret_cast<const void*>(static_cast<uintptr_t>(b.offset + e.offset)));
            glEnableVertexAttribArray(static_cast<GLuint>(loc));
            glVertexAttribDivisor(static_cast<GLuint>(loc), (instanced && s == 1) ? 1u : 0u);
        }
        (void)any;
        d->bound[s] = true;
        d->boundBuffer[s] = b.buffer;
        d->boundOffset[s] = b.offset;
        d->boundStride[s] = b.stride;
    }
    d->boundInstances = instanced;
    if (d->boundIndex != indexBuffer_) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
        d->boundIndex = indexBuffer_;
    }
    return shift;
}

GlProgramObject* GlRenderDevice::PrepareDraw(uint32_t instanceCount, uint32_t* startShift) {
    GlProgramObject* program = CurrentProgram();
    if (!program || !program->id) return nullptr; // the core pipeline draws only with a shader pair
    if (boundProgram_ != program) {
        glUseProgram(program->id);
        boundProgram_ = program;
    }
    ApplyFramebuffer();
    UploadProgramState(program);
    const uint32_t shift = SetupAttributes(instanceCount);
    if (startShift) *startShift = shift;
    return program;
}

RenderResult GlRenderDevice::NativeDraw(const NativeDrawCall& call) {
    if (!context_) return kRenderFail;
    FlushDraws();
    uint32_t shift = 0;
    if (!PrepareDraw(call.instanceCount, &shift)) return kRenderFail;
    GLenum mode = PrimitiveTypeTable().ToNative(call.primitiveType);
    GLsizei count = static_cast<GLsizei>(GlDeviceVerticesFor(call.primitiveType, call.primitiveCount));
    if (count == 0) return kRenderOk;
    if (call.indexed) {
        if (!indexBuffer_) return kRenderFail;
        GLenum type = indexSize_ == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
        const void* first = reinterpret_cast<const void*>(static_cast<uintptr_t>(call.startIndex) * indexSize_);
        const GLint baseVertex = call.baseVertex + static_cast<GLint>(shift);
        if (call.instanceCount)
            glDrawElementsInstancedBaseVertex(mode, count, type, first, static_cast<GLsizei>(call.instanceCount),
                                              baseVertex);
        else
            glDrawElementsBaseVertex(mode, count, type, first, baseVertex);
    } else if (call.instanceCount) {
        glDrawArraysInstanced(mode, static_cast<GLint>(call.startVertex + shift), count,
                              static_cast<GLsizei>(call.instanceCount));
    } else {
        glDrawArrays(mode, static_cast<GLint>(call.startVertex + shift), count);
    }
    ++issuedDraws_;
    return kRenderOk;
}

namespace {

// Lists join end to end; triangle strips join through triangles of no area
// (see GlDeviceJoinStrip); fans do not join.
bool GlDeviceJoinable(uint32_t type) {
    return type == kPrimPointList || type == kPrimLineList || type == kPrimTriangleList ||
           type == kPrimTriangleStrip;
}

// Appends strip b to strip a (both whole vertices of the given stride): the
// last vertex of a and the first of b repeated make triangles with two equal
// corners, which draw nothing, and one more repeat when a has an odd count
// keeps b's first triangle on an even place, so every triangle of b keeps its
// winding and its last vertex (the one flat values come from). Returns the
// primitives of the joined strip.
uint32_t GlDeviceJoinStrip(std::vector<uint8_t>* a, const uint8_t* b, size_t bBytes, size_t stride) {
    const size_t aCount = a->size() / stride;
    const size_t repeats = aCount % 2 == 1 ? 3 : 2;
    const size_t start = a->size();
    a->resize(start + (repeats * stride) + bBytes);
    uint8_t* out = a->data() + start;
    std::memcpy(out, a->data() + start - stride, stride);
    for (size_t i = 1; i < repeats; ++i) std::memcpy(out + i * stride, b, stride);
    std::memcpy(out + repeats * stride, b, bBytes);
    return static_cast<uint32_t>(a->size() / stride - 2);
}

// A joined draw stops growing here and goes out.
constexpr size_t kGlDeviceJoinedBytes = 1u << 20;

} // namespace

RenderResult GlRenderDevice::NativeDrawFromMemory(uint32_t type, uint32_t primitives, const void* data,
                                                  uint32_t stride) {
    if (!context_ || !data || stride == 0) return kRenderFail;
    size_t bytes = static_cast<size_t>(GlDeviceVerticesFor(type, primitives)) * stride;
    if (bytes == 0) return kRenderOk;
    // Each draw costs a software driver far more than its few vertices (the
    // game sends glyphs, sprites and small batches one by one): a list or
    // strip drawn with everything as the last one left it (program, constants,
    // vertex layout; any state, texture, target or viewport change sends the
    // waiting vertices first) joins it, and the joined draw goes out at the
    // next change. The triangles reach GL in the same order, so the picture is
    // the same.
    const auto* bytesIn = static_cast<const uint8_t*>(data);
    if (!pending_.vertices.empty() && GlDeviceJoinable(type) && type == pending_.type && stride == pending_.stride &&
        declaration_ == pending_.declaration && pending_.program->vs == vertexShader_ &&
        pending_.program->ps == pixelShader_ && registers_[0].generation == pending_.vsGeneration &&
        registers_[1].generation == pending_.psGeneration && pending_.vertices.size() + bytes <= kGlDeviceJoinedBytes &&
        pending_.offset + pending_.vertices.size() + bytes + 3 * size_t{stride} <= streamRing_[streamCurrent_].capacity) {
        if (type == kPrimTriangleStrip) {
            pending_.primitives = GlDeviceJoinStrip(&pending_.vertices, bytesIn, bytes, stride);
        } else {
            pending_.vertices.insert(pending_.vertices.end(), bytesIn, bytesIn + bytes);
            pending_.primitives += primitives;
        }
        return kRenderOk;
    }
    FlushDraws();
    // Room for the draw in the stream buffer (later draws join it while the
    // buffer has room). The buffer is read from its start at the draw's
    // stride, and the draw starts at a vertex number: the vertex pointers stay
    // as they are from one memory draw to the next in the same buffer.
    const size_t offset = ReserveStream(bytes, stride);
    streams_[0] = {streamRing_[streamCurrent_].id, 0, stride, 0, nullptr};
    // Stream 0 starts at no pool vertex, so the draw starts where FlushDraws says.
    GlProgramObject* program = PrepareDraw(0, nullptr);
    if (!program) return kRenderFail;
    pending_.offset = offset;
    pending_.vertices.assign(bytesIn, bytesIn + bytes);
    pending_.type = type;
    pending_.primitives = primitives;
    pending_.stride = stride;
    pending_.declaration = declaration_;
    pending_.program = program;
    pending_.vsGeneration = registers_[0].generation;
    pending_.psGeneration = registers_[1].generation;
    if (!GlDeviceJoinable(type)) FlushDraws();
    return kRenderOk;
}

size_t GlRenderDevice::ReserveStream(size_t bytes, size_t stride) {
    size_t offset = (streamOffset_ + stride - 1) / stride * stride;
    if (!streamRing_.empty() && offset + bytes <= streamRing_[streamCurrent_].capacity) return offset;
    // The buffer is full: the draws queued so far may still read it. Its fence
    // passes once they are done; the next buffer is taken when its own fence
    // has passed, else a new one joins the ring (waiting only when the ring is
    // at its largest). No storage is given back and taken anew, which a
    // software driver pays for with a fresh allocation cleared to zero.
    constexpr size_t kRingMost = 8;
    if (!streamRing_.empty()) {
        StreamBuffer& left = streamRing_[streamCurrent_];
        left.fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        size_t next = (streamCurrent_ + 1) % streamRing_.size();
        StreamBuffer& candidate = streamRing_[next];
        bool free = !candidate.fence;
        if (!free) {
            GLenum state = glClientWaitSync(static_cast<GLsync>(candidate.fence), GL_SYNC_FLUSH_COMMANDS_BIT, 0);
            free = state == GL_ALREADY_SIGNALED || state == GL_CONDITION_SATISFIED;
        }
        if (!free && streamRing_.size() >= kRingMost) {
            GLenum state;
            do {
                state = glClientWaitSync(static_cast<GLsync>(candidate.fence), GL_SYNC_FLUSH_COMMANDS_BIT,
                                         GLuint64{1000000000});
            } while (state == GL_TIMEOUT_EXPIRED);
            free = true;
        }
        if (free) {
            if (candidate.fence) glDeleteSync(static_cast<GLsync>(candidate.fence));
            candidate.fence = nullptr;
            streamCurrent_ = next;
        } else {
            streamRing_.insert(streamRing_.begin() + static_cast<std::ptrdiff_t>(next), StreamBuffer{});
            streamCurrent_ = next;
        }
    } else {
        streamRing_.push_back(StreamBuffer{});
        streamCurrent_ = 0;
    }
    StreamBuffer& buffer = streamRing_[streamCurrent_];
    if (!buffer.id) glGenBuffers(1, &buffer.id);
    if (buffer.capacity < bytes) {
        buffer.capacity = std::max<size_t>(bytes, 4u << 20);
        glBindBuffer(GL_ARRAY_BUFFER, buffer.id);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(buffer.capacity), nullptr, GL_STREAM_DRAW);
    }
    streamOffset_ = 0;
    return 0;
}

void GlRenderDevice::FlushDraws() {
    if (pending_.vertices.empty()) return;
    if (!context_) {
        pending_.vertices.clear();
        return;
    }
    const size_t bytes = pending_.vertices.size();
    const size_t stride = pending_.stride;
    const size_t offset = pending_.offset;
    glBindBuffer(GL_ARRAY_BUFFER, streamRing_[streamCurrent_].id);
    // Written unsynchronised: the range was reserved past every earlier
    // draw's in this buffer, and the buffer's earlier readers are done (its
    // fence), so the driver need not finish queued draws first (a plain
    // sub-data write into a buffer queued draws still read makes a software
    // driver render everything queued before each draw).
    void* target = glMapBufferRange(GL_ARRAY_BUFFER, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes),
                                    GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
    if (target) {
        std::memcpy(target, pending_.vertices.data(), bytes);
        glUnmapBuffer(GL_ARRAY_BUFFER);
    } else {
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes),
                        pending_.vertices.data());
    }
    streamOffset_ = offset + bytes;
    glDrawArrays(PrimitiveTypeTable().ToNative(pending_.type), static_cast<GLint>(offset / stride),
                 static_cast<GLsizei>(GlDeviceVerticesFor(pending_.type, pending_.primitives)));
    ++issuedDraws_;
    pending_.vertices.clear();
}

// ---------------------------------------------------------------- buffers

namespace {

bool GlDeviceCreateBuffer(Resource* owner, GLenum target, const void* data, size_t size, bool isStatic) {
    auto* obj = new GlDeviceBuffer;
    obj->target = target;
    obj->size = size;
    glGenBuffers(1, &obj->id);
    // Element buffers are bound through the VAO; use the copy target to fill.
    glBindBuffer(GL_COPY_WRITE_BUFFER, obj->id);
    glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(size), data,
                 ResourcePoolTable().ToNative(isStatic ? kPoolManaged : kPoolDefault));
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    owner->SetNative(obj);
    return true;
}

// A lock of a buffer with a GL buffer of its own that promises not to touch
// what queued draws read (no overwrite) or gives the old contents up
// (discard) maps the buffer's range directly: nothing is copied twice, no CPU
// copy is allocated and cleared first, and a no-overwrite lock neither waits
// for the driver nor loses the bytes the caller leaves as they were. (The
// game fills a locked buffer and unlocks it before it draws from it; GL draws
// nothing from a mapped buffer.) Other locks, and every lock of a buffer in a
// shared pool (which GL could map for only one of them at a time), go
// through a CPU copy of the range.
bool GlDeviceLockBuffer(Resource* owner, void** data, uint32_t offset, uint32_t size, uint32_t flag) {
    GlDeviceBuffer* buf = GlDeviceBuf(owner);
    if (!buf || !data || buf->locked || offset > buf->size) return false;
    if (size == 0) size = static_cast<uint32_t>(buf->size - offset);
    if (size > buf->size - offset) return false;
    const GLintptr start = static_cast<GLintptr>(buf->base + offset);
    const bool direct = flag == kLockNoOverwrite || flag == kLockDiscard;
    if (direct && size > 0 && !buf->pooled) {
        GLbitfield access = GL_MAP_WRITE_BIT;
        if (flag == kLockNoOverwrite) access |= GL_MAP_UNSYNCHRONIZED_BIT;
        else if (offset == 0 && size == buf->size) access |= GL_MAP_INVALIDATE_BUFFER_BIT;
        else access |= GL_MAP_INVALIDATE_RANGE_BIT;
        glBindBuffer(GL_COPY_WRITE_BUFFER, buf->id);
        void* target = glMapBufferRange(GL_COPY_WRITE_BUFFER, start, static_cast<GLsizeiptr>(size), access);
        glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
        if (target) {
            buf->mapped = true;
            buf->lockOffset = offset;
            buf->lockSize = size;
            buf->lockFlag = flag;
            buf->locked = true;
            *data = target;
            return true;
        }
    }
    // A CPU copy in the caller's layout, uploaded on unlock. It starts as the
    // buffer holds the range (cleared for a discard, whose old contents are gone).
    buf->staging.reset(new uint8_t[std::max<uint32_t>(size, 1)]);
    if (flag == kLockDiscard) {
        std::memset(buf->staging.get(), 0, size);
    } else if (size > 0) {
        glBindBuffer(GL_COPY_READ_BUFFER, buf->id);
        glGetBufferSubData(GL_COPY_READ_BUFFER, start, size, buf->staging.get());
        glBindBuffer(GL_COPY_READ_BUFFER, 0);
    }
    buf->lockOffset = offset;
    buf->lockSize = size;
    buf->lockFlag = flag;
    buf->locked = true;
    *data = buf->staging.get();
    return true;
}

void GlDeviceUnlockBuffer(Resource* owner) {
    GlDeviceBuffer* buf = GlDeviceBuf(owner);
    if (!buf || !buf->locked) return;
    if (buf->mapped) {
        glBindBuffer(GL_COPY_WRITE_BUFFER, buf->id);
        glUnmapBuffer(GL_COPY_WRITE_BUFFER);
        glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
        buf->mapped = false;
    } else if (buf->lockFlag != kLockReadOnly && buf->staging && buf->lockSize > 0) {
        glBindBuffer(GL_COPY_WRITE_BUFFER, buf->id);
        glBufferSubData(GL_COPY_WRITE_BUFFER, static_cast<GLintptr>(buf->base + buf->lockOffset),
                        static_cast<GLsizeiptr>(buf->lockSize), buf->staging.get());
        glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    }
    buf->staging.reset();
    buf->locked = false;
}

} // namespace

bool GlRenderDevice::CreateVertexBuffer(VertexBuffer* vb, const void* data, uint32_t count, uint32_t stride,
                                        bool isStatic) {
    RENDERCORE_ON_MAIN_THREAD(CreateVertexBuffer(vb, data, count, stride, isStatic));
    if (!vb || !context_ || count == 0 || stride == 0) return false;
    const size_t bytes = static_cast<size_t>(count) * stride;
    uint32_t poolId = 0;
    size_t base = 0;
    // A buffer the game rewrites (not static) keeps a GL buffer of its own,
    // which its locks map directly (see GlDeviceLockBuffer).
    if (!isStatic || !PoolAllocate(bytes, stride, &poolId, &base))
        return GlDeviceCreateBuffer(vb, GL_ARRAY_BUFFER, data, bytes, isStatic);
    auto* obj = new GlDeviceBuffer;
    obj->id = poolId;
    obj->size = bytes;
    obj->base = base;
    obj->pooled = true;
    if (data) {
        glBindBuffer(GL_COPY_WRITE_BUFFER, poolId);
        glBufferSubData(GL_COPY_WRITE_BUFFER, static_cast<GLintptr>(base), static_cast<GLsizeiptr>(bytes), data);
        glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    }
    vb->SetNative(obj);
    return true;
}

bool GlRenderDevice::PoolAllocate(size_t bytes, size_t stride, uint32_t* id, size_t* base) {
    constexpr size_t kPoolBytes = 4u << 20;
    constexpr size_t kPooledMost = 256u << 10; // larger buffers keep a GL buffer of their own
    if (bytes == 0 || bytes > kPooledMost || stride == 0) return false;
    for (VertexPool& pool : vertexPools_) {
        for (auto it = pool.free.begin(); it != pool.free.end(); ++it) {
            // The buffer starts at a whole vertex of its stride, so draws from
            // it can keep the pool's vertex pointers and start further on.
            const size_t start = (it->first + stride - 1) / stride * stride;
            const size_t end = it->first + it->second;
            if (start + bytes > end) continue;
            const size_t holeStart = it->first;
            pool.free.erase(it);
            if (start > holeStart) pool.free[holeStart] = start - holeStart;
            if (start + bytes < end) pool.free[start + bytes] = end - (start + bytes);
            *id = pool.id;
            *base = start;
            return true;
        }
    }
    VertexPool pool;
    glGenBuffers(1, &pool.id);
    glBindBuffer(GL_COPY_WRITE_BUFFER, pool.id);
    glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(kPoolBytes), nullptr, GL_STATIC_DRAW);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    pool.free[0] = kPoolBytes;
    vertexPools_.push_back(std::move(pool));
    return PoolAllocate(bytes, stride, id, base);
}

void GlRenderDevice::PoolFree(uint32_t id, size_t base, size_t bytes) {
    for (VertexPool& pool : vertexPools_) {
        if (pool.id != id) continue;
        size_t start = base, size = bytes;
        auto next = pool.free.lower_bound(base);
        if (next != pool.free.begin()) {
            auto prev = std::prev(next);
            if (prev->first + prev->second == start) {
                start = prev->first;
                size += prev->second;
                pool.free.erase(prev);
            }
        }
        if (next != pool.free.end() && start + size == next->first) {
            size += next->second;
            pool.free.erase(next);
        }
        pool.free[start] = size;
        return;
    }
}

void GlRenderDevice::ReleaseVertexBuffer(VertexBuffer* vb) {
    RENDERCORE_ON_MAIN_THREAD(ReleaseVertexBuffer(vb));
    if (!vb || !vb->GetNative()) return;
    GlDeviceBuffer* buf = GlDeviceBuf(vb);
    if (buf->mapped && context_) GlDeviceUnlockBuffer(vb);
    for (StreamBinding& s : streams_)
        if (s.object == buf) s = StreamBinding{};
    if (buf->pooled) {
        // The pool's buffer stays: vertex arrays that point into it need not
        // be set up again, and the range goes back for the next buffer.
        PoolFree(buf->id, buf->base, buf->size);
    } else {
        ForgetBuffer(buf->id);
    }
    ForgetNative(vb->GetNative());
    delete static_cast<GlDeviceObject*>(vb->GetNative());
    vb->SetNative(nullptr);
}

bool GlRenderDevice::LockVertexBuffer(VertexBuffer* vb, void** data, uint32_t offset, uint32_t size, uint32_t flag) {
    RENDERCORE_ON_MAIN_THREAD(LockVertexBuffer(vb, data, offset, size, flag));
    if (!vb || !context_ || !GlDeviceLockBuffer(vb, data, offset, size, flag)) return false;
    vb->SetLocked(true);
    return true;
}

void GlRenderDevice::UnlockVertexBuffer(VertexBuffer* vb) {
    RENDERCORE_ON_MAIN_THREAD(UnlockVertexBuffer(vb));
    if (!vb || !context_) return;
    GlDeviceUnlockBuffer(vb);
    vb->SetLocked(false);
}

bool GlRenderDevice::CreateIndexBuffer(IndexBuffer* ib, const void* data, uint32_t count, uint32_t indexSize,
                                       bool isStatic) {
    RENDERCORE_ON_MAIN_THREAD(CreateIndexBuffer(ib, data, count, indexSize, isStatic));
    if (!ib || !context_ || count == 0) return false;
    uint32_t size = indexSize == 2 ? 2 : 4;
    if (!GlDeviceCreateBuffer(ib, GL_ELEMENT_ARRAY_BUFFER, data, static_cast<size_t>(count) * size, isStatic))
        return false;
    ib->SetLayout(count, size);
    return true;
}

void GlRenderDevice::ReleaseIndexBuffer(IndexBuffer* ib) {
    RENDERCORE_ON_MAIN_THREAD(ReleaseIndexBuffer(ib));
    if (!ib || !ib->GetNative()) return;
    if (GlDeviceBuf(ib)->mapped && context_) GlDeviceUnlockBuffer(ib);
    if (indexBuffer_ == GlDeviceBuf(ib)->id) indexBuffer_ = 0;
    ForgetBuffer(GlDeviceBuf(ib)->id);
    ForgetNative(ib->GetNative());
    delete static_cast<GlDeviceObject*>(ib->GetNative());
    ib->SetNative(nullptr);
}

bool GlRenderDevice::LockIndexBuffer(IndexBuffer* ib, void** data, uint32_t offset, uint32_t size, uint32_t flag) {
    RENDERCORE_ON_MAIN_THREAD(LockIndexBuffer(ib, data, offset, size, flag));
    if (!ib || !context_ || !GlDeviceLockBuffer(ib, data, offset, size, flag)) return false;
    ib->SetLocked(true);
    return true;
}

void GlRenderDevice::UnlockIndexBuffer(IndexBuffer* ib) {
    RENDERCORE_ON_MAIN_THREAD(UnlockIndexBuffer(ib));
    if (!ib || !context_) return;
    GlDeviceUnlockBuffer(ib);
    ib->SetLocked(false);
}

// ---------------------------------------------------------------- textures

namespace {

// Uploads one level of one face in the engine's layout. Texture orientation:
// rows go to GL in file order, so row 0 is v = 0 as the game samples it, the
// same as render targets (stored top row first).
void GlDeviceUploadLevel(GlDeviceTexture* tex, GLenum faceTarget, uint32_t level, const uint8_t* data, size_t size,
                         bool s3tc) {
    GlWorkUnit workUnit(true);
    uint32_t w = std::max(1u, tex->width >> level), h = std::max(1u, tex->height >> level);
    glBindTexture(tex->target, tex->id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (IsBlockCompressed(tex->format)) {
        if (!tex->cpuDecoded && s3tc) {
            glCompressedTexSubImage2D(faceTarget, static_cast<GLint>(level), 0, 0, static_cast<GLsizei>(w),
                                      static_cast<GLsizei>(h), GlDeviceFormatInfo(tex->format).internal,
                                      static_cast<GLsizei>(size), data);
        } else {
            if (faceTarget == GL_TEXTURE_2D || faceTarget == GL_TEXTURE_CUBE_MAP_POSITIVE_X) {
                if (tex->blockShadow.size() <= level) tex->blockShadow.resize(level + 1);
                tex->blockShadow[level].assign(data, data + size);
            }
            std::vector<uint8_t> rgba;
            if (DecodeBlockCompressed(tex->format, data, size, w, h, &rgba))
                glTexSubImage2D(faceTarget, static_cast<GLint>(level), 0, 0, static_cast<GLsizei>(w),
                                static_cast<GLsizei>(h), GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        }
    } else {
        GlFormatInfo info = GlDeviceFormatInfo(tex->format);
        glTexSubImage2D(faceTarget, static_cast<GLint>(level), 0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h),
                        info.format, info.type, data);
    }
}

// Allocates storage for every level (and face) of a texture object.
bool GlDeviceAllocate(GlDeviceTexture* tex, bool s3tc) {
    GlWorkUnit workUnit(true);
    GlFormatInfo info = GlDeviceFormatInfo(tex->format);
    if (!info.internal) return false;
    bool compressed = IsBlockCompressed(tex->format);
    tex->cpuDecoded = compressed && !s3tc;
    glGenTextures(1, &tex->id);
    glBindTexture(tex->target, tex->id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    uint32_t faces = tex->target == GL_TEXTURE_CUBE_MAP ? 6 : 1;
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
    if (tex->target == GL_TEXTURE_3D) {
        // Volume textures: uncompressed formats only; block data has no volume layout here.
        if (compressed) faces = 0;
        for (uint32_t level = 0; level < tex->mipCount && faces; ++level)
            glTexImage3D(GL_TEXTURE_3D, static_cast<GLint>(level), static_cast<GLint>(info.internal),
                         static_cast<GLsizei>(std::max(1u, tex->width >> level)),
                         static_cast<GLsizei>(std::max(1u, tex->height >> level)),
                         static_cast<GLsizei>(std::max(1u, tex->depth >> level)), 0, info.format, info.type, nullptr);
        if (!faces) {
            glBindTexture(tex->target, 0);
            glDeleteTextures(1, &tex->id);
            tex->id = 0;
            return false;
        }
        faces = 0; // nothing more to allocate below
    }
    for (uint32_t face = 0; face < faces; ++face) {
        GLenum target = faces == 6 ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D;
        for (uint32_t level = 0; level < tex->mipCount; ++level) {
            GLsizei w = static_cast<GLsizei>(std::max(1u, tex->width >> level));
            GLsizei h = static_cast<GLsizei>(std::max(1u, tex->height >> level));
            if (tex->cpuDecoded) {
                glTexImage2D(target, static_cast<GLint>(level), GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            } else if (compressed) {
                std::vector<uint8_t> zeros(LevelByteSize(tex->format, static_cast<uint32_t>(w), static_cast<uint32_t>(h)));
                glCompressedTexImage2D(target, static_cast<GLint>(level), info.internal, w, h, 0,
                                       static_cast<GLsizei>(zeros.size()), zeros.data());
            } else {
                glTexImage2D(target, static_cast<GLint>(level), static_cast<GLint>(info.internal), w, h, 0, info.format,
                             info.type, nullptr);
            }
        }
    }
    glTexParameteri(tex->target, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(tex->target, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(tex->mipCount) - 1);
    GlDeviceSetSwizzle(tex->target, info.swizzle);
    bool ok = glGetError() == GL_NO_ERROR;
    glBindTexture(tex->target, 0);
    if (!ok) {
        glDeleteTextures(1, &tex->id);
        tex->id = 0;
    }
    return ok;
}

} // namespace

bool GlRenderDevice::NativeCreateTexture(Texture* texture, uint32_t kind, uint32_t* width, uint32_t* height,
                                         uint32_t* depth, uint32_t format, uint32_t* mipCount, uint32_t pool) {
    RENDERCORE_ON_MAIN_THREAD(NativeCreateTexture(texture, kind, width, height, depth, format, mipCount, pool));
    (void)pool;
    if (!context_ || kind < kTexture2D || kind > kTextureVolume) return false;
    uint32_t w = *width, h = kind == kTextureCube ? *width : *height;
    uint32_t d = kind == kTextureVolume ? *depth : 1;
    if (w == 0 || h == 0 || d == 0 || w > static_cast<uint32_t>(maxTextureSize_) ||
        h > static_cast<uint32_t>(maxTextureSize_) || d > 2048)
        return false;
    auto* tex = new GlDeviceTexture;
    tex->target = kind == kTextureCube ? GL_TEXTURE_CUBE_MAP : kind == kTextureVolume ? GL_TEXTURE_3D : GL_TEXTURE_2D;
    tex->format = format;
    tex->width = w;
    tex->height = h;
    tex->depth = d;
    uint32_t chain = std::max(FullMipChain(w, h), FullMipChain(d, 1));
    tex->mipCount = *mipCount == 0 ? chain : std::min(*mipCount, chain);
    if (!GlDeviceAllocate(tex, s3tc_)) {
        delete tex;
        return false;
    }
    texture->SetNative(tex);
    *width = w;
    *height = h;
    *depth = kind == kTextureVolume ? d : 0;
    *mipCount = tex->mipCount;
    return true;
}

bool GlRenderDevice::CreateTextureFromMemory(Texture* texture, uint32_t kind, const void* data, uint32_t size,
                                             uint32_t* width, uint32_t* height, uint32_t* depth, uint32_t* format,
                                             uint32_t* mipCount, uint32_t* flags) {
    if (!texture || !data || size == 0) return false;
    // The file is decoded on the calling thread (a loading job's worker
    // decodes its own pictures); only the upload runs on the main thread.
    DecodedImage image;
    std::string error;
    if (!DecodeTextureFile(static_cast<const uint8_t*>(data), size, &image, &error)) {
        std::fprintf(stderr, "render core: could not create %s texture from memory: %s\n",
                     kind == kTextureCube ? "cube" : "2D", error.c_str());
        return false;
    }
    return CreateTextureFromImage(texture, kind, image, width, height, depth, format, mipCount, flags);
}

bool GlRenderDevice::CreateTextureFromImage(Texture* texture, uint32_t kind, const DecodedImage& image,
                                            uint32_t* width, uint32_t* height, uint32_t* depth, uint32_t* format,
                                            uint32_t* mipCount, uint32_t* flags) {
    RENDERCORE_ON_MAIN_THREAD(
        CreateTextureFromImage(texture, kind, image, width, height, depth, format, mipCount, flags));
    GlWorkUnit workUnit(context_ != nullptr);
    if (!context_) return false;
    // A 2D texture from a cube map file takes its first face.
    if ((kind != kTexture2D && kind != kTextureCube) || (kind == kTextureCube && image.faces != 6)) return false;
    uint32_t faces = kind == kTextureCube ? 6u : 1u;
    if (image.width > static_cast<uint32_t>(maxTextureSize_) || image.height > static_cast<uint32_t>(maxTextureSize_))
        return false;
    uint32_t full = FullMipChain(image.width, image.height);
    uint32_t wanted = (mipCount && *mipCount != 0) ? std::min(*mipCount, full) : full;
    bool compressed = IsBlockCompressed(image.format);
    uint32_t fromFile = std::min(wanted, image.mipCount);
    bool generate = fromFile < wanted && !compressed;
    uint32_t levels = generate ? wanted : fromFile;

    auto* tex = new GlDeviceTexture;
    tex->target = faces == 6 ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    tex->format = image.format;
    tex->width = image.width;
    tex->height = image.height;
    tex->mipCount = levels;
    if (!GlDeviceAllocate(tex, s3tc_)) {
        delete tex;
        return false;
    }
    for (uint32_t face = 0; face < faces; ++face) {
        GLenum target = faces == 6 ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D;
        for (uint32_t level = 0; level < (generate ? 1 : fromFile); ++level) {
            const std::vector<uint8_t>& bytes = image.Level(face, level);
            GlDeviceUploadLevel(tex, target, level, bytes.data(), bytes.size(), s3tc_);
        }
    }
    if (generate) {
        glBindTexture(tex->target, tex->id);
        glGenerateMipmap(tex->target);
    }
    glBindTexture(tex->target, 0);
    texture->SetNative(tex);
    if (width) *width = image.width;
    if (height) *height = image.height;
    if (depth) *depth = 0;
    if (format) *format = image.format;
    if (mipCount) *mipCount = levels;
    if (flags) *flags |= 3u;
    return true;
}

bool GlRenderDevice::NativeCreateRenderTarget(Texture* texture, uint32_t w, uint32_t h, uint32_t format, bool cube) {
    RENDERCORE_ON_MAIN_THREAD(NativeCreateRenderTarget(texture, w, h, format, cube));
    if (!context_ || w == 0 || h == 0 || IsBlockCompressed(format) || IsDepthFormat(format)) return false;
    const GLenum target = cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    const uint32_t kept = GlDeviceFormatInfo(format).internal ? format : kFormatA8R8G8B8;
    if (GlDeviceObject* spare = TakeSpareTarget(target, kept, w, cube ? w : h)) {
        texture->SetNative(spare);
        return true;
    }
    auto* tex = new GlDeviceTexture;
    tex->target = target;
    tex->format = kept;
    tex->width = w;
    tex->height = cube ? w : h;
    tex->mipCount = 1;
    tex->renderTarget = true;
    if (!GlDeviceAllocate(tex, s3tc_)) {
        delete tex;
        return false;
    }
    texture->SetNative(tex);
    return true;
}

bool GlRenderDevice::NativeCreateDepthSurface(Texture* texture, uint32_t w, uint32_t h, uint32_t format) {
    RENDERCORE_ON_MAIN_THREAD(NativeCreateDepthSurface(texture, w, h, format));
    if (!context_ || w == 0 || h == 0 || !IsDepthFormat(format)) return false;
    auto* tex = new GlDeviceTexture;
    tex->format = format;
    tex->width = w;
    tex->height = h;
    tex->mipCount = 1;
    if (!GlDeviceAllocate(tex, s3tc_)) {
        delete tex;
        return false;
    }
    texture->SetNative(tex);
    return true;
}

void GlRenderDevice::NativeReleaseTexture(Texture* texture) {
    RENDERCORE_ON_MAIN_THREAD(NativeReleaseTexture(texture));
    FlushDraws();
    auto* object = static_cast<GlDeviceObject*>(texture->GetNative());
    if (auto* tex = dynamic_cast<GlDeviceTexture*>(object)) {
        for (Surface& s : colour_)
            if (s.texture == tex->id) s = Surface{}, framebufferDirty_ = true;
        if (depth_.texture == tex->id) depth_ = Surface{}, framebufferDirty_ = true;
        // Deleting a texture unbinds it; GL may hand its name out again. A
        // render target kept for later is unbound the same way, so no draw
        // samples it while it waits.
        for (uint32_t unit = 0; unit < kPixelSamplerCount + kVertexSamplerCount; ++unit) {
            if (unitTextures_[unit] != tex->id) continue;
            unitTextures_[unit] = 0;
            if (tex->renderTarget && context_) {
                glActiveTexture(GL_TEXTURE0 + unit);
                glBindTexture(unitTargets_[unit], 0);
                glActiveTexture(GL_TEXTURE0);
            }
        }
    }
    if (!KeepSpareTarget(object)) delete object;
}

// A render target given back is kept (up to a few of them) instead of deleted.
bool GlRenderDevice::KeepSpareTarget(GlDeviceObject* object) {
    constexpr size_t kSpareTargetBytesMost = size_t{16} << 20;
    auto* tex = dynamic_cast<GlDeviceTexture*>(object);
    if (!tex || !context_ || !tex->renderTarget || tex->target != GL_TEXTURE_2D || tex->lockedLevel >= 0 ||
        tex->mipCount != 1)
        return false;
    const size_t bytes = LevelByteSize(tex->format, tex->width, tex->height);
    if (spareTargetBytes_ + bytes > kSpareTargetBytesMost) return false;
    tex->staging.clear();
    tex->staging.shrink_to_fit();
    spareTargets_.push_back(tex);
    spareTargetBytes_ += bytes;
    return true;
}

// A kept target of that size and format, cleared to zero as a new texture
// comes from the driver. The clear goes to the driver's queue like a draw.
GlDeviceObject* GlRenderDevice::TakeSpareTarget(uint32_t target, uint32_t format, uint32_t w, uint32_t h) {
    for (size_t i = spareTargets_.size(); i-- > 0;) {
        auto* tex = static_cast<GlDeviceTexture*>(spareTargets_[i]);
        if (tex->target != target || tex->format != format || tex->width != w || tex->height != h) continue;
        spareTargets_.erase(spareTargets_.begin() + static_cast<std::ptrdiff_t>(i));
        spareTargetBytes_ -= LevelByteSize(tex->format, tex->width, tex->height);
        FlushDraws();
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFbo_);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex->id, 0);
        glDrawBuffer(GL_COLOR_ATTACHMENT0);
        const bool scissor = scissorEnabled_;
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        const GLfloat zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        glClearBufferfv(GL_COLOR, 0, zero);
        if (scissor) glEnable(GL_SCISSOR_TEST);
        NativeApplyRenderState(kRsColorWriteEnable, CurrentRenderStateRaw(kRsColorWriteEnable));
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        return tex;
    }
    return nullptr;
}

void GlRenderDevice::ReleaseSpareTargets() {
    for (GlDeviceObject* object : spareTargets_) delete object;
    spareTargets_.clear();
    spareTargetBytes_ = 0;
}

bool GlRenderDevice::LockTexture(Texture* texture, uint32_t level, uint32_t* pitch, void** data, const LockRect* rect,
                                 uint32_t flag) {
    RENDERCORE_ON_MAIN_THREAD(LockTexture(texture, level, pitch, data, rect, flag));
    FlushDraws();
    GlWorkUnit workUnit(context_ != nullptr);
    GlDeviceTexture* tex = GlDeviceTex(texture);
    if (!tex || !pitch || !data || !context_ || tex->lockedLevel >= 0 || level >= tex->mipCount) return false;
    if (IsDepthFormat(tex->format) || tex->target == GL_TEXTURE_3D) return false;
    uint32_t w = std::max(1u, tex->width >> level), h = std::max(1u, tex->height >> level);
    size_t bytes = LevelByteSize(tex->format, w, h);
    // A CPU copy of the level in the layout the caller writes (rows top to
    // bottom, the format's own texel or block layout), uploaded on unlock.
    tex->staging.assign(bytes, 0);
    if (flag != kLockDiscard) {
        GLenum faceTarget = tex->target == GL_TEXTURE_CUBE_MAP ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X) : tex->target;
        glBindTexture(tex->target, tex->id);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        if (IsBlockCompressed(tex->format)) {
            if (tex->cpuDecoded) {
                if (level < tex->blockShadow.size() && tex->blockShadow[level].size() == bytes)
                    tex->staging = tex->blockShadow[level];
            } else {
                glGetCompressedTexImage(faceTarget, static_cast<GLint>(level), tex->staging.data());
            }
        } else {
            GlFormatInfo info = GlDeviceFormatInfo(tex->format);
            glGetTexImage(faceTarget, static_cast<GLint>(level), info.format, info.type, tex->staging.data());
        }
        glBindTexture(tex->target, 0);
    }
    tex->lockedLevel = static_cast<int32_t>(level);
    tex->lockFlag = flag;
    *pitch = LevelRowPitch(tex->format, w);
    uint8_t* base = tex->staging.data();
    if (rect && !IsBlockCompressed(tex->format) && rect->left >= 0 && rect->top >= 0 &&
        static_cast<uint32_t>(rect->left) < w && static_cast<uint32_t>(rect->top) < h)
        base += static_cast<size_t>(rect->top) * *pitch +
                static_cast<size_t>(rect->left) * ((FormatBitsPerPixel(tex->format) + 7) / 8);
    *data = base;
    return true;
}

void GlRenderDevice::UnlockTexture(Texture* texture) {
    RENDERCORE_ON_MAIN_THREAD(UnlockTexture(texture));
    FlushDraws();
    GlWorkUnit workUnit(context_ != nullptr);
    GlDeviceTexture* tex = GlDeviceTex(texture);
    if (!tex || tex->lockedLevel < 0) return;
    if (tex->lockFlag != kLockReadOnly && context_) {
        GLenum faceTarget = tex->target == GL_TEXTURE_CUBE_MAP ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X) : tex->target;
        GlDeviceUploadLevel(tex, faceTarget, static_cast<uint32_t>(tex->lockedLevel), tex->staging.data(),
                            tex->staging.size(), s3tc_);
        glBindTexture(tex->target, 0);
    }
    tex->staging.clear();
    tex->staging.shrink_to_fit();
    tex->lockedLevel = -1;
}

void GlRenderDevice::GenerateMipLevels(Texture* texture) {
    RENDERCORE_ON_MAIN_THREAD(GenerateMipLevels(texture));
    FlushDraws();
    GlWorkUnit workUnit(context_ != nullptr);
    GlDeviceTexture* tex = GlDeviceTex(texture);
    if (!tex || !context_ || tex->mipCount < 2 || IsDepthFormat(tex->format)) return;
    if (IsBlockCompressed(tex->format) && !tex->cpuDecoded) return; // the driver cannot filter blocks
    glBindTexture(tex->target, tex->id);
    glGenerateMipmap(tex->target);
    glBindTexture(tex->target, 0);
}

// ---------------------------------------------------------------- copies and pictures

bool GlRenderDevice::CopyBackBufferToTexture(Texture* texture) {
    RENDERCORE_ON_MAIN_THREAD(CopyBackBufferToTexture(texture));
    FlushDraws();
    GlWorkUnit workUnit(context_ != nullptr);
    GlDeviceTexture* tex = GlDeviceTex(texture);
    if (!tex || !context_ || tex->width != display_.width || tex->height != display_.height ||
        IsBlockCompressed(tex->format) || IsDepthFormat(tex->format) || tex->target != GL_TEXTURE_2D)
        return false;
    // Both are stored top row first, so the copy is straight.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo_);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, backColour_, 0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glBindTexture(GL_TEXTURE_2D, tex->id);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, static_cast<GLsizei>(tex->width), static_cast<GLsizei>(tex->height));
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    return true;
}

bool GlRenderDevice::CopyDepthSurfaceToTexture(Texture* texture) {
    RENDERCORE_ON_MAIN_THREAD(CopyDepthSurfaceToTexture(texture));
    FlushDraws();
    GlDeviceTexture* tex = GlDeviceTex(texture);
    if (!tex || !context_ || !depth_.texture || tex->width != display_.width || tex->height != display_.height ||
        !IsDepthFormat(tex->format))
        return false;
    GLenum srcAttach = depth_.hasStencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
    GLenum dstAttach = tex->format == kFormatD24S8 ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo_);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, srcAttach, GL_TEXTURE_2D, depth_.texture, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFbo_);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, dstAttach, GL_TEXTURE_2D, tex->id, 0);
    glBlitFramebuffer(0, 0, static_cast<GLint>(tex->width), static_cast<GLint>(tex->height), 0, 0,
                      static_cast<GLint>(tex->width), static_cast<GLint>(tex->height), GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, srcAttach, GL_TEXTURE_2D, 0, 0);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, dstAttach, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    return true;
}

bool GlRenderDevice::CopyTextureSurface(Texture* destination, Texture* source) {
    RENDERCORE_ON_MAIN_THREAD(CopyTextureSurface(destination, source));
    FlushDraws();
    GlDeviceTexture* dst = GlDeviceTex(destination);
    GlDeviceTexture* src = GlDeviceTex(source);
    if (!dst || !src || !context_ || IsDepthFormat(dst->format) || IsDepthFormat(src->format)) return false;
    if (IsBlockCompressed(dst->format) || IsBlockCompressed(src->format)) {
        // Blocks are copied as they are; no conversion between block formats.
        if (dst->format != src->format || dst->width != src->width || dst->height != src->height) return false;
        uint32_t sp = 0, dp = 0;
        void* sd = nullptr;
        void* dd = nullptr;
        if (!LockTexture(source, 0, &sp, &sd, nullptr, kLockReadOnly)) return false;
        if (!LockTexture(destination, 0, &dp, &dd, nullptr, kLockDiscard)) {
            UnlockTexture(source);
            return false;
        }
        std::memcpy(dd, sd, LevelByteSize(src->format, src->width, src->height));
        UnlockTexture(source);
        UnlockTexture(destination);
        return true;
    }
    GLenum srcTarget = src->target == GL_TEXTURE_CUBE_MAP ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X) : GLenum(GL_TEXTURE_2D);
    GLenum dstTarget = dst->target == GL_TEXTURE_CUBE_MAP ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X) : GLenum(GL_TEXTURE_2D);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo_);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, srcTarget, src->id, 0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFbo_);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, dstTarget, dst->id, 0);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    const bool scissor = scissorEnabled_;
    glDisable(GL_SCISSOR_TEST);
    bool same = src->width == dst->width && src->height == dst->height;
    glBlitFramebuffer(0, 0, static_cast<GLint>(src->width), static_cast<GLint>(src->height), 0, 0,
                      static_cast<GLint>(dst->width), static_cast<GLint>(dst->height), GL_COLOR_BUFFER_BIT,
                      same ? GL_NEAREST : GL_LINEAR);
    if (scissor) glEnable(GL_SCISSOR_TEST);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, dstTarget, 0, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    return true;
}

bool GlRenderDevice::ReadBackBuffer(std::vector<uint8_t>* rgba, uint32_t* width, uint32_t* height) {
    RENDERCORE_ON_MAIN_THREAD(ReadBackBuffer(rgba, width, height));
    FlushDraws();
    if (!rgba || !context_) return false;
    rgba->assign(static_cast<size_t>(display_.width) * display_.height * 4, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo_);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, backColour_, 0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, static_cast<GLsizei>(display_.width), static_cast<GLsizei>(display_.height), GL_RGBA,
                 GL_UNSIGNED_BYTE, rgba->data());
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    if (width) *width = display_.width;
    if (height) *height = display_.height;
    return true;
}

bool GlRenderDevice::ReadTexture(Texture* texture, std::vector<uint8_t>* rgba) {
    RENDERCORE_ON_MAIN_THREAD(ReadTexture(texture, rgba));
    FlushDraws();
    GlWorkUnit workUnit(context_ != nullptr);
    GlDeviceTexture* tex = GlDeviceTex(texture);
    if (!tex || !rgba || !context_ || IsDepthFormat(tex->format)) return false;
    rgba->assign(static_cast<size_t>(tex->width) * tex->height * 4, 0);
    GLenum faceTarget = tex->target == GL_TEXTURE_CUBE_MAP ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X) : tex->target;
    if (IsBlockCompressed(tex->format) && !tex->cpuDecoded) {
        std::vector<uint8_t> blocks(LevelByteSize(tex->format, tex->width, tex->height));
        glBindTexture(tex->target, tex->id);
        glGetCompressedTexImage(faceTarget, 0, blocks.data());
        glBindTexture(tex->target, 0);
        return DecodeBlockCompressed(tex->format, blocks.data(), blocks.size(), tex->width, tex->height, rgba);
    }
    glBindTexture(tex->target, tex->id);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(faceTarget, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba->data());
    glBindTexture(tex->target, 0);
    // Read backs do not apply the swizzle: formats without alpha read opaque.
    if (tex->format == kFormatX8R8G8B8 || tex->format == kFormatX1R5G5B5 || tex->format == kFormatR5G6B5 ||
        tex->format == kFormatR8G8B8)
        for (size_t i = 3; i < rgba->size(); i += 4) (*rgba)[i] = 255;
    return true;
}

RenderResult GlRenderDevice::SaveBackBuffer(const char* fileName, uint32_t imageFormat) {
    RENDERCORE_ON_MAIN_THREAD(SaveBackBuffer(fileName, imageFormat));
    FlushDraws();
    std::vector<uint8_t> rgba;
    uint32_t w = 0, h = 0;
    if (!ReadBackBuffer(&rgba, &w, &h)) return kRenderFail;
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255; // a screenshot is opaque
    return WritePictureFile(fileName, imageFormat, w, h, rgba.data()) ? kRenderOk : kRenderFail;
}

RenderResult GlRenderDevice::SaveTextureToFile(const char* fileName, Texture* texture, uint32_t imageFormat) {
    RENDERCORE_ON_MAIN_THREAD(SaveTextureToFile(fileName, texture, imageFormat));
    FlushDraws();
    std::vector<uint8_t> rgba;
    if (!ReadTexture(texture, &rgba)) return kRenderFail;
    GlDeviceTexture* tex = GlDeviceTex(texture);
    return WritePictureFile(fileName, imageFormat, tex->width, tex->height, rgba.data()) ? kRenderOk : kRenderFail;
}

} // namespace Runix::RenderCore
