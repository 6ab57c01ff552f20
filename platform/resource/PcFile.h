#pragma once
// The save code's file primitives. Paths are full paths as the save code
// builds them ("./resource/gd_PC/SAVEDATA/..."), normalised and then resolved.
// Results: 0 for success, -4 for failure.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/runix/base/FileStream.h"

// The game's save-status word. PcFileCreate, PcFileDelete and PcFileExists
// store their result in it; the save code also sets and clears it itself.
extern std::int32_t PcFileLastStatus;

constexpr int kPcFileOk = 0;
constexpr int kPcFileError = -4;

// Replaces the file with `count` bytes of the buffer. The bytes go to a
// temporary file beside it that is renamed into place only once every byte
// was written, so a failed write leaves the previous file as it was. -4 when
// anything fails (no folder, no space, short write). Status left alone.
int PcFileWrite(const std::string& path, const void* buffer, std::size_t count);
// Reads `count` bytes from the start of the file. -4 when the file does not
// open or holds fewer than `count` bytes. Status left alone.
int PcFileRead(const std::string& path, void* buffer, std::size_t count);
// Creates the file when missing, keeping an existing one's contents.
int PcFileCreate(const std::string& path);
int PcFileDelete(const std::string& path);
// 0 when the file opens for reading.
int PcFileExists(const std::string& path);
// Opens the normalised path in the stream with an open-mode number (0..4).
bool PcFileOpen(Runix::Base::FileStream& stream, const std::string& path, int mode);

// True when the file was deleted.
bool PathDelete(const std::string& path);
// True when the path opens for reading.
bool PathExists(const std::string& path);
