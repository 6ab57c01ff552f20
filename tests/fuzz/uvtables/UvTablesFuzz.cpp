// The texture-coordinate tables of the data library's UV records: a key table
// and an index table measured as the library's reader measures them, then run
// over a model's polygon list as the stages run them. The input: a 16-bit
// polygon-list length, then the table's 16-bit words.
#include "graphics/kw/KwChangedModels.h"
#include "src/main_gc/DataRecords.h"
#include "src/misc/Misc.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    std::uint16_t listWords = 0;
    std::memcpy(&listWords, data, 2);
    listWords = static_cast<std::uint16_t>(listWords % 2048u + 1u);
    const auto words = static_cast<std::uint32_t>((size - 2) / 2);
    std::vector<std::uint16_t> polygons(listWords, 0);
    KwModel model = {nullptr, polygons.data(), {0, 0, 0}, 1.0f, 0, listWords};
    // Each table in a block of exactly its measured length, so a read past it is caught.
    if (const std::uint32_t n = DataUvKeysLength(data + 2, words)) {
        std::vector<std::int16_t> keys(n);
        std::memcpy(keys.data(), data + 2, std::size_t{n} * 2);
        const int k = keys[1];
        std::vector<float> lengths(k > 1 ? static_cast<std::size_t>(k - 1) : 0, 1.0f);
        UvAnim anim = {2u, 3u | (5u << 16), 1u, lengths.empty() ? nullptr : lengths.data(), keys.data(), nullptr, nullptr};
        ModelUvScroll(&anim, &model, 7, 9);
        ModelUvAnimate(&anim, &model, 13);
        for (std::uint32_t flags : {0u, 1u, 4u, 5u}) {
            anim.flags = flags;
            anim.period = 7;
            ModelUvAnimate(&anim, &model, 17);
        }
    }
    if (const std::uint32_t n = DataUvIndexLength(data + 2, words)) {
        std::vector<std::int16_t> index(n);
        std::memcpy(index.data(), data + 2, std::size_t{n} * 2);
        for (std::uint32_t flags : {0u, 1u}) {
            const UvAnim anim = {flags, 1u, 1u, nullptr, nullptr, nullptr, index.data()};
            ModelUvAnimate(&anim, &model, 19);
        }
    }
    kwClearChangedModels();
    return 0;
}
