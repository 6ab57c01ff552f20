#pragma once
// What the fuzz targets share: a scratch resource tree to hand file-reading
// entry points their input, and the release of the allocator's delayed frees.
#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzzsupport {

// Makes a fresh temporary folder the working folder, with "resource/gd_PC/"
// below it (once a process; removed at exit). File-reading entry points then
// read what WriteFile wrote there.
void EnterScratchTree();
// Writes bytes to a file below the working folder (folders made as needed).
void WriteFile(const std::string& relative, const std::uint8_t* data, std::size_t size);

// Frees at once what the game's allocator holds back for its ten-frame delay,
// so an input leaves nothing behind (libFuzzer looks for leaks after an input
// that allocated more than it freed).
void EndInput();

} // namespace fuzzsupport
