// Prints how fast PRS expansion runs on a few MiB of data packed by the tool.
#include "src/file_ctl/Prs.h"
#include "tools/prs/PrsCompress.h"

#include <chrono>
#include <cstdio>
#include <cstdint>
#include <vector>

namespace {

// Data shaped like game files: runs of float-like words, repeated records and some noise.
std::vector<std::uint8_t> MakeInput(std::size_t size) {
    std::vector<std::uint8_t> data(size);
    std::uint32_t state = 12345;
    for (std::size_t i = 0; i < size; ++i) {
        state = state * 1103515245u + 12345u;
        const unsigned noise = (state >> 16) & 0xFF;
        switch ((i / 4096) % 4) {
        case 0: data[i] = static_cast<std::uint8_t>((i % 48) < 4 ? noise : (i % 16)); break;
        case 1: data[i] = static_cast<std::uint8_t>(i & 0x3F); break;
        case 2: data[i] = static_cast<std::uint8_t>(noise & 0x0F); break;
        default: data[i] = static_cast<std::uint8_t>(noise); break;
        }
    }
    return data;
}

} // namespace

int main() {
    const std::size_t size = 4u << 20;
    const auto input = MakeInput(size);
    const auto packed = prstool::Compress(input);
    std::vector<std::uint8_t> out(size);

    const int rounds = 10;
    const auto start = std::chrono::steady_clock::now();
    std::size_t total = 0;
    for (int i = 0; i < rounds; ++i) {
        const PrsResult r = PrsExpand(packed.data(), packed.size(), out.data(), out.size());
        if (r.status != PrsStatus::Ok || r.size != size) {
            std::fprintf(stderr, "bench_prs: expansion failed: %s\n", PrsStatusText(r.status));
            return 1;
        }
        total += r.size;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (out != input) {
        std::fprintf(stderr, "bench_prs: expanded data differs from the input\n");
        return 1;
    }
    std::printf("PRS expansion: %zu bytes packed to %zu, %d rounds\n", size, packed.size(), rounds);
    std::printf("PRS expansion: %.0f bytes per second (%.1f MiB/s)\n", total / seconds,
                total / seconds / (1024.0 * 1024.0));
    return 0;
}
