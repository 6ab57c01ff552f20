// Prints how fast PRS expansion runs on a few MiB of data packed by the tool.
#include "src/file_ctl/Prs.h"
#include "tools/prs/PrsCompress.h"

#include <algorithm>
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

// Data shaped like text: words of a small vocabulary with spaces and line ends.
std::vector<std::uint8_t> MakeText(std::size_t size) {
    static const char* const words[] = {
        "the", "ring", "lead", "jumps", "over", "a", "rail", "and", "grinds", "down", "to", "goal",
        "garden", "pet", "runs", "swims", "kart", "races", "past", "boss", "strikes", "again", "of",
        "emerald", "stage", "clear", "score", "time", "bonus", "speed", "shield", "spring"};
    std::vector<std::uint8_t> data;
    data.reserve(size);
    std::uint32_t state = 777;
    while (data.size() < size) {
        state = state * 1103515245u + 12345u;
        const char* w = words[(state >> 16) % (sizeof(words) / sizeof(words[0]))];
        for (; *w && data.size() < size; ++w) data.push_back(static_cast<std::uint8_t>(*w));
        if (data.size() < size) data.push_back((state >> 8) % 11 == 0 ? '\n' : ' ');
    }
    return data;
}

// Expands the packed form of the input 20 times and prints the rate of the
// mean and of the fastest round (the fastest is what the code can do when
// the machine is shared).
int Measure(const char* kind, const std::vector<std::uint8_t>& input) {
    const std::size_t size = input.size();
    const auto packed = prstool::Compress(input);
    std::vector<std::uint8_t> out(size);

    const int rounds = 20;
    double seconds = 0, fastest = 0;
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const PrsResult r = PrsExpand(packed.data(), packed.size(), out.data(), out.size());
        const double round = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (r.status != PrsStatus::Ok || r.size != size) {
            std::fprintf(stderr, "bench_prs: expansion failed: %s\n", PrsStatusText(r.status));
            return 1;
        }
        seconds += round;
        fastest = i == 0 ? round : std::min(fastest, round);
    }
    if (out != input) {
        std::fprintf(stderr, "bench_prs: expanded data differs from the input\n");
        return 1;
    }
    constexpr double kMiB = 1024.0 * 1024.0;
    std::printf("PRS expansion of %s: %zu bytes packed to %zu, %d rounds: %.1f MiB/s, fastest round %.1f MiB/s\n",
                kind, size, packed.size(), rounds, size * rounds / seconds / kMiB, size / fastest / kMiB);
    return 0;
}

} // namespace

int main() {
    const std::size_t size = 4u << 20;
    if (Measure("game-like data", MakeInput(size)) != 0) return 1;
    return Measure("text-like data", MakeText(size));
}
