// Garden files as the garden loads one: the file read, its block's checksum
// checked, its values clamped, and the garden built from it: the shop globals,
// the race data, the pet lists and counts, and each garden's trees, objects and
// pets made. The harness stamps the block's checksum so that damaged blocks get
// past it (unless the first byte is 0xFF); short inputs are padded with zeros.
#include "platform/loading/AsynDo.h"
#include "src/Lumo/Lumo.h"
#include "src/card/Card.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "tests/fuzz/FuzzSupport.h"

#include <algorithm>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::EnterScratchTree();
    // Reads run their loading job here: a worker thread for each costs more than the read.
    VKC_AsynDoRunOnCaller(true);
    // Tasks free their collision records through the world's services.
    WorldConnect();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> file(GardenFileSize, 0);
    std::copy(data, data + std::min(size, file.size()), file.begin());
    std::uint8_t* block = file.data() + GardenFileBlockAt;
    if (size == 0 || data[0] != 0xFF) {
        GardenChecksumStore(block, 0);
        block[GardenChecksumField + GardenChecksumClearedFiller] = 0;
        GardenChecksumStore(block, AL_GardenChecksum(block));
    }
    fuzzsupport::WriteFile(GardenFileName, file.data(), file.size());
    SaveSlotSelected = 0;
    std::uint8_t* active = AL_SaveGetActive();
    if (AL_SaveCardReadSlot(active) && AL_SaveCheckChecksum(active)) {
        AL_SaveSanitize(active, "fuzz");
        AL_SaveLoadGlobals();
        AL_RaceDataLoad();
        for (int mode = 0; mode < 4; ++mode) AL_PetListBuild(mode);
        AL_CountPetSlotsUsed();
        for (int category : {ALW_Minimal, ALW_Fruit, ALW_Seed, ALW_Hat}) AL_SaveCountObjects(category);
        for (std::int32_t garden = AreaNeut; garden <= AreaDark; ++garden) {
            GardenCurrentArea = garden;
            ALW_Clear();
            AL_GardenPopulate();
            AL_SaveRestoreGarden();
            AL_SaveDataFinish();
            TaskFreeAll();
            MemDeferredRelease(1);
        }
        GardenCurrentArea = AreaNone;
    }
    fuzzsupport::EndInput();
    return 0;
}
