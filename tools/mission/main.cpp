// missiontext: build a mission text file.
//   missiontext <out.PRS> <texts.txt>   one entry per line (index = line number - 1);
//                                       a line holding only "-" leaves the entry empty;
//                                       "\n" in a line stands for a line break
#include "tools/mission/MissionBuild.h"

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: missiontext <out.PRS> <texts.txt>\n");
        return 2;
    }
    std::ifstream in(argv[2]);
    if (!in) {
        std::fprintf(stderr, "missiontext: cannot read %s\n", argv[2]);
        return 1;
    }
    std::vector<std::optional<std::string>> texts;
    std::string line;
    while (std::getline(in, line)) {
        if (line == "-") {
            texts.emplace_back(std::nullopt);
            continue;
        }
        std::string text;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == 'n') {
                text += '\n';
                ++i;
            } else {
                text += line[i];
            }
        }
        texts.emplace_back(text);
    }
    if (!missionbuild::WriteFile(argv[1], missionbuild::Packed(texts))) {
        std::fprintf(stderr, "missiontext: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
