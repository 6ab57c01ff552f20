// Stage light and fog files: the bytes as a fog file, and as both files of a
// light pair (whole rows only, never past the tables).
#include "src/OBJECT/FogTask.h"
#include "src/OBJECT/ObjLight.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FogFile record;
    FogFileDecode(data, size, &record);
    int rows = 0, exRows = 0;
    LightFileDecode(data, size, data, size, &rows, &exRows);
    return rows > LightEntryCount || exRows > LightEntryCount ? 1 : 0;
}
