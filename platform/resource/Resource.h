#pragma once
// Resource paths and file access: what other subsystems may call.
//
//   ResourceReader.h  ResourceReader (whole-file reads below "./resource/")
//   PcFile.h          the save-file primitives PcFile*, PathDelete, PathExists,
//                     PcFileLastStatus
//   this file         the data folder, ResourceFileRead, ResourceFileSize,
//                     StringToLower
//
// A resource name N means "./resource/" + data folder + N, with the data folder
// read at the moment of the call ("gd_PC/" while it is empty). Paths reach the
// disk through the path resolver, so their case does not matter.
#include <cstdint>
#include <string>

#include "platform/resource/PcFile.h"
#include "platform/resource/ResourceReader.h"

// The data folder used while none is set.
constexpr const char* kResourceDefaultDataFolder = "gd_PC/";

// The data folder, "gd_PC/" at start. kwSetDataFolder stores the folder it
// computes ("gd_PC/" + name + "/", or "gd_PC/" again) here. Main thread only.
const std::string& GetResourceDataFolder();
void SetResourceDataFolder(const std::string& folder);
// The data folder (or "gd_PC/" when it is empty) followed by the name.
std::string ResourceRelativeName(const std::string& name);

// Reads the whole resource file into the destination, at most `capacity`
// bytes, on a loading job's worker while the main thread waits in the loading
// loop that NowLoadingMode picks. 0 when at least one byte was read, else -1.
// `size`, when given, receives the number of bytes read (0 after a failure).
// A file longer than the capacity is cut to it, with one diagnostic.
int ResourceFileRead(const std::string& name, void* destination, std::uint32_t capacity,
                     std::uint32_t* size);
// 0 and the file's size rounded up to a multiple of 4 (stored when `size` is
// given); -1 when the file does not open (`size` untouched). Caller's thread.
int ResourceFileSize(const std::string& name, std::uint32_t* size);

// A copy of the text with every byte lower-cased by the C library's tolower.
std::string StringToLower(const std::string& text);
