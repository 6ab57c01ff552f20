// The kart courses' placed objects: the task starter, the start/goal gate, the
// time-extension gate, rings and ring rows, balloons, dash and jump panels,
// and the scenery markers.
#include "src/Cart/Cart.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwBasicModel.h"
#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwObject.h"
#include "src/adx/Bgm.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/misc/Misc.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"

#include <cmath>
#include <vector>

// Runs the objects that the placement file puts on a course, and the changes they make to shared
// models. An init usually sets the draw and step functions, and TaskWork fields are reused, so a
// scale or rotation may hold a kind, a count or a cooldown. Objects that react to karts read the
// hits of the last collision pass and register again for the next; one that stops registering
// takes no new hits. Signs, pictures and scrolling are written into a shared library model just
// before it is drawn, and CartEnd has the gate and the scrolled coordinates put back.
std::int32_t CartTasksWanted = 1;
std::int32_t GateVoiceCount = 0;

void CartDrawBasicTree(KwObject* root);

namespace {

const DataMaterialTagRow* CourseTags();

const CollisionShape Gate2Shape = {0, ColliFormBox, 0, 0, 0, {0.0f, 30.0f, 0.0f}, 100.0f, 50.0f, 5.0f, 0, 0, 0, 0};
const CollisionShape RingShape = {0, ColliFormSphere, 0, 0, 0, {0.0f, 0.0f, 0.0f}, 5.0f, 0.0f, 0.0f, 0, 0, 0, 0};
const CollisionShape BalloonShape = {0, ColliFormSphere, 0, 0, 0, {0.0f, -4.13f, 0.0f}, 38.0f, 0.0f, 0.0f, 0, 0, 0, 0};
// The panels' pads: a sphere of their reach (the flat panel form sits on the
// road; a kart's sphere of 10 over it meets this one).
const CollisionShape PanelShape = {0, ColliFormSphere, 0, 0, 0, {0.0f, 0.0f, 0.0f}, 20.0f, 0.0f, 0.0f, 0, 0, 0, 0};

KwVector PositionOf(const Task* task) {
    const TaskWork* w = task->work;
    return {w->position.x, w->position.y, w->position.z};
}

// Each kart that hit this task in the last collision pass.
template <class F>
void ForEachKartHit(Task* task, F&& f) {
    // The hit list ends at the first entry whose other shape is -1. A task without work or without
    // a collision record has no hits. The callback runs once per matching entry, so callers that
    // must react once guard their own state.
    const CollisionRecord* r = task->work ? task->work->collision : nullptr;
    if (!r) return;
    for (const CollisionHit& hit : r->hits) {
        if (hit.otherShape == -1) break;
        if (KartIsKart(hit.other)) f(hit.other);
    }
}

void DrawNamed(const char* name, const TaskWork* w, float scale) {
    // Draws the model at the work's position and rotation with one uniform scale. The work's own
    // scale is not applied, because objects keep other values in it. A name the library lacks
    // draws nothing.
    KwObject* object = DataDllLookupBasicObject(name);
    if (!object) return;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixZYX(w->rotation[2], w->rotation[1], w->rotation[0], m);
    if (scale != 1.0f) kwScaleCurrentMatrix(scale, scale, scale);
    CartDrawBasicTree(object);
    kwPopMatrixStack();
}

bool Near(const Task* task) { return !KartTooFarFromPlayers(PositionOf(task)); }

// ---- Task starter ----

void RestartObjFree(Task*) { CartTasksWanted = 1; }

void RestartObjExec(Task*) {}

// ---- Gate ----

void GateExec(Task* task) {
    // Chooses the sign that GateDraw shows and keeps it in subMode. Scale z counts down how long a
    // sign holds, and id keeps the last leading lap seen. The sign follows the countdown before
    // the start, the laps during the race, and is 7 once it is over; a story race skips the
    // countdown.
    TaskWork* w = task->work;
    ++w->timer;
    // A placement scale x below 1 gives 0, below 2 gives 4, and the rest 6. Gates other than 0
    // take no sign and no sound from the countdown.
    const int base = w->scale.x < 1.0f ? 0 : w->scale.x < 2.0f ? 4 : 6;
    int sign = w->subMode;
    if (KartPreStart && !CartStory) {
        // A countdown of 3, 2, 1, 0 becomes sign 0, 1, 2, 3. Comparing it with the stored sign
        // plays the sound once per change: 24 on the way and 25 at zero.
        const int want = 3 - KartCountdown;
        if (want != sign && base == 0) {
            SeRequest(KartCountdown == 0 ? 25 : 24, task, 0, 0);
            sign = want;
        }
        w->scale.z = 600.0f;
    } else if (RaceOver) {
        sign = 7;
    } else {
        // A new leading lap shows sign 5 and reloads 600. With no further lap the count drops
        // below zero on the 601st step after that, and the sign becomes 4, or 6 when the lead is
        // 2.
        w->scale.z -= 1.0f;
        const int lead = LeadingLaps();
        if (lead != static_cast<int>(w->id)) {
            w->id = static_cast<std::uint8_t>(lead);
            sign = 5;
            w->scale.z = 600.0f;
        } else if (w->scale.z < 0.0f) {
            sign = lead == 2 ? 6 : 4;
        }
        (void)base;
    }
    w->subMode = static_cast<std::uint8_t>(sign);
}

// The gate's lamps and plate by sign (0..3 the start's countdown, 4/5 the
// checkpoint, 6/7 the goal; odd signs light the hung panel's plate).
void GateDraw(Task* task) {
    if (KartTooFarFromCamera(PositionOf(task))) return;
    const TaskWork* w = task->work;
    GateSignShow(w->subMode, w->timer);
    if (CartCourseTexList) kwSetTextureList(CartCourseTexList);
    DrawNamed("object_gate_gate_gate", w, 1.0f);
}

// ---- Time-extension gate ----

void Gate2Exec(Task* task) {
    TaskWork* w = task->work;
    // Changes every four frames: counts 0 to 3 give 0 and 4 to 7 give 1.
    w->subMode = static_cast<std::uint8_t>((RaceFrameCounter >> 2) & 1u);
    // A timer other than 0 marks the gate as passed. It pays once, however many karts come
    // through, and no longer registers.
    if (w->timer != 0) return;
    bool passed = false;
    ForEachKartHit(task, [&](Task*) { passed = true; });
    if (passed) {
        w->timer = 1;
        SeRequest(25, task, 0, 0);
        // Scale y is the bonus, cut to a whole number before it is multiplied by 60, so 30.5 adds
        // 1800.
        RaceTimeLeft += static_cast<int>(w->scale.y) * 60;
        ++KartTimeGates;
        GateVoice(GateVoiceCount++);
        return;
    }
    ColliRegister(task);
}

// The gate's plate (tag 0x49) blinks with its look: dark, then lit.
void Gate2Draw(Task* task) {
    if (KartTooFarFromCamera(PositionOf(task))) return;
    if (KwObject* gate = DataDllLookupBasicObject("object_check_gate_gate"))
        MaterialTagSet(CourseTags(), gate, 0x49, task->work->subMode ? 0x49 : 0x45);
    if (CartCourseTexList) kwSetTextureList(CartCourseTexList);
    DrawNamed("object_check_gate_gate", task->work, 1.0f);
}

// ---- Rings ----

enum : std::uint8_t { RingStart = 0, RingGrow = 1, RingShown = 2, RingTaken = 3, RingAway = 4, RingGone = 5 };

void CartRingDraw(Task* task) {
    const TaskWork* w = task->work;
    if (w->mode != RingShown || KartTooFarFromCamera(PositionOf(task))) return;
    DrawNamed("object_cart_ring", w, w->scale.z);
}

void CartRingExec(Task* task) {
    // A ring sets up, grows to full size in about 30 steps, can be taken from its first shown
    // step, stays away for 3600 steps and then grows again. It returns to RingGrow and not to
    // RingStart, so the collision set-up is done once.
    TaskWork* w = task->work;
    switch (w->mode) {
    case RingStart:
        ColliInit(task, &RingShape, 1, 5);
        task->display = CartRingDraw;
        w->mode = RingGrow;
        break;
    case RingGrow:
        w->scale.z = 0.0f;
        w->mode = RingShown;
        break;
    case RingShown: {
        w->scale.z += 1.0f / 30.0f;
        if (w->scale.z > 1.0f) w->scale.z = 1.0f;
        ForEachKartHit(task, [&](Task* kart) {
            // Several karts can touch the ring in one pass: the first changes the mode and the
            // others find it taken. A kart that is not human still takes the ring away, but
            // without count or sound.
            if (w->mode != RingShown) return;
            w->mode = RingTaken;
            KartWork* k = KartWorkOf(kart);
            if (k && k->human) {
                RingsAdd(k->pad < 0 ? 0 : k->pad, 1);
                SeRequest(0x8005, task, 0, 0);
                ++k->ringCount;
            }
        });
        if (w->mode == RingShown) ColliRegister(task);
        break;
    }
    case RingTaken:
        w->mode = RingAway;
        w->timer = 3600;
        break;
    case RingAway:
        if (w->timer > 0) --w->timer;
        if (w->timer == 0) w->mode = RingGrow;
        break;
    default: break;
    }
    w->rotation[1] += 364;
}

// ---- Balloons ----

void BalloonDraw(Task* task) {
    const TaskWork* w = task->work;
    if (w->mode == 5 || w->mode < 2 || KartTooFarFromCamera(PositionOf(task))) return;
    DrawNamed("object_cart_balloon", w, w->scale.x);
}

void BalloonReward(Task* task, KartWork* k) {
    // Rotation x holds the balloon's kind, not an angle. GameRand values of 0 to 32767 give a draw
    // of 0 to 3; 20000 gives 80000 / 32768, which is cut to 2.
    const int type = task->work->rotation[0];
    const int draw = GameRand() * 4 / 32768;
    const int rings = BalloonRings(type, draw);
    if (rings < 0) {
        KartTakeInvincible(k->task);
    } else {
        const int slot = k->pad < 0 ? 0 : k->pad;
        // The first three kinds pay twice, once by the frame counter's draw:
        // kept as the game pays them.
        if (type >= 1 && type <= 3) {
            static constexpr std::int16_t table[3] = {5, 10, 20};
            // A kind 2 balloon at frame 302 pays 20 here, since 302 % 3 is 2, and its own 10
            // below.
            RingsAdd(slot, table[RaceFrameCounter % 3]);
        }
        RingsAdd(slot, static_cast<std::int16_t>(rings));
        k->ringCount += rings;
    }
    SeRequest(0x800D, task, 0, 0);
}

void BalloonExec(Task* task) {
    // A balloon grows for about 30 steps, floats until a kart hits it, swells, hides for 3600
    // steps and grows again. The first two cases fall through, so the first call already sets up,
    // grows and registers.
    TaskWork* w = task->work;
    switch (w->mode) {
    case 0:
        ColliInit(task, &BalloonShape, 1, 5);
        task->display = BalloonDraw;
        w->mode = 1;
        [[fallthrough]];
    case 1:
        w->scale = {0.0f, 0.0f, 0.0f};
        w->mode = 2;
        [[fallthrough]];
    case 2:
        w->scale.x += 1.0f / 30.0f;
        w->scale.y = w->scale.z = w->scale.x;
        if (w->scale.x >= 1.0f) w->mode = 3;
        // Hits are not read while growing, but registering on the last growing step lets the first
        // step of mode 3 find some.
        ColliRegister(task);
        break;
    case 3: {
        ForEachKartHit(task, [&](Task* kart) {
            if (w->mode != 3) return;
            w->mode = 4;
            w->timer = 0;
            KartWork* k = KartWorkOf(kart);
            // A kart with a negative pad still bursts the balloon but gets no reward.
            if (k && k->pad >= 0) {
                if (k->human) VibRequest(k->playerSlot, 0, 48, 1);
                BalloonReward(task, k);
            }
        });
        if (w->mode != 3) break;
        // 1.40625 is 360 / 256, so 256 steps of subMode make one full turn and a byte counter
        // wraps without a jump. The size sways by 2 percent.
        const float a = static_cast<float>(w->subMode) * 1.40625f * 3.14159265f / 180.0f;
        w->scale = {1.0f + 0.02f * std::sin(a), 1.0f, 1.0f + 0.02f * std::cos(a)};
        ++w->subMode;
        ColliRegister(task);
        break;
    }
    case 4:
        ++w->timer;
        w->scale.x += 0.03f;
        w->scale.y += 0.03f;
        w->scale.z += 0.03f;
        // The timer was cleared at the hit, so this passes on the 61st step, with about 1.83 added
        // to the scale.
        if (w->timer > 60) {
            w->mode = 5;
            w->timer = 3600;
        }
        break;
    case 5:
        if (w->timer > 0) --w->timer;
        if (w->timer == 0) w->mode = 1;
        break;
    default: break;
    }
}

// ---- Panels ----

// The panel and its plate, whose arrows run along it as the panel's timer grows.
void PanelDraw(Task* task) {
    if (KartTooFarFromCamera(PositionOf(task))) return;
    if (CartCourseTexList) kwSetTextureList(CartCourseTexList);
    DrawNamed("object_dash_dash_p_dash_p", task->work, 1.0f);
    // The timer is kept to 16 bits and 65536 is four times 0x4000, so its wrap does not make the
    // arrows jump.
    if (KwObject* plate = DataDllLookupBasicObject("object_dash_plate1_plate1"))
        MaterialUvScroll(CourseTags(), plate, 0, task->work->timer % 0x4000);
    DrawNamed("object_dash_plate1_plate1", task->work, 1.0f);
}

void JumpPanelDraw(Task* task) {
    if (KartTooFarFromCamera(PositionOf(task))) return;
    if (CartCourseTexList) kwSetTextureList(CartCourseTexList);
    DrawNamed("object_cart_jumpdai_jumpdai", task->work, 1.0f);
}

// The cooldown of the boost cue is the placement's scale z; the timer runs
// the plate's arrows.
void PanelExec(Task* task, float lift) {
    TaskWork* w = task->work;
    // Takes 30 steps from 30 to 0. Values of 1 or less go straight to 0, so the cooldown does not
    // turn negative.
    w->scale.z = w->scale.z > 1.0f ? w->scale.z - 1.0f : 0.0f;
    w->timer = static_cast<std::uint16_t>(w->timer + 60);
    ForEachKartHit(task, [&](Task* kart) {
        KartWork* k = KartWorkOf(kart);
        if (!k) return;
        // The panel pushes along its own heading, at one and a half times the kart's top speed.
        const KwVector dir = CourseTurn({0.0f, 0.0f, -1.0f}, w->rotation[1]);
        const float speed = KartParamRows[k->kind].topSpeed * 1.5f;
        // The push is given on each step of contact; the cooldown holds back the sound alone.
        KartDash(kart, {dir.x * speed, lift, dir.z * speed});
        if (k->human) VibRequest(k->playerSlot, 0, 15, 4);
        // The sound is asked for once the cooldown is over, and the cooldown restarts only if
        // KartBoostSound returns true, so a refused sound is tried again at the next contact.
        if (w->scale.z <= 0.0f && KartBoostSound(k, 0)) w->scale.z = 30.0f;
    });
    ColliRegister(task);
}
void DashPanelExec(Task* task) { PanelExec(task, 0.0f); }
void JumpPanelExec(Task* task) { PanelExec(task, 8.0f); }

} // namespace

// Returns a ring count, or -1, which BalloonReward turns into invincibility. Kinds 1 to 3 are
// fixed at 5, 10 and 20, and kind 4 gives -1. Any other kind goes by the draw: 3 gives -1, and the
// rest pick from the table after clamping to 0 to 2.
int BalloonRings(int type, int draw) {
    static constexpr int table[3] = {5, 10, 20};
    if (type >= 1 && type <= 3) return table[type - 1];
    if (type == 4) return -1;
    if (draw == 3) return -1;
    return table[draw < 0 ? 0 : draw > 2 ? 2 : draw];
}

// Creates the race tasks once per arming. The destructor that arms the flag again is set just on
// the starter that did the work, so a second starter neither doubles the race nor re-arms it when
// freed.
void RestartObjInit(Task* task) {
    if (CartTasksWanted) {
        CartTasksCreate();
        CartTasksWanted = 0;
        task->destructor = RestartObjFree;
    }
    task->exec = RestartObjExec;
}

void GateInit(Task* task) {
    TaskWork* w = task->work;
    w->subMode = static_cast<std::uint8_t>(w->scale.x < 1.0f ? 0 : w->scale.x < 2.0f ? 4 : 6);
    w->id = 0;
    // The panels' places are recorded before any sign is drawn, and the step below runs at once so
    // that the first draw has a current sign.
    GateModelsPrepare();
    task->display = GateDraw;
    task->exec = GateExec;
    GateExec(task);
}

void Gate2Init(Task* task) {
    // Leaves the task as it is while no player is near; shape, draw and step are set by a call
    // that finds one.
    if (!Near(task)) return;
    ColliInit(task, &Gate2Shape, 1, 5);
    task->work->timer = 0;
    task->display = Gate2Draw;
    task->exec = Gate2Exec;
    Gate2Exec(task);
}

void CartRingInit(Task* task) {
    task->work->mode = RingStart;
    task->exec = CartRingExec;
    CartRingExec(task);
}

// The mode is not set here, so the ring counts on new work starting at 0, which is RingStart. Null
// comes back when the task or its work cannot be had, and a task without work is freed first.
Task* CartRingCreate(const KwVector& position) {
    Task* task = TaskCreateWithWork(2, "CartRingExec", CartRingExec, TaskWithWork);
    if (!task) return nullptr;
    if (!task->work) {
        TaskFree(task);
        return nullptr;
    }
    task->work->position = {position.x, position.y, position.z};
    return task;
}

void RingRowInit(Task* task) {
    // Rotation x is the number of rings and the scale is the step between them. A count of 3 with
    // a scale x of 10 puts rings at the row's own x and at 10 and 20 beyond it.
    const TaskWork* w = task->work;
    // A row longer than the placement's room is cut (its count is a placement word).
    int count = w->rotation[0];
    if (count < 0) count = 0;
    if (count > 64) count = 64;
    KwVector at = PositionOf(task);
    for (int i = 0; i < count; ++i) {
        CartRingCreate(at);
        at = {at.x + w->scale.x, at.y + w->scale.y, at.z + w->scale.z};
    }
    // The row is made once: its entry does not spawn again.
    if (task->setStatus) task->setStatus->flags = static_cast<std::uint16_t>(task->setStatus->flags & ~SetStatusActive);
    TaskMarkFree(task);
}

void BalloonInit(Task* task) {
    task->work->mode = 0;
    task->exec = BalloonExec;
    BalloonExec(task);
}

void DashPanelInit(Task* task) {
    ColliInit(task, &PanelShape, 1, 4);
    // The cooldown shares its field with a placement value; starting from 0 lets the first contact
    // sound at once.
    task->work->scale.z = 0.0f;
    task->display = PanelDraw;
    task->exec = DashPanelExec;
}

void JumpPanelInit(Task* task) {
    ColliInit(task, &PanelShape, 1, 4);
    task->work->scale.z = 0.0f;
    task->display = JumpPanelDraw;
    task->exec = JumpPanelExec;
}

// ---- Posters, airships and course lines ----

namespace {

void PosterDisplay(Task* task) {
    if (KartTooFarFromCamera(PositionOf(task))) return;
    PosterPictureSet(static_cast<int>(task->work->scale.x));
    if (CartCourseTexList) kwSetTextureList(CartCourseTexList);
    DrawNamed("object_poster_body_body", task->work, 1.0f);
}

void AirshipDisplay(Task* task) {
    if (KartTooFarFromCamera(PositionOf(task))) return;
    DrawNamed(task->work->scale.x >= 1.0f ? "object_cartobj_balloon_soap_balloon_soap"
                                          : "object_cartobj_balloon_ring_balloon_ring",
              task->work, 1.0f);
}

void CourseLineDisplay(Task* task) {
    if (KartTooFarFromCamera(PositionOf(task))) return;
    // The lift goes into a copy, because adding it to the real work would raise the line by 0.2 at
    // each draw.
    TaskWork at = *task->work;
    at.position.y += 0.2f;
    DrawNamed("object_cart_obj_line_line", &at, 1.0f);
}

} // namespace

// GameRand values of 0 to 32767 scale to less than 4, so the cut gives 0 to 3, the range
// PosterDraw accepts.
int PosterPictureDraw() { return static_cast<int>(static_cast<float>(GameRand()) / 32768.0f * 4.0f); }

void PosterDraw(const CoursePosterPlacement& at, int picture) {
    KwObject* object = DataDllLookupBasicObject("object_poster_body_body");
    if (!object || picture < 0 || picture > 3) return;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, at.x, at.y, at.z);
    kwRotateMatrixY(m, at.yaw);
    PosterPictureSet(picture);
    if (CartCourseTexList) kwSetTextureList(CartCourseTexList);
    CartDrawBasicTree(object);
    kwPopMatrixStack();
}

void PosterInit(Task* task) {
    if (!Near(task)) return;
    // The picture is drawn once and kept in scale x, so it stays the same while the display writes
    // it into the shared poster model each time.
    task->work->scale.x = static_cast<float>(PosterPictureDraw());
    task->display = PosterDisplay;
    task->exec = EmptyFunc;
}

void AirshipInit(Task* task) {
    if (!Near(task)) return;
    task->display = AirshipDisplay;
    task->exec = EmptyFunc;
}

void HiddenMarkerInit(Task* task) {
    if (!Near(task)) return;
    task->work->scale = {1.0f, 1.0f, 1.0f};
    task->display = CourseLineDisplay;
    task->exec = EmptyFunc;
}

// ---- Material tags and the gate's panels ----

int MaterialTagSet(const DataMaterialTagRow* table, const KwObject* model, std::uint32_t tag, int texture) {
    // Gives this model's materials that carry the tag a new texture index and returns how many
    // were set. The table ends at a row with a null object. The change stays in the shared model
    // until another call replaces it.
    if (!table || !model) return 0;
    int changed = 0;
    for (const DataMaterialTagRow* row = table; row->object; ++row) {
        if (row->object != model) continue;
        for (std::uint32_t i = 0; i < row->count; ++i) {
            const DataMaterialTag& entry = row->entries[i];
            if (entry.tag != tag || !entry.node || entry.node->form != KwModelForm::Basic || !entry.node->model) continue;
            auto* basic = static_cast<KwBasicModel*>(entry.node->model);
            // An index past the node's materials names nothing.
            if (!basic->materials || entry.material >= basic->materialCount) continue;
            std::uint32_t& field = basic->materials[entry.material].texture;
            // Replaces the index bits and keeps the other bits of the word.
            field = (field & ~kKwBasicTextureIndexMask) | (static_cast<std::uint32_t>(texture) & kKwBasicTextureIndexMask);
            ++changed;
        }
    }
    return changed;
}

namespace {
// The texture coordinates a scrolled mesh set held before its first scroll.
struct UvScrollBase {
    // Points into model data that is not owned here, so the records must be restored or forgotten
    // before that data goes.
    KwBasicMeshSet* set;
    std::vector<KwBasicUv> base;
};
std::vector<UvScrollBase> UvScrollBases;

// The per-index entries of a mesh set (its texture coordinates' count).
std::uint32_t MeshSetEntries(const KwBasicMeshSet& set) {
    // The last polygon's end is the count: one that starts at 4 with 3 entries gives 7. No
    // polygons give 0.
    std::uint32_t entries = 0;
    kwForEachBasicPolygon(set, [&](const KwBasicPolygon& p) {
        entries = p.first + p.count;
        return true;
    });
    return entries;
}

// Copies the coordinates at the first request, so that request must come before they are scrolled.
// The result points into UvScrollBases and may become invalid when a later call adds a record; use
// it at once.
const std::vector<KwBasicUv>* UvBaseOf(KwBasicMeshSet& set) {
    for (const UvScrollBase& b : UvScrollBases)
        if (b.set == &set) return &b.base;
    const std::uint32_t n = MeshSetEntries(set);
    if (n == 0) return nullptr;
    UvScrollBases.push_back({&set, std::vector<KwBasicUv>(set.uvs, set.uvs + n)});
    return &UvScrollBases.back().base;
}
} // namespace

// Offsets are applied to the saved coordinates, so calls do not add up: a second call with 60
// leaves the plate at 60, not 120. A stored 32760 moved by 10 wraps to -32766. Returns the number
// of mesh sets moved.
int MaterialUvScroll(const DataMaterialTagRow* table, const KwObject* model, int u, int v) {
    if (!table || !model) return 0;
    int moved = 0;
    for (const DataMaterialTagRow* row = table; row->object; ++row) {
        if (row->object != model) continue;
        for (std::uint32_t i = 0; i < row->count; ++i) {
            const DataMaterialTag& entry = row->entries[i];
            if (entry.tag != MaterialTagUv || !entry.node || entry.node->form != KwModelForm::Basic ||
                !entry.node->model)
                continue;
            auto* basic = static_cast<KwBasicModel*>(entry.node->model);
            for (std::uint16_t s = 0; basic->meshSets && s < basic->meshSetCount; ++s) {
                KwBasicMeshSet& set = basic->meshSets[s];
                if ((set.kindMaterial & kKwBasicMaterialMask) != entry.material || !set.uvs) continue;
                const std::vector<KwBasicUv>* base = UvBaseOf(set);
                if (!base) continue;
                // The coordinates are 16-bit: a long scroll wraps round as the stored words do.
                for (std::size_t k = 0; k < base->size(); ++k)
                    set.uvs[k] = {static_cast<std::int16_t>(static_cast<std::uint16_t>((*base)[k].u + u)),
                                  static_cast<std::int16_t>(static_cast<std::uint16_t>((*base)[k].v + v))};
                ++moved;
            }
        }
    }
    return moved;
}

void MaterialUvScrollForget() {
    UvScrollBases.clear();
    UvScrollBases.shrink_to_fit();
}

// Writes through the kept pointers, so the models must still be loaded. The records are then
// dropped, and the next scroll saves anew.
void MaterialUvScrollRestore() {
    for (UvScrollBase& b : UvScrollBases)
        for (std::size_t k = 0; k < b.base.size(); ++k) b.set->uvs[k] = b.base[k];
    MaterialUvScrollForget();
}

// Finds the node whose child link (mode 0) or sibling link (other modes) is the given node. The
// walk stops after 4096 nodes, so a looped tree still ends, and links that do not fit the stack of
// 64 are left out. The node must not be null, as null would match the first empty link.
KwObject* NodeFindParent(int mode, KwObject* tree, const KwObject* node) {
    constexpr int Limit = 4096;
    KwObject* stack[64];
    int depth = 0, visited = 0;
    if (tree) stack[depth++] = tree;
    while (depth > 0 && ++visited <= Limit) {
        KwObject* at = stack[--depth];
        if ((mode == 0 ? at->child : at->sibling) == node) return at;
        if (at->sibling && depth < 64) stack[depth++] = at->sibling;
        if (at->child && depth < 64) stack[depth++] = at->child;
    }
    return nullptr;
}

namespace {
// Where the gate hangs its panel: the node whose child, or else whose sibling,
// the start panel was when the gate was prepared.
struct GatePanelPlaces {
    KwObject* gate = nullptr;
    KwObject* start = nullptr;
    KwObject* parent = nullptr;
    KwObject* before = nullptr;
};
GatePanelPlaces GatePlaces;

const DataMaterialTagRow* CourseTags() { return DataDllLookupMaterialTags("PlistTblData"); }
} // namespace

void GateModelsPrepare() {
    KwObject* gate = DataDllLookupBasicObject("object_gate_gate_gate");
    KwObject* start = DataDllLookupBasicObject("object_gate_gate_start_p");
    // A repeat call for the same gate must do nothing: another panel may be hanging by then, and
    // the search for the start panel would miss it.
    if (!gate || !start || GatePlaces.gate == gate) return;
    GatePlaces = {gate, start, NodeFindParent(0, gate, start), NodeFindParent(1, gate, start)};
    for (const char* name : {"object_gate_chack_p_chack_p", "object_gate_goal_p_goal_p"}) {
        KwObject* panel = DataDllLookupBasicObject(name);
        if (!panel || panel == start) continue;
        // With the start panel's own links, a panel swapped into its place keeps the rest of the
        // tree attached.
        panel->child = start->child;
        panel->sibling = start->sibling;
    }
}

void GateSignPanelSet(KwObject* node) {
    if (!node || !GatePlaces.gate) return;
    // The child link goes first; with neither place found the tree stays as it is.
    if (GatePlaces.parent) GatePlaces.parent->child = node;
    else if (GatePlaces.before) GatePlaces.before->sibling = node;
}

void GateModelsRestore() {
    // The start panel goes back before the places are cleared, since GateSignPanelSet needs them.
    if (GatePlaces.gate) GateSignPanelSet(GatePlaces.start);
    GatePlaces = {};
}

void GateSignShow(int sign, std::uint32_t timer) {
    const DataMaterialTagRow* tags = CourseTags();
    KwObject* gate = DataDllLookupBasicObject("object_gate_gate_gate");
    if (!gate) return;
    if (sign >= 0 && sign <= 3) {
        GateSignPanelSet(GatePlaces.start);
        MaterialTagSet(tags, gate, 0x49, sign == 3 ? 0x49 : 0x45);
        // Signs 0, 1 and 2 give textures 0x48, 0x47 and 0x46; sign 3 gives 0x0F on both lamp tags
        // and lights the plate.
        MaterialTagSet(tags, gate, 0x48, sign == 3 ? 0x0F : 0x48 - sign);
        MaterialTagSet(tags, gate, 0x29, sign == 3 ? 0x0F : 0x29);
        return;
    }
    // Bit 3 of the timer swaps the lamps every eight steps: 0 to 7 give 0x0E and 8 to 15 give
    // 0x0D.
    const int lamp = (timer & 8u) ? 0x0D : 0x0E;
    MaterialTagSet(tags, gate, 0x48, lamp);
    MaterialTagSet(tags, gate, 0x29, lamp);
    KwObject* panel =
        DataDllLookupBasicObject(sign <= 5 ? "object_gate_chack_p_chack_p" : "object_gate_goal_p_goal_p");
    if (!panel) return;
    GateSignPanelSet(panel);
    MaterialTagSet(tags, panel, 0x49, (sign & 1) ? 0x49 : 0x45);
}

int PosterPictureTexture(int picture) {
    static constexpr int Textures[4] = {12, 39, 67, 68};
    return picture >= 0 && picture < 4 ? Textures[picture] : Textures[0];
}

void PosterPictureSet(int picture) {
    if (KwObject* poster = DataDllLookupBasicObject("object_poster_body_body"))
        MaterialTagSet(CourseTags(), poster, 0x27, PosterPictureTexture(picture));
}

void GateVoice(int gate) {
    static constexpr std::int32_t pairs[6][2] = {{1794, -1}, {1795, 1796}, {1797, -1},
                                                 {1801, -1}, {1802, 1803}, {1804, -1}};
    // Variant 1 uses the last three rows and the other courses the first three. Gate 1 gives row 4
    // and voice 1802 on variant 1, and row 1 and voice 1795 elsewhere.
    const int index = CartVariant == 1 ? gate + 3 : gate;
    // A course has voices for its first three gates only.
    if (gate < 0 || gate > 2 || index < 0 || index > 5) return;
    VoiceRequest(2, pairs[index][0]);
}
