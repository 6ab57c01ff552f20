/*
 * Lays out optional texts as an offset table followed by the strings, and packs the result for
 * writing.
 */
#include "tools/mission/MissionBuild.h"
#include "tools/common/ToolFiles.h"

#include "tools/prs/PrsCompress.h"

#include <filesystem>
#include <fstream>

namespace missionbuild {

std::vector<std::uint8_t> MessageTable(const std::vector<std::optional<std::string>>& texts) {
    std::vector<std::uint8_t> file(4 * texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (!texts[i]) continue; // offset 0: no text
        // Taken before the text is appended, so it is where the text will start. For "A", no text
        // and "B" the table takes 12 bytes and the offsets are 12, 0 and 14.
        const auto offset = static_cast<std::uint32_t>(file.size());
        for (int b = 0; b < 4; ++b) file[4 * i + b] = static_cast<std::uint8_t>(offset >> (24 - 8 * b));
        file.insert(file.end(), texts[i]->begin(), texts[i]->end());
        file.push_back(0);
    }
    return file;
}

std::vector<std::uint8_t> Packed(const std::vector<std::optional<std::string>>& texts) {
    return prstool::Compress(MessageTable(texts));
}

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    return toolfiles::WriteWhole(path, bytes);
}

} // namespace missionbuild
