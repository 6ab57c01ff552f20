#pragma once
// What the fuzz targets share: a scratch resource tree to hand file-reading
// entry points their input, and the null render device with the kw library's
// texture tables for the readers that make textures.
#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzzsupport {

// Makes a fresh temporary folder the working folder, with "resource/gd_PC/"
// below it and the default data folder selected (once a process; removed at
// exit). File-reading entry points then read what WriteResource wrote.
void EnterScratchTree();
// Writes bytes to a file below the working folder (folders made as needed).
void WriteFile(const std::string& relative, const std::uint8_t* data, std::size_t size);

// Starts the null render device and the kw library with empty texture tables
// (once a process).
void StartNullGraphics();
// Releases every texture the last input made and empties the tables again,
// so each input starts from the same state.
void ResetTextures();

// Frees at once what the game's allocator holds back for its ten-frame delay,
// so an input leaves nothing behind (libFuzzer looks for leaks after an input
// that allocated more than it freed).
void EndInput();

} // namespace fuzzsupport
