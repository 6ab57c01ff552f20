// The kindergarten's sample files: its message file "msgLumoKinWhole" (283
// strings, every language; the classroom's texts readable, the others numbered,
// string 204 with the "<1" token the lesson name goes into), the corridor's
// "MsgAlKinderCo" (door and board captions, the board's title and two pages) in
// both prompt folders, and the 2D texture list "al_stg_kinder_ad_tex": ten
// 256 x 256 sheets; sheets 0 and 1 carry the window and classroom sprites at
// their texel windows (tinted pieces white, the rest in colours of their own),
// 2 and 3 the room titles, 6 the caption bar, 8 and 9 the notice board.
#include "tools/mksample/PictureArchive.h"
#include "tools/common/ToolFiles.h"
#include "tools/mksample/MessageTexts.h"
#include "tools/prs/PrsCompress.h"
#include "tools/texture/TexArchiveBuild.h"
#include "tools/texture/TexBuild.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace mksample {
namespace {

bool Write(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    std::string error;
    if (toolfiles::WriteWhole(file, bytes, &error)) return true;
    std::fprintf(stderr, "mksample: %s\n", error.c_str());
    return false;
}

std::vector<std::string> KinderTexts() {
    std::vector<std::string> t;
    for (int i = 0; i < 283; ++i) t.push_back("Kindergarten text " + std::to_string(i) + ".");
    t[0] = "Come back any time!";
    t[161] = "Welcome to the classroom!\nWhat would you like to do?";
    t[162] = "Enrol the pet you carry in today's lesson.";
    t[163] = "It learns while you play.";
    t[183] = "See the pupils of the class.";
    t[184] = "Take back a pupil whose lesson is over.";
    t[189] = "Shall your pet join today's lesson?";
    t[190] = "It stays in class while you play.";
    t[191] = "Come back for it when the lesson is over.";
    t[192] = "Enrol it?";
    t[194] = "Your pet has joined the class!";
    t[195] = "Come back when the lesson is over.";
    t[197] = "Which pupil would you like";
    t[198] = "to see?";
    t[199] = "Choose a pupil.";
    t[200] = "Choose a pupil with the pad.";
    t[201] = "Press B to go back.";
    t[202] = "This pupil's lesson";
    t[203] = "is not over yet.";
    t[204] = "Your pet has learnt <1!";
    t[205] = "Well done!";
    t[235] = "The class is full.";
    t[236] = "Four pupils at most.";
    t[227] = "CLASSROOM";
    t[229] = "CLASSROOM";
    t[230] = "CLASSROOM";
    t[231] = "PUPILS";
    t[156] = "Classroom";
    t[157] = "ENROL";
    t[158] = "PUPILS";
    t[177] = "Bring your pet along to enrol it.";
    t[178] = "Eggs cannot join the class.";
    const char* lessons[15] = {"Singing",  "Drawing",  "Dancing",  "Counting", "Trumpet",
                               "Drums",    "Maracas",  "Bell",     "Castanets", "Shaker",
                               "Cymbals",  "Tambourine", "Xylophone", "Manners", "Games"};
    const int lessonStrings[15] = {210, 209, 212, 211, 213, 215, 220, 222, 216, 221, 219, 218, 217, 225, 214};
    for (int i = 0; i < 15; ++i) t[static_cast<std::size_t>(lessonStrings[i])] = lessons[i];
    return t;
}

std::vector<std::string> CorridorTexts() {
    return {"PRINCIPAL",    "HEALTH CENTRE", "CLASSROOM",
            "BLACK MARKET", "FORTUNE TELLER", "EXIT",
            "NOTICE BOARD", "NOTICE BOARD",   "Lessons every day!\nBring your pet to the \x0E\xFF\x11\x0F" "classroom" "\x0E\xFF\x10\x0F.",
            "The health centre looks after sick pets.\nThe fortune teller knows their future."};
}

// A 256 x 256 sheet of one colour with rectangles painted (texel windows).
struct Paint {
    int left, top, right, bottom;
    std::uint32_t argb;
};
std::string Sheet(std::uint32_t background, const std::vector<Paint>& paints) {
    std::vector<std::uint16_t> texels(256 * 256, texbuild::Rgb5a3FromArgb(background));
    for (const Paint& p : paints)
        for (int y = p.top; y <= p.bottom && y < 256; ++y)
            for (int x = p.left; x <= p.right && x < 256; ++x) texels[y * 256 + x] = texbuild::Rgb5a3FromArgb(p.argb);
    return texbuild::GvrtChunk(0, 5, 256, 256, texbuild::Rgb5a3Tiles(texels, 256, 256));
}

bool KinderSheets(const std::filesystem::path& gd) {
    constexpr std::uint32_t White = 0xFFFFFFFFu, Clear = 0x00000000u;
    // Sheet 0: frame pieces, panel pieces and tiles, marks, the title band.
    const std::string sheet0 = Sheet(Clear, {{168, 8, 207, 47, White},       {224, 0, 247, 23, White},
                                             {176, 232, 192, 248, White},    {8, 120, 64, 176, White},
                                             {72, 152, 80, 160, 0xFFF8E0F0u}, {72, 168, 80, 176, 0xFFE0ECF8u},
                                             {88, 120, 152, 184, 0xFFF8F0C8u}, {168, 120, 216, 168, White},
                                             {96, 72, 104, 96, White},       {128, 232, 152, 255, 0xFF30C040u},
                                             {152, 232, 176, 255, 0xFFC0C0C0u}, {0, 0, 160, 110, White}});
    // Sheet 1: the "next" mark and the pupil list's frame and row plates.
    const std::string sheet1 = Sheet(Clear, {{112, 184, 136, 208, White}, {152, 8, 216, 88, White},
                                             {224, 8, 256, 72, 0xFFF0D8A0u}, {152, 96, 192, 112, 0xFFC0C0C0u}});
    const std::string title2 = Sheet(0x00000000u, {{0, 0, 255, 255, 0xFFFFF0D0u}});
    const std::string title3 = Sheet(0x00000000u, {{0, 0, 255, 255, 0xFFFFFFFFu}});
    const std::string plain = Sheet(0xFF808080u, {});
    const std::string bar = Sheet(White, {});
    const std::string board = Sheet(0xFF6A4828u, {{16, 16, 240, 240, 0xFF2E6A3Cu}});
    const std::string page = Sheet(0xFFF8F4E8u, {});
    const std::vector<std::string> pictures = {sheet0, sheet1, title2, title3, plain, plain, bar, plain, board, page};
    return WritePictureArchive(gd, "al_stg_kinder_ad_tex", "al_stg_kinder_ad", 0x7300u, pictures);
}

} // namespace

bool BuildKinderFiles(const std::filesystem::path& gd) {
    const auto whole = prstool::Compress(MessageFileBytes(KinderTexts(), true));
    const auto corridor = prstool::Compress(MessageFileBytes(CorridorTexts(), true));
    for (char letter : std::string("jefsgi")) {
        if (!Write(gd / (std::string("msgLumoKinWhole_") + letter + ".prs"), whole)) return false;
        for (const char* folder : {"Message", "MessageK"})
            if (!Write(gd / folder / (std::string("MsgAlKinderCo_") + letter + ".prs"), corridor)) return false;
    }
    return KinderSheets(gd);
}

} // namespace mksample
