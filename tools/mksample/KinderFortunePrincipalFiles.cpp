// The sample texts of the kindergarten's fortune-teller and principal's rooms,
// in both prompt folders and every language: "MsgAlKinderFo" (the teller's 33
// texts, the name-saying ones with their one "%s"), "MsgAlKinderFoName" (a few
// names in name-font bytes) and "MsgAlKinderPr" (190 texts: the 27 topic titles
// and their pages, topic 1's last page empty, the greeting, the menus).
#include "tools/common/ToolFiles.h"
#include "tools/mksample/MessageTexts.h"
#include "tools/prs/PrsCompress.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace mksample {
namespace kinder_fp {

// A text's place in the list is its message number, so a line put in or taken out shifts the
// number of each text after it. Numbers 14, 15, 21, 23, 24 and 25 have the "%s" for the name; 31
// and 32 are the two answers.
std::vector<std::string> FortuneTexts() {
    return {"Welcome, welcome! I am the fortune teller.",
            "The stars know every pet's name.",
            "Let me look at the one you carry...",
            "This pet has a fine name already.",
            "Shall I read the stars for a new one?",
            "What a sweet little one!",
            "It has no name yet.",
            "What a grown-up pet!",
            "And still it has no name.",
            "Oh, an egg! Its stars are still asleep.",
            "Bring me a pet and I shall find its name.",
            "Let me read the stars...",
            "Hmm... hmm...",
            "The stars are speaking!",
            "Its name is %s! I am 100% sure.",
            "From today it is %s!",
            "Take good care of it.",
            "Not to your liking?",
            "Shall I read the stars again?",
            "Very well, once more...",
            "Then no name from the stars.",
            "%s... Is that the name?",
            "A fine name!",
            "%s will be a happy pet.",
            "%s will grow strong.",
            "%s will make many friends.",
            "Come back any time.",
            "Without a pet I can read no stars.",
            "Come back with one.",
            "Oh well...",
            "Come back when you like.",
            "YES",
            "NO"};
}

// Names in name-font bytes (a printable character c is c - 32).
std::vector<std::string> FortuneNames() {
    std::vector<std::string> names;
    for (const char* name : {"Mimi", "Pip", "Bobo", "Lulu", "Kiki"}) {
        std::string bytes;
        // 'M' (77) becomes 45 and 'i' (105) becomes 73, so "Mimi" is the bytes 45, 73, 77, 73.
        // Names here must keep to characters above the space: a space would turn into 0, the value
        // that ends a C string.
        for (const char* c = name; *c; ++c) bytes.push_back(static_cast<char>(*c - 32));
        names.push_back(bytes);
    }
    return names;
}

std::vector<std::string> PrincipalTexts() {
    // Where each topic begins: its title stands at Table[topic] and its pages follow up to the
    // next entry. The 28th entry, 182, is no topic; it closes topic 26 (173 to 181) and is where
    // the menu texts begin.
    static constexpr int Table[28] = {0,  4,  8,  14, 17, 21,  30,  36,  38,  43,  46,  50,  53,  58,
                                      61, 64, 68, 72, 78, 84, 87, 140, 147, 154, 158, 163, 173, 182};
    static const char* const Titles[27] = {
        "Raising a pet",   "Food and fruit", "Sleeping",     "Playing",         "Swimming",  "Flying",
        "Running",         "Power",          "Stamina",      "Feelings",        "Hero pets", "Dark pets",
        "Growing up",      "Cocoons",        "Eggs",         "Trees and seeds", "Toys",      "Hats",
        "The race",        "Karate",         "The classroom", "Health",         "Shopping",  "Names",
        "The transporter", "Friends",        "Goodbyes"};
    std::vector<std::string> t;
    // Numbers all 190 texts first, so that those no topic or menu line replaces still show which
    // message they are.
    for (int i = 0; i < 190; ++i) t.push_back("Principal's note " + std::to_string(i) + ".");
    for (int topic = 0; topic < 27; ++topic) {
        t[static_cast<std::size_t>(Table[topic])] = Titles[topic];
        // Topic 20 starts at 87, but the next one only at 140. Its end is set to 90, which gives
        // it the pages 88 and 89 and leaves 90 to 139 as numbered notes.
        const int end = topic == 20 ? 90 : Table[topic + 1];
        // Topic 0 runs from 0 to 3: the title at 0, then pages 1 to 3 at 1 to 3.
        for (int m = Table[topic] + 1, page = 1; m < end; ++m, ++page)
            t[static_cast<std::size_t>(m)] = std::string(Titles[topic]) + ", page " + std::to_string(page) + ".";
    }
    // Topic 1 covers 4 to 7, so this is its third and last page. It has to be emptied after the
    // loop, which would otherwise fill it again.
    t[7] = "";
    t[182] = "BACK";
    t[183] = "LISTEN";
    t[184] = "LEAVE";
    t[185] = "Hear about raising pets.";
    t[186] = "Leave the principal's room.";
    t[187] = "Welcome to the principal's room!";
    t[188] = "I can tell you all about raising pets.";
    t[189] = "Which topic would you like to hear?";
    return t;
}

// Reports a failed write on stderr and returns false, which the builder below passes on to its
// caller.
bool Write(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    std::string error;
    if (toolfiles::WriteWhole(file, bytes, &error)) return true;
    std::fprintf(stderr, "mksample: %s\n", error.c_str());
    return false;
}

} // namespace kinder_fp

bool BuildKinderFortunePrincipalFiles(const std::filesystem::path& gd) {
    using namespace kinder_fp;
    // The three files are packed once, before the loops, because every language and folder gets
    // the same bytes; just the file name changes.
    const auto fortune = prstool::Compress(MessageFileBytes(FortuneTexts(), true));
    const auto names = prstool::Compress(MessageFileBytes(FortuneNames(), true));
    const auto principal = prstool::Compress(MessageFileBytes(PrincipalTexts(), true));
    for (char letter : std::string("jefsgi"))
        for (const char* folder : {"Message", "MessageK"}) {
            const std::filesystem::path dir = gd / folder;
            const std::string suffix = std::string("_") + letter + ".prs";
            // The qualified name keeps the call clear: with the using-directive above, a plain
            // Write would be ambiguous if mksample had one of its own with the same parameters.
            if (!kinder_fp::Write(dir / ("MsgAlKinderFo" + suffix), fortune)) return false;
            if (!kinder_fp::Write(dir / ("MsgAlKinderFoName" + suffix), names)) return false;
            if (!kinder_fp::Write(dir / ("MsgAlKinderPr" + suffix), principal)) return false;
        }
    return true;
}

} // namespace mksample
