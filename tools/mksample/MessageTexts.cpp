// Sample message texts: the main text of every language in both prompt folders
// ("Message/" for pads, "MessageK/" for the keyboard) and the card-warning texts,
// each a PRS-packed message file (big-endian offset table, zero-ended strings).
#include "tools/mksample/MessageTexts.h"
#include "tools/common/ToolFiles.h"
#include "tools/prs/PrsCompress.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace mksample {

std::vector<std::uint8_t> MessageFileBytes(const std::vector<std::string>& texts, bool endWord) {
    std::vector<std::uint8_t> file(4 * (texts.size() + (endWord ? 1 : 0)), 0xFF);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const auto offset = static_cast<std::uint32_t>(file.size());
        for (int b = 0; b < 4; ++b) file[4 * i + b] = static_cast<std::uint8_t>(offset >> (24 - 8 * b));
        file.insert(file.end(), texts[i].begin(), texts[i].end());
        file.push_back(0);
    }
    return file;
}

namespace {

bool WritePacked(const std::filesystem::path& path, const std::vector<std::string>& texts) {
    std::string error;
    if (toolfiles::WriteWhole(path, prstool::Compress(MessageFileBytes(texts)), &error)) return true;
    std::fprintf(stderr, "mksample: %s\n", error.c_str());
    return false;
}

// The action window's texts (messages 5 to 71): what the action button does.
std::string ActionText(int i) {
    static const char* const texts[] = {
        "Grab", "Pick up", "Pull", "Throw", "Throw", "Talk", "Pet", "Put down", "Open", "Drop",
        "Lift", "Play", "Read", "Dig", "Climb", "Push", "Spin", "Dash", "Lock on", "Fire",
    };
    if (i >= 5 && i < 5 + int(std::size(texts))) return texts[i - 5];
    return "Action " + std::to_string(i);
}

} // namespace

bool BuildMessageTexts(const std::filesystem::path& gd) {
    static const char letters[] = {'j', 'e', 'f', 's', 'g', 'i'};
    for (char letter : letters) {
        for (const char* folder : {"Message", "MessageK"}) {
            std::vector<std::string> main;
            const bool keys = std::string(folder) == "MessageK";
            for (int i = 0; i < 72; ++i)
                main.push_back(i >= 5 ? ActionText(i)
                                      : "Sample text " + std::to_string(i) + " (" + letter + (keys ? ", keyboard)" : ", pad)"));
            // Stage names from index 72 on: 72 + stage number, up to the garden (90) and beyond.
            for (int stage = 0; stage <= 91; ++stage) {
                char name[32];
                std::snprintf(name, sizeof name, "Stage %02d", stage);
                main.push_back(name);
            }
            const std::string file = std::string(folder) + "/text_" + letter + ".prs";
            if (!WritePacked(gd / file, main)) return false;
        }
        std::vector<std::string> warnings;
        // Entries 0 to 26 (save-status codes up to 28); entry 6 is the options' failed save.
        for (int i = 0; i < 27; ++i)
            warnings.push_back(i == 6 ? std::string("The settings could not be saved (") + letter + ")."
                                      : "Sample card warning " + std::to_string(i));
        if (!WritePacked(gd / (std::string("mcwarn_") + letter + ".prs"), warnings)) return false;
    }
    return true;
}

} // namespace mksample
