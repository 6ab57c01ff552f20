// Camera files: the combined packed file of a stage (expanded) in both of its
// readings, and the separate area and line files.
#include "src/Camera/CameraArea.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CameraCombinedDecode(data, size, false);
    CameraCombinedDecode(data, size, true);
    static std::vector<CameraSetRow> rows(CameraSet0Rows);
    static std::vector<CameraLineRecord> lines(CameraLineRecords);
    CameraSetDecode(data, size, rows.data(), CameraSet0Rows);
    CameraLineDecode(data, size, lines.data(), CameraLineRecords);
    CameraDataClear();
    fuzzsupport::EndInput();
    return 0;
}
