#pragma once
// The stage's text sets: the hint box's hint texts and the guide messenger's
// texts, one PRS-packed file per language ("bh0030e.prs", "Message/mh0030e.prs").
//
// A table keeps the expanded file as it came (offsets stay big-endian) and reads
// it through the bounded decoder of Message.h. A file whose offset run has no end
// word or names a text outside the file is broken: it counts as missing (one
// diagnostic) and the next name is tried.
#include <cstddef>
#include <cstdint>
#include <string>

struct MsgTable {
    std::uint8_t* data = nullptr;  // the expanded file
    std::size_t size = 0;
    std::int32_t count = 0;        // entries before the end word
};

// Hint texts of the running stage (null while none are loaded) and their count
// (-1 while none are loaded).
extern MsgTable* HintTextTable;
extern std::int32_t HintTextCount;

// base + language letter, base + "j", base: the first that loads. Sets
// HintTextCount (unchanged when nothing loads).
MsgTable* MsgFileLoad(const char* baseName);
// The same below "Message/" ("MessageK/" while player 1 plays with the
// keyboard); the count goes to `count` when given (unchanged when nothing loads).
MsgTable* MsgFileLoadCount(const char* baseName, std::int32_t* count);
void MsgTableFree(MsgTable* table);
// Entry n of a table: null for a missing table, an entry without a text or n
// outside 0 .. count - 1.
const char* MsgTableText(const MsgTable* table, int n);

// The stage start's and end's hint texts: "bh" and the stage number in four
// digits, loaded only while none are; freed with the count back to -1.
void HintTextsLoad(int stage);
void HintTextsFree();

// The names tried, in order, for a base name in a folder ("" for none) and a
// language.
void MsgFileNames(const char* folder, const char* baseName, int language, std::string (&names)[3]);
