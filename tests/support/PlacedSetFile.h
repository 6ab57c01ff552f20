#pragma once
// One of the sample stage's own set files ("set0002_gim" style) placed through
// an object list, as a stage module places its objects at the stage start, and
// removed at the stage end.
#include "src/set/SetObject.h"

namespace odytest {

// Ends the placed objects and frees the set file.
inline void RemoveSetFile(SetFile*& file) {
    SetObjectKill();
    SetFileFree(file);
    file = nullptr;
}

// Loads the set file `name` into `file` and places its objects; false when the
// file did not load or the placement failed (the file, if any, stays for
// RemoveSetFile). A start again without an end (a restart) keeps one file.
inline bool PlaceSetFile(SetFile*& file, const char* name, const ObjectList& list) {
    if (file) RemoveSetFile(file);
    file = SetFileLoad(name, 64);
    if (!file || SetObjectInit(&list, file) != 1) return false;
    SetStatusRearm();
    return true;
}

} // namespace odytest
