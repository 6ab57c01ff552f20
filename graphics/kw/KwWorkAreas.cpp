// The work areas the game's start-up makes in game memory and hands to the
// library, and their release before the game frees them.
#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "platform/runix/base/Log.h"

#include <cstring>

namespace {

// Keeps the addresses of the two work buffers and the state block, which the caller allocates and
// goes on owning. kwSetStateBlock accepts one block and splits it into an aligned area and a
// zeroed tail. kwReleaseWorkAreas drops every pointer and must run before the memory is freed;
// after it a new block can be set.
void* kwWorkAreaBuffer1 = nullptr;
void* kwWorkAreaBuffer2 = nullptr;
KwStateBlock kwWorkAreaStateBlock;

constexpr std::uintptr_t kKwStateBlockAlign = 32;
constexpr std::int32_t kKwStateBlockCount = 4;

} // namespace

void kwSetWorkBuffer1(void* buffer) { kwWorkAreaBuffer1 = buffer; }
void kwSetWorkBuffer2(void* buffer) { kwWorkAreaBuffer2 = buffer; }
void* kwWorkBuffer1() { return kwWorkAreaBuffer1; }
void* kwWorkBuffer2() { return kwWorkAreaBuffer2; }

bool kwSetStateBlock(void* block, std::size_t bytes) {
    if (kwWorkAreaStateBlock.block) return false;
    // The extra 32 bytes cover the largest skip of 31, so the aligned area begins before the tail.
    if (!block || bytes < kKwStateBlockTail + kKwStateBlockAlign) {
        Runix::Base::Log::LogWrite(Runix::Base::Log::kWarning2, "KwLibrary",
                                   "state block refused: %zu bytes do not hold the aligned area and the tail", bytes);
        return false;
    }
    auto* start = static_cast<std::uint8_t*>(block);
    const auto address = reinterpret_cast<std::uintptr_t>(start);
    // An address 20 past a multiple of 32 skips 12 bytes; the outer modulo turns 32 into 0 for an
    // aligned one.
    const std::uintptr_t skip = (kKwStateBlockAlign - address % kKwStateBlockAlign) % kKwStateBlockAlign;
    kwWorkAreaStateBlock.block = block;
    kwWorkAreaStateBlock.area = start + skip;
    kwWorkAreaStateBlock.count = kKwStateBlockCount;
    kwWorkAreaStateBlock.tail = start + bytes - kKwStateBlockTail;
    std::memset(kwWorkAreaStateBlock.tail, 0, kKwStateBlockTail);
    return true;
}

const KwStateBlock& kwStateBlock() { return kwWorkAreaStateBlock; }

void kwReleaseWorkAreas() {
    kwWorkAreaBuffer1 = nullptr;
    kwWorkAreaBuffer2 = nullptr;
    kwWorkAreaStateBlock = KwStateBlock{};
    kwInitMatrixStack(nullptr, 0);
    kwSetChunkVertexStorage(nullptr, 0);
}
