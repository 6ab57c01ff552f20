// The hunt record's pointer and what the lower layers ask of it.
#include "src/figure/grumbols/Hunt.h"

// Holds the hunt's shared globals and forwards calls from pieces and enemies through HuntHooks to
// the installed handlers, doing nothing while CurrentHunt or the hook is null. The count of a
// player's finds and the search for a target slot are answered here instead, straight from the
// record.
HuntManagerWork* CurrentHunt = nullptr;
const HuntTarget* const* GemPieceSets = nullptr;
std::int32_t GemSetNumber = -1;
HuntHookTable HuntHooks = {};
std::uint8_t SunglassesMask = 0;

int HuntFoundBy(int player) {
    if (!CurrentHunt) return 0;
    int n = 0;
    for (const HuntTarget& t : CurrentHunt->targets) n += t.kind == HuntSlotFound && t.id == player;
    return n;
}

void HuntCandidateRegister(int kind, std::uint8_t id, const float position[3]) {
    if (CurrentHunt && HuntHooks.candidateRegister) HuntHooks.candidateRegister(kind, id, position);
}

int HuntTargetFind(int kind, std::uint8_t id, float position[3]) {
    if (!CurrentHunt) return 4;
    // Found and empty slots hold kinds no piece has, so they never match.
    if (kind < 0 || kind > 10) return 0;
    for (int s = 0; s < HuntTargetSlots; ++s) {
        HuntTarget& t = CurrentHunt->targets[s];
        if (t.kind != kind || t.id != id) continue;
        // Writes a moving object's place into the slot, from which HuntTrackPlayers measures its
        // distances and beeps.
        if (position) {
            for (int i = 0; i < 3; ++i) t.position[i] = position[i];
        }
        return s + 1;
    }
    return 0;
}

void HuntTargetFound(int kind, const float position[3], std::uint8_t id, int player) {
    if (CurrentHunt && HuntHooks.targetFound) HuntHooks.targetFound(kind, position, id, player);
}

const char* HuntHintNext() { return CurrentHunt && HuntHooks.hintNext ? HuntHooks.hintNext() : nullptr; }
