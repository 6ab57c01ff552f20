// The scene player: finds the cut holding the clock, poses the camera from the
// cut's camera motion, applies the event lights and draws scene 0 and the cut
// layer by layer, each entry in the draw mode its motions and flags choose;
// then the attachments caught at their owners' nodes, the lens flare and the
// sprite particles. The fade overlay covers the whole back buffer.
#include "src/Event/EventInternal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwObjectTree.h"
#include "graphics/kw/KwRenderer.h"
#include "src/Camera/Camera.h"
#include "src/Kwutil/KwCamera.h"
#include "src/Kwutil/KwGeometry.h"
#include "src/Kwutil/KwMotion.h"
#include "src/Kwutil/KwDeformer.h"
#include "src/Kwutil/KwPrimitives.h"
#include "src/OBJECT/StageZones.h"
#include "src/land/Land.h"
#include "graphics/kw/KwTargetTex.h"
#include "graphics/kw/KwViewport.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/score/Score.h"
#include "src/task/Task.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The cut's motion sequence: which pair plays, at which frame, and whether it is running.
// EventSceneSelect moves it on and EventSequenceDraw shows it; index -1 marks a sequence that has
// ended without looping.
EventSequenceState EventSeq = {0, 0.0f, 0};
std::int32_t EventSceneCurrent = 1;
// The cut of the previous select. A difference from EventSceneCurrent restarts the motion
// sequence.
std::int32_t EventScenePrevious = 1;
float EventSceneFrame = 0.0f;

namespace {

// Upgrade flags deciding the attachments (−1 never, −2 always).
constexpr int EventAttachmentConditions[EventAttachmentCount] = {0,  3,  4,  2,  16, 18, 10, 10, 12,
                                                                 12, 11, 13, 25, 26, 27, -2, -2, -2};

// The matrices of an attachment's two nodes as they were drawn this frame. A matrix counts only
// while its caught flag is set, and EventDisplay clears them all before drawing.
struct EventAttachmentCaught {
    KwMatrix matrix[2];
    std::uint8_t caught[2];
};
EventAttachmentCaught EventCaught[EventAttachmentCount];

bool EventUpgradeCondition(int condition) {
    if (condition == -2) return true;
    if (condition < 0 || condition >= 30) return false;
    return PersistentState[condition] != 0;
}

// lastScene is itself a valid index, so a file with lastScene 3 has scenes 0 to 3. Without a
// loaded file, or with an index outside that range, the result is null, which callers must test.
EventScene* EventSceneAt(int index) {
    EventSceneFile* file = EventSceneFileOf();
    if (!file || index < 0 || index > file->lastScene) return nullptr;
    return &file->scenes[index];
}

KwCamera EventKwCamera() {
    const EventCamera& c = EventCameraRecord;
    KwCamera k{};
    k.position = {c.position[0], c.position[1], c.position[2]};
    k.direction = {c.direction[0], c.direction[1], c.direction[2]};
    k.roll = c.roll;
    k.viewAngle = c.fieldOfView;
    k.nearClip = c.nearZ;
    k.farClip = c.farZ;
    return k;
}

// The camera motion the view follows, or null when the cut has none.
const KwMotion* EventCameraMotion() {
    const EventScene* scene = EventSceneAt(EventSceneCurrent);
    if (!scene || scene->cameraMotionCount <= 0) {
        // Scene 0 holds the cameras of events built with one cut.
        scene = EventSceneAt(0);
        if (!scene || scene->cameraMotionCount <= 0) return nullptr;
    }
    // The camera switch is only ever counted up elsewhere, so it wraps here: with 3 motions, a
    // switch of 3 becomes 0. The correction is stored, and calling this function can therefore
    // change the switch.
    if (EventCameraSwitch < 0 || EventCameraSwitch >= scene->cameraMotionCount) EventCameraSwitch = 0;
    return scene->cameraMotions[EventCameraSwitch].motion;
}

void EventCameraUpdate() {
    const KwMotion* motion = EventCameraMotion();
    const KwCamera defaults = EventKwCamera();
    if (!motion) {
        // No camera motion: the view stays at the event camera's defaults.
        static int warned = -1;
        // Remembers the event it last warned about, so the message appears once and not on every
        // frame.
        if (EventLoaded && warned != EventLoaded->event) {
            warned = EventLoaded->event;
            RuntimeDiagnostic("event %d: cut %d has no camera motion; the view stays at its start\n",
                              EventLoaded->event, EventSceneCurrent);
        }
        kwSetViewFromCamera(&defaults);
        return;
    }
    kwSetViewFromCameraMotion(&defaults, motion, EventSceneFrame);
    float position[3], direction[3];
    std::int32_t roll = 0, angle = 0;
    // The call above sets the drawing view. The motion is evaluated a second time to get plain
    // numbers, because CameraViews[0] has to hold the same camera for code that reads the view
    // from there.
    kwEvaluateCameraMotion(motion, EventSceneFrame, position, direction, &roll, &angle, &defaults);
    if (CameraView* view = CameraViews[0]) {
        view->pos = {position[0], position[1], position[2]};
        view->dir = {direction[0], direction[1], direction[2]};
        // The target is one direction vector ahead of the position, so it gives the line of sight
        // and not the distance to a subject.
        view->target = {position[0] + direction[0], position[1] + direction[1], position[2] + direction[2]};
        CameraDirToAngles(view->dir, &view->ang[0], &view->ang[1]);
    }
}

// Sets both event lights and the ambient colour from the timeline's light records. It has to
// follow EventCameraUpdate, because light 0 is moved by the matrix current at that time.
void EventLightsApply() {
    // Event lights 0 and 1 are the library's first two directional lights.
    static const float kinds[kKwLightKindParameters] = {0.0f, 0.0f, 1.0f, 90.0f, 4.0f, 0.0f, -3.0f};
    for (int t = 0; t < 2; ++t) {
        const EventLightRecord& r = EventTl.lights[t];
        KwVector d = {r.direction[0], r.direction[1], r.direction[2]};
        const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // A zero direction is left as it is, which avoids a division by zero.
        if (length > 0.0f) d = {d.x / length, d.y / length, d.z / length};
        kwSetLightColor(t, r.colour[0], r.colour[1], r.colour[2]);
        if (t == 0) kwSetLightKindParameters(0, kinds);
        kwSetLightVector(t, d.x, d.y, d.z);
        // The light sits far away on the side it comes from; light 0 in view
        // space, light 1 as stored.
        const KwVector far = {d.x * -100000.0f, d.y * -100000.0f, d.z * -100000.0f};
        KwVector position = far;
        if (t == 0) kwApplyCurrentMatrixToPoint(&far, &position);
        if (KwLightRecord* record = kwLightTable().records[t]) {
            float* at = record->f + KwLightRecord::kPosition;
            at[0] = position.x;
            at[1] = position.y;
            at[2] = position.z;
        }
        // Light 0 sets bit 0x1 and light 1 bit 0x2; the other bits of the mask are kept.
        kwLightTable().mask |= 1u << t;
        kwApplyLight(t);
    }
    const EventLightRecord& r0 = EventTl.lights[0];
    // Only light 0 gives the ambient colour, limited to 1 per channel: intensity 0.5 with ambient
    // 0.5 gives 0.3, while 1.0 with 0.9 gives 1.08 and is cut to 1.
    kwSetAmbientColor(std::min(1.0f, r0.intensity * r0.ambient[0] * 1.2f),
                      std::min(1.0f, r0.intensity * r0.ambient[1] * 1.2f),
                      std::min(1.0f, r0.intensity * r0.ambient[2] * 1.2f));
}

// Node hook that runs while an owner's tree is drawn, when the current matrix is the node's own.
// It looks through the whole table without stopping, because several attachments may share one
// node.
void EventAttachmentCapture(KwObject* node) {
    EventSceneFile* file = EventSceneFileOf();
    if (!file || !file->attachments) return;
    for (int i = 0; i < EventAttachmentCount; ++i) {
        const EventAttachment& a = file->attachments[i];
        if (a.nodeA == node) {
            kwCopyMatrix(&EventCaught[i].matrix[0], kwGetCurrentMatrix());
            EventCaught[i].caught[0] = 1;
        }
        if (a.nodeB == node) {
            kwCopyMatrix(&EventCaught[i].matrix[1], kwGetCurrentMatrix());
            EventCaught[i].caught[1] = 1;
        }
    }
}

// Tells whether a tree owns an attachment, so that EventSceneDraw sets the capture hook only for
// the trees that need it.
bool EventIsAttachmentOwner(const KwObject* tree) {
    EventSceneFile* file = EventSceneFileOf();
    if (!file || !file->attachments || !tree) return false;
    for (int i = 0; i < EventAttachmentCount; ++i)
        if (file->attachments[i].owner == tree) return true;
    return false;
}

// Draws the attachment models at the matrices caught from their owners, so it must run after every
// layer has been drawn. An attachment whose node was not drawn this frame is left out.
void EventAttachmentsDraw() {
    EventSceneFile* file = EventSceneFileOf();
    if (!file || !file->attachments) return;
    for (int i = 0; i < EventAttachmentCount; ++i) {
        if (!EventUpgradeCondition(EventAttachmentConditions[i])) continue;
        KwObject* models[2] = {file->attachments[i].modelA, file->attachments[i].modelB};
        for (int k = 0; k < 2; ++k) {
            if (!EventCaught[i].caught[k] || !models[k]) continue;
            kwPushMatrixStack();
            // The caught matrix replaces the current one instead of multiplying it, since it
            // already holds the view and the whole chain of parents.
            kwCopyMatrix(kwGetCurrentMatrix(), &EventCaught[i].matrix[k]);
            // The model's own offset and angles are zeroed in the loaded tree, so that it sits
            // exactly on the node.
            models[k]->position = {0.0f, 0.0f, 0.0f};
            models[k]->angles[0] = models[k]->angles[1] = models[k]->angles[2] = 0;
            kwResetChunkDrawState();
            kwWalkObjectTree(models[k], kwDrawChunkModel);
            kwPopMatrixStack();
        }
    }
}

void EventPlainTreeDraw(const EventSceneEntry& entry) {
    if (entry.object) kwDrawChunkObject(entry.object);
    else if (entry.gcObject) kwDrawGcObject(entry.gcObject);
}

// Where an entry stands this frame: its motion's root at the scene frame, or
// its stored position when it has no posed motion.
KwVector EventEntryPosition(const EventSceneEntry& entry) {
    float e[3] = {entry.position[0], entry.position[1], entry.position[2]};
    // EventMotionRootPosition zeroes its output even when it fails, so the stored position has to
    // be copied in again.
    if (!EventMotionRootPosition(entry.motion.motion, EventSceneFrame, e))
        std::memcpy(e, entry.position, sizeof e);
    return {e[0], e[1], e[2]};
}

// The point lights that reach the entry where it stands (modes 6 and 7).
void EventEntryLightsBegin(const EventSceneEntry& entry) {
    const KwVector at = EventEntryPosition(entry);
    const auto* model = entry.object ? static_cast<const KwModel*>(kwNodeConsoleModel(entry.object)) : nullptr;
    const float radius = model && model->radius > 0.0f ? model->radius : 100.0f;
    PointLightPick(&at, radius);
    const KwAngles angles = {0, 0, 0};
    PointLightApply(&at, &angles);
}

} // namespace

// The chunk drawer's switches some entries draw with (flag 0x1 or 0x200):
// pixel-shader mode 3 for environment-mapped strips, and forced blending.
EventChunkSwitchSet EventChunkSwitchesFor(int event, int scene, int entry, int mode, std::uint32_t flags) {
    EventChunkSwitchSet set{};
    // 0x201 covers flags 0x1 and 0x200: either one lets the table below apply. For example, event
    // 131, scene 4, entry 4 in mode 2 gets shader mode 3, while entry 3 of that scene gets
    // nothing.
    if (!(flags & 0x201u)) return set;
    if (mode == 1) set.shaderMode3 = event == 200 || event == 131 || event == 22;
    if (mode == 2) {
        set.blend = event == 207 && ((scene == 7 && entry == 3) || (scene == 9 && entry == 2));
        set.shaderMode3 = event == 131 && entry == 4 && (scene == 4 || scene == 5);
    }
    return set;
}

namespace {

// Draws one entry in the mode EventEntryDrawMode chose. Mode 1 is a plain tree, 4 the same without
// fog, 2 a motion and 3 a motion with shapes; 6 and 7 are 2 and 3 with point lights. Other modes
// draw nothing.
void EventEntryDraw(const EventSceneEntry& entry, int mode, EventChunkSwitchSet switches = {}) {
    // Both switches are global, so they are saved here and put back at the end; otherwise every
    // later entry would draw with them.
    const std::int32_t savedShader = EventEnvMapSwitch;
    const std::uint8_t savedBlend = kwChunkForceBlend;
    if (switches.shaderMode3) EventEnvMapSwitch = 1;
    if (switches.blend) kwChunkForceBlend = 1;
    switch (mode) {
    case 1: EventPlainTreeDraw(entry); break;
    case 4: {
        // The fog switch is put back to what it was, not simply turned on, so a scene without fog
        // stays without it.
        const std::int8_t enable = kwFogSettings().enable;
        kwFogSettings().enable = 0;
        kwRefreshFog();
        EventPlainTreeDraw(entry);
        kwFogSettings().enable = enable;
        kwRefreshFog();
        break;
    }
    // Falls through on purpose: the lights are set first, then the entry draws like mode 2. Mode 7
    // does the same with mode 3.
    case 6: EventEntryLightsBegin(entry); [[fallthrough]];
    case 2: kwDrawMotion(entry.motion.motion, entry.object, EventSceneFrame); break;
    case 7: EventEntryLightsBegin(entry); [[fallthrough]];
    case 3:
        kwDrawShapeMotion(entry.motion.motion, entry.object, entry.shapeMotion.motion, EventSceneFrame,
                          kwDrawChunkModel, 1);
        break;
    default: break;
    }
    if (mode == 6 || mode == 7) PointLightEnd();
    EventEnvMapSwitch = savedShader;
    kwChunkForceBlend = savedBlend;
}

// ---- Shades ------------------------------------------------------------------------------

// A shade caster's texture, seen from above, and the projection that lays it
// on the ground. The library's render targets are 512 x 512 whatever size is
// asked for; the caster is drawn into its 256 x 256 corner.
struct EventShadeSlot {
    KwTexDesc texture{};
    KwMatrix projection{};
};
// Filled from the front on each frame; EventShadeCount tells how many slots are in use and is also
// the next free one.
EventShadeSlot EventShades[EventShadeSlotCount];
int EventShadeCount = 0;

// Draws an entry's shade object into the next free slot's texture, seen from above, and hands the
// texture to the point lights as a shade. Entries beyond the last slot cast none.
void EventShadeCast(const EventSceneEntry& entry) {
    if (!entry.shadeObject || EventShadeCount >= EventShadeSlotCount) return;
    const int mode = EventEntryDrawMode(entry);
    // Entries drawn as nothing cast nothing.
    if (mode == 0 || mode == 9) return;
    EventShadeSlot& slot = EventShades[EventShadeCount];
    if (!slot.texture.texture) return;
    ++EventShadeCount;
    KwVector at = {entry.shadeObject->position.x, entry.shadeObject->position.y, entry.shadeObject->position.z};
    // A motion decides where the entry stands, so the shade object's stored position serves only
    // for the modes without one, 1 and 4.
    if (mode != 1 && mode != 4) at = EventEntryPosition(entry);
    ShadeTextureRender(256, &at, &slot.projection, nullptr, nullptr, slot.texture.texture);
    // The shade object follows the same motion at the same frame as the visible entry, so the
    // shade keeps its pose.
    switch (mode) {
    case 2:
    case 6: kwDrawMotion(entry.motion.motion, entry.shadeObject, EventSceneFrame); break;
    case 3:
    case 7:
        kwDrawShapeMotion(entry.motion.motion, entry.shadeObject, entry.shapeMotion.motion, EventSceneFrame,
                          kwDrawChunkModel, 1);
        break;
    default: kwDrawChunkObject(entry.shadeObject); break;
    }
    kwEndRenderToTexture();
    kwPopMatrixStack();
    PointLightAdd(&at, 1, 50.0f, &slot.texture, 0, &slot.projection);
}

// ---- Deformers ---------------------------------------------------------------------------

// The deformers roll from each node as it was: the node itself draws the
// rolled copy, so the source is a node of our own keeping the original model.
VertexDeformerWork* EventDeformers[2] = {};
KwObject EventDeformSources[2] = {};
KwObject* EventDeformedNodes[2] = {};
// Lets the destructor of EventResources tell whether the file it is about to drop is the one whose
// nodes are deformed.
const EventSceneFile* EventDeformedFile = nullptr;  // whose nodes they are

// The reflections of the entries flagged 0x80 in the scene file's mirror
// planes (each plane's point the average of its corners, its normal across
// two edges), at the plane's strength.
void EventMirrorPass(int sceneIndex) {
    EventSceneFile* file = EventSceneFileOf();
    EventScene* scene = EventSceneAt(sceneIndex);
    if (!file || !scene || !file->mirror || !file->mirror->planes) return;
    const EventMirrorSet& set = *file->mirror;
    // The local plane array has a fixed size, so planes beyond the limit are ignored.
    const int planes = std::min(set.planeCount, EventMirrorPlaneLimit);
    KwPlane plane[EventMirrorPlaneLimit];
    for (int p = 0; p < planes; ++p) {
        // Twelve numbers, four corners of x, y, z. Corners (0,0,0), (10,0,0), (0,0,10), (10,0,10)
        // give the point (5,0,5) and edges (10,0,0) and (0,0,10), whose cross product (0,-100,0)
        // becomes the normal (0,-1,0). The order of the corners thus decides which way the normal
        // points.
        const float* c = set.planes[p];
        plane[p].point = {(c[0] + c[3] + c[6] + c[9]) / 4.0f, (c[1] + c[4] + c[7] + c[10]) / 4.0f,
                          (c[2] + c[5] + c[8] + c[11]) / 4.0f};
        const float a[3] = {c[3] - c[0], c[4] - c[1], c[5] - c[2]};
        const float b[3] = {c[6] - c[0], c[7] - c[1], c[8] - c[2]};
        float n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
        const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (length > 0.0f)
            for (float& v : n) v /= length;
        plane[p].normal = {n[0], n[1], n[2]};
    }
    for (int i = 0; i < scene->entryCount; ++i) {
        const EventSceneEntry& entry = scene->entries[i];
        if (!(entry.flags & 0x80) || !entry.object) continue;
        const int mode = EventEntryDrawMode(entry);
        if (mode == 0 || mode == 4 || mode == 9) continue;
        for (int p = 0; p < planes; ++p) {
            // Each plane gets its own push and pop, so one reflection is not mirrored again by the
            // next plane.
            kwPushMatrixStack();
            kwMirrorCurrentMatrix(&plane[p]);
            EventColourOffsetSet(set.strength[p]);
            SetDrawControlFlags(0x80000000u);
            if (mode == 1) {
                // Mode 1 walks the tree directly with a fresh chunk state, while the posed modes
                // go through EventEntryDraw.
                kwResetChunkDrawState();
                kwWalkObjectTree(entry.object, kwDrawChunkModel);
            } else {
                EventEntryDraw(entry, mode);
            }
            EventColourOffsetRestore();
            kwPopMatrixStack();
        }
    }
}

// Draws the current pair of the cut's sequence at the sequence's own frame, which runs apart from
// the scene frame.
void EventSequenceDraw() {
    EventMotionSequence* seq = EventCurrentSequence();
    if (!seq || seq->pairCount < 1 || !seq->object) return;
    // A sequence that ended without looping shows nothing.
    if (EventSeq.index < 0 || EventSeq.index >= seq->pairCount) return;
    const EventMotionPair& pair = seq->pairs[EventSeq.index];
    if (!pair.body.motion) return;
    if (pair.shape.motion)
        kwDrawShapeMotion(pair.body.motion, seq->object, pair.shape.motion, EventSeq.frame, kwDrawChunkModel, 1);
    else
        kwDrawMotion(pair.body.motion, seq->object, EventSeq.frame);
}

// Walks one scene's entries for one layer. With shade set it only casts shades and draws nothing
// on the screen.
void EventSceneDraw(int sceneIndex, int layer, bool shade = false) {
    EventScene* scene = EventSceneAt(sceneIndex);
    if (!scene) return;
    SetDrawControlFlags(0x2400);
    for (int i = 0; i < scene->entryCount; ++i) {
        const EventSceneEntry& entry = scene->entries[i];
        if (entry.layer != layer) continue;
        // One entry, number 8 in cut 1 of event 24, is left out of both the picture and the
        // shades.
        if (EventCurrent == 24 && sceneIndex == 1 && i == 8) continue;
        if (shade) {
            EventShadeCast(entry);
            continue;
        }
        if (EventIsAttachmentOwner(entry.object)) kwSetNodeHook(EventAttachmentCapture);
        const int mode = EventEntryDrawMode(entry);
        if (mode >= 1 && mode <= 9) {
            kwPushMatrixStack();
            EventEntryDraw(entry, mode, EventChunkSwitchesFor(EventCurrent, sceneIndex, i, mode, entry.flags));
            kwPopMatrixStack();
        }
        // Removed after each entry, so that trees which own no attachment are drawn without the
        // capture.
        kwSetNodeHook(nullptr);
    }
    if (layer == 0 && !shade) EventSequenceDraw();
    ClearDrawControlFlags(0x2400);
}

// The siblings of the node passed in are hidden too, not only its children, so callers must pass
// the head of a chain they want gone as a whole. The recursion stops 64 levels down.
void EventObjectTreeHide(KwObject* node, int depth = 0) {
    // A node, its sibling chain and all their children.
    for (; node && depth < 64; node = node->sibling) {
        node->flags |= kKwObjectHidden;
        EventObjectTreeHide(node->child, depth + 1);
    }
}

// The gate shared by the three draw passes. State 4 is not shut out, so the frame on which play
// ends is still drawn, as EventFrame calls TaskDisplayAll after the updates.
bool EventDrawsNow() {
    return EventLoaded && !PauseOwner && EventPlayerState != 2 && EventPlayerState != 7 && !EventMovieRunning;
}

} // namespace

EventSceneFile* EventSceneFileOf() { return EventLoaded ? EventLoaded->scene.file : nullptr; }

EventMotionSequence* EventCurrentSequence() {
    EventScene* scene = EventSceneAt(EventSceneCurrent);
    return scene ? scene->sequence : nullptr;
}

// Turns the event clock into a cut number and a frame within that cut. Cuts count from 1 and
// follow one another; scene 0 is not one of them unless the file has nothing else.
void EventSceneFind(const EventSceneFile& file, float clock, std::int32_t* scene, float* frame) {
    float start = 0.0f;
    int current = 1;
    // A file whose last index is 0 has no cuts: the clock plays in scene 0.
    const int last = std::max(file.lastScene, 0);
    if (last == 0) {
        *scene = 0;
        *frame = std::max(0.0f, clock);
        return;
    }
    for (int k = 1;; ++k) {
        current = k;
        // With cuts of 100 and 50 frames, clock 99 is still cut 1, frame 99, and clock 120 is cut
        // 2, frame 20. The last cut's length is not tested, so a clock beyond the end stays in it.
        if (k >= last || clock <= start + static_cast<float>(file.scenes[k].frameCount) - 1.0f) break;
        start += static_cast<float>(file.scenes[k].frameCount);
        current = k + 1;
        // A clock between two cuts, such as 99.5 when the next starts at 100, already belongs to
        // the next one. Its frame would be -0.5 and is raised to 0 below.
        if (!(start < clock)) break;
    }
    *scene = current;
    *frame = std::max(0.0f, clock - start);
}

// Brings the cut and its frame up to the event clock, then moves the cut's motion sequence. It
// advances the sequence by one speed step on every call, so it belongs once in each update.
void EventSceneSelect() {
    EventSceneFile* file = EventSceneFileOf();
    if (!file) return;
    EventSceneFind(*file, EventFrameClock.clock, &EventSceneCurrent, &EventSceneFrame);
    if (EventSceneCurrent != EventScenePrevious) EventSeq = {0, 0.0f, 0};
    EventScenePrevious = EventSceneCurrent;
    EventMotionSequence* seq = EventCurrentSequence();
    if (!seq || !EventSeq.running || seq->pairCount < 1) return;
    if (EventSeq.index < 0 || EventSeq.index >= seq->pairCount) {
        EventSeq.running = 0;
        return;
    }
    EventSeq.frame += EventFrameClock.speed;
    const KwMotion* body = seq->pairs[EventSeq.index].body.motion;
    const float frames = body ? static_cast<float>(body->frameCount) : 0.0f;
    if (EventSeq.frame >= frames) {
        ++EventSeq.index;
        EventSeq.frame = 0.0f;
        // The sequence stops after each pair and waits to be set running again. With 2 pairs the
        // index goes 0, 1 and then back to 0 when looping, or to -1 when not.
        EventSeq.running = 0;
        if (EventSeq.index >= seq->pairCount) EventSeq.index = seq->loop ? 0 : -1;
    }
}

float EventScreenAspect() { return huddraw::ScreenWidth() / std::max(1.0f, huddraw::ScreenHeight()); }

// How much wider than 4:3 the screen is: 1.0 at 640 x 480 and about 1.333 at 1920 x 1080. The
// height is held at 1 or more so that the division cannot be by zero.
float EventWideFactor() { return (huddraw::ScreenWidth() / 640.0f) / (std::max(1.0f, huddraw::ScreenHeight()) / 480.0f); }

// Writes the position of the motion's root to out and returns 1. Without usable motion data it
// returns 0 and leaves zeros in out, so a caller's earlier values are lost either way.
int EventMotionRootPosition(const KwMotion* motion, float frame, float* out) {
    out[0] = out[1] = out[2] = 0.0f;
    if (!motion || motion->frameCount == 0 || !motion->nodeData) return 0;
    const float last = static_cast<float>(motion->frameCount) - 1.0f;
    // The frame is kept between 0 and the last one, so a clock beyond a short motion holds its
    // final pose.
    kwPrepareMotion(motion, std::min(std::max(frame, 0.0f), last));
    KwObject node{};
    std::int32_t angles[3] = {};
    float quaternion[4] = {};
    float scale[3] = {1.0f, 1.0f, 1.0f};
    kwEvaluateMotionNode(&node, out, angles, quaternion, scale);
    return 1;
}

// Decides whether an entry at e is kept for a camera at p looking along v. It tests against points
// set back behind the camera, which widens the view so that large entries near its edge are not
// dropped too early.
bool EventCullKeeps(const float* p, const float* v, const float* e) {
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // Without a horizontal part of the direction the factor below would divide by zero, so a
    // camera looking straight up or down keeps everything.
    if (length == 0.0f || (v[0] == 0.0f && v[2] == 0.0f)) return true;
    const float d[3] = {v[0] / length, v[1] / length, v[2] / length};
    // 1 when the camera looks along z and 0 when it looks along x, so the first set-back shrinks
    // from 750 units to none as the view turns.
    const float k = std::fabs(d[2]) / std::sqrt(d[0] * d[0] + d[2] * d[2]);
    const float s[3] = {-d[2], 0.0f, d[0]};
    float q[3], r[3], t[3];
    for (int i = 0; i < 3; ++i) {
        // For a view along (0,0,-1), q lies 750 units behind the camera, r 1150 and t 3750. An
        // entry 800 units behind the camera is then also behind q and is dropped.
        q[i] = p[i] - 750.0f * k * d[i];
        r[i] = q[i] - 400.0f * d[i];
        t[i] = r[i] - 2600.0f * d[i];
    }
    const float eq = (e[0] - q[0]) * d[0] + (e[1] - q[1]) * d[1] + (e[2] - q[2]) * d[2];
    if (eq < 0.0f) return false;
    const float er[3] = {e[0] - r[0], e[1] - r[1], e[2] - r[2]};
    const float erLength = std::sqrt(er[0] * er[0] + er[1] * er[1] + er[2] * er[2]);
    if (erLength > 0.0f) {
        // 0.707 is the sine of 45 degrees, measured from r. In the same view, an entry level with
        // the camera and 1000 units to the side gives 1000 / 1524 = 0.66 and stays; at 2000 units
        // it gives 0.87 and goes.
        const float side = (er[0] * s[0] + er[1] * s[1] + er[2] * s[2]) / erLength;
        if (side < -0.707f || side > 0.707f) return false;
    }
    const float et[3] = {e[0] - t[0], e[1] - t[1], e[2] - t[2]};
    const float etLength = std::sqrt(et[0] * et[0] + et[1] * et[1] + et[2] * et[2]);
    if (etLength > 0.0f) {
        // The vertical test uses the world's y axis and does not follow the camera's tilt.
        const float up = et[1] / etLength;
        if (up < -0.707f || up > 0.707f) return false;
    }
    return true;
}

// Chooses how an entry is drawn, or 0 for not at all. The order of the tests matters: an unposed
// entry with flag 0x2 is settled as mode 4 before the culling, so it is not culled.
int EventEntryDrawMode(const EventSceneEntry& entry) {
    if (!entry.object && !entry.gcObject) return 0;
    const KwMotion* motion = entry.motion.motion;
    if (!motion && (entry.flags & 0x2)) return 4;
    // Only these two events cull their entries. They work the camera out anew from its motion,
    // with whole-numbered frames and positions for posed entries.
    if (EventCurrent == 360 || EventCurrent == 361) {
        const KwMotion* camera = EventCameraMotion();
        if (camera) {
            const KwCamera defaults = EventKwCamera();
            float p[3], v[3];
            std::int32_t roll = 0, angle = 0;
            kwEvaluateCameraMotion(camera, EventSceneFrame, p, v, &roll, &angle, &defaults);
            float e[3] = {entry.position[0], entry.position[1], entry.position[2]};
            if (motion && EventMotionRootPosition(motion, std::trunc(EventSceneFrame), e))
                for (float& c : e) c = std::trunc(c);
            else
                std::memcpy(e, entry.position, sizeof e);
            if (!EventCullKeeps(p, v, e)) return 0;
        }
    }
    if (!motion) return 1;
    if (!entry.object) return 1;  // a posed console-format tree draws as it stands
    if (entry.flags & 0x40) return 9;
    // Flag 0x200 turns point lights off, whatever the bits of 0x3C ask for: flags 0x4 give mode 6,
    // or 7 with a shape motion, while 0x204 gives 2 or 3.
    const bool lights = (entry.flags & 0x200) == 0 && (entry.flags & 0x3C) != 0;
    if (!entry.shapeMotion.motion) return lights ? 6 : 2;
    return lights ? 7 : 3;
}

// Counts through the textures and starts over: base 10 with period 4 at clock 6 gives 10 + 6 % 4 =
// 12. The period 0 test keeps the remainder from dividing by zero.
std::uint32_t EventTexAnimNumber(const EventTexAnim& anim, float clock) {
    if (anim.period == 0) return anim.baseTexture;
    const auto c = static_cast<std::uint32_t>(std::max(0.0f, clock));
    return anim.baseTexture + c % anim.period;
}

void EventTexAnimStep(float clock) {
    EventSceneFile* file = EventSceneFileOf();
    if (!file || !file->texAnim) return;
    const EventTexAnimTable& table = *file->texAnim;
    static int warned = -1;
    for (int a = 0; a < table.animCount; ++a) {
        const EventTexAnim& anim = table.anims[a];
        if (anim.period == 0 && EventLoaded && warned != EventLoaded->event) {
            warned = EventLoaded->event;
            RuntimeDiagnostic("event %d: texture animation %d has period 0; it shows its first texture\n",
                              EventLoaded->event, a);
        }
        const std::uint32_t number = EventTexAnimNumber(anim, clock);
        for (int g = 0; g < table.groupCount; ++g) {
            const EventTexGroup& group = table.groups[g];
            for (int r = 0; r < group.refCount; ++r) {
                EventTexRef* ref = group.refs[r];
                // The comparison uses the reference's recorded texture, not the field being
                // rewritten; the field changes from frame to frame and would soon stop matching.
                if (!ref || ref->texture != anim.baseTexture || !ref->field.list) continue;
                std::uint16_t& field = ref->field.list[ref->field.index];
                // The top two bits of the field are kept and only the lower 14 carry the texture
                // number: 0xC00A with number 12 becomes 0xC00C.
                field = static_cast<std::uint16_t>((field & 0xC000u) + (number & 0x3FFFu));
            }
        }
    }
}

// Hides the parts that do not fit the upgrades held. It only sets the hidden flag and never clears
// it, so it relies on a freshly loaded scene file.
void EventUpgradeVisibility() {
    EventSceneFile* file = EventSceneFileOf();
    if (!file) return;
    for (int k = 0; k < EventUpgradeSlots; ++k) {
        const int flag = k <= 28 ? k : -1;
        if (flag < 0) continue;  // slots 29 and 30 are never decided
        // The table is three runs of EventUpgradeSlots pointers, so one slot's three groups lie
        // that far apart. The first two groups belong to a held upgrade, the third to a missing
        // one.
        KwObject* const* group = &file->upgrades[k];
        if (!PersistentState[flag]) {
            EventObjectTreeHide(group[0]);
            EventObjectTreeHide(group[EventUpgradeSlots]);
        } else {
            EventObjectTreeHide(group[2 * EventUpgradeSlots]);
        }
    }
}

// Draws the event's picture. The camera must be set before the lights, which use its matrix, and
// the layers before the attachments, which use the matrices caught while they are drawn.
void EventDisplay(Task*) {
    if (!EventDrawsNow() || EventFrameClock.clock == 0.0f) return;
    EventSceneFile* file = EventSceneFileOf();
    if (!file) return;
    EventCameraUpdate();
    if (file->texList) kwSetTextureList(file->texList);
    EventLightsApply();
    EventMirrorPass(0);
    if (EventSceneCurrent != 0) EventMirrorPass(EventSceneCurrent);
    // Set again after the mirror pass, so that the layers start from the scene's own texture list
    // whatever the reflections left behind.
    if (file->texList) kwSetTextureList(file->texList);
    std::memset(EventCaught, 0, sizeof EventCaught);
    kwSetNodeHook(nullptr);
    for (int layer = 0; layer < EventSceneLayerCount; ++layer) {
        EventSceneDraw(0, layer);
        // Scene 0 and the cut take turns layer by layer, so a low layer of the cut is drawn before
        // the higher layers of scene 0.
        if (EventSceneCurrent != 0) EventSceneDraw(EventSceneCurrent, layer);
    }
    SetDrawControlFlags(0x2400);
    EventAttachmentsDraw();
    ClearDrawControlFlags(0x2400);
    if (EventTl.lensFlare) {
        const KwVector at = {EventTl.lensFlarePosition[0], EventTl.lensFlarePosition[1],
                             EventTl.lensFlarePosition[2]};
        LensFlareDraw(&at);
    }
    EventSpriteParticlesDraw();
}

void EventShadePass(Task*) {
    if (!EventDrawsNow()) return;
    EventSceneFile* file = EventSceneFileOf();
    if (file && file->texList) kwSetTextureList(file->texList);
    EventCameraUpdate();
    // Cleared before the early return, so that a frame without shades does not report those of the
    // last one.
    EventShadeCount = 0;
    if (!file || file->shadeSwitch == 0 || EventFrameClock.clock == 0.0f) return;
    for (int layer = 0; layer < EventSceneLayerCount; ++layer) {
        EventSceneDraw(0, layer, true);
        if (EventSceneCurrent != 0) EventSceneDraw(EventSceneCurrent, layer, true);
    }
    // The frame's own view again: the whole screen, its light and projection.
    ResetViewport();
    EventCameraUpdate();
}

// Textures that already exist are kept and only the projections are cleared, so a second call
// without a free in between does not create more.
void EventShadeTexturesCreate() {
    for (EventShadeSlot& slot : EventShades) {
        if (!slot.texture.texture) slot.texture = {kwCreateTexture(256, 256, 2, 0), 0, 0, 1, 1, 0, -1};
        slot.projection = {};
    }
    EventShadeCount = 0;
}

void EventShadeTexturesFree() {
    for (EventShadeSlot& slot : EventShades) {
        kwReleaseRenderTarget(slot.texture.texture);
        slot = {};
    }
    EventShadeCount = 0;
}

int EventShadesCast() { return EventShadeCount; }

// Replaces the models of up to two nodes, the deformer's first child and its sibling, with
// deformed copies. Any earlier pair is released first, which gives its nodes their own models
// back.
void EventDeformersCreate() {
    EventDeformersFree();
    EventSceneFile* file = EventSceneFileOf();
    KwObject* first = file && file->deformer ? file->deformer->child : nullptr;
    KwObject* nodes[2] = {first, first ? first->sibling : nullptr};
    for (int k = 0; k < 2; ++k) {
        if (!nodes[k] || !nodes[k]->model) continue;
        VertexDeformerWork* d = CreateVertexDeformer(nodes[k]);
        if (!d || !d->copy) {
            if (d) FreeVertexDeformer(d);
            continue;
        }
        // A slow roll; the second piece leans the other way.
        d->kind = 5;
        d->amplitude = 0.4f;
        d->frequency = 0x3000;
        d->phase = 0;
        d->phaseStep = 0x700;
        d->copy->flags &= ~0x2u;
        if (k == 1) d->copy->flags &= ~0x4u;
        // The copy must be taken before the node's model is exchanged below. The deformer then
        // reads the original shape on each update and its changes do not add up.
        EventDeformSources[k] = *nodes[k];
        d->source = &EventDeformSources[k];
        EventDeformers[k] = d;
        EventDeformedNodes[k] = nodes[k];
        EventDeformedFile = file;
        nodes[k]->model = d->copy->model;
    }
}

void EventDeformersUpdate() {
    for (VertexDeformerWork* d : EventDeformers)
        if (d) UpdateVertexDeformer(d);
}

void EventDeformersFree() {
    for (int k = 0; k < 2; ++k) {
        VertexDeformerWork* d = EventDeformers[k];
        if (!d) continue;
        // The node shows its own model again before the copy goes.
        if (EventDeformedNodes[k]) EventDeformedNodes[k]->model = EventDeformSources[k].model;
        FreeVertexDeformer(d);
        EventDeformers[k] = nullptr;
        EventDeformedNodes[k] = nullptr;
        EventDeformSources[k] = {};
    }
    EventDeformedFile = nullptr;
}

EventResources::~EventResources() {
    // The destructor's body runs before the members are destroyed, so the nodes can still be
    // written here. When EventRelease has already freed the deformers, EventDeformedFile is null
    // and nothing happens.
    if (scene.file && scene.file == EventDeformedFile) EventDeformersFree();
}

const VertexDeformerWork* EventDeformer(int k) { return k == 0 || k == 1 ? EventDeformers[k] : nullptr; }

void EventFadeOverlayPass(Task*) {
    if (!EventDrawsNow() || EventFrameClock.clock == 0.0f) return;
    const std::uint32_t back = EventTl.backColour;
    // Takes red, green and blue from the high to the low byte: 0x204060 gives 0x20, 0x40 and 0x60.
    // It is set before the fade test, so the back colour applies without a fade too.
    kwSetClearColor(static_cast<std::uint8_t>(back >> 16), static_cast<std::uint8_t>(back >> 8),
                    static_cast<std::uint8_t>(back));
    const std::uint32_t fade = EventTl.fadeColour;
    // The top byte is the fade's alpha; at 0 the overlay would be invisible, so nothing is drawn.
    if ((fade >> 24) == 0) return;
    const float r = EventWideFactor();
    // The overlay is widened to the screen's real edges: at a wide factor of 1.333 it reaches from
    // about -107 to 747 instead of 0 to 640.
    const float left = -(r - 1.0f) * 320.0f;
    const float right = 640.0f + (r - 1.0f) * 320.0f;
    const KwColorVertex quad[4] = {{left, 0.0f, 1.0f, fade},
                                   {right, 0.0f, 1.0f, fade},
                                   {left, 480.0f, 1.0f, fade},
                                   {right, 480.0f, 1.0f, fade}};
    kwDrawPolygon2D(1, 4, quad);
}
