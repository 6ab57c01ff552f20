#pragma once
// Reading the game's data files and expanding PRS-packed ones.
//
// Names are relative to the resource tree: "./resource/" + the data folder
// ("gd_PC/") + name. Every read is told how much room its buffer has and refuses
// a file that does not fit (one diagnostic), instead of writing past the buffer.
#include <cstddef>
#include <cstdint>

// The 2 MiB staging area shared by the loaders (packed data at the top, expansion at
// the bottom). Every load overwrites it: copy out what you keep before the next load.
constexpr std::size_t FileStagingSize = 2097152;
extern std::uint8_t FileStagingArea[FileStagingSize];

// Reads the whole file into buffer (capacity bytes). 0 on success, -1 when the file
// is missing, unreadable, empty or larger than the buffer. sizeOut gets the file size
// (0 on failure).
int FileRead(const char* name, void* buffer, std::size_t capacity, std::size_t* sizeOut);

// The whole file in a new guarded block (FileFree it), or null.
void* FileLoad(const char* name, std::size_t* sizeOut = nullptr);
// Frees a block of FileLoad or PrsFileLoad.
void FileFree(void* pointer);

// The expanded contents of a packed file in a new guarded block of the expanded
// size rounded up to 4 (FileFree it), or null.
void* PrsFileLoad(const char* name, std::size_t* sizeOut = nullptr);
// Expands a packed file into the caller's buffer of capacity bytes. 0 on success
// (sizeOut gets the expanded size); -1 when the file cannot be read, -2 when its
// data do not expand into the buffer (sizeOut 0 on failure).
int PrsLoadTo(const char* name, void* destination, std::size_t capacity, std::size_t* sizeOut = nullptr);
