#pragma once
// STAND-IN for the platform's resource reads (ResourceFileRead / ResourceFileSize)
// and for running them as loading jobs. The loading-jobs issue replaces
// ResourceReadJobInline with the job runner; the platform's resource access replaces
// both when it lands. Until then both read "./resource/" + "gd_PC/" + name through
// the path resolver on the calling thread.
#include <cstddef>

// The file's size in bytes; false when it cannot be opened.
bool ResourceSizeInline(const char* name, std::size_t* sizeOut);

// Reads the whole file into buffer when it fits in capacity. True when at least one
// byte was read; sizeOut gets the byte count (0 on failure). A file larger than the
// buffer is refused without reading.
bool ResourceReadJobInline(const char* name, void* buffer, std::size_t capacity, std::size_t* sizeOut);
