/*
 * Maps shader file names to complete GLSL 3.30 source and lists which vertex and pixel file make
 * up each program. A caller picks a row through kwShaderProgramTable, then passes each of its two
 * names to kwBuiltInShaderSource. That function looks the name up in kKwShaderFiles and joins the
 * version line, the entry's defines and one of the two long texts. The file name strings are the
 * only link between the two tables, so a name changed in one must change in the other. All data is
 * constant, so calls may come in any order.
 */
#include "graphics/kw/KwShaderSources.h"

#include <cstring>

// Every vertex program writes the same outputs and every pixel program reads
// a subset of them, so any vertex program links with any pixel program. The
// files differ only in the defines put in front of one shared text per stage.
// SHADING.md describes the registers and the shading.

namespace {

// The row index is the program number, so rows must not be reordered. Rows 1 to 8 share one vertex
// file, and their pixel file follows from three switches: row = 1 + (s ? 1 : 0) + (f ? 2 : 0) + (p
// ? 4 : 0). With s and p set, for example, 1 + 1 + 4 gives row 6, TavikPS_s_p. The fixed size
// makes a fourteenth row a compile error, but a missing row would compile and leave null names at
// the end.
const KwShaderProgramRow kKwShaderRows[13] = {
    {"obj/TavikUIVS.wvu", "obj/TavikUIPS.wpu"},
    {"obj/TavikVS.wvu", "obj/TavikPS.wpu"},
    {"obj/TavikVS.wvu", "obj/TavikPS_s.wpu"},
    {"obj/TavikVS.wvu", "obj/TavikPS_f.wpu"},
    {"obj/TavikVS.wvu", "obj/TavikPS_s_f.wpu"},
    {"obj/TavikVS.wvu", "obj/TavikPS_p.wpu"},
    {"obj/TavikVS.wvu", "obj/TavikPS_s_p.wpu"},
    {"obj/TavikVS.wvu", "obj/TavikPS_f_p.wpu"},
    {"obj/TavikVS.wvu", "obj/TavikPS_s_f_p.wpu"},
    {"obj/TavikVS_NoLighting.wvu", "obj/TavikPS_Simple.wpu"},
    {"obj/TavikVS_NoLighting.wvu", "obj/TavikPS_Smoke.wpu"},
    {"obj/TavikVS_NoctelGen.wvu", "obj/TavikPS_NoctelGen.wpu"},
    {"obj/TavikVS_NormalUV.wvu", "obj/TavikPS_ca.wpu"},
};

const char kKwShaderVertexText[] = R"(
// @register WorldMatrix c0,4
// @register Projection c8,4
// @register NormalMatrix c12,4
// @register MaterialColour0 c66
// @register MaterialColour1 c67
// @register AmbientColour c68
// @register ScreenConstant c104
// @register TexGenKind c140
// @register ForcedPass c153
// @register ShadeColour c154
// @register StageCount c155
// @register TextureMatrix0 c160,4
// Only the registers read are declared: registers 0 to 85 and 140 to 163
// (the device sends a register no array holds nowhere, and the driver copies
// the whole of the arrays whenever one of them changes).
uniform vec4 vs_c[86];
uniform vec4 vs_c140[24];

in vec3 a_Position;
in vec3 a_Normal;
in vec4 a_Color0;
in vec4 a_Color1;
in vec2 a_TexCoord0;
in vec2 a_TexCoord1;
in vec2 a_TexCoord2;
in vec2 a_TexCoord3;

out vec3 v_ObjPos;
out vec3 v_ViewPos;
out vec3 v_ViewNormal;
out vec4 v_Color0;
out vec4 v_Color1;
out vec2 v_Tex0;
out vec2 v_Tex1;
out vec2 v_Tex2;
out vec2 v_Tex3;
flat out int v_StageCount;
flat out int v_Kind0;

// Colour constants hold (blue, green, red, alpha).
vec4 kwConstColour(int r) { return vs_c[r].zyxw; }

float kwLightAttenuation(int j, vec3 toLight, float dist) {
    vec3 dir = vs_c[24 + j].xyz;
    vec3 a = vs_c[32 + j].xyz;
    vec3 k = vs_c[36 + j].xyz;
    float spot = 1.0;
    if (dot(a, a) > 0.0 && dot(dir, dir) > 0.0) {
        float c = dot(-toLight, normalize(dir));
        spot = max(a.x + a.y * c + a.z * c * c, 0.0);
    }
    float d = k.x + k.y * dist + k.z * dist * dist;
    return d > 1e-6 ? spot / d : spot;
}

// The four lighting channels (0, 1 colour; 2, 3 alpha), each with its
// vertex colour and material register. A light's direction, distance and
// attenuation are worked out once for all four channels: the software
// rasteriser runs every light of every channel whatever the switches say, so
// the shared terms are what the vertex stage costs.
void kwLitChannels(vec3 P, vec3 N, vec4 colour0, vec4 colour1, vec4 material0, vec4 material1,
                   out vec4 lit0, out vec4 lit1) {
    vec4 mat[4];
    vec4 sum[4];
    for (int k = 0; k < 4; ++k) {
        vec4 vertexColour = (k == 0 || k == 2) ? colour0 : colour1;
        vec4 materialRegister = (k == 0 || k == 2) ? material0 : material1;
        mat[k] = vs_c[40 + k].x > 0.5 ? materialRegister : vertexColour;
        sum[k] = vs_c[44 + k].x > 0.5 ? kwConstColour(68) : vertexColour;
    }
    for (int j = 0; j < 4; ++j) {
        vec3 v = vs_c[20 + j].xyz - P;
        float dist = length(v);
        vec3 L = dist > 0.0 ? v / dist : vec3(0.0, 0.0, 1.0);
        float ndl = dot(N, L);
        float lightAtt = kwLightAttenuation(j, L, dist);
        vec4 lightColour = kwConstColour(28 + j);
        for (int k = 0; k < 4; ++k) {
            if (vs_c[70 + 4 * k + j].x <= 0.5) continue;
            float diffuseKind = vs_c[56 + k].x;
            float diffuse = diffuseKind < 0.25 ? 1.0 : (diffuseKind < 0.75 ? ndl : max(ndl, 0.0));
            float att = vs_c[48 + k].x > 0.5 ? lightAtt : 1.0;
            sum[k] += lightColour * (diffuse * att);
        }
    }
    vec4 result[4];
    for (int k = 0; k < 4; ++k) result[k] = vs_c[52 + k].x <= 0.5 ? mat[k] : mat[k] * clamp(sum[k], 0.0, 1.0);
    lit0 = vec4(result[0].rgb, result[2].a);
    lit1 = vec4(result[1].rgb, result[3].a);
}

vec4 kwUnlitChannel(int k, vec4 vertexColour, vec4 materialRegister) {
    return vs_c[40 + k].x > 0.5 ? materialRegister : vertexColour;
}

void main() {
    vec4 pos = vec4(a_Position, 1.0);
    vec4 view = vec4(dot(vs_c[0], pos), dot(vs_c[1], pos), dot(vs_c[2], pos), dot(vs_c[3], pos));
    gl_Position = vec4(dot(vs_c[8], view), dot(vs_c[9], view), dot(vs_c[10], view), dot(vs_c[11], view));
    vec4 n4 = vec4(a_Normal, 0.0);
    vec3 N = vec3(dot(vs_c[12], n4), dot(vs_c[13], n4), dot(vs_c[14], n4));
    if (dot(N, N) > 0.0) N = normalize(N);
    v_ObjPos = a_Position;
    v_ViewPos = view.xyz;
    v_ViewNormal = N;
    v_Tex0 = a_TexCoord0;
    v_Tex1 = a_TexCoord1;
    v_Tex2 = a_TexCoord2;
    v_Tex3 = a_TexCoord3;
    v_StageCount = int(clamp(vs_c140[155 - 140].x + 0.5, 0.0, 4.0));
    v_Kind0 = int(vs_c140[0].x);
    vec4 m0 = kwConstColour(66);
    vec4 m1 = kwConstColour(67);
#if defined(KW_VS_UI)
    v_Color0 = a_Color0;
    v_Color1 = a_Color1;
#elif defined(KW_VS_NOLIGHT)
    v_Color0 = vec4(kwUnlitChannel(0, a_Color0, m0).rgb, kwUnlitChannel(2, a_Color0, m0).a);
    v_Color1 = vec4(kwUnlitChannel(1, a_Color1, m1).rgb, kwUnlitChannel(3, a_Color1, m1).a);
#elif defined(KW_VS_NOCTEL)
    if (vs_c140[153 - 140].x > 0.5) {
        v_Color0 = vs_c140[154 - 140].zyxw;
    } else {
        v_Color0 = vec4(kwUnlitChannel(0, a_Color0, m0).rgb, kwUnlitChannel(2, a_Color0, m0).a);
    }
    v_Color1 = v_Color0;
#else
    kwLitChannels(view.xyz, N, a_Color0, a_Color1, m0, m1, v_Color0, v_Color1);
#endif
#if defined(KW_VS_NORMALUV)
    // Stage 0 coordinates made here, per vertex, through texture matrix 0.
    int kind = v_Kind0;
    vec4 src = kind == 0 ? pos : (kind == 1 ? vec4(N, 1.0) : vec4(a_TexCoord0, 1.0, 1.0));
    float q = dot(vs_c140[163 - 140], src);
    vec2 uv = vec2(dot(vs_c140[160 - 140], src), dot(vs_c140[161 - 140], src));
    v_Tex0 = abs(q) > 1e-6 ? uv / q : uv;
#endif
}
)";

// Pixel stage. Modes 4 and 5 leave a stage out, and a mode kwCombine does not name multiplies. The
// UI and CA branches use v_Tex0 as it comes; for CA the paired vertex program has already applied
// texture matrix 0, so kwStageUv would apply it twice. With KW_PS_PALETTE, sampler 1 holds the
// palette for stage 0, and index 128 samples at 128.5 / 256, a texel centre. Point lights come
// before fog so that fog covers their glow, and brightness scales the fogged result. Halfway
// through the fog range, t = 0.5, curve 4 gives 1 - 2^-4 = 0.9375 and curve 5 gives 1 - 2^-2 =
// 0.75.
const char kKwShaderPixelText[] = R"(
// @register CombineMode0 c0
// @register Fog c50
// @register FogColour c51
// @register Brightness c70
// @register PointLights c75
// @register TextureMatrix0 c160,4
// Registers 0 to 75 and 160 to 191 (see the vertex text).
uniform vec4 ps_c[76];
uniform vec4 ps_c160[32];
uniform sampler2D ps_s0;
uniform sampler2D ps_s1;
uniform sampler2D ps_s2;
uniform sampler2D ps_s3;
uniform sampler2D ps_s4;
uniform sampler2D ps_s5;
uniform sampler2D ps_s6;
uniform sampler2D ps_s7;

in vec3 v_ObjPos;
in vec3 v_ViewPos;
in vec3 v_ViewNormal;
in vec4 v_Color0;
in vec4 v_Color1;
in vec2 v_Tex0;
in vec2 v_Tex1;
in vec2 v_Tex2;
in vec2 v_Tex3;
flat in int v_StageCount;
flat in int v_Kind0;

out vec4 o_Colour;

vec4 kwSample(int s, vec2 uv) {
    if (s == 0) return texture(ps_s0, uv);
    if (s == 1) return texture(ps_s1, uv);
    if (s == 2) return texture(ps_s2, uv);
    if (s == 3) return texture(ps_s3, uv);
    if (s == 4) return texture(ps_s4, uv);
    if (s == 5) return texture(ps_s5, uv);
    if (s == 6) return texture(ps_s6, uv);
    return texture(ps_s7, uv);
}

int kwMode(int t) { return int(floor(ps_c[t].x + 0.5)); }
bool kwStageSkipped(int mode) { return mode == 4 || mode == 5; }

// Texture matrix t (transposed rows at 160 + 4t) applied to a source vector.
vec2 kwStageUv(int t, vec4 src) {
    int r = 4 * t;
    float q = dot(ps_c160[r + 3], src);
    vec2 uv = vec2(dot(ps_c160[r], src), dot(ps_c160[r + 1], src));
    return abs(q) > 1e-6 ? uv / q : uv;
}

// Source of stage t: position (kind 0), view normal (kind 1) or the stage's
// texture coordinates (kind 2). Environment modes always take the normal.
vec4 kwStageSource(int t, int mode) {
    int kind = t == 0 ? v_Kind0 : 2;
    if (mode == 3 || mode == 7) kind = 1;
    if (kind == 0) return vec4(v_ObjPos, 1.0);
    if (kind == 1) {
        vec3 n = dot(v_ViewNormal, v_ViewNormal) > 0.0 ? normalize(v_ViewNormal) : vec3(0.0);
        return vec4(n, 1.0);
    }
    vec2 tc = t == 0 ? v_Tex0 : (t == 1 ? v_Tex1 : (t == 2 ? v_Tex2 : v_Tex3));
    return vec4(tc, 1.0, 1.0);
}

vec4 kwStageTexel(int t, vec2 uv) {
#ifdef KW_PS_PALETTE
    if (t == 0) {
        float index = texture(ps_s0, uv).a;
        return vec4(texture(ps_s1, vec2((index * 255.0 + 0.5) / 256.0, 0.5)).rgb, 1.0);
    }
#endif
    return kwSample(t, uv);
}

vec4 kwCombine(int mode, vec4 prev, vec4 tex) {
    if (mode == 1) return vec4(mix(prev.rgb, tex.rgb * v_Color0.rgb, tex.a), prev.a);
    if (mode == 3) return vec4(prev.rgb + tex.rgb, prev.a);
    if (mode == 7) return vec4(prev.rgb + tex.rgb * tex.a, prev.a);
    return prev * tex;
}

float kwFogFactor() {
    int mode = int(floor(ps_c[50].x + 0.5));
    if (mode == 0) return 0.0;
    float nearZ = ps_c[50].y;
    float farZ = ps_c[50].z;
    float depth = -v_ViewPos.z;
    float t = farZ > nearZ ? clamp((depth - nearZ) / (farZ - nearZ), 0.0, 1.0) : 1.0;
    int m = mode & 7;
    if (m == 4) return 1.0 - exp2(-8.0 * t);
    if (m == 5) return 1.0 - exp2(-8.0 * t * t);
    if (m == 6) return exp2(-8.0 * (1.0 - t));
    if (m == 7) return exp2(-8.0 * (1.0 - t) * (1.0 - t));
    return t;
}

vec4 kwApplyFog(vec4 c) { return vec4(mix(c.rgb, ps_c[51].zyx, kwFogFactor()), c.a); }

void main() {
    vec4 c = v_Color0;
#if defined(KW_PS_UI)
    int mode = kwMode(0);
    if (!kwStageSkipped(mode)) c = kwCombine(mode, c, texture(ps_s0, v_Tex0));
#elif defined(KW_PS_CA)
    int mode = kwMode(0);
    if (!kwStageSkipped(mode)) c = kwCombine(mode, c, texture(ps_s0, v_Tex0));
    c = kwApplyFog(c);
#elif defined(KW_PS_SIMPLE) || defined(KW_PS_SMOKE) || defined(KW_PS_NOCTEL)
    int mode = kwMode(0);
    vec4 tex = vec4(1.0);
    bool textured = v_StageCount > 0 && !kwStageSkipped(mode);
    if (textured) tex = kwStageTexel(0, kwStageUv(0, kwStageSource(0, mode)));
#if defined(KW_PS_SIMPLE)
    if (textured) c = kwCombine(mode, c, tex);
    c = kwApplyFog(c);
#elif defined(KW_PS_SMOKE)
    c = vec4(c.rgb * tex.rgb, c.a * tex.a * max(tex.r, max(tex.g, tex.b)));
    c = kwApplyFog(c);
#else
    c.a *= tex.a;
#endif
#else
    for (int t = 0; t < 4; ++t) {
        if (t >= v_StageCount) break;
        int mode = kwMode(t);
        if (kwStageSkipped(mode)) continue;
        c = kwCombine(mode, c, kwStageTexel(t, kwStageUv(t, kwStageSource(t, mode))));
    }
#ifdef KW_PS_POINT
    // Projected light textures of the picked point lights, at stages 5, 6, 7,
    // 3, 4 in pick order. A light's matrix is a 3 x 4 projection: its third
    // row gives the divisor, and only points in front of the light and inside
    // its picture are lit. A texel is a light signed about mid grey and
    // weighted by its alpha: white doubles the colour, black takes it away (a
    // shade rendered into the light's texture), and the cleared texture around
    // the picture (alpha 0) changes nothing.
    int lights = int(ps_c[75].x + 0.5);
    vec3 glow = vec3(0.0);
    vec4 lightSource = vec4(v_ObjPos, 1.0);
    for (int i = 0; i < 5; ++i) {
        if (i >= lights) break;
        int s = i < 3 ? 5 + i : i;
        int r = 4 * s;
        float q = dot(ps_c160[r + 2], lightSource);
        if (q <= 1e-6) continue;
        vec2 uv = vec2(dot(ps_c160[r], lightSource), dot(ps_c160[r + 1], lightSource)) / q;
        if (any(lessThan(uv, vec2(0.0))) || any(greaterThan(uv, vec2(1.0)))) continue;
        vec4 texel = kwSample(s, uv);
        glow += (2.0 * texel.rgb - 1.0) * texel.a;
    }
    c.rgb = max(c.rgb + c.rgb * glow, 0.0);
#endif
#ifdef KW_PS_FOG
    c = kwApplyFog(c);
#endif
#endif
    c.rgb *= ps_c[70].rgb;
    o_Colour = clamp(c, 0.0, 1.0);
}
)";

// One buildable shader file. The defines are pasted as they are in front of the shared text, so
// each line in them must end with a newline, or the next line would run into it. The vertex flag
// alone decides which of the two texts follows; the file extension is not looked at.
struct KwShaderFileDefines {
    const char* file;
    const char* defines;
    bool vertex;
};

// Holds one entry for each distinct name in kKwShaderRows, so a vertex file used by several rows
// appears once. Empty defines are meaningful: they select the final #else of the shared text,
// which is the four-channel lighting for TavikVS and the four-stage texture loop for TavikPS.
// KW_PS_POINT, KW_PS_FOG and KW_PS_PALETTE can be combined freely on top of that loop. The others
// that pick a branch of a stage's #if chain exclude one another, and the first one tested would
// win.
const KwShaderFileDefines kKwShaderFiles[] = {
    {"obj/TavikUIVS.wvu", "#define KW_VS_UI 1\n", true},
    {"obj/TavikVS.wvu", "", true},
    {"obj/TavikVS_NoLighting.wvu", "#define KW_VS_NOLIGHT 1\n", true},
    {"obj/TavikVS_NoctelGen.wvu", "#define KW_VS_NOCTEL 1\n", true},
    {"obj/TavikVS_NormalUV.wvu", "#define KW_VS_NORMALUV 1\n", true},
    {"obj/TavikUIPS.wpu", "#define KW_PS_UI 1\n", false},
    {"obj/TavikPS.wpu", "", false},
    {"obj/TavikPS_s.wpu", "#define KW_PS_POINT 1\n", false},
    {"obj/TavikPS_f.wpu", "#define KW_PS_FOG 1\n", false},
    {"obj/TavikPS_s_f.wpu", "#define KW_PS_POINT 1\n#define KW_PS_FOG 1\n", false},
    {"obj/TavikPS_p.wpu", "#define KW_PS_PALETTE 1\n", false},
    {"obj/TavikPS_s_p.wpu", "#define KW_PS_POINT 1\n#define KW_PS_PALETTE 1\n", false},
    {"obj/TavikPS_f_p.wpu", "#define KW_PS_FOG 1\n#define KW_PS_PALETTE 1\n", false},
    {"obj/TavikPS_s_f_p.wpu", "#define KW_PS_POINT 1\n#define KW_PS_FOG 1\n#define KW_PS_PALETTE 1\n", false},
    {"obj/TavikPS_Simple.wpu", "#define KW_PS_SIMPLE 1\n", false},
    {"obj/TavikPS_Smoke.wpu", "#define KW_PS_SMOKE 1\n", false},
    {"obj/TavikPS_NoctelGen.wpu", "#define KW_PS_NOCTEL 1\n", false},
    {"obj/TavikPS_ca.wpu", "#define KW_PS_CA 1\n", false},
};

} // namespace

// Returns a pointer to the first row without a length, so the caller must keep its index within 0
// to 12. The rows and their strings live for the whole run of the program and must not be freed.
const KwShaderProgramRow* kwShaderProgramTable() { return kKwShaderRows; }

// Searches the table from the top for an exact match, including the "obj/" prefix and letter case.
// For "obj/TavikPS_s_f.wpu" the result is the version line, the defines KW_PS_POINT and KW_PS_FOG,
// then the pixel text. The string is built anew on each call and belongs to the caller.
std::string kwBuiltInShaderSource(const std::string& fileName) {
    for (const KwShaderFileDefines& f : kKwShaderFiles) {
        if (fileName != f.file) continue;
        // GLSL allows only white space and comments before #version, so this line has to come
        // first. The shared texts leave it out for that reason, as the defines must fit in
        // between.
        std::string text = "#version 330 core\n";
        // The defines go in before the shared text because its #if tests see only macros defined
        // above them.
        text += f.defines;
        text += f.vertex ? kKwShaderVertexText : kKwShaderPixelText;
        return text;
    }
    // An unknown name gives an empty string, which cannot be mistaken for a shader, since a match
    // returns at least the version line and the shared text.
    return std::string();
}
