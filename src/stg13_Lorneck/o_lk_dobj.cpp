// Stage 13's table-driven decorative objects: signs (SIGNS, SIGNS_F) and the
// road-side objects (ROADOBJ) pick a kind row by the placement's rotation x; a
// row gives the model, textures, collision and display. The debris kinds are a
// third table the wrecked cars take flying pieces from.
#include "src/stg13_Lorneck/Stage13.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "src/main_gc/GameMemory.h"

namespace {

// Sign and road-side placements become tasks that hold a pointer to a shared kind table and look
// up their row in it whenever they run or draw. DecoKindTablesBind fills the rows and has to run
// before the first placement, as set-up copies the display function and shapes from them. After
// set-up the exec range-checks the object and registers its collision. Drawing goes through
// DecoBegin, which pushes a matrix, and DecoDraw, which pops it, so the two must be used as a
// pair.
constexpr const char* DecoSourceFile = "o_lk_dobj";

// The road-side kinds' shapes (list kind 4).
constexpr CollisionShape RoadBox(float y, float z, float a, float b, float c, std::int32_t angZ = 0) {
    return {0, ColliFormBox, 0x77, 0, 0, {0.0f, y, z}, a, b, c, 0, 0, 0, angZ};
}
constexpr CollisionShape RoadCapsule(float y, float a, float b) {
    return {0, ColliFormCapsule, 0x77, 0, 0, {0.0f, y, 0.0f}, a, b, 0.0f, 0, 0, 0, 0};
}
const CollisionShape RoadKind0[1] = {RoadBox(10.0f, 0.0f, 7.0f, 10.0f, 7.0f)};
const CollisionShape RoadKind1[1] = {RoadCapsule(0.0f, 10.0f, 9.0f)};
// Both boxes are rolled a quarter turn about z (0x4000 of 65536). Kinds 2 and 3 share this pair.
const CollisionShape RoadKind2[2] = {RoadBox(3.5f, 0.0f, 19.0f, 3.5f, 5.0f, 0x4000),
                                     RoadBox(8.0f, -6.5f, 19.0f, 8.0f, 0.8f, 0x4000)};
const CollisionShape RoadKind4[1] = {RoadCapsule(40.0f, 6.0f, 43.0f)};
const CollisionShape RoadKind5[1] = {RoadBox(9.0f, 0.0f, 5.0f, 9.0f, 12.0f)};

// The rows are empty until DecoKindTablesBind runs; the array sizes must agree with the counts in
// DecoKindTables.
DecoKindRow SignRows[8] = {};
DecoKindRow RoadObjRows[17] = {};
DecoKindRow DebrisRows[9] = {};

// The task keeps its table in the second work slot and its fixed matrix (when
// the row asks for one) in the third.
const DecoKindTable* DecoTableOf(const Task* task) {
    // The table is shared by all tasks of its sort and not owned by the task, so the destructor
    // forgets the pointer without freeing it.
    return reinterpret_cast<const DecoKindTable*>(task->velocityWork);
}
KwMatrix* DecoMatrixOf(const Task* task) { return reinterpret_cast<KwMatrix*>(task->extraWork); }

const DecoKindRow* DecoRowOf(const Task* task) {
    const DecoKindTable* table = DecoTableOf(task);
    if (!table || !table->rows || table->count <= 0) return nullptr;
    return &table->rows[DecoKindOf(task->work->rotation[0], table->count)];
}

void DecoSetUp(Task* task, const DecoKindTable* table) {
    // When the range check reports true, nothing more is done with the task, here and in the exec
    // alike.
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    task->velocityWork = reinterpret_cast<VelocityWork*>(const_cast<DecoKindTable*>(table));
    task->exec = ObjectDecoExec;
    task->destructor = ObjectDecoDestructor;
    const int kind = DecoKindOf(w->rotation[0], table->count);
    // Rotation x is replaced by the kind number, so it is no angle and the drawing code leaves it
    // out. Reducing it again later is harmless: 21 with 17 kinds gives 4, and 4 stays 4.
    w->rotation[0] = kind;
    const DecoKindRow& row = table->rows[kind];
    if (row.shapes && row.shapeCount > 0) ColliInit(task, row.shapes, row.shapeCount, 4);
    task->display = row.display;
    if (row.flags & DecoFlagFixedMatrix) {
        // If the allocation fails, extraWork is not set from it, and DecoBegin can build the same
        // frame from position and heading.
        if (auto* m = static_cast<KwMatrix*>(MemCalloc(1, sizeof(KwMatrix), DecoSourceFile, 605))) {
            *m = kwIdentityMatrix();
            kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
            kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
            task->extraWork = reinterpret_cast<ExtraWork*>(m);
        }
    }
    // Takes over the state saved by an earlier life of this placement; the destructor writes
    // subMode back.
    if (task->setStatus) w->subMode = task->setStatus->state;
}

// The frame of the object: its fixed matrix, or its place and heading.
const DecoKindRow* DecoBegin(Task* task) {
    const DecoKindRow* row = DecoRowOf(task);
    // Returns before the push, so after a null result the caller must not call DecoDraw, whose pop
    // would unbalance the matrix stack.
    if (!row) return nullptr;
    kwSetTextureList(row->texList);
    kwPushMatrixStack();
    if (const KwMatrix* m = DecoMatrixOf(task)) {
        kwMultiplyMatrix(kwGetCurrentMatrix(), kwGetCurrentMatrix(), m);
    } else {
        const TaskWork* w = task->work;
        kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
        kwRotateMatrixY(kwGetCurrentMatrix(), static_cast<Angle>(w->rotation[1]));
    }
    return row;
}

void DecoDraw(const DecoKindRow* row, bool rootOnly) {
    // The global draw flags are saved and put back, or the extra 0x2400 bits would leak into
    // whatever is drawn next.
    const std::uint32_t saved = kwDrawControlFlags;
    if (row->flags & DecoFlagDrawControl) kwDrawControlFlags |= 0x2400u;
    if (!(row->flags & DecoFlagHidden) && row->object) {
        // Even a hidden row, or one without an object, falls through to the pop at the end, which
        // keeps the stack balanced.
        if (!rootOnly) {
            EpDrawObject(row->object);
        } else if (auto* model = static_cast<KwGcModel*>(kwNodeConsoleModel(row->object))) {
            // With rootOnly just the node's own model is drawn, without going through the object
            // as a whole.
            EpDrawModel(model);
        }
    }
    if (row->flags & DecoFlagDrawControl) kwDrawControlFlags = saved;
    kwPopMatrixStack();
}

} // namespace

// The order matters, because SIGNS and ROADOBJ pick their table by index.
DecoKindTable DecoKindTables[3] = {{RoadObjRows, 17}, {SignRows, 8}, {DebrisRows, 9}};

int DecoKindOf(std::int32_t rotationX, std::int32_t count) {
    // Masking to the low byte keeps the result from going negative: -1 becomes 255, which is kind
    // 7 of 8 signs. A count of 0 or less gives 0 and avoids a division by zero.
    return count > 0 ? static_cast<int>((rotationX & 0xFF) % count) : 0;
}

// Rebuilds the rows in place, so it can run again when the models or textures change. The steps
// depend on each other: general values first, then exceptions by kind, then the debris copies.
void DecoKindTablesBind() {
    LorneckModelSet& m = LorneckModels();
    KwTexList* tex = LorneckObjectTexList();
    for (int i = 0; i < 8; ++i) SignRows[i] = {1, tex, &m.signs[i].node, nullptr, 0, DecoDisplayObject, nullptr};
    // The road-side kinds: flags, shapes and display by kind; 8 to 10 are not
    // drawn, 9 and 10 share one tree, 11 to 16 are stretched posters.
    for (int i = 0; i < 17; ++i) {
        RoadObjRows[i] = {1u, tex, &m.roadObj[i].node, nullptr, 0, DecoDisplayObject, nullptr};
        if (i >= 8 && i <= 10) RoadObjRows[i].display = nullptr;
        // The loop has just given kind 10 its own node, which this replaces.
        if (i == 10) RoadObjRows[i].object = &m.roadObj[9].node;
        if (i >= 11) RoadObjRows[i].display = DecoDisplayStretched;
    }
    RoadObjRows[7].display = DecoDisplayOffset;
    // These kinds get the extra draw flags that DecoDraw sets around their drawing.
    for (int i : {0, 1, 2, 3, 5, 6}) RoadObjRows[i].flags |= DecoFlagDrawControl;
    const struct {
        int kind;
        const CollisionShape* shapes;
        int count;
    } solid[] = {{0, RoadKind0, 1}, {1, RoadKind1, 1}, {2, RoadKind2, 2}, {3, RoadKind2, 2},
                 {4, RoadKind4, 1}, {5, RoadKind5, 1}, {6, RoadKind5, 1}};
    for (const auto& r : solid) {
        RoadObjRows[r.kind].shapes = r.shapes;
        RoadObjRows[r.kind].shapeCount = r.count;
    }
    // The debris kinds: road-side kinds 0, 4, 5 and 6, then sign kinds 3 to 7.
    const int roadKinds[4] = {0, 4, 5, 6};
    // Has to come after the shapes are filled in above, since they are copied by pointer and
    // count. Flags and display are set afresh, so the draw control flag of kinds 0, 5 and 6 is not
    // passed on.
    for (int i = 0; i < 4; ++i) {
        const DecoKindRow& r = RoadObjRows[roadKinds[i]];
        DebrisRows[i] = {1, r.texList, r.object, r.shapes, r.shapeCount, DecoDisplayObject, nullptr};
    }
    // Debris kind 4 is sign kind 3, and so on up to debris kind 8 with sign kind 7; these have no
    // shapes.
    for (int i = 0; i < 5; ++i) DebrisRows[4 + i] = {1, tex, &m.signs[3 + i].node, nullptr, 0, DecoDisplayObject, nullptr};
}

void SIGNS(Task* task) { DecoSetUp(task, &DecoKindTables[DecoSigns]); }

void ROADOBJ(Task* task) { DecoSetUp(task, &DecoKindTables[DecoRoadObj]); }

void ObjectDecoExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    const DecoKindRow* row = DecoRowOf(task);
    // A row with its own exec takes over completely, including any collision registering.
    if (row && row->exec) {
        row->exec(task, task->work, row);
        return;
    }
    if (task->work->collision) ColliRegister(task);
}

void ObjectDecoDestructor(Task* task) {
    // The matrix belongs to this task, so it is freed here. Both slots are cleared afterwards, and
    // with no table DecoRowOf gives null.
    if (KwMatrix* m = DecoMatrixOf(task)) MemFree(m, DecoSourceFile, 674);
    task->velocityWork = nullptr;
    task->extraWork = nullptr;
    if (task->setStatus) task->setStatus->state = task->work->subMode;
}

void DecoDisplayObject(Task* task) {
    if (const DecoKindRow* row = DecoBegin(task)) DecoDraw(row, false);
}

void DecoDisplayOffset(Task* task) {
    if (const DecoKindRow* row = DecoBegin(task)) {
        // Applied after the object's frame, so the shift of 1.5 runs along the object's own x axis
        // and turns with its heading.
        kwTranslateMatrix(kwGetCurrentMatrix(), 1.5f, 0.0f, 0.0f);
        DecoDraw(row, false);
    }
}

void DecoDisplayStretched(Task* task) {
    if (const DecoKindRow* row = DecoBegin(task)) {
        // The placement's scale y is an addition to the normal size: 0 draws it unchanged and 0.5
        // makes it 1.5 times as large in y and z. The x size stays fixed.
        const float s = task->work->scale.y + 1.0f;
        kwScaleCurrentMatrix(1.0f, s, s);
        DecoDraw(row, true);
    }
}
