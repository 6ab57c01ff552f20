// The sample test stage's camera file: the combined, PRS-packed form.
#include "tools/camera/CameraFileBuilder.h"
#include "tools/prs/PrsCompress.h"

#include <cstdio>
#include <filesystem>

namespace mksample {

bool BuildCameraFiles(const std::filesystem::path& gd) {
    // Set rows go in first and lines second, then the joined bytes are compressed as one block.
    // The 1 given to CombinedFileName selects the file name, and a failed write returns false.
    const auto combined = camfile::EncodeCombined(
        {camfile::EncodeSetRows(camfile::SampleStageRows()), camfile::EncodeLines(camfile::SampleStageLines())});
    if (!camfile::WriteBytes(gd / camfile::CombinedFileName(1), prstool::Compress(combined))) {
        std::fprintf(stderr, "mksample: cannot write the sample camera file\n");
        return false;
    }
    return true;
}

} // namespace mksample
