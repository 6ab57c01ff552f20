// The sample garden file (SAVEDATA\TAVIK2B__ALF): 65,536 bytes, a title of two
// 32-byte text fields, a blank icon block and the 51,820-byte GardenBuffer at
// byte 12,352, stamped with the garden's own checksum (the game's code, shared).
// The garden in it has been played a little:
//   - garden id 0 / 0x00C0FFEE; the neutral garden visited, the kindergarten open
//     (flags 0x06); pet serial 3;
//   - three trees with fruit in each garden (state 5), both race level rows empty;
//   - an egg and a child pet ("Puffin", born: its genes applied, living in its
//     garden) in the neutral garden, an egg in the hero and one in the dark garden;
//   - a fruit (kind 2, value 5) lying in the neutral garden at (0, 0, -60);
//     every other object record free.
// A copy of it with the hero and dark gardens open (flags 0x56) is kept beside it
// as "TAVIK2B__ALF_GATES", for runs that walk through every lobby gate, and one
// with an old adult ("Oldie", NORMAL, liked, its lowest life at 0) in the
// neutral garden as "TAVIK2B__ALF_LIFE", for runs of a pet's end and rebirth, and
// one with planted, young and grown trees and a drive item as "TAVIK2B__ALF_TREES",
// one with two pupils in the kindergarten's class as "TAVIK2B__ALF_CLASS", and one
// with the black market stocked and four purchases waiting as "TAVIK2B__ALF_MARKET";
// "TAVIK2B__ALF_ANOTHER" is another player's garden for versus bouts.
// Beside it the garden's warning messages "MsgAlWarn" (54 saved, 58 not saved, 59
// damaged, 61 a new garden not saved; the others numbered) and the transporter's
// "msgLumoOdekake", in both prompt folders and every language (the Japanese texts
// in full-width letters of the double-byte font); and the garden's sounds and music: the common bank "lumo_sound_std"
// (sheets 6, 4, and 7 and 8: a cue for every effect id of the garden's tables 1, 4 and 6, the pets' voices 128 to a
// sheet), the character-pair banks (sheet 3), the areas'
// banks "bank12_*" (sheet 12, as many sounds as each area names), and a short
// looping tune for each area's music.
#include "src/Lumo/GardenChecksum.h"
#include "src/Lumo/Lumo.h"
#include "tools/common/ToolFiles.h"
#include "tools/cuesheet/CueSheetBuild.h"
#include "tools/mksample/MessageTexts.h"
#include "tools/mksample/SoundEncode.h"
#include "tools/mksample/StageFileBytes.h"
#include "tools/setfile/SetFileBuild.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace mksample {

namespace {

constexpr std::size_t GardenFileBytes = 65536, GardenBlockAt = 12352;

void Put16(std::uint8_t* at, std::uint16_t v) {
    at[0] = static_cast<std::uint8_t>(v);
    at[1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void FreeRecords(std::uint8_t* block, std::size_t first, int count) {
    for (int i = 0; i < count; ++i) {
        std::uint8_t* r = block + first + static_cast<std::size_t>(i) * 20;
        std::memset(r, 0, 20);
        Put16(r, 0xFFFF);
        Put16(r + 2, 0xFFFF);
    }
}

std::vector<std::uint8_t> SampleGardenBlock() {
    std::vector<std::uint8_t> block(GardenBlockSize, 0);
    std::uint8_t* b = block.data();
    Put32(b + 8, 0x00C0FFEEu);
    Put32(b + 12, 0x06);
    Put32(b + 28, 3);
    for (int g = 0; g < 3; ++g)
        for (int t = 0; t < 3; ++t) {
            std::uint8_t* tree = b + 32 + static_cast<std::size_t>((g * 7 + t) * 8);
            const std::uint8_t bytes[8] = {8, 5, 0, 0, 60, 20, 48, 0};
            std::memcpy(tree, bytes, 8);
        }
    std::uint8_t* race = b + 1920;
    race[0] = 1;
    race[5] = 1;
    std::memset(race + 6, 0xFF, 26);
    FreeRecords(b, 200, 40);
    FreeRecords(b, 1000, 12);
    FreeRecords(b, 1240, 24);
    FreeRecords(b, 1720, 10);
    std::uint8_t* fruit = b + 200;
    Put16(fruit, 2);
    Put16(fruit + 2, 1);
    Put16(fruit + 4, 5);
    Put32(fruit + 16, std::bit_cast<std::uint32_t>(-60.0f));
    struct Pet {
        std::uint8_t type, garden, presence;
    };
    const Pet pets[4] = {{1, 1, 0}, {2, 1, 255}, {1, 2, 0}, {1, 3, 0}};
    for (int i = 0; i < 4; ++i) {
        std::uint8_t* pet = b + 2660 + static_cast<std::size_t>(i) * 2048;
        pet[128] = pets[i].type;
        pet[129] = pets[i].garden;
        pet[132] = pets[i].presence;
    }
    // The child: name codes, grades 1..3, life 3,500, born in this garden (serial 2),
    // emotions at rest, personality traits 0, genes applied with grade pairs to match.
    std::uint8_t* child = b + 2660 + 2048;
    const std::uint8_t name[8] = {0x30, 0x55, 0x46, 0x46, 0x49, 0x4E, 0, 0};
    std::memcpy(child + 0x12, name, 8);
    for (int s = 0; s < 8; ++s) child[0x28 + s] = static_cast<std::uint8_t>(1 + s % 3);
    Put16(child + 0x8A, 3500);
    Put16(child + 0x8C, 3500);
    Put32(child + 0x94, 0x00C0FFEEu);
    Put32(child + 0xA0, 2);
    Put16(child + 0x134 + 2 * 2, 4000);
    Put16(child + 0x134 + 2 * 8, 10000);
    Put16(child + 0x134 + 2 * 9, 10000);
    std::uint8_t* genes = child + 0x438;
    genes[0] = 1;
    for (int s = 0; s < 8; ++s) genes[0x5C + 2 * s] = genes[0x5C + 2 * s + 1] = static_cast<std::uint8_t>(1 + s % 3);
    genes[0x6C] = 5;
    genes[0x6D] = 3;
    std::memset(genes + 0x74, 2, 26);
    GardenChecksumStore(b, AL_GardenChecksum(b));
    return block;
}

std::string GardenBank(double base, int sounds, int looping) {
    std::vector<cuesheet::CueSource> cues;
    for (int n = 0; n < sounds; ++n) {
        const bool loop = n == looping;
        cues.push_back({static_cast<std::uint16_t>(n), loop,
                        cuesheet::ToneAdx(base + 30.0 * n, loop ? 0.5 : 0.3, 10000, 22050, loop)});
    }
    return cuesheet::BuildCueSheet(cues);
}

// Two seconds of a gentle rising figure on `base`, looping whole.
std::string GardenTune(double base) {
    const std::uint32_t rate = 22050;
    std::vector<std::int16_t> pcm(rate * 2 * 2);
    for (std::size_t i = 0; i < pcm.size() / 2; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double note = base * (1.0 + 0.2 * (static_cast<int>(t * 2.0) % 4));
        const auto v = static_cast<std::int16_t>(std::lround(5000.0 * std::sin(2.0 * M_PI * note * t)));
        pcm[2 * i] = pcm[2 * i + 1] = v;
    }
    const auto frames = static_cast<std::uint32_t>(pcm.size() / 2);
    return soundenc::EncodeAdx(pcm, 2, rate, soundenc::AdxLoop{true, 0, frames});
}

bool GardenSounds(const std::filesystem::path& gd) {
    bool ok = stagefile::Write(gd / "MLT" / "lumo_sound_std" / "06.csb", GardenBank(500.0, AL_CommonSeCount, -1)) &&
              stagefile::Write(gd / "MLT" / "lumo_sound_std" / "04.csb", GardenBank(600.0, AL_GardenSeCount, -1)) &&
              stagefile::Write(gd / "MLT" / "lumo_sound_std" / "07.csb", GardenBank(700.0, 128, -1)) &&
              stagefile::Write(gd / "MLT" / "lumo_sound_std" / "08.csb", GardenBank(640.0, AL_VoiceSeCount - 128, -1));
    for (const char* pair : {"lumo_chara_tn", "lumo_chara_rv", "lumo_chara_gz"})
        ok = ok && stagefile::Write(gd / "MLT" / pair / "03.csb", GardenBank(350.0, 8, -1));
    const struct {
        const char* bank;
        int sounds;
    } banks[] = {{"bank12_n_garden", 4}, {"bank12_h_garden", 9}, {"bank12_d_garden", 9}, {"bank12_race", 13},
                 {"bank12_r_ent", 4},    {"bank12_kinder", 2},   {"bank12_karate", 5}};
    for (const auto& b : banks) ok = ok && stagefile::Write(gd / "MPB" / b.bank / "12.csb", GardenBank(420.0, b.sounds, 1));
    const struct {
        const char* name;
        double base;
    } tunes[] = {{"lumo_g_bgm_n.adx", 262.0}, {"lumo_g_bgm_h.adx", 294.0}, {"lumo_g_bgm_d.adx", 220.0},
                 {"lumo_hall.adx", 330.0},    {"lumo_r_e.ADX", 349.0},     {"c_btl_cv.adx", 392.0},
                 {"lumo_l_m.adx", 247.0},     {"lumo_g_born_c.adx", 523.0}, {"lumo_g_born_h.adx", 587.0},
                 {"lumo_g_born_d.adx", 440.0}, {"lumo_g_born_h2.adx", 659.0}, {"lumo_g_born_d2.adx", 415.0},
                 {"lumo_g_dead.adx", 196.0},   {"lumo_g_dance.adx", 494.0},   {"lumo_k_net_fine.adx", 698.0},
                 {"c_btl_sl.adx", 311.0},      {"c_btl_gm.adx", 370.0},       {"c_btl_wn.adx", 440.0},
                 {"c_btl_ls.adx", 208.0},      {"c_btl_dr.adx", 277.0},       {"c_btl_ch.adx", 554.0},
                 // The television's three programmes and the radio's four tracks.
                 {"lumo_g_tv_sports.adx", 392.0}, {"lumo_g_tv_cartoon.adx", 466.0}, {"lumo_g_tv_drama.adx", 233.0},
                 {"lumo_g_radicase1.adx", 330.0}, {"lumo_g_radicase2.adx", 370.0}, {"lumo_g_radicase3.adx", 415.0},
                 {"lumo_g_radicase4.adx", 494.0}};
    for (const auto& t : tunes) ok = ok && stagefile::Write(gd / "ADX" / t.name, GardenTune(t.base));
    if (!ok) std::fprintf(stderr, "mksample: cannot write the garden's sounds\n");
    return ok;
}

// The Japanese sample texts: capitals and digits become their full-width double-byte
// codes, everything else stays a single byte.
std::string FullWidth(const std::string& text) {
    std::string out;
    for (char c : text) {
        int code = 0;
        if (c >= 'A' && c <= 'Z') code = 0x8260 + (c - 'A');
        else if (c >= 'a' && c <= 'z') code = 0x8281 + (c - 'a');
        else if (c >= '0' && c <= '9') code = 0x824F + (c - '0');
        if (code) {
            out += static_cast<char>(code >> 8);
            out += static_cast<char>(code & 0xFF);
        } else {
            out += c;
        }
    }
    return out;
}

bool GardenMessages(const std::filesystem::path& gd) {
    std::vector<std::string> warn;
    for (int i = 0; i < 62; ++i) warn.push_back("Garden warning " + std::to_string(i) + ".");
    warn[54] = "The garden has been saved.";
    warn[58] = "The garden could not be saved.";
    warn[59] = "The garden file is damaged.";
    warn[61] = "A new garden is played. It will not be saved.";
    warn[1] = "Yes";
    warn[2] = "No";
    warn[49] = "Leave the garden?";
    std::vector<std::string> odekake = {"Where would you like to go?", "Visit another garden",
                                              "Bring a pet along", "Come back soon!"};
    // The transporter menus' lines: the goodbye item's warnings (7 to 9), the
    // goodbye window (39) and the goodbye's questions and farewell (40 to 48).
    odekake.resize(49);
    for (std::size_t i = 4; i < odekake.size(); ++i) odekake[i] = "Transporter line " + std::to_string(i) + ".";
    odekake[7] = "Only a pet that came along can say goodbye.";
    odekake[8] = "No pet came along this time.";
    odekake[9] = "Choose the pet's goodbye to let it go.";
    odekake[39] = "Say goodbye to this pet? It will leave for good.";
    odekake[40] = "Is it really time to say goodbye?";
    odekake[41] = "The pet will not come back.";
    odekake[42] = "Are you quite sure?";
    odekake[43] = "This cannot be undone.";
    odekake[44] = "Then it is time.";
    odekake[45] = "The pet looks back once.";
    odekake[46] = "It waves goodbye.";
    odekake[47] = "It sets off on its own way.";
    odekake[48] = "Goodbye!";
    std::vector<std::string> stadium = {"Welcome to the stadium!", "Pet race", "Pet karate", "Back"};
    // The entrance's 84 texts: the race kinds' and courses' names, the list
    // instructions, the kinds', courses' and grid levels' descriptions.
    std::vector<std::string> entrance(84);
    for (int i = 0; i < 84; ++i) entrance[i] = "Entrance text " + std::to_string(i) + ".";
    const char* kinds[6] = {"Beginner", "Jewel", "Challenge", "Dark", "Hero", "Party"};
    const char* courses[10] = {"Sea", "Hill", "Cave", "Forest", "Ruby", "Sapphire", "Emerald", "Topaz", "Pearl", "Amethyst"};
    for (int k = 0; k < 6; ++k) {
        entrance[2 + k] = std::string(kinds[k]) + " race";
        entrance[20 + k] = std::string("The ") + kinds[k] + " race.";
    }
    entrance[8] = "Exit";
    for (int c = 0; c < 10; ++c) {
        entrance[9 + c] = courses[c];
        entrance[35 + c] = std::string("The ") + courses[c] + " course.";
    }
    entrance[19] = "Choose a race with the stick and press A.";
    entrance[26] = "Leave the race counter.";
    entrance[27] = "Choose the pet that will run.";
    entrance[32] = "Choose a level.";
    entrance[33] = "Choose a course and its level.";
    entrance[53] = "Your racers are here!";
    entrance[54] = "Press A to go to the race.";
    std::vector<std::string> karate;
    for (int i = 0; i < 33; ++i) karate.push_back("Karate message " + std::to_string(i) + ".");
    // The ticker's texts: short and long lines, chains of several texts, and
    // the pet selection's chain (24 to 29) far wider than one 1,024-unit piece.
    karate[7] = "Choose the tournament, or go back.";
    karate[8] = "Fight five opponents in a row on one of the courses. ";
    karate[9] = "Win all five bouts to become the course's champion!";
    karate[10] = "Two pets fight one bout.";
    karate[11] = "Leave the karate hall ";
    karate[12] = "and go back to the stadium.";
    karate[13] = "Back.";
    karate[19] = "Choose two pets for a versus bout. ";
    karate[20] = "Player 1 chooses in the left window, ";
    karate[21] = "player 2 in the right one. ";
    karate[22] = "Press B to go back.";
    karate[23] = "Choose the course.";
    karate[24] = "Choose the pet that will fight in the tournament. ";
    karate[25] = "A pet with strong power and defence hits hard and takes blows well. ";
    karate[26] = "Speed and evasion let it dodge and strike first, ";
    karate[27] = "while its stamina keeps it fighting until the bell. ";
    karate[28] = "Cheer it on with the button while it rests between its attacks, ";
    karate[29] = "and it will get back on its feet sooner.";
    karate[30] = "Press the button when you are ready! ";
    karate[31] = "The bout lasts ninety seconds. ";
    karate[32] = "Knock your opponent down or push it out of the ring to win.";
    bool ok = true;
    for (char letter : std::string("jefsgi")) {
        for (const char* folder : {"Message", "MessageK"}) {
            for (const auto& [name, texts] : {std::pair{"MsgAlWarn", &warn}, std::pair{"msgLumoOdekake", &odekake},
                                           std::pair{"msgLumoStadium", &stadium},
                                           std::pair{"msgLumoEntrance", &entrance},
                                           std::pair{"msgLumoKarate", &karate}}) {
                std::vector<std::string> lang = *texts;
                if (letter == 'j')
                    for (std::string& t : lang) t = FullWidth(t);
                const std::string file = std::string(folder) + "/" + name + "_" + letter + ".prs";
                std::string error;
                if (!toolfiles::WriteWhole(gd / file, prstool::Compress(MessageFileBytes(lang, true)), &error)) {
                    std::fprintf(stderr, "mksample: %s\n", error.c_str());
                    ok = false;
                }
            }
        }
    }
    return ok;
}

// The gardens' placements: every scenery kind of each garden's object list, its
// area links and a volume of code 205 (the attribute code rides in rotation x's
// low byte), as rows of the list.
bool GardenSetFiles(const std::filesystem::path& gd) {
    using Row = setfile::Row;
    const std::vector<Row> neut = {
        {0, 205, 0, 0, {-100, 0, -180}, {10, 0, 0}},  {4, 0, 0, 0, {-150, 0, 40}, {5, 0, 0}},
        {5, 0, 0, 0, {100, 0, 60}, {5, 0, 0}},         {6, 0, 0, 0, {-190, 0, 0}, {0, 0, 0}},
        {7, 0, 0, 0, {70, 0, -125}, {0, 0, 0}},        {8, 0, 0, 0, {50, 0, -125}, {0, 0, 0}},
        {9, 0, 0, 0, {80, 0, -140}, {0, 0, 0}},        {10, 0, 0, 0, {40, 0, -150}, {0, 0, 0}},
        {11, 0, 0, 0, {60, 0, -162}, {0, 0, 0}},
    };
    const std::vector<Row> dark = {
        {0, 0, 0, 0, {-80, 0, 90}, {0, 0, 0}},     {1, 0, 0, 0, {-60, 0, 90}, {0, 0, 0}},
        {2, 0, 0, 0, {-45, 0, 90}, {0, 0, 0}},     {3, 0, 0, 0, {-90, 0, 55}, {0, 0, 0}},
        {4, 0, 0, 0, {-80, 0, 55}, {0, 0, 0}},     {5, 0, 0, 0, {-120, 0, 60}, {0, 0, 0}},
        {6, 0, 0, 0, {-125, 0, 75}, {0, 0, 0}},    {7, 0, 0, 0, {-110, 0, 50}, {0, 0, 0}},
        {8, 205, 0, 0, {100, 0, -150}, {10, 0, 0}}, {12, 0, 0, 0, {-160, 0, 150}, {5, 0, 0}},
        {13, 0, 0, 0, {150, 0, 150}, {0, 0, 0}},   {14, 0, 0, 0, {120, 0, 120}, {5, 5, 5}},
        {15, 0, 0, 0, {-100, 0, 45}, {0, 0, 0}},   {16, 0, 0, 0, {-95, 0, 85}, {0, 0, 0}},
        {17, 0, 0, 0, {-115, 0, 80}, {0, 0, 0}},
    };
    const std::vector<Row> hero = {
        {0, 0, 0, 0, {-80, 0, 70}, {0, 0, 0}},      {1, 0, 0, 0, {-120, 0, 70}, {0, 0, 0}},
        {2, 0, 0, 0, {-90, 0, 120}, {0, 0, 0}},     {3, 0, 0, 0, {-110, 0, 120}, {0, 0, 0}},
        {4, 0, 0, 0, {-95, 0, 80}, {0, 0, 0}},      {5, 0, 0, 0, {-105, 0, 80}, {0, 0, 0}},
        {6, 0, 0, 0, {-100, 0, 130}, {0, 0, 0}},    {7, 0, 0, 0, {0, 0, 150}, {0, 0, 0}},
        {8, 205, 0, 0, {100, 0, -150}, {10, 0, 0}}, {12, 0, 0, 0, {160, 0, -160}, {5, 0, 0}},
        {13, 0, 0, 0, {150, 0, 150}, {0, 0, 0}},
    };
    for (const auto& [base, rows] : {std::pair{"set_lumo_neut", &neut}, std::pair{"set_lumo_dark", &dark},
                                     std::pair{"set_lumo_hero", &hero}})
        if (!setfile::WritePair(gd, base, "", *rows, {})) {
            std::fprintf(stderr, "mksample: cannot write %s\n", base);
            return false;
        }
    return true;
}

// The karate opponents' name files: 27 big-endian offsets, then the names in
// pet-name codes (a letter's code is its ASCII value less 0x20), each ended by 0.
bool KarateNameFiles(const std::filesystem::path& gd) {
    static const char* const names[27] = {"RIKI", "SORA", "POKO", "MIMI", "TOBI", "GANTA", "KUMA", "HANA", "ZEN",
                                          "RYU", "TORA", "KAGE", "MARU", "SUZU", "GORO", "TETSU", "BOSS", "JIN",
                                          "KAI", "RAIDEN", "YUKI", "MOMO", "NIKO", "TAMA", "KOTA", "SHIN",
                                          "SENSEI"};
    std::vector<std::uint8_t> bytes(27 * 4);
    for (int i = 0; i < 27; ++i) {
        const std::uint32_t at = static_cast<std::uint32_t>(bytes.size());
        for (int k = 0; k < 4; ++k) bytes[4 * i + k] = static_cast<std::uint8_t>(at >> (24 - 8 * k));
        for (const char* c = names[i]; *c; ++c) bytes.push_back(static_cast<std::uint8_t>(*c - 0x20));
        bytes.push_back(0);
    }
    std::string error;
    for (const char* file : {"MsgLumoKarateName_e.bin", "MsgLumoKarateName_j.bin"}) {
        if (!toolfiles::WriteWhole(gd / file, bytes.data(), bytes.size(), &error)) {
            std::fprintf(stderr, "mksample: %s\n", error.c_str());
            return false;
        }
    }
    return true;
}

} // namespace

bool BuildGardenFiles(const std::filesystem::path& gd) {
    std::vector<std::uint8_t> file(GardenFileBytes, 0);
    std::memset(file.data(), ' ', 64);
    std::memcpy(file.data(), "TAVIK ODYSSA 2 BATTLE", 21);
    std::memcpy(file.data() + 32, "LUMO GARDEN DATA", 16);
    const std::vector<std::uint8_t> block = SampleGardenBlock();
    std::memcpy(file.data() + GardenBlockAt, block.data(), block.size());
    std::string error;
    if (!toolfiles::WriteWhole(gd / "SAVEDATA" / "TAVIK2B__ALF", file.data(), file.size(), &error)) {
        std::fprintf(stderr, "mksample: %s\n", error.c_str());
        return false;
    }
    // The same garden with the hero and dark gardens open too: every lobby gate stands.
    std::vector<std::uint8_t> gates = block;
    Put32(gates.data() + 12, 0x56);
    GardenChecksumStore(gates.data(), 0);
    GardenChecksumStore(gates.data(), AL_GardenChecksum(gates.data()));
    std::memcpy(file.data() + GardenBlockAt, gates.data(), gates.size());
    if (!toolfiles::WriteWhole(gd / "SAVEDATA" / "TAVIK2B__ALF_GATES", file.data(), file.size(), &error)) {
        std::fprintf(stderr, "mksample: %s\n", error.c_str());
        return false;
    }
    // The same garden with an old adult beside the child: a liked NORMAL pet
    // whose lowest life has reached 0, so it wraps itself up and is reborn.
    std::vector<std::uint8_t> life = block;
    std::uint8_t* old = life.data() + 2660 + 4 * 2048;
    std::memcpy(old, life.data() + 2660 + 2048, 2048);
    const std::uint8_t oldName[8] = {0x2F, 0x4C, 0x44, 0x49, 0x45, 0, 0, 0};
    std::memcpy(old + 0x12, oldName, 8);
    old[128] = 5;
    Put16(old + 0x82, 60);
    Put16(old + 0x8A, 0);
    Put16(old + 0x8C, 0);
    Put32(old + 0xA0, 3);
    Put32(life.data() + 28, 4);
    GardenChecksumStore(life.data(), 0);
    GardenChecksumStore(life.data(), AL_GardenChecksum(life.data()));
    std::memcpy(file.data() + GardenBlockAt, life.data(), life.size());
    if (!toolfiles::WriteWhole(gd / "SAVEDATA" / "TAVIK2B__ALF_LIFE", file.data(), file.size(), &error)) {
        std::fprintf(stderr, "mksample: %s\n", error.c_str());
        return false;
    }
    // The same garden with the neutral garden's other spots in use: a seed
    // planted (kind 2), a young tree half grown (kind 3), an empty spot and a
    // grown tree (kind 1) with three ripe fruits at (-50, 1.8, 7), all watered;
    // and a green drive item (kind 22) hovering by it at (-40, 4, 22).
    std::vector<std::uint8_t> trees = block;
    const std::uint8_t planted[4][8] = {
        {2, 1, 0, 0, 0, 0, 0, 0}, {3, 2, 50, 100, 0, 0, 0, 0x40}, {0, 0, 0, 0, 0, 0, 0, 0}, {1, 3, 150, 100, 90, 90, 90, 0}};
    for (int t = 0; t < 4; ++t) std::memcpy(trees.data() + 32 + static_cast<std::size_t>((3 + t) * 8), planted[t], 8);
    std::uint8_t* drive = trees.data() + 1720;
    Put16(drive, 22);
    Put16(drive + 2, 1);
    Put32(drive + 8, std::bit_cast<std::uint32_t>(-40.0f));
    Put32(drive + 12, std::bit_cast<std::uint32_t>(4.0f));
    Put32(drive + 16, std::bit_cast<std::uint32_t>(22.0f));
    GardenChecksumStore(trees.data(), 0);
    GardenChecksumStore(trees.data(), AL_GardenChecksum(trees.data()));
    std::memcpy(file.data() + GardenBlockAt, trees.data(), trees.size());
    if (!toolfiles::WriteWhole(gd / "SAVEDATA" / "TAVIK2B__ALF_TREES", file.data(), file.size(), &error)) {
        std::fprintf(stderr, "mksample: %s\n", error.c_str());
        return false;
    }
    // The same garden with two pupils in the kindergarten's class: "Pip" in seat 0,
    // its lesson 3 over, and "Dot" in seat 1, part 1 of lesson 20 begun at play
    // time 0; both copies of the child, away from the gardens (seat marks 0, 1).
    std::vector<std::uint8_t> pupils = block;
    const std::uint8_t pupilNames[2][8] = {{0x2F, 0x49, 0x50, 0, 0, 0, 0, 0}, {0x23, 0x4F, 0x54, 0, 0, 0, 0, 0}};
    for (int s = 0; s < 2; ++s) {
        std::uint8_t* pupil = pupils.data() + 2660 + static_cast<std::size_t>(4 + s) * 2048;
        std::memcpy(pupil, pupils.data() + 2660 + 2048, 2048);
        std::memcpy(pupil + 0x12, pupilNames[s], 8);
        pupil[132] = static_cast<std::uint8_t>(s);
        pupil[354] = s == 1 ? 0x01 : 0x00;
    }
    std::uint8_t* classRecord = pupils.data() + 2544;
    classRecord[0] = 3;
    classRecord[1] = 21;
    classRecord[2] = classRecord[3] = 0xFF;
    classRecord[20] = 2;
    classRecord[21] = 1;
    Put32(pupils.data() + 28, 5);
    GardenChecksumStore(pupils.data(), 0);
    GardenChecksumStore(pupils.data(), AL_GardenChecksum(pupils.data()));
    std::memcpy(file.data() + GardenBlockAt, pupils.data(), pupils.size());
    if (!toolfiles::WriteWhole(gd / "SAVEDATA" / "TAVIK2B__ALF_CLASS", file.data(), file.size(), &error)) {
        std::fprintf(stderr, "mksample: %s\n", error.c_str());
        return false;
    }
    // The same garden with two grown pets ready for the karate hall: "KARA"
    // and "TEKO", adults (type 5) of even abilities 300 and 260.
    std::vector<std::uint8_t> karate = block;
    const std::uint8_t karateNames[2][8] = {{0x2B, 0x21, 0x32, 0x21, 0, 0, 0, 0}, {0x34, 0x25, 0x2B, 0x2F, 0, 0, 0, 0}};
    for (int p = 0; p < 2; ++p) {
        std::uint8_t* pet = karate.data() + 2660 + static_cast<std::size_t>(4 + p) * 2048;
        std::memcpy(pet, karate.data() + 2660 + 2048, 2048);
        std::memcpy(pet + 0x12, karateNames[p], 8);
        pet[128] = 5;
        for (int a = 0; a < 7; ++a) Put16(pet + 0x38 + 2 * a, static_cast<std::uint16_t>(300 - 40 * p));
        Put32(pet + 0xA0, static_cast<std::uint32_t>(3 + p));
    }
    Put32(karate.data() + 28, 5);
    GardenChecksumStore(karate.data(), 0);
    GardenChecksumStore(karate.data(), AL_GardenChecksum(karate.data()));
    std::memcpy(file.data() + GardenBlockAt, karate.data(), karate.size());
    if (!toolfiles::WriteWhole(gd / "SAVEDATA" / "TAVIK2B__ALF_KARATE", file.data(), file.size(), &error)) {
        std::fprintf(stderr, "mksample: %s\n", error.c_str());
        return false;
    }
    // Another player's garden for versus bouts (the second card's file): the
    // karate garden under another id, its grown pets named "RUKU" and "PIPO".
    std::vector<std::uint8_t> another = karate;
    Put32(another.data() + 8, 0x0BADF00Du);
    const std::uint8_t anotherNames[2][8] = {{0x32, 0x35, 0x2B, 0x35, 0, 0, 0, 0}, {0x30, 0x29, 0x30, 0x2F, 0, 0, 0, 0}};
    for (int p = 0; p < 2; ++p)
        std::memcpy(another.data() + 2660 + static_cast<std::size_t>(4 + p) * 2048 + 0x12, anotherNames[p], 8);
    GardenChecksumStore(another.data(), 0);
    GardenChecksumStore(another.data(), AL_GardenChecksum(another.data()));
    std::memcpy(file.data() + GardenBlockAt, another.data(), another.size());
    if (!toolfiles::WriteWhole(gd / "SAVEDATA" / "TAVIK2B__ALF_ANOTHER", file.data(), file.size(), &error)) {
        std::fprintf(stderr, "mksample: %s\n", error.c_str());
        return false;
    }
    // The same garden with the black market stocked (restock due at frame
    // 20,000: fruit 5, seed 1, hat 3, egg 2 and fruit 7) and four things bought
    // and waiting for delivery: fruit 5, seed 1, hat 3 and egg 2.
    std::vector<std::uint8_t> market = block;
    const std::uint8_t stock[5][2] = {{3, 5}, {7, 1}, {9, 3}, {1, 2}, {3, 7}};
    Put32(market.data() + 2572, 20000);
    Put32(market.data() + 2576, 5);
    Put32(market.data() + 2580, 4);
    std::memset(market.data() + 2584, 0xFF, 2 * 32 + 2 * 5);
    for (int i = 0; i < 5; ++i) std::memcpy(market.data() + 2584 + 2 * i, stock[i], 2);
    for (int i = 0; i < 4; ++i) std::memcpy(market.data() + 2648 + 2 * i, stock[i], 2);
    GardenChecksumStore(market.data(), 0);
    GardenChecksumStore(market.data(), AL_GardenChecksum(market.data()));
    std::memcpy(file.data() + GardenBlockAt, market.data(), market.size());
    if (!toolfiles::WriteWhole(gd / "SAVEDATA" / "TAVIK2B__ALF_MARKET", file.data(), file.size(), &error)) {
        std::fprintf(stderr, "mksample: %s\n", error.c_str());
        return false;
    }
    return GardenMessages(gd) && GardenSounds(gd) && GardenSetFiles(gd) && KarateNameFiles(gd);
}

} // namespace mksample
