// A cut scene's effects are numbered within the event's own bank: the event
// table's one row names the bank's cue sheet, and the number picks the cue.
#include "src/sound/SeSlot.h"

int SePlayByNumber(int number) {
    if (number < 0 || number > 255) return -1;
    const int slot = SeRequest(0x0000, nullptr, 0, 0);
    if (slot >= 0 && SeWorkData) SeWorkData->slots[slot].cue = static_cast<std::uint8_t>(number);
    return slot;
}
