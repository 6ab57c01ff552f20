// The second walker boss's road objects: signboards and the table-driven
// road-side parts (see RoadSigns.h).
#include "src/stg17_Dorvick/RoadSigns.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwObjectTree.h"
#include "src/OBJECT/GcColourModel.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/misc/GameRand.h"
#include "src/player/Player.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/stg17_Dorvick/PaperScrap.h"
#include "src/stg17_Dorvick/RangeCheckOnly.h"
#include "src/texture/TexArchive.h"

#include <cmath>
#include <vector>

namespace sproad {

// ---- Texture lists -----------------------------------------------------------------------------

template <int N>
struct NamedList {
    // The list below points into this array of the same object, so a NamedList must stay where it
    // was built; a copy would still point at the first one's entries.
    TexListEntry entries[N];
    TexList list;
    // At most N names may be given, since the loop does not check. With fewer, the count would
    // still be N and the remaining entries would have no name.
    explicit NamedList(std::initializer_list<const char*> names) : entries{}, list{} {
        int i = 0;
        for (const char* n : names) entries[i++] = {n, 0, nullptr};
        list.textures = entries;
        list.count = N;
    }
};

NamedList<6> SbSLookA({"miu128_lk002", "miu128_lk003", "miu128_lk004", "miu128_kx003", "miu128_kx012", "miu64_lk041"});
// Differs from the first look in slots 1 and 2 alone, so one small-sign model can show either look
// just by the list that is set before drawing.
NamedList<6> SbSLookBList(
    {"miu128_lk002", "miu128_dv2p_a", "miu128_dv2p_b", "miu128_kx003", "miu128_kx012", "miu64_lk041"});
NamedList<8> SignList({"miu128_lk002", "miu128_lk008", "miu128_kx012", "miu64_lk041", "miu64_kx001", "miu128_lk008",
                       "miu128_lk009", "miu128_lk010"});
NamedList<1> PaperList({"miu128_lk007"});
NamedList<3> Part0List({"miu128_lk002", "miu64_lk042", "miu64_lk046"});
NamedList<2> Part1List({"miu128_lk001", "miu32_lk015"});
NamedList<1> Part2List({"miu64_lk050"});
NamedList<4> Part3List({"miu128_lk010", "miu64_lk002", "miu64_lk042", "scity_kage32"});
NamedList<1> Part45List({"miu128_lk007"});
NamedList<3> Part6List({"miu128_kx002", "miu64_lk038", "miu64_lk042"});
NamedList<1> Part7List({"miu128_lk001"});
NamedList<4> Part8List({"miu128_dv004", "miu128_kx012", "miu64_lk039", "miu64_kx007"});
NamedList<1> Part9List({"miu256_lk001"});

// ---- Models ------------------------------------------------------------------------------------

// A box of per-vertex colours whose bounding sphere is the given one.
void ColourBox(CnkColourModel& m, float hx, float y0, float y1, float hz, std::uint32_t argb, float radius,
               float centreY) {
    // The corner number is built from three bits: 1 for +x, 2 for the top and 4 for +z. Corner 5
    // is therefore +x, bottom, +z. The six faces below are strips of four such numbers.
    const std::vector<KwVector> pts = {{-hx, y0, -hz}, {hx, y0, -hz}, {-hx, y1, -hz}, {hx, y1, -hz},
                                       {-hx, y0, hz},  {hx, y0, hz},  {-hx, y1, hz},  {hx, y1, hz}};
    m.Build(pts, argb, {{0, 1, 2, 3}, {5, 4, 7, 6}, {4, 0, 6, 2}, {1, 5, 3, 7}, {2, 3, 6, 7}, {4, 5, 0, 1}}, radius);
    // Centre and radius come from the caller and are not worked out from the corners, so they must
    // be kept in step with the box. The near fade and the height of the hit child depend on them.
    m.model.centre = {0.0f, centreY, 0.0f};
}

struct Piece {
    CnkColourModel look;
    KwObject node{};
    // The node points at the model inside this same Piece, which must therefore not be moved or
    // copied afterwards. The scale is set because a zeroed node would shrink its children to
    // nothing.
    void Make(float hx, float y0, float y1, float hz, std::uint32_t argb, float radius, float centreY) {
        ColourBox(look, hx, y0, y1, hz, argb, radius, centreY);
        node.model = &look.model;
        node.form = KwModelForm::ChunkOrGc;
        node.scale = {1.0f, 1.0f, 1.0f};
    }
};

struct RoadModels {
    // The index is the part number that RobjPartOf reads from scale.x, and PartRows uses the same
    // numbering.
    Piece parts[RobjPartCount];
    Piece part0Child, remnant[2], fragment[2];
    EfCrash3DPart fragments[2][4]{};
    CnkTexQuadModel sign, smallSign;
    CnkColourModel paper;
    RoadModels() {
        // The road-side parts, each sized to its bounding sphere.
        parts[0].Make(4.0f, 0.0f, 16.0f, 4.0f, 0xFF707880u, 10.97f, 8.0f);
        // This starts at height 16, where the box of part 0 ends, and needs no offset in its node
        // because the height is already in its vertices.
        part0Child.Make(1.0f, 16.0f, 22.0f, 1.0f, 0xFFE0E0E0u, 6.0f, 19.0f);
        parts[0].node.child = &part0Child.node;
        parts[1].Make(40.0f, 0.0f, 50.0f, 4.0f, 0xFF2050A0u, 72.2f, 25.0f);
        parts[2].Make(25.0f, 0.0f, 30.0f, 3.0f, 0xFF808080u, 41.19f, 15.0f);
        parts[3].Make(6.0f, 0.0f, 40.0f, 6.0f, 0xFF406040u, 22.77f, 20.0f);
        parts[4].Make(5.0f, 0.0f, 16.4f, 3.0f, 0xFFC08030u, 9.63f, 8.22f);
        parts[4].node.angles[1] = static_cast<Angle>(0xC000);
        parts[5].Make(5.0f, 0.0f, 16.5f, 3.0f, 0xFFC09040u, 9.65f, 8.25f);
        parts[6].Make(12.0f, 0.0f, 36.0f, 4.0f, 0xFF905030u, 22.26f, 18.0f);
        parts[7].Make(16.0f, 0.0f, 48.0f, 2.0f, 0xFFA0A0A8u, 29.15f, 24.0f);
        parts[8].Make(45.0f, 0.0f, 40.0f, 20.0f, 0xFF605848u, 67.91f, 20.0f);
        parts[9].Make(25.0f, 0.0f, 60.0f, 1.0f, 0xFF909098u, 40.73f, 30.0f);
        remnant[0].Make(5.0f, 0.0f, 5.0f, 3.0f, 0xFF403020u, 7.49f, 2.5f);
        remnant[0].node.angles[1] = static_cast<Angle>(0xC000);
        remnant[1].Make(5.0f, 0.0f, 5.0f, 3.0f, 0xFF403020u, 7.07f, 2.5f);
        for (int k = 0; k < 2; ++k) {
            fragment[k].Make(2.0f, -2.0f, 2.0f, 1.5f, 0xFFC08030u, 3.2f, 0.0f);
            // The four fragments of a set share one model. They start at x -3, -1, 1 and 3, at
            // heights 4 and 7 in turn, each a quarter turn further round than the one before.
            for (int i = 0; i < 4; ++i)
                fragments[k][i] = {&Part45List.list, &fragment[k].look.model,
                                   {-3.0f + 2.0f * static_cast<float>(i), 4.0f + 3.0f * static_cast<float>(i % 2), 0.0f},
                                   {0, static_cast<Angle>(i * 0x4000), 0}};
        }
        // The signs: a board on a post; the board's face is the first texture chunk.
        sign.Build({{{-20.0f, 30.0f, 0.5f}, {40.0f, 0.0f, 0.0f}, {0.0f, 24.0f, 0.0f}, 1, 5},
                    {{-1.5f, 0.0f, -0.5f}, {3.0f, 0.0f, 0.0f}, {0.0f, 30.0f, 0.0f}, 1, 0}},
                   {0.0f, 27.0f, 0.0f}, 34.0f);
        // The board is 24 wide and 14 high on a post of 24, so its top is at 38. The sphere of
        // radius 24 about height 19 holds the upper corners, which are about 22.5 away.
        smallSign.Build({{{-12.0f, 24.0f, 0.5f}, {24.0f, 0.0f, 0.0f}, {0.0f, 14.0f, 0.0f}, 1, 1},
                         {{-1.0f, 0.0f, -0.5f}, {2.0f, 0.0f, 0.0f}, {0.0f, 24.0f, 0.0f}, 1, 0}},
                        {0.0f, 19.0f, 0.0f}, 24.0f);
        // The paper: five coloured points.
        paper.Build({{-1.5f, 0.0f, -1.0f}, {1.5f, 0.0f, -1.0f}, {-1.5f, 0.0f, 1.0f}, {1.5f, 0.0f, 1.0f}, {0.0f, 0.2f, 1.6f}},
                    0xFFF4F0E8u, {{0, 1, 2, 3, 4}}, 2.0f);
        // The vertex data has two leading words and then four words per point, the last being the
        // colour. Point 0 has its colour at index 5 and point 4 at index 21. Alternating two
        // shades makes the paper look creased.
        for (int i = 0; i < 5; ++i) paper.vertices[2 + 4 * i + 3] = i % 2 ? 0xFFF8F8F8u : 0xFFE0D8C8u;
    }
};

// Built on the first call, so it is ready even when the part table asks for it during program
// start. It is handed out as writable because the large signs change their texture number in
// place.
RoadModels& Models() {
    static RoadModels m;
    return m;
}

// Record 0 belongs to part 4 and record 1 to part 5, as RobjBreakOf hands them out. The pointers
// lead into the one static set of models, so they stay valid.
const RobjBreakRecord* Breaks() {
    static RobjBreakRecord records[2];
    static bool made = false;
    if (!made) {
        RoadModels& m = Models();
        for (int k = 0; k < 2; ++k) records[k] = {&Part45List.list, &m.remnant[k].node, m.fragments[k], 4};
        made = true;
    }
    return records;
}

const DecorRow* PartRows() {
    static DecorRow rows[RobjPartCount];
    static bool made = false;
    if (!made) {
        RoadModels& m = Models();
        // Ties row k to model k, so the two numberings cannot drift apart.
        const auto row = [&](int k, std::uint32_t flags, TexList& list, TaskFunc display, void (*hook)(Task*, TaskWork*, const DecorRow*)) {
            rows[k] = {flags, &list, &m.parts[k].node, nullptr, 0, display, hook, 0, {0, 0}};
        };
        row(0, RobjWholeTree | RobjPapers, Part0List.list, RobjNearFadeDisplay, nullptr);
        row(1, 0, Part1List.list, RobjPlainDisplay, nullptr);
        row(2, 0, Part2List.list, RobjPlainDisplay, nullptr);
        row(3, 0, Part3List.list, RobjNearFadeDisplay, nullptr);
        // The rows with the break hook must be the same ones for which RobjBreakOf has a record;
        // otherwise a hit would throw no fragments and leave no remnant to show.
        row(4, RobjPapers, Part45List.list, RobjNearFadeDisplay, RobjHitSpotBreakExec);
        row(5, RobjPapers, Part45List.list, RobjNearFadeDisplay, RobjHitSpotBreakExec);
        row(6, 0, Part6List.list, RobjPlainDisplay, nullptr);
        row(7, 0, Part7List.list, RobjPlainDisplay, nullptr);
        row(8, 0, Part8List.list, RobjPlainDisplay, nullptr);
        row(9, 0, Part9List.list, RobjScaledDisplay, nullptr);
        made = true;
    }
    return rows;
}

KwModel* RootModel(const KwObject* node) { return node ? static_cast<KwModel*>(kwNodeConsoleModel(node)) : nullptr; }

// Gets the part number back from the row's place in its table. The -1 for a missing row or table
// is harmless to pass on, because RobjBreakOf answers it with null.
int PartIndex(const Task* task) {
    const DecorRow* row = DecorRowOf(task);
    const DecorTable* table = DecorTableOf(task);
    return row && table ? static_cast<int>(row - table->rows) : -1;
}

// Pushes a matrix that the caller must pop once its model is drawn.
void PlaceAt(const TaskWork* w) {
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (w->rotation[1]) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
}

void SignSetup(Task* task, TaskFunc display) {
    if (ObjectRangeCheckDefault(task)) return;
    task->display = display;
    task->exec = RangeCheckOnlyObject;
    task->destructor = EmptyFunc;
    task->work->mode = 0;
}

// The result stays below 1 as long as GameRand returns less than 32768.
float Rand01() { return static_cast<float>(GameRand()) / 32768.0f; }

} // namespace sproad


// Filled at program start. The texture lists are defined earlier in the same file and so are ready
// by then, and the models are built by this call.
const DecorTable RobjPartTable = {sproad::PartRows(), RobjPartCount};

// Null means that the part does not break, and callers have to test for it.
const RobjBreakRecord* RobjBreakOf(int part) {
    if (part == 4) return &sproad::Breaks()[0];
    if (part == 5) return &sproad::Breaks()[1];
    return nullptr;
}

KwModel* RobjSignModel() { return &sproad::Models().sign.model; }
KwModel* RobjPaperModel() { return &sproad::Models().paper.model; }
KwTexList* RobjSignTexList() { return &sproad::SignList.list; }

// The repaired value is written back to scale.x. -2 ends on row 0, 4.9 picks row 4, and anything
// too large ends on the last row.
int RobjPartOf(TaskWork* w) {
    // Compared as floats first, so that a value not a number or too large for
    // an integer still lands on a row.
    if (!(w->scale.x >= 0.0f)) w->scale.x = 0.0f;
    if (w->scale.x >= static_cast<float>(RobjPartCount)) w->scale.x = static_cast<float>(RobjPartCount - 1);
    return static_cast<int>(w->scale.x);
}

// Points from the part towards the attacker with length 0.6, plus 0.8 upward, so the upward speed
// lies between 0.2 and 1.4. An attacker 10 units away along x gives (0.6, 0.8, 0).
KwVector RobjBreakVelocity(const TaskWork* part, const TaskWork* attacker) {
    if (!attacker) return {0.0f, 0.8f, 0.0f};
    const float dx = attacker->position.x - part->position.x;
    const float dy = attacker->position.y - part->position.y;
    const float dz = attacker->position.z - part->position.z;
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Written as a negated test so that a distance that is not a number is caught along with zero.
    // The second test catches positions so far apart that the squares overflow.
    if (!(d > 0.0f) || !std::isfinite(d)) return {0.0f, 0.8f, 0.0f};
    return {0.6f * dx / d, 0.6f * dy / d + 0.8f, 0.6f * dz / d};
}

// Takes a point in view space, where positive z is behind the eye. With r 20, a point at z -15 is
// Near, z -30 is Far and z 25 is Hidden. A distance of exactly r counts as Far.
RobjFade RobjFadeOf(const KwVector& v, float r) {
    if (v.z > r) return RobjFade::Hidden;
    return v.x * v.x + v.y * v.y + v.z * v.z < r * r ? RobjFade::Near : RobjFade::Far;
}

// ---- Signboards --------------------------------------------------------------------------------

void SbSInit(Task* task) { sproad::SignSetup(task, SbSDisplay); }
void SignboardsInit(Task* task) { sproad::SignSetup(task, SignboardsDisplay); }

void SbSDisplay(Task* task) {
    const TaskWork* w = task->work;
    // rotation[0] selects the look here and is not applied as a tilt.
    kwSetTextureList(SbSLookB(w->rotation[0]) ? &sproad::SbSLookBList.list : &sproad::SbSLookA.list);
    sproad::PlaceAt(w);
    kwDrawChunkModel(&sproad::Models().smallSign.model);
    kwPopMatrixStack();
}

void SignboardsDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwSetTextureList(&sproad::SignList.list);
    sproad::PlaceAt(w);
    // All signboards share the model: the picture is written before each draw.
    CnkTexQuadModel& sign = sproad::Models().sign;
    std::uint16_t& number = sign.polygons[sign.textureWord];
    // The top two bits of the word are kept and the lower 14 take the picture: 0x4005 with picture
    // 7 becomes 0x4007. A picture number above 0x3FFF would spill into the kept bits.
    number = static_cast<std::uint16_t>((number & 0xC000u) | static_cast<std::uint16_t>(SignboardsPicture(w->rotation[0])));
    kwDrawChunkModel(&sign.model);
    kwPopMatrixStack();
}

// ---- Road-side parts ---------------------------------------------------------------------------

void RobjInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    // The slot holds a pointer to the shared static table and not memory of this task's own. The
    // const is cast away just to fit the slot, so nothing may write through it or free it.
    task->velocityWork = reinterpret_cast<VelocityWork*>(const_cast<DecorTable*>(&RobjPartTable));
    task->exec = RobjExec;
    task->destructor = RobjDestructor;
    const DecorRow& row = RobjPartTable.rows[RobjPartOf(w)];
    if (row.shapes && row.shapeCount > 0) ColliInit(task, row.shapes, row.shapeCount, 4);
    task->display = row.display;
    // Brings back the state that RobjDestructor saved. With the thrown bit in it, the break hook
    // goes straight to the remnant.
    if (task->setStatus) w->subMode = task->setStatus->state;
}

void RobjDestructor(Task* task) {
    // The table is static: only the reference goes.
    task->velocityWork = nullptr;
    if (task->setStatus && task->work) task->setStatus->state = task->work->subMode;
}

// Runs in three stages, told apart by subMode: at 0 it waits for a hit, the next update throws the
// pieces once, and the updates after that keep the remnant standing. Nothing here deletes the
// object.
void RobjHitSpotBreakExec(Task* task, TaskWork* w, const DecorRow* row) {
    const KwObject* root = row->object;
    const KwModel* model = sproad::RootModel(root);
    const float centreY = model ? model->centre.y : 0.0f;
    if (w->subMode == 0) {
        // One hit child is kept at the height of the model's centre. This hook does not look for
        // hits itself, and the break starts when subMode has become nonzero.
        if (!task->child) {
            const KwVector at = {w->position.x, w->position.y + centreY, w->position.z};
            ComObjHitChildCreate2(task, &at);
        }
        if (w->collision) ColliRegister(task);
        return;
    }
    if (!(w->subMode & RobjThrown)) {
        if (w->subMode & RobjHit) {
            ScoreAdd(20);
            const KwVector at = {w->position.x, w->position.y, w->position.z};
            const float ground = LandGroundHeight(at.x, at.y + 1.0f, at.z, nullptr);
            const TaskWork* attacker = PlayerTaskWorks[(w->subMode & RobjHitBySecond) ? 1 : 0];
            const KwVector velocity = RobjBreakVelocity(w, attacker);
            if (const RobjBreakRecord* b = RobjBreakOf(sproad::PartIndex(task)))
                EfCrash3DObjectEx(static_cast<Angle>(w->rotation[1]), &at, b->fragments, b->fragmentCount, 0.7f, 1.0f,
                                  ground, &velocity, 0x70u, 0.0f);
            if (row->flags & RobjPapers) {
                for (int i = 0; i < 8; ++i) {
                    std::int32_t spin[3];
                    // The spin is at most 0.085 of a degree, or 15.47 angle units, so after the
                    // cast it lies between -15 and 15.
                    for (std::int32_t& s : spin)
                        s = static_cast<std::int32_t>((sproad::Rand01() - 0.5f) * 0.17f * 65536.0f / 360.0f);
                    KwVector v;
                    v.x = (sproad::Rand01() - 0.5f) * 0.38f;
                    v.y = (sproad::Rand01() - 0.5f) * 0.38f + 1.2f;
                    v.z = (sproad::Rand01() - 0.5f) * 0.38f;
                    // The papers leave at 0.38 of the centre height, and the ground height given
                    // to them is the object's own y.
                    const KwVector start = {at.x + 3.0f * v.x, at.y + 0.38f * centreY, at.z + 3.0f * v.z};
                    EfDvPaper3DCreate(&start, w->rotation, at.y, &v, spin, RobjPaperModel(), &sproad::PaperList.list);
                }
            }
        }
        // Set even when the hit bit is missing, so that a nonzero state moves on in any case and
        // the effects cannot run twice.
        w->subMode |= RobjThrown;
        return;
    }
    if (w->collision) ColliRegister(task);
    w->subMode |= RobjRemnant;
}

void RobjPlainDisplay(Task* task) {
    const DecorRow* row = DecorRowOf(task);
    if (!row) return;
    kwSetTextureList(row->texList);
    sproad::PlaceAt(task->work);
    // Draws the root model alone and at any distance, without the view test of
    // RobjNearFadeDisplay.
    if (KwModel* m = sproad::RootModel(row->object)) kwDrawChunkModel(m);
    kwPopMatrixStack();
}

void RobjScaledDisplay(Task* task) {
    const DecorRow* row = DecorRowOf(task);
    if (!row) return;
    const TaskWork* w = task->work;
    kwSetTextureList(row->texList);
    sproad::PlaceAt(w);
    // Comes after the placement so that the stretch follows the part's own axes. y is the width
    // and z the height, because x already holds the part number.
    kwScaleCurrentMatrix(w->scale.y, w->scale.z, 1.0f);
    if (KwModel* m = sproad::RootModel(row->object)) kwDrawChunkModel(m);
    kwPopMatrixStack();
}

void RobjNearFadeDisplay(Task* task) {
    const DecorRow* row = DecorRowOf(task);
    KwModel* root = row ? sproad::RootModel(row->object) : nullptr;
    if (!root) return;
    const TaskWork* w = task->work;
    // The margin of 10 makes the fade begin before the view enters the model's sphere. Part 0,
    // with a radius of 10.97, fades within 20.97 units.
    const float r = root->radius + 10.0f;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    KwVector v;
    // Has to come before PlaceAt, while the current matrix still takes world points to view space.
    kwTransformPoint(kwGetCurrentMatrix(), &v, &at, 0);
    const RobjFade fade = RobjFadeOf(v, r);
    if (fade == RobjFade::Hidden) return;
    sproad::PlaceAt(w);
    const RobjBreakRecord* b = RobjBreakOf(sproad::PartIndex(task));
    // Any nonzero state shows the remnant, so it replaces the body from the hit onward. Parts
    // without a break record keep their normal model.
    KwModel* remnant = w->subMode != 0 && b && b->remnant ? sproad::RootModel(b->remnant) : nullptr;
    if (fade == RobjFade::Near) {
        // These three settings are shared by all drawing, so they are saved here and put back
        // after the tinted models; otherwise later objects would be drawn with them too.
        const std::uint32_t flags = kwDrawControlFlags, andMask = kwConstantAttrAndMask, orMask = kwConstantAttrOrMask;
        kwDrawControlFlags |= 0x800u;
        kwConstantAttrAndMask = 0xFFu;
        kwConstantAttrOrMask = 0x800u;
        if (remnant) {
            kwSetTextureList(b->texList);
            CnkModelDrawTint(RobjNearTint, remnant);
        } else {
            kwSetTextureList(row->texList);
            CnkModelDrawTint(RobjNearTint, root);
            // The child is drawn with the parent's matrix, so its node offset is not applied, and
            // its siblings are not visited. That fits part 0, whose child has its height built in.
            if (const KwObject* child = row->object->child)
                if (KwModel* cm = sproad::RootModel(child)) CnkModelDrawTint(RobjNearTint, cm);
        }
        kwDrawControlFlags = flags;
        kwConstantAttrAndMask = andMask;
        kwConstantAttrOrMask = orMask;
    } else if (remnant) {
        kwSetTextureList(b->texList);
        kwDrawChunkModel(remnant);
    } else {
        kwSetTextureList(row->texList);
        // Unlike the near path, which draws the first child wherever there is one, this draws
        // children just for rows with the whole-tree flag.
        if (row->flags & RobjWholeTree) kwDrawChunkObject(row->object);
        else kwDrawChunkModel(root);
    }
    kwPopMatrixStack();
}
