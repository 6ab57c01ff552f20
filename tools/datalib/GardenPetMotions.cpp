// The pets' motion table "al_motion_table": 622 rows of the pet motion
// controller, each naming one of a few authored body motions of the sample
// pet (the 40-node tree of "AL_RootObject"): standing and breathing, walking,
// sitting, lying, sleeping and a cheer. Position keys are the node's whole
// position (the sample's body trees share one reference), angle keys turn the
// node about z, y and x. Looping rows play their motion round; the others play
// 60 frames and stand there, so a behaviour waiting for a motion goes on after
// a second.
#include "tools/datalib/writer/DataLibraryWriter.h"

#include "graphics/kw/KwMotionCtrl.h"

#include <array>
#include <cstdint>
#include <vector>

namespace {

constexpr std::uint32_t Rows = 622, Nodes = 40;
// Nodes of the sample body the motions move.
enum Node : int { Torso = 1, ArmR = 3, FootR = 6, Tail = 8, ArmL = 10, FootL = 13, Head = 15, EarR = 24, EarL = 26 };

constexpr std::uint16_t A(int degrees) { return static_cast<std::uint16_t>(degrees * 65536 / 360); }

struct Motion {
    std::array<std::vector<PetPositionKey>, Nodes> positions;
    std::array<std::vector<PetAngleKey>, Nodes> angles;
    std::array<PetMotionNode, Nodes> entries{};
    KwMotion motion{};

    explicit Motion(std::uint32_t frames) { motion.frameCount = frames; }
    Motion& Pos(Node n, std::vector<PetPositionKey> keys) {
        positions[n] = std::move(keys);
        return *this;
    }
    Motion& Ang(Node n, std::vector<PetAngleKey> keys) {
        angles[n] = std::move(keys);
        return *this;
    }
    // The node entries over the keys, once every key list is in place.
    Motion& Seal() {
        for (std::uint32_t i = 0; i < Nodes; ++i) {
            entries[i] = {positions[i].empty() ? nullptr : positions[i].data(),
                          angles[i].empty() ? nullptr : angles[i].data(),
                          static_cast<std::uint32_t>(positions[i].size()), static_cast<std::uint32_t>(angles[i].size())};
        }
        motion.nodeData = entries.data();
        motion.nodeCount = Nodes;
        return *this;
    }
};

// A torso position at height y (the sample torso stands 1.3 above the root).
PetPositionKey TorsoAt(std::uint32_t frame, float y, float z = 0.0f) { return {frame, 0.0f, y, z}; }
PetAngleKey Turn(std::uint16_t frame, int z, int y, int x) { return {frame, A(x), A(y), A(z)}; }

struct Motions {
    Motion stand{90}, walk{40}, sit{90}, lie{120}, sleep{120}, cheer{30};
    Motions() {
        stand.Pos(Torso, {TorsoAt(0, 1.3f), TorsoAt(45, 1.36f), TorsoAt(89, 1.3f)})
            .Ang(Head, {Turn(0, 0, 0, 0), Turn(45, 3, 0, 5), Turn(89, 0, 0, 0)})
            .Ang(EarR, {Turn(0, 0, 0, 0), Turn(45, -10, 0, 0), Turn(89, 0, 0, 0)})
            .Ang(EarL, {Turn(0, 0, 0, 0), Turn(45, 10, 0, 0), Turn(89, 0, 0, 0)})
            .Seal();
        // Feet and arms swing against each other; the body bobs twice a step pair.
        walk.Pos(Torso, {TorsoAt(0, 1.3f), TorsoAt(10, 1.42f), TorsoAt(20, 1.3f), TorsoAt(30, 1.42f), TorsoAt(39, 1.3f)})
            .Ang(Torso, {Turn(0, -4, 0, 4), Turn(20, 4, 0, 4), Turn(39, -4, 0, 4)})
            .Ang(FootR, {Turn(0, 0, 0, 35), Turn(20, 0, 0, -35), Turn(39, 0, 0, 35)})
            .Ang(FootL, {Turn(0, 0, 0, -35), Turn(20, 0, 0, 35), Turn(39, 0, 0, -35)})
            .Ang(ArmR, {Turn(0, -20, 30, 0), Turn(20, -20, -30, 0), Turn(39, -20, 30, 0)})
            .Ang(ArmL, {Turn(0, 20, 30, 0), Turn(20, 20, -30, 0), Turn(39, 20, 30, 0)})
            .Ang(Tail, {Turn(0, 0, 25, 0), Turn(20, 0, -25, 0), Turn(39, 0, 25, 0)})
            .Seal();
        // Sitting: the body down on its seat, leaning back, feet out in front.
        sit.Pos(Torso, {TorsoAt(0, 0.75f, -0.2f), TorsoAt(45, 0.8f, -0.2f), TorsoAt(89, 0.75f, -0.2f)})
            .Ang(Torso, {Turn(0, 0, 0, -12), Turn(89, 0, 0, -12)})
            .Ang(FootR, {Turn(0, 0, 0, -70), Turn(89, 0, 0, -70)})
            .Ang(FootL, {Turn(0, 0, 0, -70), Turn(89, 0, 0, -70)})
            .Ang(ArmR, {Turn(0, -55, 0, 0), Turn(89, -55, 0, 0)})
            .Ang(ArmL, {Turn(0, 55, 0, 0), Turn(89, 55, 0, 0)})
            .Ang(Head, {Turn(0, 0, 0, 8), Turn(45, -6, 0, 10), Turn(89, 0, 0, 8)})
            .Seal();
        // Lying down: the body low on the ground leaning forward a little, the
        // feet out in front, the feet swinging slowly.
        lie.Pos(Torso, {TorsoAt(0, 0.6f), TorsoAt(119, 0.6f)})
            .Ang(Torso, {Turn(0, 0, 0, 12), Turn(119, 0, 0, 12)})
            .Ang(Head, {Turn(0, 0, 0, -10), Turn(60, 0, 8, -10), Turn(119, 0, 0, -10)})
            .Ang(FootR, {Turn(0, 0, 0, -60), Turn(30, 0, 0, -80), Turn(60, 0, 0, -60), Turn(90, 0, 0, -80), Turn(119, 0, 0, -60)})
            .Ang(FootL, {Turn(0, 0, 0, -80), Turn(30, 0, 0, -60), Turn(60, 0, 0, -80), Turn(90, 0, 0, -60), Turn(119, 0, 0, -80)})
            .Ang(ArmR, {Turn(0, -50, 20, 0), Turn(119, -50, 20, 0)})
            .Ang(ArmL, {Turn(0, 50, 20, 0), Turn(119, 50, 20, 0)})
            .Seal();
        // Asleep: curled low, head nodding down, breathing slowly.
        sleep.Pos(Torso, {TorsoAt(0, 0.55f), TorsoAt(60, 0.62f), TorsoAt(119, 0.55f)})
            .Ang(Torso, {Turn(0, 0, 0, 10), Turn(119, 0, 0, 10)})
            .Ang(Head, {Turn(0, 0, 0, 14), Turn(60, 0, 0, 18), Turn(119, 0, 0, 14)})
            .Ang(FootR, {Turn(0, 0, 0, -70), Turn(119, 0, 0, -70)})
            .Ang(FootL, {Turn(0, 0, 0, -70), Turn(119, 0, 0, -70)})
            .Ang(ArmR, {Turn(0, -60, 0, 0), Turn(119, -60, 0, 0)})
            .Ang(ArmL, {Turn(0, 60, 0, 0), Turn(119, 60, 0, 0)})
            .Ang(EarR, {Turn(0, -40, 0, 0), Turn(119, -40, 0, 0)})
            .Ang(EarL, {Turn(0, 40, 0, 0), Turn(119, 40, 0, 0)})
            .Seal();
        // A cheer: a hop with both arms thrown up.
        cheer.Pos(Torso, {TorsoAt(0, 1.3f), TorsoAt(15, 1.9f), TorsoAt(29, 1.3f)})
            .Ang(ArmR, {Turn(0, 20, 0, 0), Turn(15, 70, 0, 0), Turn(29, 20, 0, 0)})
            .Ang(ArmL, {Turn(0, -20, 0, 0), Turn(15, -70, 0, 0), Turn(29, -20, 0, 0)})
            .Ang(Head, {Turn(0, 0, 0, 0), Turn(15, 0, 0, -15), Turn(29, 0, 0, 0)})
            .Ang(FootR, {Turn(0, 0, 0, 0), Turn(15, 0, 0, 20), Turn(29, 0, 0, 0)})
            .Ang(FootL, {Turn(0, 0, 0, 0), Turn(15, 0, 0, 20), Turn(29, 0, 0, 0)})
            .Seal();
    }
};

// Rows that play round; the pets' behaviours wait on the others to end.
bool Looping(int row) {
    switch (row) {
    case 1: case 2: case 3: case 19: case 28: case 62: case 63: case 64: case 65: case 66: case 67: case 68: case 71:
    case 100: case 101: case 102: case 106: case 115: case 117: case 118: case 119: case 125: case 130:
    case 138: case 155: case 398: case 476: case 497: case 498: case 515: return true;
    default: return false;
    }
}

struct Table {
    Motions motions;
    std::array<MotionTableRow, Rows> rows{};
    Table() {
        for (int i = 0; i < static_cast<int>(Rows); ++i) {
            Motion* m = &motions.stand;
            float speed = 1.0f;
            switch (i) {
            case 1: case 42: case 47: m = &motions.sit; break;
            case 2: case 3: case 37: m = &motions.lie; break;
            case 18: case 19: case 27: case 28: m = &motions.sleep; break;
            case 100: case 106: case 115: case 125: case 130: case 138: case 155: case 159: case 160:
                m = &motions.walk;
                break;
            case 101: case 102: case 117: case 118: case 119:
                m = &motions.walk;
                speed = 1.6f;
                break;
            case 190: case 282: case 497: case 498: m = &motions.cheer; break;
            default: break;
            }
            // A row that stands at its end plays 60 frames whatever its motion's
            // length, so behaviours waiting for it go on after a second.
            const float last = Looping(i) ? static_cast<float>(m->motion.frameCount - 1) : 59.0f;
            rows[static_cast<std::size_t>(i)] = {&m->motion, static_cast<std::uint16_t>(Looping(i) ? 0 : 3), 0, -1, -15,
                                                 0.0f, last, speed};
        }
    }
};

const Table PetTable;
const datalib::Exported PetMotionTableExport{"al_motion_table", PetTable.rows.data(), DataKind::PetMotionRow, Rows,
                                             Nodes};

} // namespace
