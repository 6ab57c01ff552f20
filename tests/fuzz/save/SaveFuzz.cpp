// Save files as the game loads one: the 24,576-byte file read from disk, its
// block checked and decoded, clamped and applied. The harness writes the
// block's checksum so that damaged blocks reach the decoder; inputs shorter
// than a file are padded with zeros, longer ones cut.
#include "platform/loading/AsynDo.h"
#include "src/card/Card.h"
#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::EnterScratchTree();
    // Reads run their loading job here: a worker thread for each costs more than the read.
    VKC_AsynDoRunOnCaller(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const char* const path = "./resource/gd_PC/fuzz_save.bin";
    std::vector<std::uint8_t> file(SaveFileSize, 0);
    std::copy(data, data + std::min(size, file.size()), file.begin());
    std::uint8_t* block = file.data() + SaveFileBlockOffset;
    if (size == 0 || data[0] != 0xFF) {
        const std::uint32_t sum = SaveBlockChecksumOf(block);
        for (int i = 0; i < 4; ++i) block[i] = static_cast<std::uint8_t>(sum >> (8 * i));
    }
    fuzzsupport::WriteFile(path, file.data(), file.size());
    SavePath = path;
    SaveBlockApply(0);
    fuzzsupport::EndInput();
    return 0;
}
