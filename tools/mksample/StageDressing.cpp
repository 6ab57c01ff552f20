// Sample stage dressing data: the mission text files of every language in both prompt
// folders, and the opening mini event of the hero story's stage 3 (event 8) in the
// cut-scene folder "EVENT".
#include "tools/event/EventBuild.h"
#include "tools/minievent/MiniEventBuild.h"
#include "tools/mission/MissionBuild.h"
#include "tools/player/PlayerFileBuild.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace mksample {

bool BuildStageDressing(const std::filesystem::path& gd) {
    static const char letters[] = {'J', 'E', 'F', 'S', 'G', 'I'};
    for (char letter : letters) {
        for (const char* folder : {"Message", "MessageK"}) {
            std::vector<std::optional<std::string>> main, ex;
            for (int row = 0; row < 92; ++row) {
                for (int mission = 0; mission < 5; ++mission) {
                    if (mission == 3) {
                        main.emplace_back("Finish stage " + std::to_string(row) + " within %d:%02d");
                        ex.emplace_back("Finish within %d:%02d");
                    } else {
                        main.emplace_back("Stage " + std::to_string(row) + ", mission " + std::to_string(mission + 1));
                        ex.emplace_back("Extra " + std::to_string(row) + ", mission " + std::to_string(mission + 1));
                    }
                }
            }
            const std::string base = (gd / folder).string() + "/";
            if (!missionbuild::WriteFile(base + "MISSION" + letter + ".PRS", missionbuild::Packed(main)) ||
                !missionbuild::WriteFile(base + "EX_MISSION" + letter + ".PRS", missionbuild::Packed(ex))) {
                std::fprintf(stderr, "mksample: cannot write the mission texts in %s\n", base.c_str());
                return false;
            }
        }
    }
    minieventbuild::Script script;
    script.subtitles = {{1, 40}, {45, 40}};
    minieventbuild::Cue cue;
    cue.frame = 30;
    cue.effect1 = 1;
    script.cues.push_back(cue);
    // Near its end the opening hands over to the music the stage put off ("-").
    minieventbuild::Cue music;
    music.frame = 80;
    music.music = "-";
    script.cues.push_back(music);
    script.origin[0] = 100.0f;
    // The lead (slot 0) holds a turning cube in place of its first part and a
    // still one in place of its third; the second entry has no model.
    minieventbuild::SlotParts lead;
    lead.slot = 0;
    lead.entries.resize(3);
    lead.entries[0].tree = chunkbuild::CubeTree(0.5f);
    lead.entries[0].motion = playerbuild::TurningMotion(90, 1, 16384.0f);
    lead.entries[2].tree = chunkbuild::CubeTree(0.25f);
    for (int language = 0; language < 6; ++language) {
        if (!minieventbuild::WriteEvent((gd / "EVENT").string(), 8, language, 1, 90, script,
                                        {"The ruins lie ahead.", "Let's go!"}, {lead},
                                        {{0, eventbuild::SampleLines(language)}})) {
            std::fprintf(stderr, "mksample: cannot write the sample mini event\n");
            return false;
        }
    }
    return true;
}

} // namespace mksample
