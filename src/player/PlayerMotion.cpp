// The motion machine every character plays its animations through. The
// action code writes a row of the character's motion-link table into
// requestedRow; the machine notices the change, captures the current pose and
// cross-fades into the new motion through a small two-frame motion built on
// the fly, then plays the new motion in the play mode its row names.
//
// A row whose motion is missing, or has no frames or one frame, plays as a
// still pose of one frame: the loops have nothing to wrap and the once-modes
// end at once, instead of spinning or reading an empty slot.
#include "src/player/PlayerCore.h"
#include "src/player/PlayerInternal.h"

#include "src/main_gc/GameMemory.h"
#include "src/misc/Diagnostic.h"

#include <cmath>
#include <cstring>

namespace {

constexpr std::uint32_t BlendTracksMax = 3;
constexpr std::size_t BlendKeyDataBytes = PlayerBlendNodeLimit * kwMotionNodeTableBytes(BlendTracksMax);

static_assert(sizeof(KwVectorKey) == sizeof(KwAngleKey), "vector and angle keys take the same room");

enum class BlendTrack { Position, Rotation, Scale };

const KwObject* PlayerRowModel(const MotionLinkRow* row) {
    if (!row || row->modelNumber < 0 || row->modelNumber >= PlayerModelSlots) return nullptr;
    return PlayerModelTable[row->modelNumber].model;
}

bool PlayerRowsShareModel(const MotionLinkRow* a, const MotionLinkRow* b) {
    return a && b && a->modelNumber == b->modelNumber;
}

std::uint32_t PlayerRowNodeCount(const MotionLinkRow* row) {
    if (!row || row->motionNumber < 0 || row->motionNumber >= PlayerMotionSlots) return 0;
    const PlayerMotionSlot& slot = PlayerMotionTable[row->motionNumber];
    return slot.motion ? slot.nodeCount : 0;
}

// Wraps f into [0, forward) going up and [0, back) going down, as the
// repeated subtraction of the loop modes does (exactly, and without looping).
float PlayerWrapFrame(float f, float forward, float back) {
    if (!std::isfinite(f)) return 0.0f;
    if (forward <= 0.0f) {
        if (f >= 0.0f) return 0.0f;
    } else if (f >= forward) {
        f = std::fmod(f, forward);
    }
    if (f < 0.0f) {
        if (back <= 0.0f) return 0.0f;
        f = std::fmod(f, back) + back;
        if (f >= back) f = 0.0f;
    }
    return f;
}

// ---- Sampling a motion for the capture --------------------------------------------------

// The key array and count of a track of node `node`, or null.
const void* PlayerTrackKeys(const KwMotion* motion, std::uint32_t node, BlendTrack track, std::uint32_t* count) {
    *count = 0;
    if (!motion || !motion->nodeData || node >= motion->nodeCount) return nullptr;
    const std::uint16_t bits = motion->typeBits;
    std::uint32_t index = 0;
    switch (track) {
    case BlendTrack::Position:
        if (!(bits & kKwMotionPosition)) return nullptr;
        break;
    case BlendTrack::Rotation:
        if (!(bits & kKwMotionAngles)) return nullptr;
        index = (bits & kKwMotionPosition) ? 1 : 0;
        break;
    case BlendTrack::Scale:
        if (!(bits & kKwMotionScale)) return nullptr;
        index = ((bits & kKwMotionPosition) ? 1 : 0) + ((bits & (kKwMotionAngles | kKwMotionQuaternion)) ? 1 : 0);
        break;
    }
    if (index >= kwMotionTrackCount(motion->trackWord)) return nullptr;
    void* keys = kwMotionNodeKeys(motion, node)[index];
    const std::uint32_t n = kwMotionNodeCounts(motion, node)[index];
    if (!keys || n == 0) return nullptr;
    *count = n;
    return keys;
}

template <class Key>
void PlayerKeyValues(const Key& key, float out[3]) {
    out[0] = static_cast<float>(key.x);
    out[1] = static_cast<float>(key.y);
    out[2] = static_cast<float>(key.z);
}

// The value of a track at a frame: the first key's value up to its frame;
// else from the last key before the frame toward the next one (toward the
// first key one frame count later after the last key). Angle keys are
// interpolated as floats.
template <class Key>
void PlayerSampleKeys(const Key* keys, std::uint32_t count, float frameCount, float frame, float out[3]) {
    const float first = static_cast<float>(keys[0].frame);
    if (!(frame > first) || count == 1) {
        PlayerKeyValues(keys[0], out);
        return;
    }
    std::uint32_t k = 0;
    while (k + 1 < count && static_cast<float>(keys[k + 1].frame) < frame) ++k;
    const bool wraps = k + 1 >= count;
    const Key& a = keys[k];
    const Key& b = keys[wraps ? 0 : k + 1];
    const float fa = static_cast<float>(a.frame);
    const float fb = wraps ? first + frameCount : static_cast<float>(b.frame);
    const float t = fb > fa ? (frame - fa) / (fb - fa) : 0.0f;
    float va[3], vb[3];
    PlayerKeyValues(a, va);
    PlayerKeyValues(b, vb);
    for (int i = 0; i < 3; ++i) out[i] = va[i] + (vb[i] - va[i]) * t;
}

// One key of the blend: the motion's value at the frame, or the node's own
// rest value when the motion has no such track for it.
void PlayerSampleTrack(const KwMotion* motion, float frameCount, std::uint32_t node, BlendTrack track, float frame,
                       const KwObject* rest, void* keyOut) {
    std::uint32_t count = 0;
    const void* keys = PlayerTrackKeys(motion, node, track, &count);
    if (track == BlendTrack::Rotation) {
        float value[3] = {0.0f, 0.0f, 0.0f};
        if (keys) {
            PlayerSampleKeys(static_cast<const KwAngleKey*>(keys), count, frameCount, frame, value);
        } else if (rest) {
            for (int i = 0; i < 3; ++i) value[i] = static_cast<float>(rest->angles[i]);
        }
        auto* ak = static_cast<KwAngleKey*>(keyOut);
        ak->x = static_cast<std::int32_t>(value[0]);
        ak->y = static_cast<std::int32_t>(value[1]);
        ak->z = static_cast<std::int32_t>(value[2]);
        return;
    }
    auto* vk = static_cast<KwVectorKey*>(keyOut);
    if (keys) {
        float value[3];
        PlayerSampleKeys(static_cast<const KwVectorKey*>(keys), count, frameCount, frame, value);
        *vk = {vk->frame, value[0], value[1], value[2]};
        return;
    }
    const bool position = track == BlendTrack::Position;
    const KwVector own = rest ? (position ? rest->position : rest->scale)
                              : (position ? KwVector{0.0f, 0.0f, 0.0f} : KwVector{1.0f, 1.0f, 1.0f});
    *vk = {vk->frame, own.x, own.y, own.z};
}

// The nodes of a tree in depth-first order (a node, its child's subtree, then
// its sibling's), at most `limit`. Trees come from decoded files, which
// refuse loops, so the walk ends.
std::uint32_t PlayerListNodes(const KwObject* node, const KwObject** out, std::uint32_t limit, std::uint32_t n) {
    while (node && n < limit) {
        out[n++] = node;
        n = PlayerListNodes(node->child, out, limit, n);
        node = node->sibling;
    }
    return n;
}

// ---- The blend record --------------------------------------------------------------------------

void PlayerBlendAllocate(PlayerMotionState* s) {
    if (s->blend) return;
    auto* blend = static_cast<PlayerMotionBlend*>(MemCalloc(1, sizeof(PlayerMotionBlend), PlayerSourceFile, 520));
    void* keyData = MemCalloc(1, BlendKeyDataBytes, PlayerSourceFile, 521);
    if (!blend || !keyData) {
        if (blend) MemFree(blend, PlayerSourceFile, 523);
        if (keyData) MemFree(keyData, PlayerSourceFile, 524);
        RuntimeDiagnostic("player motion: no memory for the blend record; changes go without a cross-fade\n");
        return;
    }
    blend->motion.nodeData = keyData;
    blend->motion.frameCount = 2;
    blend->motion.typeBits = kKwMotionPosition | kKwMotionAngles;
    blend->motion.trackWord = 2;
    s->blend = blend;
}

// From the current row's pose at `frame` to the requested row's pose at
// `carryFrame`, one two-key track per node and track.
void PlayerMotionBlendCapture(PlayerMotionState* s) {
    PlayerMotionBlend* blend = s->blend;
    if (!blend) return;
    PlayerMotionFreeBlend(s);
    const MotionLinkRow* oldRow = PlayerMotionRow(s, s->currentRow);
    const MotionLinkRow* newRow = PlayerMotionRow(s, s->requestedRow);
    const KwMotion* oldMotion = PlayerMotionOfRow(oldRow);
    const KwMotion* newMotion = PlayerMotionOfRow(newRow);
    const float oldFrames = static_cast<float>(PlayerMotionFrames(oldRow));
    const float newFrames = static_cast<float>(PlayerMotionFrames(newRow));

    std::uint32_t count = PlayerRowNodeCount(newRow);
    if (count > static_cast<std::uint32_t>(PlayerBlendNodeLimit)) {
        RuntimeDiagnostic("player motion: a motion of %u nodes cross-fades its first %d only\n", count,
                          PlayerBlendNodeLimit);
        count = PlayerBlendNodeLimit;
    }
    const KwObject* nodes[PlayerBlendNodeLimit];
    count = PlayerListNodes(PlayerRowModel(newRow), nodes, count, 0);

    const bool scale = (oldMotion && (oldMotion->typeBits & kKwMotionScale)) ||
                       (newMotion && (newMotion->typeBits & kKwMotionScale));
    const std::uint32_t tracks = scale ? 3 : 2;
    KwMotion& m = blend->motion;
    m.typeBits = scale ? (kKwMotionPosition | kKwMotionAngles | kKwMotionScale) : (kKwMotionPosition | kKwMotionAngles);
    m.trackWord = static_cast<std::uint16_t>(tracks);
    m.frameCount = 2;
    m.nodeCount = count;
    std::memset(m.nodeData, 0, BlendKeyDataBytes);
    blend->capturedNodes = count;
    blend->capturedTracks = tracks;

    const BlendTrack order[3] = {BlendTrack::Position, BlendTrack::Rotation, BlendTrack::Scale};
    for (std::uint32_t node = 0; node < count; ++node) {
        void** keys = kwMotionNodeKeys(&m, node);
        std::uint32_t* counts = kwMotionNodeCounts(&m, node);
        for (std::uint32_t t = 0; t < tracks; ++t) {
            std::uint32_t n = 0;
            const bool any = PlayerTrackKeys(oldMotion, node, order[t], &n) || PlayerTrackKeys(newMotion, node, order[t], &n);
            if (!any) continue;
            void* pair = nullptr;
            if (order[t] == BlendTrack::Rotation) {
                auto* ak = static_cast<KwAngleKey*>(MemCalloc(2, sizeof(KwAngleKey), PlayerSourceFile, 560));
                if (!ak) continue;  // this track keeps the node's rest values
                ak[1].frame = 1;
                PlayerSampleTrack(oldMotion, oldFrames, node, order[t], s->frame, nodes[node], &ak[0]);
                PlayerSampleTrack(newMotion, newFrames, node, order[t], s->carryFrame, nodes[node], &ak[1]);
                // Key 1 on the short way from key 0, axis by axis.
                ak[1].x = ak[0].x + GetAngleDifference(ak[1].x, ak[0].x);
                ak[1].y = ak[0].y + GetAngleDifference(ak[1].y, ak[0].y);
                ak[1].z = ak[0].z + GetAngleDifference(ak[1].z, ak[0].z);
                pair = ak;
            } else {
                auto* vk = static_cast<KwVectorKey*>(MemCalloc(2, sizeof(KwVectorKey), PlayerSourceFile, 570));
                if (!vk) continue;
                vk[1].frame = 1;
                PlayerSampleTrack(oldMotion, oldFrames, node, order[t], s->frame, nodes[node], &vk[0]);
                PlayerSampleTrack(newMotion, newFrames, node, order[t], s->carryFrame, nodes[node], &vk[1]);
                pair = vk;
            }
            keys[t] = pair;
            counts[t] = 2;
        }
    }
}

// ---- Steps ------------------------------------------------------------------------------------------

float PlayerLastFrame(const MotionLinkRow* row) { return static_cast<float>(PlayerMotionFrames(row) - 1); }

// Enters row n at once: state, chain and frame as the row says.
void PlayerMotionEnterRow(PlayerMotionState* s, int n) {
    const MotionLinkRow* row = PlayerMotionRow(s, n);
    if (!row) {
        RuntimeDiagnostic("player motion: row %d is outside the link table\n", n);
        return;
    }
    s->requestedRow = static_cast<std::uint16_t>(n);
    s->currentRow = static_cast<std::int16_t>(n);
    s->playState = row->playMode;
    s->nextRow = row->nextRow;
    s->motionFlags |= PlayerMotionEnded;
    PlayerMotionResetFrame(s);
}

void PlayerMotionAdvanceRow(PlayerMotionState* s) {
    const MotionLinkRow* row = PlayerMotionRow(s, s->currentRow);
    if (row) PlayerMotionEnterRow(s, row->nextRow);
}

// The blend has reached its end: play the current row.
void PlayerMotionFinishBlend(PlayerMotionState* s) {
    const MotionLinkRow* row = PlayerMotionRow(s, s->currentRow);
    s->playState = row ? row->playMode : 3;
    PlayerMotionFreeBlend(s);
    PlayerMotionResetFrame(s);
}

// Modes 5 and 9 at their end: cross-fade into row n, or, when it cannot be
// blended (no blend step, another model), enter it directly.
void PlayerMotionChainTo(PlayerMotionState* s, int n) {
    s->nextRow = static_cast<std::uint16_t>(n);
    s->framesInRow = 0;
    const MotionLinkRow* current = PlayerMotionRow(s, s->currentRow);
    const MotionLinkRow* next = PlayerMotionRow(s, n);
    if (!next) {
        RuntimeDiagnostic("player motion: row %d is outside the link table\n", n);
        return;
    }
    if (next->blendStep == 1.0f || !PlayerRowsShareModel(next, current) || !s->blend) {
        PlayerMotionEnterRow(s, n);
        return;
    }
    s->requestedRow = static_cast<std::uint16_t>(n & 0xFF);
    PlayerMotionBlendCapture(s);
    s->frame = 0.0f;
    s->currentRow = static_cast<std::int16_t>(n);
    s->nextRow = next->nextRow;
    s->playState = 2;
    s->frame += next->blendStep;
    if (s->frame >= 1.0f) PlayerMotionFinishBlend(s);
}

float PlayerSpeedScale(const float* scale) { return scale ? *scale : 1.0f; }

} // namespace

const MotionLinkRow* PlayerMotionRow(const PlayerMotionState* state, int row) {
    if (!state || !state->linkTable || row < 0 || static_cast<std::uint32_t>(row) >= state->linkRowCount) return nullptr;
    return &state->linkTable[row];
}

KwMotion* PlayerMotionOfRow(const MotionLinkRow* row) {
    if (!row || row->motionNumber < 0 || row->motionNumber >= PlayerMotionSlots) return nullptr;
    return PlayerMotionTable[row->motionNumber].motion;
}

std::uint32_t PlayerMotionFrames(const MotionLinkRow* row) {
    const KwMotion* motion = PlayerMotionOfRow(row);
    return motion && motion->frameCount > 1 ? motion->frameCount : 1;
}

const KwMotion* PlayerMotionToDraw(const PlayerMotionState* state, float* frame) {
    if (!state) return nullptr;
    if (frame) *frame = state->frame;
    if (state->playState == 2 && state->blend) return &state->blend->motion;
    return PlayerMotionOfRow(PlayerMotionRow(state, state->currentRow));
}

void PlayerMotionResetFrame(PlayerMotionState* s) {
    if (!s) return;
    switch (s->playState) {
    case 7:
    case 8:
        s->frame = PlayerLastFrame(PlayerMotionRow(s, s->currentRow));
        break;
    case 3:
    case 10:
    case 11:
    case 13:
        s->frame = s->carryFrame;
        s->carryFrame = 0.0f;
        break;
    default:
        s->frame = 0.0f;
        break;
    }
    s->framesInRow = 0;
}

void PlayerMotionFreeBlend(PlayerMotionState* s) {
    if (!s || !s->blend) return;
    PlayerMotionBlend* blend = s->blend;
    KwMotion* m = &blend->motion;
    // The count and track number of the capture, not of whatever row is
    // current now: every array the capture made is released.
    m->trackWord = static_cast<std::uint16_t>(blend->capturedTracks ? blend->capturedTracks : 2);
    for (std::uint32_t node = 0; node < blend->capturedNodes; ++node) {
        void** keys = kwMotionNodeKeys(m, node);
        std::uint32_t* counts = kwMotionNodeCounts(m, node);
        for (std::uint32_t t = 0; t < blend->capturedTracks; ++t) {
            if (keys[t]) MemFree(keys[t], PlayerSourceFile, 640);
            keys[t] = nullptr;
            counts[t] = 0;
        }
    }
    blend->capturedNodes = 0;
    m->nodeCount = 0;
}

void PlayerMotionEndBlend(PlayerMotionState* s) {
    if (s && s->playState == 2) PlayerMotionFinishBlend(s);
}

void PlayerMotionUpdate(PlayerMotionState* s) {
    if (!s) return;
    const bool skipBlend = (s->motionFlags & PlayerMotionNoBlend) != 0;
    s->previousFrame = s->frame;
    s->motionFlags = 0;
    s->previousRow = s->currentRow;

    const int r = s->requestedRow;
    const int c = s->currentRow;
    const int state = s->playState;
    if (r != c && state != 0 && state != 2 && state < 14) {
        s->framesInRow = 0;
        s->playState = 1;
        const MotionLinkRow* rowR = PlayerMotionRow(s, r);
        const MotionLinkRow* rowC = PlayerMotionRow(s, c);
        if (rowR && rowC && rowR->playMode == 11 && rowC->playMode == 11) {
            // Two running cycles: the new one starts where the old one was, in proportion.
            const float fc = static_cast<float>(PlayerMotionFrames(rowC));
            const float fr = static_cast<float>(PlayerMotionFrames(rowR));
            float carry = 0.1f * fr + fr * (fc - s->frame) / fc;
            if (carry >= fr) carry -= fr;
            s->carryFrame = carry;
        }
    } else {
        ++s->framesInRow;
    }

    const MotionLinkRow* row = PlayerMotionRow(s, s->currentRow);
    switch (s->playState) {
    case 0:
        s->currentRow = static_cast<std::int16_t>(r);
        s->playState = 1;
        s->frame = 0.0f;
        s->carryFrame = 0.0f;
        PlayerBlendAllocate(s);
        return;
    case 1: {
        const MotionLinkRow* next = PlayerMotionRow(s, r);
        if (!next) {
            // A row outside the table is refused: the current one plays on.
            RuntimeDiagnostic("player motion: row %d is outside the link table\n", r);
            s->requestedRow = static_cast<std::uint16_t>(s->currentRow);
            s->playState = row ? row->playMode : 3;
            return;
        }
        if (!skipBlend && next->blendStep != 1.0f && PlayerRowsShareModel(next, row) && s->blend) {
            PlayerMotionBlendCapture(s);
            s->frame = 0.0f;
        } else {
            s->frame = 1.0f;
        }
        s->currentRow = static_cast<std::int16_t>(r);
        s->playState = 2;
        row = next;
    }
        [[fallthrough]];
    case 2:
        s->frame += row ? row->blendStep : 1.0f;
        if (s->frame >= 1.0f) PlayerMotionFinishBlend(s);
        return;
    default:
        break;
    }
    if (s->playState >= 14) {
        PlayerMotionFreeBlend(s);
        if (s->blend) {
            MemFree(s->blend->motion.nodeData, PlayerSourceFile, 700);
            MemFree(s->blend, PlayerSourceFile, 701);
            s->blend = nullptr;
        }
        return;
    }
    if (!row) return;
    const float frames = static_cast<float>(PlayerMotionFrames(row));
    const float last = frames - 1.0f;
    switch (s->playState) {
    case 3:
        s->frame = PlayerWrapFrame(s->frame + row->speed, last, frames);
        break;
    case 4:
        s->frame += row->speed;
        if (s->frame >= last) {
            PlayerMotionAdvanceRow(s);
        } else if (s->frame + row->speed >= last) {
            s->motionFlags = PlayerMotionEndsNext;
        }
        break;
    case 5:
        s->frame += row->speed;
        if (s->frame >= last) PlayerMotionChainTo(s, row->nextRow);
        break;
    case 6:
        s->frame += row->speed;
        if (s->frame >= last) {
            s->frame = last;
            s->motionFlags = PlayerMotionEnded;
        }
        break;
    case 7:
        s->frame -= row->speed;
        if (s->frame < 0.0f) PlayerMotionAdvanceRow(s);
        break;
    case 8:
        s->frame -= row->speed;
        if (s->frame < 0.0f) {
            s->frame = 0.0f;
            s->motionFlags = PlayerMotionEnded;
        }
        break;
    case 9:
        s->frame += row->speed;
        if (s->frame >= last) {
            PlayerMotionChainTo(s, s->nextRow);
            s->motionFlags |= PlayerMotionEnded;
        }
        break;
    case 10:
        s->frame = PlayerWrapFrame(s->frame + PlayerSpeedScale(s->speedScaleA) * row->speed, frames, frames);
        break;
    case 11:
        s->frame = PlayerWrapFrame(s->frame + PlayerSpeedScale(s->speedScaleB) * row->speed, frames, frames);
        break;
    case 12:
        s->frame += PlayerSpeedScale(s->speedScaleB);
        if (s->frame >= last) PlayerMotionAdvanceRow(s);
        break;
    case 13:
        s->frame = PlayerWrapFrame(s->frame, frames, frames);
        break;
    default:
        break;
    }
}
