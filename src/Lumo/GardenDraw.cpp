// The garden's own chunk-model drawer: it walks a model's polygon list itself
// and draws the strips through the library's primitive batch, adding what the
// library's drawer lacks: colour kinds that replace or tint a model's material
// colour, a shine and an environment-mapped look, jewel textures and a fade.
// Pets, their parts and hats, eggs and the garden's objects are drawn with it.
#include "src/Lumo/Lumo.h"
#include "src/Lumo/LumoPetParts.h"

#include "graphics/kw/KwBatch.h"
#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDepthState.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwModelChunks.h"
#include "graphics/kw/KwMotionCtrl.h"
#include "graphics/kw/KwObjectTree.h"
#include "graphics/kw/KwRenderer.h"
#include "graphics/kw/KwStateWords.h"
#include "src/Kwutil/KwMotion.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Draws chunk models under a colour mode held in one shared state. A caller sets the mode, the
// reset puts the device into a known condition, and the model drawer loads the vertices and walks
// the polygon list, where each chunk is let through, changed or dropped according to the mode.
// Object trees are walked here with the matrix stack, while animated trees go through the
// library's walk, which calls back whichever model drawer was set beforehand. The state is global
// and outlives a draw, so the order must be mode, reset, draw, and the mode must be cleared before
// something uncoloured is drawn.
GardenDrawState AL_DrawState = {};
GardenDrawCounters AL_DrawCounters = {};

// Used with indexes 1 to 13; entry 0 only fills the place of no colour. The alpha is in the top
// byte, as in the colours MaterialChunk builds.
const std::uint32_t AL_ColorTable[14] = {0,          0xFF00FFFF, 0xFFFFFFFF, 0xFF006496, 0xFFFAD200,
                                         0xFFE678FF, 0xFFFF463C, 0xFF8C8C8C, 0xFF009600, 0xFF0000FF,
                                         0xFF00FFAA, 0xFFFF00B4, 0xFF007DFF, 0xFF373737};

namespace {

// Plain leaves out the model's texture chunks, override leaves out its material chunks so the
// chosen colour stands, and shine and environment choose how StripChunk draws. They combine as
// bits: 12 is environment with override.
constexpr std::uint32_t ModePlain = 1, ModeShine = 2, ModeEnvironment = 4, ModeOverride = 8;
constexpr std::uint32_t ViewTestFlag = 0x100;
constexpr std::int32_t EnvironmentMatrixCode = 42;
constexpr std::uint32_t ShineTexture = 34;

struct WalkState {
    std::uint32_t vertexFlags;
    bool effect;
};

// The three layouts belong to formats 4, 2 and 11. kwWriteVertex is given only a pointer, so field
// order and size must agree with the format selected before the strip.
struct VertexPNC {
    float p[3], n[3];
    std::uint32_t colour;
};
struct VertexPN {
    float p[3], n[3];
};
struct VertexPNCT {
    float p[3], n[3];
    std::uint32_t colour;
    float uv[2];
};

void SetFloat(std::uint32_t stage, std::uint32_t reg, float value) {
    if (!KwRendererInstance || !KwRendererInstance->Device()) return;
    const float v[4] = {value, 0.0f, 0.0f, 0.0f};
    KwRendererInstance->Device()->SetConstantFloats(stage, reg, v, 1);
}

void UploadEnvironment() {
    // Without the matrix slot nothing is uploaded, and the texture matrix set earlier stays in
    // force.
    if (KwMatrix44* e = kwGetMatrixTableSlot(EnvironmentMatrixCode)) kwUploadTextureMatrix(e, 0, 1);
}

void BindTexture(std::uint32_t header, std::uint32_t number) {
    // The 0x2000 bit wins over 0x8000, and for V the 0x1000 bit wins over 0x4000. A header of
    // 0x8008 gives 2 for U and 1 for V. The library call takes V before U.
    const std::int32_t wrapU = (header & 0x2000u) ? 0 : (header & 0x8000u) ? 2 : 1;
    const std::int32_t wrapV = (header & 0x1000u) ? 0 : (header & 0x4000u) ? 2 : 1;
    kwBindTextureByIndex(number & 0x1FFFu, wrapV, wrapU, 8);
    ++AL_DrawCounters.textureBinds;
}

void MaterialChunk(const KwChunkPolyChunk& chunk) {
    // The low two bits of the type tell which colours follow, two words each from word 2 on. Type
    // 19 gives 3: diffuse in words 2 and 3, specular in words 4 and 5. With type 18 the specular
    // colour comes first, at word 2.
    const std::uint32_t kind = chunk.type - 16;
    std::size_t at = 2;
    auto colour = [&](std::uint32_t* out) {
        // A chunk too short for the colour leaves the earlier one standing.
        if (at + 1 >= chunk.size) return;
        const std::uint16_t d0 = chunk.words[at], d1 = chunk.words[at + 1];
        // The fade goes into the alpha as the colour is read. Without a fade the words 0x8040 and
        // 0xFF20 become 0xFF408020.
        const std::uint32_t alpha = AL_FadeAlpha(d1 >> 8, AL_DrawState.fade);
        *out = static_cast<std::uint32_t>(d1 & 0xFFu) | (static_cast<std::uint32_t>(d0 >> 8) << 8) |
               (static_cast<std::uint32_t>(d0 & 0xFFu) << 16) | (alpha << 24);
        at += 2;
    };
    if (kind & 1u) colour(&AL_DrawState.diffuse);
    if (kind & 2u) colour(&AL_DrawState.specular);
    // Only the diffuse colour is sent, and it is sent even when the chunk did not carry one, which
    // puts the last known diffuse back on the device.
    kwSetMaterialColor(4, AL_DrawState.diffuse);
    ++AL_DrawCounters.materialSets;
}

// Draws the strips of a strip chunk in one of the library's vertex formats
// (4: position, normal, colour; 11: the same with coordinates; 2: position and
// normal for the environment look).
void DrawStrips(const KwChunkPolyChunk& chunk, int format, const WalkState& st) {
    if (chunk.size < 3) return;
    const std::uint16_t* w = chunk.words;
    // Each vertex takes one word for its index and, except in type 64, two for its coordinates.
    // The coordinates must be stepped over even when the chosen format does not use them.
    const std::size_t perVertex = 1 + (chunk.type != 64 ? 2 : 0) + (w[2] >> 14);
    std::uint32_t strips = w[2] & 0x3FFFu;
    std::size_t at = 3;
    const bool doubleSided = (chunk.flags & 0x10u) || AL_DrawState.doubleSided;
    kwSetCullMode(doubleSided ? 0 : 1);
    // A negative fade makes the model see-through, so it needs the translucent depth state in
    // place of the one set by the reset.
    if (format == 11 && AL_DrawState.fade < 0.0f) kwSetTranslucentDepthState();
    kwSelectVertexFormat(format);
    const KwChunkVertex* buffer = kwChunkVertexBuffer();
    const std::size_t count = kwChunkVertexBufferCount();
    while (strips-- > 0 && at < chunk.size) {
        const auto n = static_cast<std::int16_t>(w[at++]);
        // The sign goes on to kwBeginStrip while the count uses the size alone: -5 still means
        // five vertices.
        const std::size_t length = static_cast<std::size_t>(n < 0 ? -n : n);
        // A strip that claims more words than the chunk has left ends the chunk before anything of
        // it is drawn.
        if (length * perVertex > chunk.size - at) break;
        ++AL_DrawCounters.strips;
        kwBeginStrip(n);
        for (std::size_t v = 0; v < length; ++v, at += perVertex) {
            const std::uint16_t index = w[at];
            // An index beyond the vertex buffer yields a zeroed vertex instead of a read past the
            // end.
            const KwChunkVertex vertex = index < count ? buffer[index] : KwChunkVertex{};
            // Vertices without a colour of their own count as white.
            const std::uint32_t colour = (st.vertexFlags & kKwChunkVertexHasColour) ? vertex.colour : 0xFFFFFFFFu;
            const float p[3] = {vertex.position.x, vertex.position.y, vertex.position.z};
            const float nn[3] = {vertex.normal.x, vertex.normal.y, vertex.normal.z};
            if (format == 2) {
                VertexPN out;
                std::memcpy(out.p, p, sizeof p);
                std::memcpy(out.n, nn, sizeof nn);
                kwWriteVertex(&out);
            } else if (format == 4) {
                VertexPNC out;
                std::memcpy(out.p, p, sizeof p);
                std::memcpy(out.n, nn, sizeof nn);
                out.colour = colour;
                kwWriteVertex(&out);
            } else {
                VertexPNCT out;
                std::memcpy(out.p, p, sizeof p);
                std::memcpy(out.n, nn, sizeof nn);
                out.colour = colour;
                // Coordinates are signed and 255 stands for 1.0, so 510 is 2.0 and -255 is -1.0.
                out.uv[0] = static_cast<std::int16_t>(w[at + 1]) / 255.0f;
                out.uv[1] = static_cast<std::int16_t>(w[at + 2]) / 255.0f;
                kwWriteVertex(&out);
            }
        }
    }
    // The batch is sent before returning, so that these strips do not wait until the next chunk
    // has changed the states they need.
    kwFlushPrimitiveBatch();
}

void StripChunk(const KwChunkPolyChunk& chunk, const WalkState& st) {
    // Strips with bit 0x80 or 0x08 set are drawn only when the current pass admits them, so a
    // model may have to be walked once for each pass.
    if (!kwChunkStripPassAllows((chunk.flags & 0x88u) != 0)) return;
    const bool environment = (chunk.flags & 0x40u) != 0;
    // Lighting needs normals in the vertices and the chunk's own 0x01 bit clear.
    const bool lit = (st.vertexFlags & kKwChunkVertexNoNormal) == 0 && (chunk.flags & 0x01u) == 0;
    kwSetModelLighting(lit, (st.vertexFlags & kKwChunkVertexHasColour) != 0, false);
    const std::uint32_t f = AL_DrawState.modeFlags;
    // Strips without coordinates: ordinary ones are drawn in any colour mode, while environment
    // ones are dropped as soon as a colour mode is on.
    if (chunk.type == 64) {
        if (!environment) {
            SetUntexturedStripConstants();
            DrawStrips(chunk, 4, st);
        } else if (!st.effect) {
            SetTexturedStripConstants();
            UploadEnvironment();
            DrawStrips(chunk, 2, st);
        }
        return;
    }
    if (!st.effect) {
        // Without a colour mode an environment strip that has coordinates is not drawn at all.
        if (environment) return;
        SetTexturedStripConstants();
        kwUploadTextureMatrix(&kwIdentityMatrix4x4(), 0, 2);
        DrawStrips(chunk, 11, st);
        return;
    }
    if (f & ModePlain) {
        if (f & ModeEnvironment) {
            SetTexturedStripConstants();
            kwSetPixelShaderInt(kwreg::kPsCombine0, 7);
            UploadEnvironment();
            DrawStrips(chunk, 2, st);
        } else {
            // No texture stage is used here: the look comes from material colour, vertex colour
            // and light alone. Kinds 1 to 13 end up here, while kinds 28 to 40, which add the
            // environment bit, take the branch above.
            SetFloat(0, kwreg::kVsStageCount, 0.0f);
            kwSetPixelShaderInt(kwreg::kPsCombine0, 4);
            DrawStrips(chunk, 4, st);
        }
        return;
    }
    // Shine works only together with the environment bit; alone it draws nothing.
    if ((f & ModeShine) && !(f & ModeEnvironment)) return;
    if (f & ModeEnvironment) {
        SetTexturedStripConstants();
        if (f & ModeShine) {
            // The model's own texture by its coordinates (the shine rides on the light).
            kwUploadTextureMatrix(&kwIdentityMatrix4x4(), 0, 2);
            DrawStrips(chunk, 11, st);
        } else {
            // Reached with environment alone or with override, as for jewels: the coordinates come
            // from the environment matrix, so the vertices carry none.
            UploadEnvironment();
            DrawStrips(chunk, 2, st);
        }
        return;
    }
    // What remains is the override without any other look, as for kinds 14 to 26: the model's own
    // texture under the chosen colour.
    SetTexturedStripConstants();
    kwUploadTextureMatrix(&kwIdentityMatrix4x4(), 0, 2);
    DrawStrips(chunk, 11, st);
}

void Visit(const KwChunkPolyChunk& chunk, void* user) {
    const WalkState& st = *static_cast<const WalkState*>(user);
    const std::uint32_t f = AL_DrawState.modeFlags;
    if (chunk.type >= 8 && chunk.type <= 15) {
        // With a jewel (exactly 12) or a plain colour the model's textures are skipped, as binding
        // them would replace the one the mode has already bound.
        if (st.effect && (f == 12 || (f & ModePlain))) return;
        if (chunk.size >= 2) BindTexture(chunk.words[0], chunk.words[1]);
    } else if (chunk.type >= 16 && chunk.type <= 31) {
        // A material chunk would overwrite the override colour that AL_DrawModel has just set.
        if (st.effect && (f & ModeOverride)) return;
        MaterialChunk(chunk);
    } else if (chunk.type >= 64 && chunk.type <= 75) {
        StripChunk(chunk, st);
    }
}

void BindListTexture(std::uint32_t number) {
    kwBindTextureByIndex(number, 1, 1, 8);
    ++AL_DrawCounters.textureBinds;
}

void UseBodyList() {
    // If the list is not there, the texture list in force stays.
    if (KwTexList* list = AL_GardenTexList("AL_BODY")) kwSetTextureList(list);
}

} // namespace

std::uint32_t AL_FadeAlpha(std::uint32_t alpha, float fade) {
    // The fade shifts the alpha rather than scaling it: 255 with -0.5 gives 127, and 100 with the
    // same fade gives 0. Clamping comes before the conversion because a negative float must not be
    // turned into an unsigned number.
    const float a = static_cast<float>(alpha) + fade * 255.0f;
    return static_cast<std::uint32_t>(std::clamp(a, 0.0f, 255.0f));
}

int AL_ModelFirstTexId(const KwModel* model) {
    if (!model || !model->polygonList) return 0;
    // When the model does not give its word count, about a million units serves as the bound.
    const std::size_t units =
        AL_PolygonListUnits(model->polygonList, model->polygonWords ? model->polygonWords : (std::size_t{1} << 20));
    for (std::size_t at = 0; at < units;) {
        const std::size_t size = AL_PolygonChunkUnits(model->polygonList, at, units);
        // A chunk of size zero would keep the loop in place for ever.
        if (!size) break;
        // Only type 8 counts here, although Visit binds textures for types 8 to 15. The result 0
        // can mean texture 0 or none found.
        if ((model->polygonList[at] & 0xFFu) == 8u && at + 1 < units) return model->polygonList[at + 1] & 0x1FFF;
        at += size;
    }
    return 0;
}

// Kinds run in blocks of thirteen colours: 1 to 13 plain, 14 to 26 textured, 28 to 40 plain with
// shine, 41 to 53 textured with shine. Kind 27 is shine without a colour, and 54 to 68 use
// textures 18 to 32. Kind 30, for example, takes colour 30 - 27 = 3, which is 0xFF006496. A kind
// outside 0 to 68 leaves the earlier state in force.
void AL_SetColorKind(int kind, KwModel* model) {
    if (kind < 0 || kind > 68) return;
    GardenDrawState& s = AL_DrawState;
    if (kind == 0) {
        // Clearing colourMode is enough, since the mode flags are read for drawing only while it
        // is set.
        s.colourMode = 0;
        return;
    }
    s.colourMode = 1;
    const auto modelTexture = [model] { BindListTexture(static_cast<std::uint32_t>(AL_ModelFirstTexId(model))); };
    if (kind <= 13) {
        s.modeFlags = ModePlain | ModeOverride;
        s.overrideColour = AL_ColorTable[kind];
    } else if (kind <= 26) {
        s.modeFlags = ModeOverride;
        s.overrideColour = AL_ColorTable[kind - 13];
        modelTexture();
    } else if (kind == 27) {
        s.modeFlags = ModeShine | ModeEnvironment;
        // The list comes first because the texture numbers that follow are looked up in the
        // current list.
        UseBodyList();
        modelTexture();
        BindListTexture(ShineTexture);
    } else if (kind <= 40) {
        s.modeFlags = ModePlain | ModeShine | ModeEnvironment | ModeOverride;
        s.overrideColour = AL_ColorTable[kind - 27];
        UseBodyList();
        modelTexture();
        BindListTexture(ShineTexture);
    } else if (kind <= 53) {
        s.modeFlags = ModeShine | ModeEnvironment | ModeOverride;
        s.overrideColour = AL_ColorTable[kind - 40];
        UseBodyList();
        modelTexture();
        BindListTexture(ShineTexture);
    } else {
        s.modeFlags = ModeEnvironment;
        s.overrideColour = 0xFFFFFFFFu;
        UseBodyList();
        BindListTexture(static_cast<std::uint32_t>(kind - 36));
    }
}

// Shine wins over a jewel, and a jewel wins over colour and plain. Shine with colour 5 gives flags
// 2 + 4 + 8 = 14. The state stays set when this returns, so it holds for later draws until
// something changes it.
void AL_SetBodyColorMode(int colour, int plain, int jewel, int shine, KwModel* model) {
    if (!model) return;
    std::uint32_t flags = 0;
    const auto modelTexture = [model] { BindListTexture(static_cast<std::uint32_t>(AL_ModelFirstTexId(model))); };
    if (shine) {
        flags = ModeShine | ModeEnvironment;
        modelTexture();
        BindListTexture(ShineTexture);
        // Zeroing the jewel lets the colour and plain settings below apply to a shiny body too.
        jewel = 0;
    } else if (jewel > 0) {
        AL_DrawState.overrideColour = 0xFFFFFFFFu;
        flags = ModeEnvironment | ModeOverride;
        BindListTexture(static_cast<std::uint32_t>(jewel + 17));
    }
    if (jewel == 0) {
        if (colour > 0 && colour <= 13) {
            flags |= ModeOverride;
            AL_DrawState.overrideColour = AL_ColorTable[colour];
        }
        if (plain) flags |= ModePlain;
        else modelTexture();
    }
    // Without any flag the colour mode is off and the model is drawn with its own materials and
    // textures.
    AL_DrawState.colourMode = flags ? 1 : 0;
    AL_DrawState.modeFlags = flags;
}

void AL_DrawStateReset() {
    // The drawer hands the device vertices already turned by the current matrix,
    // so the device's world matrix must be the identity: a sprite or 2D quad drawn
    // before leaves its screen transform there (in a menu area nothing else puts
    // it back before the pets draw).
    kwUploadWorldMatrix(&kwIdentityMatrix4x4());
    // The colour is read here, so the colour mode must be set before the reset.
    if (AL_DrawState.colourMode && (AL_DrawState.modeFlags & ModeOverride))
        kwSetMaterialColor(4, AL_DrawState.overrideColour);
    kwSetAlphaTestDepthState();
    kwSetAlphaBlend(1, 4, 5);
}

// Returns 1 when the polygon list was walked and 0 when the model was out of view or had nothing
// to draw.
int AL_DrawModel(KwModel* model) {
    if (!model) return 0;
    // A model with a radius of zero skips the view test and is always taken as visible.
    if ((kwDrawControlFlags & ViewTestFlag) && model->radius > 0.0f && kwIsChunkModelOutsideView(model)) {
        ++AL_DrawCounters.culled;
        return 0;
    }
    if (!model->vertexList) return 0;
    // Vertices go into the shared buffer, already turned by the current matrix, even if the model
    // has no polygon list. The matrix must therefore be right before this call.
    const int flags = kwLoadChunkVertices(model->vertexList, model->vertexWords, kwGetCurrentMatrix(),
                                          kwChunkVertexBuffer(), kwChunkVertexBufferCount());
    if (!model->polygonList) return 0;
    ++AL_DrawCounters.models;
    // A negative result from the loader counts as no vertex flags. The colour mode is read once
    // here and holds for the whole walk.
    WalkState st{flags >= 0 ? static_cast<std::uint32_t>(flags) : 0u, AL_DrawState.colourMode != 0};
    if (st.effect && (AL_DrawState.modeFlags & ModeOverride)) kwSetMaterialColor(4, AL_DrawState.overrideColour);
    KwChunkCacheSlots slots;
    kwWalkChunkPolygonList(model->polygonList, model->polygonWords, &slots, Visit, &st);
    return 1;
}

// Siblings are handled by the loop and children by recursion. The counter limits the siblings at
// one level and starts afresh in each call, so it does not bound how deep the recursion goes.
void AL_DrawObjectSub(KwObject* object) {
    int depth = 0;
    for (KwObject* node = object; node && depth < kKwObjectTreeDepthLimit; node = node->sibling, ++depth) {
        const std::uint32_t f = node->flags;
        auto* model = static_cast<KwModel*>(kwNodeConsoleModel(node));
        const auto drawModel = [&] { return (f & kKwObjectHidden) ? 1 : (model ? AL_DrawModel(model) : 0); };
        // All three low bits set means no move, turn or scale, so the matrix stack is left alone.
        if ((f & 7u) == 7u) {
            const int drawn = drawModel();
            if (!(f & kKwObjectSkipChildren) && (!(f & kKwObjectCullChildren) || drawn == 0))
                AL_DrawObjectSub(node->child);
            continue;
        }
        // The node's transform goes on a pushed matrix: its model and children draw under it, and
        // the pop gives the next sibling the parent's matrix again. The order is move, turn,
        // scale.
        kwPushMatrixStack();
        KwMatrix* top = kwGetCurrentMatrix();
        if (!(f & kKwObjectNoTranslate)) kwTranslateMatrix(top, node->position.x, node->position.y, node->position.z);
        if (!(f & kKwObjectNoRotate)) {
            if (f & kKwObjectQuaternion) {
                float xyz[3];
                // For a quaternion node the angle fields hold the bits of three floats, so they
                // are copied as bytes and not converted from integers.
                std::memcpy(xyz, node->angles, sizeof xyz);
                kwRotateCurrentMatrixByQuaternion(xyz, node->w);
            } else {
                const KwAngles a{node->angles[0], node->angles[1], node->angles[2]};
                kwRotateCurrentMatrixByAngles(&a, (f & kKwObjectOrderYXZ) ? 1 : 0);
            }
        }
        if (!(f & kKwObjectNoScale)) kwScaleCurrentMatrix(node->scale.x, node->scale.y, node->scale.z);
        drawModel();
        if (!(f & kKwObjectSkipChildren)) AL_DrawObjectSub(node->child);
        kwPopMatrixStack();
    }
}

void AL_DrawObject(KwObject* object) {
    if (!object) return;
    // Bit 14 of the root alone decides this for the whole tree; the flags of the nodes below are
    // not asked.
    AL_DrawState.doubleSided = (object->flags >> 14) & 1u;
    AL_DrawStateReset();
    AL_DrawObjectSub(object);
    kwSetCullMode(0);
}

void AL_DrawSingleModel(KwModel* model) {
    // Must be set here, as the value from the last object drawn would otherwise carry over.
    AL_DrawState.doubleSided = 0;
    AL_DrawStateReset();
    AL_DrawModel(model);
    kwSetCullMode(0);
}

void AL_DrawModelTex(KwModel* model, int kind) {
    kwSetShaderMode(1);
    AL_SetColorKind(kind, model);
    AL_DrawState.doubleSided = 0;
    AL_DrawStateReset();
    AL_DrawModel(model);
    kwSetCullMode(0);
    // The mode is cleared after the draw so that the next model does not take on this colour.
    AL_DrawState.colourMode = 0;
    AL_DrawState.modeFlags = 0;
}

void AL_DrawModelColor(KwObject* object, int kind) {
    if (!object) return;
    if (auto* root = static_cast<KwModel*>(kwNodeConsoleModel(object))) {
        AL_SetColorKind(kind, root);
        AL_DrawObject(object);
        AL_DrawState.colourMode = 0;
        AL_DrawState.modeFlags = 0;
        return;
    }
    // Without a model at the root there is no first texture to take, so the object is drawn under
    // whatever mode is already set.
    AL_DrawObject(object);
}

namespace {

// The pets' motions keep their angles in 8-byte keys {frame, x, y, z}: the
// motion contexts the garden's "Ex" and blended draws prepare read them
// through AL_MotionAngleHook instead of the library's 16-byte keys.
void MotionAngleKeys(const void* keys, std::uint32_t count, float frame, std::int32_t* out) {
    AL_MotionAngleHook(static_cast<const PetAngleKey*>(keys), count, frame, out);
}

void PrepareGardenMotion(KwMotionContext* context, const KwMotion* motion, float frame) {
    // kwPrepareMotion is given no context, so the current one must be set first. The interpolator
    // goes in afterwards so that the garden's key reader is the one in place when the tree is
    // drawn.
    kwCurrentMotionContext = context;
    kwPrepareMotion(motion, frame);
    context->angleInterpolator = MotionAngleKeys;
}

} // namespace

// The keys must be in rising frame order for the halving search. With keys at frames 0, 10 and 20,
// frame 15 finds the middle one with t = 0.5, so 1000 and 2000 give 1500. Without keys the output
// is left untouched.
void AL_MotionAngleHook(const PetAngleKey* keys, std::uint32_t count, float frame, Angle out[3]) {
    if (!keys || count == 0) return;
    const float rounded = std::nearbyint(frame);
    std::uint32_t lo = 0, hi = count;
    while (hi - lo > 1) {
        const std::uint32_t mid = (lo + hi) / 2;
        if (rounded >= static_cast<float>(keys[mid].frame)) lo = mid;
        else hi = mid;
    }
    // At or after the last key its angles stand: there is no key beyond it.
    const PetAngleKey& k0 = keys[lo];
    const PetAngleKey& k1 = keys[lo + 1 < count ? lo + 1 : lo];
    const float span = static_cast<float>(k1.frame) - static_cast<float>(k0.frame);
    // A span below one is not used as a divisor, so two keys on the same frame cannot cause a
    // division by zero.
    const float t = span >= 1.0f ? (frame - k0.frame) / span : (lo + 1 < count ? frame - k0.frame : 0.0f);
    // Read as signed 16-bit values, angles either side of zero blend the short way: 0xF000 is
    // -4096, and halfway to 0x1000 is 0.
    const std::int16_t a[3] = {static_cast<std::int16_t>(k0.x), static_cast<std::int16_t>(k0.y),
                               static_cast<std::int16_t>(k0.z)};
    const std::int16_t b[3] = {static_cast<std::int16_t>(k1.x), static_cast<std::int16_t>(k1.y),
                               static_cast<std::int16_t>(k1.z)};
    for (int k = 0; k < 3; ++k) out[k] = static_cast<Angle>(std::lround(a[k] + (b[k] - a[k]) * t));
}

void AL_DrawMotionModel(KwObject* object, const KwMotion* motion, float frame) {
    if (!object) return;
    AL_DrawStateReset();
    kwCurrentMotionContext = kwMainMotionContext();
    kwPrepareMotion(motion, frame);
    // With this drawer set, the library's walk draws each model under the garden's colour mode.
    // The angles here are still read by the library's own reader.
    kwCurrentModelDraw = AL_DrawModel;
    kwDrawMotionObjectTree(object);
    kwSetCullMode(0);
}

void AL_DrawMotionModelEx(KwObject* object, const KwMotion* motion, float frame) {
    if (!object) return;
    kwResetChunkDrawState();
    PrepareGardenMotion(kwMainMotionContext(), motion, frame);
    // The library's drawer is used here, so AL_DrawState has no effect on this draw.
    kwCurrentModelDraw = kwDrawChunkModel;
    kwDrawMotionObjectTree(object);
}

void AL_DrawBlendMotionModel(KwObject* object, const KwMotionPair* pair, float blend) {
    if (!object || !pair) return;
    // The second context is prepared first so that the main one is the current context when the
    // draw starts.
    PrepareGardenMotion(kwSecondMotionContext(), pair->second, pair->frameSecond);
    PrepareGardenMotion(kwMainMotionContext(), pair->first, pair->frameFirst);
    kwCurrentModelDraw = kwDrawChunkModel;
    kwMotionBlendFactor = blend;
    kwDrawBlendedMotionObjectTree(object);
}

void AL_DrawMotionColor(KwObject* object, int kind, const KwMotion* motion, float frame) {
    if (!object) return;
    auto* model = static_cast<KwModel*>(kwNodeConsoleModel(object));
    // If the root has no model, its first child's stands in for the texture lookup; the search
    // goes no deeper.
    if (!model && object->child) model = static_cast<KwModel*>(kwNodeConsoleModel(object->child));
    if (!model) {
        AL_DrawMotionModel(object, motion, frame);
        return;
    }
    AL_SetColorKind(kind, model);
    AL_DrawMotionModel(object, motion, frame);
    AL_DrawState.colourMode = 0;
    AL_DrawState.modeFlags = 0;
}

void AL_DrawMotionObject(const MotionCtrl* ctrl, KwObject* object) {
    if (!ctrl || !object) return;
    if (ctrl->flags & kMotionCtrlBlending) {
        // AL_DrawBlendMotionModel does not reset the chunk draw state itself, as
        // AL_DrawMotionModelEx does, so it is done here.
        kwResetChunkDrawState();
        // The running motion goes in first and the next one second, each with its own frame. The
        // pair lives only for this call.
        const KwMotionPair pair{ctrl->motion, ctrl->nextMotion, ctrl->frame, ctrl->nextFrame};
        AL_DrawBlendMotionModel(object, &pair, ctrl->blend);
        return;
    }
    AL_DrawMotionModelEx(object, ctrl->motion, ctrl->frame);
}
