#pragma once
// STAND-INS for the platform's resource access and loading jobs.
//
// RuntimeLoadingJob is the one place where the runtime runs a loading job: it runs
// the job on the calling thread until the loading-jobs issue replaces its body with
// the platform's job runner (loading picture or current frame kept, by the platform's
// loading-screen switch). ResourceSizeInline and ResourceReadJob stand for the
// platform's ResourceFileSize / ResourceFileRead until its resource access lands; both
// look at "./resource/" + "gd_PC/" + name through the path resolver.
#include <cstddef>

// Runs job(argument) and returns when it has finished.
void RuntimeLoadingJob(void (*job)(void*), void* argument);

// The file's size in bytes; false when it cannot be opened.
bool ResourceSizeInline(const char* name, std::size_t* sizeOut);

// A whole-file read, run as a loading job.
struct ResourceReadRecord {
    const char* name;
    void* buffer;
    std::size_t capacity;  // a file larger than this is refused without reading
    std::size_t bytesRead; // written by the job; 0 on failure
};
void ResourceReadJob(void* record);
