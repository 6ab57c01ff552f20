#pragma once
// Message texts of the current language: the main game texts and the card-warning
// texts, each loaded once into its own fixed buffer.
//
// A message file is a table of big-endian 32-bit offsets (message i at 4 * i) followed
// by zero-terminated byte strings. Lookups are bounded by the loaded file: an index past
// the table, an offset outside the file or a text without its end byte gives "".
#include <cstddef>
#include <cstdint>

constexpr std::size_t MessageMainSize = 24576;
constexpr std::size_t MessageCardWarningSize = 4096;
// The main text holds the stage names from this index on (index + stage number).
constexpr int MessageStageNameBase = 72;

// Makes both buffers (zeroed guarded blocks).
void MessageBuffersInit();
// Loads the texts of TextLanguage (folder by KeyboardPrompts) once each; a missing or
// broken file leaves its buffer zeroed (every message empty) and is not tried again.
void MessageTextsLoad();
// Frees both buffers; the next init and load read the files again.
void MessageBuffersFree();

// The message of a loaded text ("" when absent).
const char* MessageMainText(int index);
const char* MessageCardWarningText(int index);

// The loaded main text and its expanded size (null / 0 before loading).
const std::uint8_t* MessageMainData();
std::size_t MessageMainDataSize();

// The file names of a language: "Message/text_e.prs" (pad prompts) or
// "MessageK/text_e.prs" (keyboard), and "mcwarn_e.prs".
const char* MessageMainFileName(int language, bool padPrompts);
const char* MessageCardWarningFileName(int language);

// Message `index` of a message file of `size` bytes, bounded by the file.
const char* MessageFromFile(const std::uint8_t* file, std::size_t size, int index);
// Number of offsets in the table (the first text begins where the table ends).
std::size_t MessageCount(const std::uint8_t* file, std::size_t size);

// The stage text sets (hint and messenger texts) keep their offsets as a run of
// big-endian words ended by this word; a zero word is an entry without a text.
constexpr std::uint32_t MessageRunEnd = 0xFFFFFFFFu;
// Entries before the end word; -1 when the file is broken: the run reaches the
// end of the file without its end word, or an offset points outside the file or
// at a text without its zero byte.
std::int32_t MessageRunCount(const std::uint8_t* file, std::size_t size);
// Entry `index` of a run of `count` entries (from MessageRunCount): null for a
// zero word or an index outside 0 .. count - 1.
const char* MessageRunText(const std::uint8_t* file, std::size_t size, std::int32_t count, int index);
