#pragma once
// The on-foot action machine the flying sidekick and the villain share. Once
// per update: the hit check, the context-action offers, then the exit checks
// of the current action in their fixed order; the first check that acts ends
// the decision. Both run, jump, handle objects and answer the same forced and
// context actions; what tells one from the other is his OnFootStyle: the rows
// and status bits where they differ, his voices and sounds, and hooks for the
// few steps only he has (his landings, his hurt and carrying-fall exits, his
// own attack and the actions past the shared table).
#include "src/figure/tavik/Tavik.h"

#include <cstdint>

struct KwObject;
struct KwTexList;
struct OnFootMachine;

struct OnFootStyle {
    const HeldObjectStyle* objects;  // when he takes and lets go, and his voices for it

    // Voices (priority 2) and sounds of the player.
    int jumpSound;
    int jumpVoice;
    int brakeSound;        // the brake turn out of the run and out of the carrying walk
    int longPressVoice;    // a held object lifted into the long-press pose (action 35)
    int sinkVoice;         // forced code 37; 0: none
    int pushSound;         // as a push gets going (out of row 19); 0: none
    int pushSoundStop;     // the id stopped on every exit of the push and the pull; 0: none

    // Status bits the forced actions clear where the characters differ.
    std::uint16_t pathClear;              // code 1
    std::uint16_t softClear;              // codes 8 and 15
    std::uint16_t holdingClear;           // codes 4 and 15 while holding
    std::uint16_t holdingStunClear;       // code 22 while holding
    std::uint16_t holdingReceivedClear;   // code 26 while holding

    // The shape of the shared checks.
    bool attackOfferedFirst;  // icon 60 is queued before the stand's icons 3 and 42
    bool pullFollowsStick;    // in the pull, a stick to the side turns him back to pulling or running
    bool crashLeavesGround;   // in the crash's second row (25) he can still fall off the ground

    // Hooks for his own steps.
    bool (*offersAttack)(const OnFootMachine& m);
    void (*startAttack)(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);
    // The head-on crash: action 16, row 24, his sound or voice and the dizzy stars.
    void (*crash)(TaskWork* work, CharacterWork* cw);
    // The counter of the struggle (action 38).
    std::int16_t* (*struggleCounter)(CharacterWork* cw);
    // Forced codes only he takes (both tables): 1 when it changed the action.
    int (*forcedOwn)(TaskWork* work, CharacterWork* cw, int code);
    // After code 17 marked him free: 1 when it also changed the action; null: never.
    int (*freedOwn)(TaskWork* work, CharacterWork* cw);
    // The landing of an airborne action (6, 9, 10, 33); the action tells which.
    void (*landing)(OnFootMachine& m);
    // A jump press in the air (actions 6 and 10): 1 when it acted; null: nothing.
    int (*airPress)(OnFootMachine& m);
    void (*hurt)(OnFootMachine& m);
    // The falls with an object (28, and 29 when `jumping`).
    void (*holdFall)(OnFootMachine& m, bool jumping);
    // The actions past the shared table; null: none.
    void (*ownActions)(OnFootMachine& m);

    // The movement: how fast a lifted object is pushed per motion frame, and
    // the steps of his own actions (1 when the action was his).
    float heldPushPerFrame;
    int (*ownMove)(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);
};

// Status bits most forced and context actions clear.
inline constexpr std::uint16_t OnFootMask = 0x2500;

void OnFootActions(TaskWork* work, VelocityWork* velocity, CharacterWork* cw, const OnFootStyle& style);
int OnFootForcedAction(TaskWork* work, CharacterWork* cw, const OnFootStyle& style);
int OnFootForcedActionHolding(TaskWork* work, CharacterWork* cw, const OnFootStyle& style);
int OnFootContextAction(TaskWork* work, VelocityWork* velocity, CharacterWork* cw, const OnFootStyle& style);
int OnFootJumpCheck(TaskWork* work, CharacterWork* cw, const OnFootStyle& style);

// The movement step of the current action (the physics table).
void OnFootMoveStep(TaskWork* work, VelocityWork* velocity, CharacterWork* cw, const OnFootStyle& style);
// The run: steered, accelerated, moved.
void OnFootRunStep(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);
// A head-on wall while running: the crash, and the forward and side speeds turned back at 0.3.
void OnFootWallBump(TaskWork* work, CharacterWork* cw, const OnFootStyle& style);

// ---- Small steps the characters' own code uses too -------------------------------------------

inline void OnFootSetAction(TaskWork* work, int action) { work->mode = static_cast<std::uint8_t>(action); }
inline void OnFootRow(CharacterWork* cw, int row) { cw->motion.requestedRow = static_cast<std::uint16_t>(row); }
inline bool OnFootGrounded(const TaskWork* work) { return (work->flags & 0x3) != 0; }
inline KwVector OnFootPos(const TaskWork* work) { return {work->position.x, work->position.y, work->position.z}; }
// Action and row, then the status bits `clear` cleared and `set` set.
void OnFootGo(TaskWork* work, CharacterWork* cw, int action, int row, std::uint16_t clear = 0, std::uint16_t set = 0);
// The player's own VelocityWork (through the player table), or null.
VelocityWork* OnFootVelocity(const CharacterWork* cw);
void OnFootStopMoving(CharacterWork* cw);
void OnFootVoice(int voice);
void OnFootSound(const TaskWork* work, int id);
bool OnFootJumpPressed(const CharacterWork* cw);
bool OnFootActionPressed(const CharacterWork* cw);
std::uint32_t OnFootPadPressed(const CharacterWork* cw);

// The long-press poses every family shares, once their exits have passed:
// 34, an object to pull (gone: he stands and drops it; the press released:
// action 23), and 35, a held object of class 10 (released: action 21;
// anything else: he stands and drops it).
void OnFootPullPoseStep(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);
void OnFootHeldPoseStep(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);

// ---- The per-frame task ----------------------------------------------------------------------

// The update's first half: the common player step, then the action machine,
// except in actions 55 and 57, which only a pending next action 36 ends.
void OnFootDecide(Task* task, TaskWork* work, VelocityWork* velocity, CharacterWork* cw, const OnFootStyle& style);
// Unless he is posed (requested row 54 or 85, or action 54): `shapes` places
// his shapes, then the collision record is registered for this update with a
// bounding radius of his speed plus his height.
void OnFootRegister(Task* task, TaskWork* work, CharacterWork* cw, void (*shapes)(TaskWork* work, CharacterWork* cw));

// ---- Load ---------------------------------------------------------------------------------

// How a row of the body `model` plays when the character's own rows name
// nothing: the running cycle scales with the speed, landings, the brake and
// the crash play once, hurt poses hold, the rest loops.
constexpr MotionLinkRow OnFootLinkRow(int row, int model) {
    const auto r = static_cast<std::int16_t>(row);
    const auto m = static_cast<std::int16_t>(model);
    const auto self = static_cast<std::uint8_t>(row);
    switch (row) {
    case 7: case 8: case 9: case 10: case 11: case 38: return {r, m, 11, self, 0, 0.25f, 0.5f};
    case 1: case 16: case 17: case 18: case 25: return {r, m, 4, 0, 0, 0.25f, 0.5f};
    case 65: case 66: return {r, m, 4, 67, 0, 0.25f, 0.5f};
    case 21: case 22: case 40: return {r, m, 6, self, 0, 0.25f, 0.5f};
    default: return {r, m, 3, self, 0, 0.25f, 0.5f};
    }
}

// His texture archive, the lives icon of `lifeIcon`, his model and motion
// files, and the motion machine started once.
void OnFootLoadFiles(CharacterWork* cw, int lifeIcon, TexList** textures, PlayerFile** model, PlayerFile** motion,
                     const char* textureArchive, const char* modelName, const char* motionName);
// The player records torn down, his sounds stopped and his files released
// (`sourceFile` names the owner to the allocator).
void OnFootRelease(Task* task, CharacterWork* cw, TexList** textures, PlayerFile** model, PlayerFile** motion,
                   const char* sourceFile);

// ---- Display ------------------------------------------------------------------------------

// The frame around one body draw: the constant attributes, the draw-control
// flags and the texture list kept, the player's light bits and light selected
// and the node hook installed; all back as they were when the scope ends. With
// `clearLightBits` the end clears the light bits instead of restoring them (the
// villain on foot's display).
class OnFootDisplayScope {
public:
    OnFootDisplayScope(int player, void (*hook)(KwObject*), bool clearLightBits = false);
    ~OnFootDisplayScope();
    OnFootDisplayScope(const OnFootDisplayScope&) = delete;
    OnFootDisplayScope& operator=(const OnFootDisplayScope&) = delete;

private:
    KwTexList* previous_;
    std::uint32_t drawControl_;
    bool clearLightBits_;
};

// The draw-control bits a player's body is drawn with: 0x2400 unless the
// player's light selector is 1 or 5 (those lights light the body themselves).
std::uint32_t OnFootLightBits(int player);
// In a mini event's pose (action 54 with the event's attachment record) the
// replaceable parts give way to the event's attachments: `model` is drawn
// posed by the standing row's motion at the event's frame, then the
// attachments. False (nothing drawn) outside such a pose.
bool OnFootDrawMiniEventPose(const TaskWork* work, const CharacterWork* cw, KwObject* model);

// Bit 1 of the timer hides the body: the invulnerability blink.
inline bool OnFootBlinking(const TaskWork* work) { return (work->timer & 2) != 0; }
// The turn a held object keeps in its second work area (0 without one); the
// arms turn by it while holding.
inline Angle OnFootHeldTurn(const CharacterWork* cw) {
    return TaskCarryAngle(cw->heldObject);
}
// Every family on foot poses its body this way: the blend while blending,
// otherwise the motion of the link row the row's motion number names (the
// object drawn still when it has none).
void OnFootDrawPosed(const PlayerMotionState& motion, KwObject* object, int row);
// The model of the current row's link row, or `fallback`.
int OnFootRowModel(const CharacterWork* cw, int fallback);
// To the player's position, turned about z, x and y (by 0x8000 - heading).
void OnFootPlace(const TaskWork* work);
// The body: `model` posed by the current row where `place` puts it, with his
// textures; nothing in blink frames.
void OnFootDrawBody(const TaskWork* work, const CharacterWork* cw, TexList* textures, int model,
                    void (*place)(const TaskWork* work, const CharacterWork* cw));
// The ground shade: the shade texture rendered at the player with `draw`
// drawing into it, then registered for projection (kind 1, range 50).
void OnFootShadePass(const TaskWork* work, CharacterWork* cw, void (*draw)(const TaskWork* work, CharacterWork* cw));

// The checks of one update, named as the action tables name them.
struct OnFootMachine {
    TaskWork* work;
    VelocityWork* velocity;
    CharacterWork* cw;
    const OnFootStyle* style;

    bool Holding() const { return (work->flags & PlayerStatusHolding) != 0; }
    bool Grounded() const { return OnFootGrounded(work); }
    bool Locked() const { return (work->flags & PlayerStatusNoControl) != 0; }
    int Forced() { return OnFootForcedAction(work, cw, *style); }
    int ForcedHolding() { return OnFootForcedActionHolding(work, cw, *style); }
    int ForcedAny() { return Holding() ? ForcedHolding() : Forced(); }
    int Context() { return OnFootContextAction(work, velocity, cw, *style); }
    int LeftGround() { return PlayerGroundLostCheck(work, velocity, cw); }
    int Jump() { return OnFootJumpCheck(work, cw, *style); }
    int Stop() { return PlayerStopToStand(work, velocity, cw); }
    int EndHold() { return PlayerEndHold(work, velocity, cw); }
    void Stand() { PlayerStand(work, velocity, cw); }
    void Go(int action, int row, std::uint16_t clear = 0, std::uint16_t set = 0) {
        OnFootGo(work, cw, action, row, clear, set);
    }
    float Forward() const { return cw->localVelocity.x; }
    float WorldSpeed() const;
    float GroundUp() const { return cw->sphereQuery ? cw->sphereQuery->normal.y : 1.0f; }
    bool RunStart() const;
    // The rotation's x and z take the target rotation's.
    void Tilt();
    // The world velocity does not work against gravity.
    bool Falling() const;
    // Action 1 with the run motion of the speed.
    void Run();
    int Ledge();
    // The hurt action's first checks: forced, and out of the hurt rows (21,
    // 22) standing or running on; 1 when they ended the checks.
    int HurtOver();
};
