// The handheld link: four link ports that greet a handheld device each frame,
// and the manager (a level-0 task for the whole visit) that drives them, sends a
// slot's pet record when a device answers and turns what comes back into pet
// records and pending requests the transporter takes one by one.
//
// The device itself sits behind AL_LinkDevice. This machine has none: the ports
// see no words and no errors and stay in their searching states, so no
// request ever arises and every Take returns its "none" value.
#include "src/Lumo/Lumo.h"

#include "src/main_gc/GameMemory.h"
#include "src/main_gc/PadRecords.h"

#include <cstring>

// Moves pet records between the garden and handheld devices on four ports. Each frame the manager
// steps a port's handshake, copies the port state into its slot and, when a device has just
// answered, sends the slot's record. A finished transfer turns that record into a pet and an egg,
// and a failed one pauses the manager until a button is pressed. The Take functions hand out
// pending requests and clear them as they go. The manager must be created and then started before
// ports are stepped.
AL_LinkPort AL_LinkPorts[4];
// One bit per port, set when a port enters its greeting or begins a send: port 2 sets the value 4.
std::uint32_t AL_LinkNews = 0;
AL_LinkManagerBlock* AL_LinkManager = nullptr;
std::int32_t AL_LinkManagerReset = 0;

namespace {

constexpr const char* LinkManagerSource = "Lumo\\al_link_manager";
AL_LinkDevice* LinkDevice = nullptr;

// Takes the port back to the start of the search. The last result and received id are left as they
// were.
void LinkPortRestart(AL_LinkPort& p) {
    p.state = 0;
    p.subState = 0;
    p.counter = 0;
}

// An egg colour byte past 15 would make an egg code past the last colour kind
// (68); such a byte brings no egg.
constexpr std::uint8_t LinkEggColourLast = 68 - 0x35;
// The highest grade a skill has.
constexpr std::uint8_t LinkGradeLast = 5;

} // namespace

void AL_LinkDeviceSet(AL_LinkDevice* device) { LinkDevice = device; }
AL_LinkDevice* AL_LinkDeviceGet() { return LinkDevice; }

void AL_LinkPortsReset() {
    std::memset(AL_LinkPorts, 0, sizeof AL_LinkPorts);
    AL_LinkNews = 0;
}

// ---- The port handshake ------------------------------------------------------------------------

void AL_LinkPortStep(int port, int mode) {
    if (port < 0 || port > 3) return;
    AL_LinkPort& p = AL_LinkPorts[port];
    // Polled first, so the rest of the step works on this frame's words, status and errors.
    if (LinkDevice) LinkDevice->Poll(port, p);
    if (p.errors > 6) LinkPortRestart(p);
    switch (p.state) {
    case 0:
    case 1:
        switch (p.subState) {
        case 0:
            // The search waits 15 steps before it raises the port's news bit and looks for an
            // answer in request. With no device request stays 0, and the port rests in sub-state
            // 1.
            ++p.counter;
            p.state = 1;
            if (p.counter >= 15) {
                p.subState = 1;
                p.request = 0;
                p.counter = 0;
                AL_LinkNews |= 1u << port;
            }
            break;
        case 1:
            if (p.request == 1) {
                p.state = 2;
                p.subState = 0;
                p.counter = 0;
            } else if (p.request == 2) {
                p.subState = 0;
            }
            break;
        case 2:
            // Each time request returns to 0 another 26 is posted. At the 240th count the try is
            // given up with result 2.
            if (p.request == 0) {
                ++p.counter;
                if (p.counter >= 240) {
                    p.result = 2;
                    p.subState = 0;
                } else {
                    p.request = 26;
                }
            }
            break;
        case 3:
            // Runs down what is left of the counter by this step's errors. A port that timed out
            // at 8 with 3 errors a step goes 5, 2, -1 and resumes the search on the third step;
            // without errors it stays here.
            p.counter -= p.errors;
            if (p.counter < 0) p.subState = 0;
            break;
        default: break;
        }
        break;
    case 2:
    case 3: {
        // A block transfer ends with the device's result (1 received, 2 failed).
        if (p.subState == 5 && (p.result == 1 || p.result == 2)) p.subState = 0;
        if (p.subState != 0) break;
        const std::uint32_t greeting = (p.state == 2 || mode == 1) ? LinkGreetingGarden : LinkGreetingOther;
        ++p.counter;
        // Words are looked at on even counts, that is at steps 2, 4, 6 and 8, and only with the
        // status bit set.
        if ((p.counter & 1) == 0 && (p.status & 0x08)) {
            std::uint32_t word = p.word;
            // The upper half marks the word and the lower half is the id: 0x434B0012 leads to
            // state 3 with id 0x0012.
            if ((word >> 16) == 0x434Bu) {
                p.state = 3;
                p.counter = 0;
                p.receivedId = static_cast<std::uint16_t>(word);
            } else if (word == greeting) {
                p.state = 2;
                // Zeroed so that the id stored below is 0: a greeting identifies no device.
                word = 0;
                p.counter = 0;
                p.receivedId = static_cast<std::uint16_t>(word);
            }
        }
        // Eight steps without an accepted word lose the connection. The word is examined before
        // this test, so one arriving on the eighth step still resets the counter in time.
        if (p.counter >= 8) {
            p.receivedId = 0;
            p.state = 0;
            p.subState = 3;
        }
        break;
    }
    default: LinkPortRestart(p); break;
    }
    // The error count covers a single step, so the limit of 6 above applies per poll and not to a
    // running total.
    p.errors = 0;
}

// Starts a block transfer, possible just in state 3 with nothing else under way. The result is 0
// while it runs and 2 if it is refused. The port keeps the source pointer, so the block must
// outlive the transfer.
int AL_LinkPortSend(int port, std::uint8_t* source) {
    if (port < 0 || port > 3) return 0;
    AL_LinkPort& p = AL_LinkPorts[port];
    if (p.state != 3 || p.subState != 0) {
        p.result = 2;
        return 0;
    }
    p.result = 0;
    p.request = 0;
    p.length = LinkBlockSize;
    p.source = source;
    p.subState = 5;
    AL_LinkNews |= 1u << port;
    if (LinkDevice) LinkDevice->Send(port, source, LinkBlockSize);
    return 1;
}

// ---- The manager -------------------------------------------------------------------------------

void AL_LinkManagerCreate() {
    // One manager exists at a time; a second call leaves the running one untouched.
    if (AL_LinkManager) return;
    auto* block = static_cast<AL_LinkManagerBlock*>(MemAlloc(sizeof(AL_LinkManagerBlock), LinkManagerSource, 40));
    if (!block) return;
    std::memset(block, 0, sizeof *block);
    Task* task = TaskCreateWithWork(0, "AL_LinkManagerExecutor", AL_LinkManagerExecutor, TaskWithWork);
    // A task that came without its work counts as a failed creation, and the block is then freed
    // too.
    if (task && !task->work) {
        TaskFree(task);
        task = nullptr;
    }
    if (!task) {
        MemFree(block, LinkManagerSource, 740);
        return;
    }
    task->destructor = AL_LinkManagerDestruct;
    block->task = task;
    AL_LinkManager = block;
    AL_LinkPortsReset();
    AL_DebugPrint("\nLinkManagerCreate\n\n");
}

void AL_LinkManagerDestruct(Task*) {
    AL_DebugPrint("\nLinkManagerDestruct\n\n");
    if (!AL_LinkManager) return;
    MemFree(AL_LinkManager, LinkManagerSource, 740);
    // The other manager functions test this pointer, so once it is null they do nothing or return
    // their empty values.
    AL_LinkManager = nullptr;
}

void AL_LinkManagerStart() {
    // Works from mode 0 only. Mode 1 runs the ports and mode 2 is the pause after a failed
    // transfer, which this call does not end.
    if (!AL_LinkManager || AL_LinkManager->mode != 0) return;
    for (int port = 0; port < 4; ++port) AL_LinkManagerClearSlot(port);
    AL_LinkManager->mode = 1;
}

// Resets the record and what was pending to be taken. The connection fields, such as phase,
// counter and transferMode, are kept, because the executor calls this in the middle of following
// them.
void AL_LinkManagerClearSlot(int port) {
    if (!AL_LinkManager || port < 0 || port > 3) return;
    AL_LinkSlot& s = AL_LinkManager->slots[port];
    std::memset(s.record, 0, sizeof s.record);
    // 0xFF means nothing here in bytes 0 to 9; LinkSlotReceived tests them against it, so zeros
    // would look like content.
    s.record[0] = 0xFF;
    s.record[1] = 0xFF;
    std::memset(s.record + 2, 0xFF, 8);
    GardenPut32(s.record + 12, 0);
    s.record[26] = 0;
    std::memset(s.record + 104, 0, 16);
    s.value0 = 0;
    s.value1 = -1;
    s.value2 = 0;
    std::memset(s.items, 0xFF, sizeof s.items);
    std::memset(s.request, 0, sizeof s.request);
    std::memset(s.present, 0, sizeof s.present);
}

std::int32_t AL_LinkManagerGetState() { return AL_LinkManager ? AL_LinkManager->state : 0; }

int AL_LinkManagerAnyRequest() {
    if (!AL_LinkManager) return 0;
    for (const AL_LinkSlot& s : AL_LinkManager->slots)
        for (std::int32_t r : s.request)
            if (r) return 1;
    return 0;
}

// Gives out one pending value per call, lowest port first, and clears it. A blocking slot is
// passed over and keeps its request for later.
std::int32_t AL_LinkManagerTake0() {
    if (!AL_LinkManager) return 0;
    for (AL_LinkSlot& s : AL_LinkManager->slots) {
        if (!s.request[0] || s.blocking) continue;
        const std::int32_t v = s.value0;
        s.request[0] = 0;
        s.value0 = 0;
        return v;
    }
    return 0;
}

std::int32_t AL_LinkManagerTake1() {
    if (!AL_LinkManager) return -1;
    for (AL_LinkSlot& s : AL_LinkManager->slots) {
        if (!s.request[1]) continue;
        const std::int32_t v = s.value1;
        s.request[1] = 0;
        s.value1 = -1;
        return v;
    }
    return -1;
}

// Returns -1 when nothing is pending, although a cleared slot's value is 0, so the two can be told
// apart.
std::int32_t AL_LinkManagerTake2() {
    if (!AL_LinkManager) return -1;
    for (AL_LinkSlot& s : AL_LinkManager->slots) {
        if (!s.request[2]) continue;
        const std::int32_t v = s.value2;
        s.request[2] = 0;
        s.value2 = 0;
        return v;
    }
    return -1;
}

std::int32_t AL_LinkManagerTakeItem() {
    if (!AL_LinkManager) return 0xF0;
    for (AL_LinkSlot& s : AL_LinkManager->slots) {
        // Requests 3 to 10 stand for items 0 to 7, so request 5 hands out items[2]. One item goes
        // per call, and 0xF0 means none.
        for (int r = 3; r <= 10; ++r) {
            if (!s.request[r]) continue;
            const std::int32_t item = s.items[r - 3];
            s.request[r] = 0;
            s.items[r - 3] = 0xFF;
            return item;
        }
    }
    return 0xF0;
}

namespace {

// A record came in: note what it brings and make its pet and its egg records.
void LinkSlotReceived(AL_LinkSlot& s) {
    std::memset(s.request, 0, sizeof s.request);
    std::memset(s.present, 0, sizeof s.present);
    std::uint8_t* r = s.record;
    s.present[0] = r[0] != 0xFF;
    s.present[1] = r[1] != 0xFF;
    // Bytes 2 to 9 map to entries 3 to 10, so byte 4 decides present[5]. Entry 2 comes from the
    // 32-bit value at byte 12.
    for (int i = 0; i < 8; ++i) s.present[3 + i] = r[2 + i] != 0xFF;
    s.present[2] = GardenGet32(r + 12) != 0;
    s.transferMode = 0;
    s.recordFlag = r[16] == 0 ? 1 : 0;
    // The device's bytes are bounded before they become genes and an egg code.
    for (int k = 0; k < PetSkills; ++k)
        if (r[PetOff::SkillGrade + k] > LinkGradeLast) r[PetOff::SkillGrade + k] = LinkGradeLast;
    std::uint8_t* genes = r + PetOff::Genes;
    // Genes are built only for a record with byte 0 at zero and none made yet; genes that are
    // already there are kept.
    if (r[0] == 0 && genes[0] == 0) {
        AL_GeneFromRecord(r, genes);
        r[PetOff::Garden] = static_cast<std::uint8_t>(GardenCurrentArea);
        AL_GeneApply(r, genes);
        GardenPut32(r + 0x11C, 0xFFFFFFFFu);
        GardenPut32(r + 0x120, 0xFFFFFFFFu);
    }
    std::uint8_t* egg = s.egg;
    std::uint8_t* eggGenes = egg + PetOff::Genes;
    AL_GeneFromRecordRandom(egg, eggGenes);
    std::uint8_t colour = r[1];
    if (colour > LinkEggColourLast) colour = 0;
    // Both halves of the gene pair get the same colour.
    eggGenes[GeneOff::Jewel] = eggGenes[GeneOff::Jewel + 1] = colour;
    // Colour 0 keeps code 0. Others are shifted by 0x35, so 3 gives 56 and the highest, 15, gives
    // 68.
    const std::uint8_t code = colour == 0 ? 0 : static_cast<std::uint8_t>(colour + 0x35);
    egg[PetOff::EggCode] = code;
    eggGenes[GeneOff::EggCode] = code;
}

} // namespace

void AL_LinkManagerExecutor(Task*) {
    AL_LinkManagerBlock* m = AL_LinkManager;
    if (!m || m->mode == 0) return;
    // After a failed transfer all ports stand still until the button is pressed on the first pad;
    // stepping resumes on the frame after.
    if (m->mode == 2) {
        if (PadStates[0].pressed & 4u) m->mode = 1;
        return;
    }
    // Rebuilt each running frame from the four slots, so it drops by itself once no transfer is
    // waiting.
    m->attention = 0;
    const std::int32_t area = GardenCurrentArea;
    const bool readyArea = area == 4 || area == 5 || (area >= 8 && area <= 11);
    for (int port = 0; port < 4; ++port) {
        AL_LinkSlot& s = m->slots[port];
        // The slot's linkState is still the one from an earlier frame here, as it is updated
        // below; the port thus hears the garden greeting only after it was seen in state 3.
        AL_LinkPortStep(port, readyArea && s.linkState == 3 ? 1 : 0);
        const AL_LinkPort& p = AL_LinkPorts[port];
        switch (s.transferMode) {
        case 0: {
            const std::int32_t was = s.linkState;
            s.linkState = static_cast<std::int32_t>(p.state);
            switch (p.state) {
            case 0:
                // A short dropout is tolerated. On the 51st frame in state 0 the slot is cleared
                // once, and phase 0 prevents further clearing.
                if (++s.counter > 50 && s.phase != 0) {
                    AL_LinkManagerClearSlot(port);
                    s.phase = 0;
                }
                break;
            case 1:
            case 2:
                s.counter = 0;
                // The slot is emptied on entering state 1 or 2, not on each frame spent there.
                if (s.phase != p.state) {
                    AL_LinkManagerClearSlot(port);
                    s.phase = static_cast<std::uint16_t>(p.state);
                }
                break;
            case 3:
                s.counter = 0;
                // Sends once, on arrival in state 3. Phase is set to 3 even if the send is
                // refused, so it is not repeated while the connection lasts.
                if (was != 3 && s.phase != 3 && AL_LinkPortSend(port, s.record)) s.transferMode = 1;
                s.phase = 3;
                break;
            default: break;
            }
            if (AL_LinkPorts[port].result == 0) m->attention = 1;
            break;
        }
        case 1:
            if (p.result == 1) {
                // This also sets transferMode back to 0, which ends the transfer for the slot.
                LinkSlotReceived(s);
            } else if (p.result == 2) {
                s.transferMode = 0;
                // The pause takes effect on the next frame; the remaining ports are still stepped
                // in this one.
                m->mode = 2;
            } else {
                m->attention = 1;
            }
            break;
        default:
            if (p.result == 1 || p.result == 2) s.transferMode = 0;
            else m->attention = 1;
            break;
        }
    }
}
