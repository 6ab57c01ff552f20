// The hunt record's pointer and what the lower layers ask of it.
#include "src/figure/grumbols/Hunt.h"

HuntManagerWork* CurrentHunt = nullptr;

int HuntFoundBy(int player) {
    if (!CurrentHunt) return 0;
    int n = 0;
    for (const HuntTarget& t : CurrentHunt->targets) n += t.kind == HuntSlotFound && t.id == player;
    return n;
}
