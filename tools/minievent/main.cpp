// minievent: write a simple mini event into a cut-scene folder.
//   minievent <EVENT folder> <event> <language> <frames> [<cue frame> <jingle>] ...
// The event has no motion slots, one subtitle at frame 1 and the given jingle cues.
#include "tools/minievent/MiniEventBuild.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc < 5 || (argc - 5) % 2 != 0) {
        std::fprintf(stderr, "usage: minievent <folder> <event> <language> <frames> [<frame> <jingle>]...\n");
        return 2;
    }
    const int event = std::atoi(argv[2]);
    const int language = std::atoi(argv[3]);
    const auto frames = static_cast<std::uint32_t>(std::strtoul(argv[4], nullptr, 10));
    minieventbuild::Script script;
    script.subtitles.push_back({1, 60});
    for (int i = 5; i + 1 < argc; i += 2) {
        minieventbuild::Cue cue;
        cue.frame = std::atoi(argv[i]);
        cue.jingle = argv[i + 1];
        script.cues.push_back(cue);
    }
    if (!minieventbuild::WriteEvent(argv[1], event, language, 0, frames, script, {"Event " + std::to_string(event)})) {
        std::fprintf(stderr, "minievent: cannot write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
