// The mine's water: three levels chosen by switches 1 to 3, the level's surface
// pieces (translucent sheets that are also land) and the shaft lift rebuilt on
// each change, the height query the stage and the shared objects ask, and the
// water body under the highest two levels.
#include "src/stg07_Sulvane/Stage07Internal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwMisc.h"
#include "src/Camera/Camera.h"
#include "src/OBJECT/StageGimmicks.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"

#include <cmath>
#include <cstring>
#include <vector>

// The level asked for, 0 the highest and 2 the lowest. The manager's work id holds the level
// already applied, and a difference between the two is what starts a change.
std::int32_t SuimenLevel = 0;
// Set while a manager exists, which stops SuimenManagerCreate from making a second one; the
// manager's destructor clears it.
Task* SuimenManagerTask = nullptr;

namespace {

// The boxes of the surface table: level, kind, centre, half extents.
struct SuimenBoxRow {
    // The kind ends up in the piece's mode: 1 draws a plain quad, 0 the ripple that follows the
    // player.
    std::int32_t level, kind;
    float x, y, z, halfX, halfZ;
};
// Row order matters where boxes of one level overlap, because the height query returns the first
// hit. At level 0 the point x 200, z -250 lies in both the second and the sixth row, and gets 120
// rather than -87.2461.
constexpr SuimenBoxRow SuimenBoxRows[SuimenRowCount] = {
    {0, 0, -340.0f, 120.0f, -245.0f, 70.0f, 25.0f},
    {0, 0, 0.0f, 120.0f, 0.0f, 270.0f, 270.0f},
    {0, 0, 335.0f, 120.0f, -367.5f, 65.0f, 392.5f},
    {0, 0, -600.0f, 120.0f, 242.5f, 25.0f, 242.5f},
    {0, 0, -550.0f, 120.007f, -140.0f, 140.0f, 140.0f},
    {0, 0, 218.67f, -87.2461f, -278.5f, 78.67f, 61.5f},
    {0, 0, 394.67f, -87.2461f, -315.0f, 42.33f, 25.0f},
    {1, 0, 270.0f, -90.0f, -270.0f, 130.0f, 70.0f},
    {1, 0, 325.0f, -93.8752f, -550.0f, 25.0f, 210.0f},
    {1, 0, 0.0f, -90.0f, 0.0f, 200.0f, 200.0f},
    {1, 1, -550.0f, -90.0008f, -140.0f, 140.0f, 140.0f},
    {2, 1, 0.0f, -248.0f, 0.0f, 200.0f, 200.0f},
    {2, 0, 325.0f, -248.0f, -650.0f, 25.0f, 110.0f},
    {2, 0, 175.0f, -248.0f, 355.0f, 35.0f, 155.0f},
    {2, 0, 145.5f, -248.0f, 545.0f, 150.5f, 35.0f},
    {2, 0, 325.0f, -248.1363f, -314.0f, 25.0f, 26.0f},
};

// The surface objects: a flat quad of the box's size at the object's position.
struct SuimenSurfaces {
    // The mesh sets, models and objects point into these arrays, and pieces keep pointers to the
    // objects, so the struct must stay at one address for as long as pieces exist.
    KwVector points[SuimenRowCount][4];
    std::uint16_t indices[SuimenRowCount][4];
    KwBasicMeshSet meshSets[SuimenRowCount];
    KwBasicMaterial material = {0x80406080u, 0, 0, 0, kKwBasicDoubleSided};
    KwBasicModel models[SuimenRowCount];
    KwObject objects[SuimenRowCount];
    SuimenPieceRow rows[SuimenRowCount];
    SuimenBox boxes[SuimenRowCount];
    bool built = false;
    void Build() {
        if (built) return;
        built = true;
        for (int i = 0; i < SuimenRowCount; ++i) {
            const SuimenBoxRow& r = SuimenBoxRows[i];
            // The corners are relative to the box centre and run in zigzag order, not round the
            // rim; the indices 0 to 3 keep that order. The height is left to the object's
            // position.
            const KwVector p[4] = {{-r.halfX, 0, -r.halfZ}, {-r.halfX, 0, r.halfZ}, {r.halfX, 0, -r.halfZ}, {r.halfX, 0, r.halfZ}};
            for (int k = 0; k < 4; ++k) {
                points[i][k] = p[k];
                indices[i][k] = static_cast<std::uint16_t>(k);
            }
            meshSets[i] = {kKwBasicQuads, 1, indices[i], nullptr, nullptr, nullptr, nullptr, 4};
            // The last value is the bounding radius, half the diagonal: a box with half extents
            // 200 and 200 gets about 282.8.
            models[i] = {points[i], nullptr, 4, &meshSets[i], &material, 1, 1, {0, 0, 0},
                         std::sqrt(r.halfX * r.halfX + r.halfZ * r.halfZ)};
            objects[i] = {};
            objects[i].flags = 0x16u;
            objects[i].model = &models[i];
            objects[i].form = KwModelForm::Basic;
            objects[i].position = {r.x, r.y, r.z};
            objects[i].scale = {1.0f, 1.0f, 1.0f};
            rows[i] = {r.level, &objects[i], r.kind};
            // This has to come last, since SuimenPieceBox reads the model, form and position
            // filled in above.
            boxes[i] = SuimenPieceBox(&objects[i]);
        }
    }
};
SuimenSurfaces Surfaces;

// ---- The two surface meshes ---------------------------------------------------------------------

// Vertex list: one chunk of position and colour, then the end.
template <int N>
struct SuimenVertexList {
    // Two head words, four words per vertex (x, y, z, colour) and one end word: 47 words for 11
    // vertices.
    std::uint32_t words[2 + 4 * N + 1];
    void Build(const std::uint32_t (&colours)[N]) {
        // The low half is the chunk type and the high half the number of words that follow in the
        // chunk, 17 for four vertices. The next word holds the vertex count in its high half and
        // the first index, 0, in its low half.
        words[0] = 35u | ((1u + 4u * N) << 16);
        words[1] = 0u | (static_cast<std::uint32_t>(N) << 16);
        for (int i = 0; i < N; ++i) {
            float* p = reinterpret_cast<float*>(&words[2 + 4 * i]);
            // The heights stay zero from here on, because Set writes only x and z; the sheets are
            // therefore flat at the height of the matrix they are drawn with.
            p[0] = p[1] = p[2] = 0.0f;
            words[5 + 4 * i] = colours[i];
        }
        words[2 + 4 * N] = 255u;
    }
    // For vertex 1 this writes words 6 and 8 and leaves the height in word 7 alone. The index is
    // not checked and must be below N.
    void Set(int i, float x, float z) {
        std::memcpy(&words[2 + 4 * i], &x, 4);
        std::memcpy(&words[4 + 4 * i], &z, 4);
    }
    KwVector At(int i) const {
        KwVector v;
        std::memcpy(&v, &words[2 + 4 * i], sizeof v);
        return v;
    }
};

// Polygon list: the texture entry, strip chunks of (index, u, v), the end.
struct SuimenPolygonList {
    // The ripple's two chunks take 85 words with the texture entry and the end.
    static constexpr int Capacity = 96;
    std::uint16_t words[Capacity];
    int size = 0;
    int textureWord = 1;
    // The first number of a strip is only a sign for its winding; the rest are vertex indices.
    // {-1, 2, 4, 0, 8, 1} becomes the count -5 and five entries of index, u and v, 16 words in
    // all. The coordinates stay zero until Coordinates fills them.
    void Build(const std::vector<std::vector<std::vector<int>>>& chunks) {
        size = 0;
        words[size++] = 8u;  // texture chunk, repeated both ways
        words[size++] = 15u;
        for (const auto& strips : chunks) {
            const int header = size;
            words[size++] = 65u | (0x88u << 8);  // textured strips, blended
            words[size++] = 0;
            words[size++] = static_cast<std::uint16_t>(strips.size());
            for (const auto& s : strips) {
                const bool reversed = s[0] < 0;
                const int n = static_cast<int>(s.size()) - 1;
                if (size + 1 + 3 * n + 1 > Capacity) break;  // never past the list
                words[size++] = static_cast<std::uint16_t>(reversed ? -n : n);
                for (int k = 1; k <= n; ++k) {
                    words[size++] = static_cast<std::uint16_t>(s[static_cast<std::size_t>(k)]);
                    words[size++] = 0;
                    words[size++] = 0;
                }
            }
            // The length can only be filled in once the strips are written, and it counts the
            // words after itself. The ripple's first chunk has 1 + 28 + 16 = 45, and Coordinates
            // uses it to find the next chunk.
            words[header + 1] = static_cast<std::uint16_t>(size - header - 2);
        }
        words[size++] = 255u;
    }
    // Each strip entry's coordinates from its vertex (one repeat per 54 units).
    template <int N>
    void Coordinates(const SuimenVertexList<N>& vertices) {
        // The walk starts behind the two words of the texture entry and goes from chunk to chunk
        // until the end word.
        int at = 2;
        while (at < size && words[at] != 255u) {
            const int end = at + 2 + words[at + 1];
            int strips = words[at + 2];
            int w = at + 3;
            while (strips-- > 0 && w < end) {
                // The sign only tells the winding, so the absolute value gives the number of
                // entries to walk.
                const auto count = static_cast<std::int16_t>(words[w++]);
                const int n = count < 0 ? -count : count;
                for (int k = 0; k < n; ++k, w += 3) {
                    const KwVector v = vertices.At(words[w]);
                    // 256 steps are one repeat, and 256 / 54 = 4.7407407. An x of -270 gives 0 and
                    // -216 gives 256, while v runs the other way, from 255 at z -270 downwards.
                    words[w + 1] = static_cast<std::uint16_t>(static_cast<std::int16_t>((v.x + 270.0f) * 4.7407407f));
                    words[w + 2] = static_cast<std::uint16_t>(
                        static_cast<std::int16_t>(255.0f - (v.z + 270.0f) * 4.7407407f));
                }
            }
            at = end;
        }
    }
    void SetTexture(int number) {
        // The top two bits of the word are kept and only the low 14 take the texture number.
        words[textureWord] = static_cast<std::uint16_t>((words[textureWord] & 0xC000u) | (number & 0x3FFF));
    }
};

struct SuimenMeshes {
    // One set serves the pieces in turn: each draw rewrites corners, coordinates, texture and
    // radius just before its draw call. The models point at these word arrays, so a change shows
    // without building again.
    SuimenVertexList<11> rippleVertices;
    SuimenVertexList<4> quadVertices;
    SuimenPolygonList ripplePolygons, quadPolygons;
    SuimenVertexList<4> bodyVertices;
    SuimenPolygonList bodyPolygons;
    KwModel ripple = {}, quad = {}, body = {};
    KwObject bodyObjects[2] = {};
    bool built = false;
    void Build() {
        if (built) return;
        built = true;
        // Vertices 0 to 3 are the sheet's corners, 4 to 9 the ring round the player and 10 its
        // centre, whose colour differs in the top byte alone.
        const std::uint32_t ripple11[11] = {0xDCB2B2B2u, 0xDCB2B2B2u, 0xDCB2B2B2u, 0xDCB2B2B2u,
                                            0xDCB2B2B2u, 0xDCB2B2B2u, 0xDCB2B2B2u, 0xDCB2B2B2u,
                                            0xDCB2B2B2u, 0xDCB2B2B2u, 0xA0B2B2B2u};
        rippleVertices.Build(ripple11);
        // The first chunk fills the area between corners and ring, the second the six triangles
        // between ring and centre. The ring runs 7, 9, 4, 8, 6, 5, so a new vertex order in
        // SuimenDrawRipple needs new strips here.
        ripplePolygons.Build({{{1, 4, 9, 2, 7, 3, 5, 1, 6, 8}, {-1, 2, 4, 0, 8, 1}},
                              {{1, 7, 9, 10, 4, 8}, {-1, 8, 6, 10, 5, 7}}});
        const std::uint32_t quad4[4] = {0xB4B2B2B2u, 0xB4B2B2B2u, 0xB4B2B2B2u, 0xB4B2B2B2u};
        quadVertices.Build(quad4);
        quadPolygons.Build({{{1, 3, 2, 1, 0}}});
        ripple = {rippleVertices.words, ripplePolygons.words, {0, 0, 0}, 0.0f, sizeof rippleVertices.words / 4,
                  static_cast<std::uint32_t>(ripplePolygons.size)};
        quad = {quadVertices.words, quadPolygons.words, {0, 0, 0}, 0.0f, sizeof quadVertices.words / 4,
                static_cast<std::uint32_t>(quadPolygons.size)};
        // The body: a wide dim sheet under the pieces.
        const std::uint32_t body4[4] = {0x80305060u, 0x80305060u, 0x80305060u, 0x80305060u};
        bodyVertices.Build(body4);
        bodyVertices.Set(0, -300.0f, 300.0f);
        bodyVertices.Set(1, -300.0f, -300.0f);
        bodyVertices.Set(2, 300.0f, 300.0f);
        bodyVertices.Set(3, 300.0f, -300.0f);
        bodyPolygons.Build({{{1, 3, 2, 1, 0}}});
        bodyPolygons.words[bodyPolygons.textureWord] = 0;
        // The body's corners never change, so its coordinates are worked out once here and not at
        // each draw.
        bodyPolygons.Coordinates(bodyVertices);
        body = {bodyVertices.words, bodyPolygons.words, {0, 0, 0}, 430.0f, sizeof bodyVertices.words / 4,
                static_cast<std::uint32_t>(bodyPolygons.size)};
        for (int i = 0; i < 2; ++i) {
            bodyObjects[i].model = &body;
            bodyObjects[i].scale = {1, 1, 1};
        }
        // The array index is the water level. The sheets lie below the main surfaces: 98 under 120
        // at level 0, and -120 under -90 at level 1.
        bodyObjects[0].position = {0.0f, 98.0f, 0.0f};
        bodyObjects[1].position = {0.0f, -120.0f, 0.0f};
    }
};
SuimenMeshes Meshes;

// ---- Pieces ---------------------------------------------------------------------------------------

// A piece's record in its second work area: its surface object (static data:
// the task system frees only the storage) and its land state.
struct SuimenPieceRecord {
    KwObject* object;
    std::uint8_t registered;
    std::uint8_t warned;
};
SuimenPieceRecord* SuimenPieceOf(const Task* task) {
    return task && task->velocityWork ? TaskWorkView<SuimenPieceRecord>(task->velocityWork) : nullptr;
}

constexpr std::uint32_t SuimenLandFlags = 0x3u;

std::uint32_t SuimenPieceLandFlags(const KwObject* object) {
    return SuimenLandFlags | SulvaneLandSizeFlags(SulvaneLandRadius(object));
}

// Calling this again does nothing once the piece is entered. That lets SuimenPieceCreate try at
// once and SuimenPieceExec repeat it each frame; the warned flag keeps a full list from being
// reported more than once per piece.
void SuimenPieceRegister(Task* task, SuimenPieceRecord* piece) {
    if (piece->registered || !piece->object) return;
    if (DynamicLandList && DynamicLandCount < DynamicLandMax) {
        DynamicLandAdd(SuimenPieceLandFlags(piece->object), piece->object, task);
        piece->registered = 1;
        return;
    }
    if (!piece->warned) {
        piece->warned = 1;
        RuntimeDiagnostic("Stage 07: the dynamic land list is full; a water piece is drawn but not yet solid.\n");
    }
}

void SuimenPieceExec(Task* task) {
    SuimenPieceRecord* piece = SuimenPieceOf(task);
    if (!SuimenRemovalMarked(task)) {
        // A piece the full list refused is entered once there is room.
        if (piece) SuimenPieceRegister(task, piece);
        return;
    }
    task->work->flags &= static_cast<std::uint16_t>(~0x100u);
    // The manager only marks its pieces; each one frees itself here, in its own turn.
    // SuimenPieceDestroy then takes the land entry out.
    TaskFree(task);
}

void SuimenPieceDestroy(Task* task) {
    SuimenPieceRecord* piece = SuimenPieceOf(task);
    if (!piece) return;
    // The entry is removed with the same task and object it was added with, so the object pointer
    // may only be cleared afterwards. A piece that never got into the list has nothing to remove.
    if (piece->registered) DynamicLandRemove(task, piece->object);
    piece->registered = 0;
    piece->object = nullptr;
}

// The surface runs through textures 15 to 28, one per frame; frame 20 gives 15 + 6 = 21.
int SuimenFrameTexture() { return 15 + static_cast<int>(ClockFrameCount % 14u); }

void SuimenDrawQuad(float hx, float hz) {
    Meshes.Build();
    Meshes.quadPolygons.SetTexture(SuimenFrameTexture());
    Meshes.quadVertices.Set(0, -hx, hz);
    Meshes.quadVertices.Set(1, -hx, -hz);
    Meshes.quadVertices.Set(2, hx, hz);
    Meshes.quadVertices.Set(3, hx, -hz);
    // The coordinates are read from the vertices, so the four corners have to be set first.
    Meshes.quadPolygons.Coordinates(Meshes.quadVertices);
    Meshes.quad.radius = std::sqrt(hx * hx + hz * hz) + 50.0f;
    kwSetTextureList(SulvaneSurfaceTexList());
    kwDrawChunkModel(&Meshes.quad);
}

float SuimenClamp(float v, float limit) { return v < -limit ? -limit : (v > limit ? limit : v); }

// The point is the player's position relative to the sheet's centre; without one the plain quad is
// drawn.
void SuimenDrawRipple(const KwVector* p, float hx, float hz) {
    if (!p) {
        SuimenDrawQuad(hx, hz);
        return;
    }
    Meshes.Build();
    SuimenVertexList<11>& v = Meshes.rippleVertices;
    Meshes.ripplePolygons.SetTexture(SuimenFrameTexture());
    v.Set(0, -hx, hz);
    v.Set(1, -hx, -hz);
    v.Set(2, hx, hz);
    v.Set(3, hx, -hz);
    // The ring is widest, 25 units, when the player is level with the surface, and shrinks with
    // the distance above or below: 10 units at a distance of 30, and none from 50 on, where it
    // falls together with its centre.
    float d = 25.0f - std::fabs(p->y) * 0.5f;
    if (d < 0.0f) d = 0.0f;
    static constexpr int Slots[6] = {4, 6, 1, 5, 3, 2};
    for (int k = 0; k < 6; ++k) {
        // The six ring points lie about 60 degrees apart, starting at 90 degrees, which is the +x
        // side. For k = 2 the angle is negative, -5460, and the mask below turns it into 60076,
        // about 330 degrees.
        const Angle a = static_cast<Angle>(0x4000 - k * 0x2AAA);
        const float r = static_cast<float>(a & 0xFFFF) * (6.2831853f / 65536.0f);
        // Clamping keeps the ring inside the sheet: with the player at x 190 and a sheet reaching
        // to 200, the point at 215 is pulled back to 200. The strips stay valid because points
        // only move, and none is dropped.
        v.Set(3 + Slots[k], SuimenClamp(p->x + d * std::sin(r), hx), SuimenClamp(p->z + d * std::cos(r), hz));
    }
    v.Set(10, SuimenClamp(p->x, hx), SuimenClamp(p->z, hz));
    Meshes.ripplePolygons.Coordinates(v);
    Meshes.ripple.centre = {0, 0, 0};
    Meshes.ripple.radius = std::sqrt(hx * hx + hz * hz) + 50.0f;
    kwSetTextureList(SulvaneSurfaceTexList());
    kwDrawChunkModel(&Meshes.ripple);
}

void SuimenPieceDisplay(Task* task) {
    if (SulvaneScreenExcluded() || !PlayerTaskWorks[0]) return;
    const SuimenPieceRecord* piece = SuimenPieceOf(task);
    if (!piece || !piece->object) return;
    const int screen = TaskHooks.currentScreen ? TaskHooks.currentScreen() : 0;
    const CameraView* camera = CameraViews[screen >= 0 && screen < CameraBlockCount ? screen : 0];
    if (!camera) return;
    // The draw state is shared with whatever is drawn next, so both words are saved here and put
    // back at the end. A return added in between would have to restore them too.
    const std::uint32_t controlWas = kwDrawControlFlags;
    const std::uint32_t blendWas = kwMaterialBlendWord;
    kwDrawControlFlags = (kwDrawControlFlags & ~0x220u) | 0x8810u;
    const SuimenBox box = SuimenPieceBox(piece->object);
    kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | 0x94000000u;
    // The sheet is drawn only from its own height upwards; a camera below it sees no surface.
    if (camera->pos.y >= box.y) {
        kwPushMatrixStack();
        kwTranslateMatrix(kwGetCurrentMatrix(), box.x, box.y, box.z);
        if (task->work->mode == 1) {
            SuimenDrawQuad(box.halfX, box.halfZ);
        } else {
            const TaskWork* p = PlayerTaskWorks[screen >= 0 && screen < 2 ? screen : 0];
            // A screen without a player of its own shows the ripple round the first player, whose
            // work was checked at the top.
            if (!p) p = PlayerTaskWorks[0];
            const KwVector local = {p->position.x - box.x, p->position.y - box.y, p->position.z - box.z};
            SuimenDrawRipple(&local, box.halfX, box.halfZ);
        }
        kwPopMatrixStack();
    }
    kwDrawControlFlags = controlWas;
    kwMaterialBlendWord = blendWas;
}

// ---- The manager -----------------------------------------------------------------------------------

void SuimenMarkChildren(Task* manager) {
    for (Task* c = manager->child; c;) {
        c->userData.word = 1;
        c = c->next;
        if (c == manager->child) break;
    }
}

bool SuimenVibrationAllowed() { return DemoMode == 0 && VibrationOn && PlayerControllerId[0] >= 0; }

void SuimenManagerDestroy(Task* task) {
    if (SuimenManagerTask == task) SuimenManagerTask = nullptr;
    // The hook is cleared only if it still holds this query, so one installed by other code
    // survives the manager.
    if (WaterHeightHook == SuimenGetHeight) WaterHeightHook = nullptr;
}

void SuimenRebuild(Task* manager) {
    Task* lift = TaskCreateChild(TaskWithWork | TaskWithExtraWork, ObjectSvMilift, manager);
    if (lift) {
        // The lift has two resting heights: the upper one for level 0 and the lower one for levels
        // 1 and 2.
        lift->work->position = {0.0f, SuimenLevel == 0 ? -24.53f : -234.53f, 0.0f};
        lift->work->rotation[1] = 0x4000;
        // This value makes ObjectSvMilift and its exec skip the distance check, and must be set
        // before the lift first runs.
        lift->work->subMode = 1;
        lift->name = "MILIFT";
    }
    const SuimenPieceRow* rows = SuimenTable();
    for (int i = 0; i < SuimenRowCount; ++i) {
        if (rows[i].level != SuimenLevel) continue;
        if (Task* piece = SuimenPieceCreate(manager, rows[i].object)) piece->work->mode = static_cast<std::uint8_t>(rows[i].kind);
    }
}

} // namespace

const SuimenPieceRow* SuimenTable() {
    Surfaces.Build();
    return Surfaces.rows;
}

SuimenBox SuimenPieceBox(const KwObject* object) {
    SuimenBox box = {};
    // An object that is null, has no model or is of another form gives a box of zeros. Since the
    // height query compares strictly, no point lies inside such a box.
    if (!object || !object->model || object->form != KwModelForm::Basic) return box;
    const auto* model = static_cast<const KwBasicModel*>(object->model);
    if (model->pointCount <= 0) return box;
    KwVector lo = model->points[0], hi = model->points[0];
    for (int i = 1; i < model->pointCount; ++i) {
        const KwVector& p = model->points[i];
        lo = {std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z)};
        hi = {std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z)};
    }
    // The centre of the points is added to the object's position; scale and rotation are not taken
    // into account. The second table row gives centre 0, 0 and half extents 270, 270.
    box.x = object->position.x + (lo.x + hi.x) * 0.5f;
    box.y = object->position.y + (lo.y + hi.y) * 0.5f;
    box.z = object->position.z + (lo.z + hi.z) * 0.5f;
    box.halfX = (hi.x - lo.x) * 0.5f;
    box.halfZ = (hi.z - lo.z) * 0.5f;
    return box;
}

// Only x and z decide the hit, so a point far above or below still gets the surface's height, and
// a point exactly on an edge counts as outside. The level asked for is used, so the answer changes
// at once, even while old pieces are still going.
float SuimenGetHeight(const KwVector* position) {
    if (!position) return SuimenNoWater;
    Surfaces.Build();
    for (int i = 0; i < SuimenRowCount; ++i) {
        if (Surfaces.rows[i].level != SuimenLevel) continue;
        const SuimenBox& b = Surfaces.boxes[i];
        if (b.x - b.halfX < position->x && position->x < b.x + b.halfX && b.z - b.halfZ < position->z &&
            position->z < b.z + b.halfZ)
            return b.y;
    }
    return SuimenNoWater;
}

// The same word has two meanings: on a child any value but zero is the removal mark, on the
// manager it is the countdown that SuimenChangeCountdown returns.
bool SuimenRemovalMarked(const Task* task) { return task && task->userData.word != 0; }
std::int32_t SuimenChangeCountdown(const Task* manager) {
    return manager ? static_cast<std::int32_t>(manager->userData.word) : 0;
}
// A result of 0 means either the highest level or no manager; the caller can't tell which.
int SuimenAppliedLevel(const Task* manager) { return manager && manager->work ? manager->work->id : 0; }
bool SuimenPieceIsLand(const Task* piece) {
    const SuimenPieceRecord* r = SuimenPieceOf(piece);
    return r && r->registered;
}

Task* SuimenManagerCreate() {
    // A second call gets null, not the manager that already exists.
    if (SuimenManagerTask) return nullptr;
    Task* task = TaskCreate(1, SuimenManager, "SuimenManager");
    if (!task) return nullptr;
    task->work = TaskAllocData1();
    if (!task->work) {
        TaskFree(task);
        return nullptr;
    }
    task->work->id = 0;
    task->destructor = SuimenManagerDestroy;
    SuimenManagerTask = task;
    SuimenLevel = 0;
    return task;
}

// The first exec only waits: it needs the first player and a timer above 3, so the fourth call is
// the earliest that hands over to SuimenLevelExec.
void SuimenManager(Task* task) {
    TaskWork* w = task->work;
    ++w->timer;
    if (!PlayerTaskWorks[0] || w->timer <= 3) return;
    task->exec = SuimenLevelExec;
    task->display = SuimenBodyDisplay;
    task->destructor = SuimenManagerDestroy;
    // A hook that is already set is left in place, and the destructor checks for the same function
    // before clearing it.
    if (!WaterHeightHook) WaterHeightHook = SuimenGetHeight;
}

void SuimenLevelExec(Task* task) {
    TaskWork* w = task->work;
    // 1. A restart starts at the highest level again.
    if ((SuimenLevel != 0 || w->id != 0) && ClockFrameCount < 5) {
        // Resetting both levels together keeps step 5 from seeing a change, so a restart plays no
        // change sound. The children are still marked and built again later.
        w->id = 0;
        SuimenLevel = 0;
        SuimenMarkChildren(task);
    }
    // 2. The highest other switch that is on chooses the level.
    int candidate = -1;
    // The current level's own switch is skipped because step 3 keeps it on. With level 0 and
    // switches 2 and 3 both on, n = 2 is found last and wins.
    for (int n = 0; n < 3; ++n)
        if (n != SuimenLevel && (SwitchTable[n + 1] & 1u)) candidate = n;
    if (candidate >= 0 && candidate != SuimenLevel) SuimenLevel = candidate;
    // 3. Only the current level's switch shows on.
    for (int n = 0; n < 3; ++n) {
        std::uint8_t& s = SwitchTable[n + 1];
        // Bit 0 shows the current level and bit 1 is set on all three switches; the other bits are
        // kept. At level 1, a switch byte of 0 becomes 3 for switch 2 and 2 for the others.
        s = static_cast<std::uint8_t>((s & ~1u) | (n == SuimenLevel ? 1u : 0u) | 2u);
    }
    // 4. The end of a change sounds 100 frames after the last one.
    if (task->userData.word != 0 && --task->userData.word == 0) {
        SeRequest(2, nullptr, 0, 0);
        if (SuimenVibrationAllowed()) VibTaskRequest(PlayerControllerId[0], 1, 6, 50, 0, 5);
    }
    // 5. A change.
    if (w->id != SuimenLevel && SuimenLevel <= 2) {
        // The old level is still in the id here, so this must run before the id is updated: going
        // from 0 to 2 asks for sound 1, going back up for sound 0.
        SeRequestTimed(w->id <= SuimenLevel ? 1 : 0, task, 0, 0, 100);
        // Step 4 has already run this frame, so the count starts to fall in the next one. A
        // further change during the count sets it back to 100.
        task->userData.word = 100;
        if (SuimenVibrationAllowed()) VibTaskRequest(PlayerControllerId[0], 3, 2, 38, 5, 47);
        SuimenMarkChildren(task);
        w->id = static_cast<std::uint8_t>(SuimenLevel);
    }
    // 6. Once the old level's children are gone, the new level's are built.
    if (!task->child && ClockFrameCount >= 5) SuimenRebuild(task);
}

Task* SuimenPieceCreate(Task* manager, KwObject* object) {
    Task* task = TaskCreateChild(TaskWithWork | TaskWithExtraWork | TaskWithVelocityWork, SuimenPieceExec, manager);
    if (!task) return nullptr;
    task->name = "SuimenPiece";
    task->destructor = SuimenPieceDestroy;
    task->displaySorted = SuimenPieceDisplay;
    SuimenPieceRecord* piece = SuimenPieceOf(task);
    if (piece) {
        piece->object = object;
        // This first try makes the piece land from the start if the list has room; otherwise its
        // exec goes on trying.
        SuimenPieceRegister(task, piece);
    }
    return task;
}

void SuimenBodyDisplay(Task*) {
    if (SulvaneScreenExcluded()) return;
    // Level 2 has no body. The check also guards the index below, as there are only two body
    // objects.
    if (SuimenLevel != 0 && SuimenLevel != 1) return;
    Meshes.Build();
    kwSetTextureList(SulvaneSurfaceTexList());
    KwObject& body = Meshes.bodyObjects[SuimenLevel];
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), body.position.x, body.position.y, body.position.z);
    kwDrawChunkModel(&Meshes.body);
    kwPopMatrixStack();
    // The body steps through textures 0 to 14, one per frame; frame 17 gives 2.
    Meshes.bodyPolygons.SetTexture(static_cast<int>(ClockFrameCount % 15u));
}
