#pragma once
// The ZUVEKs of the sample stage, placed from the tool-built set file
// set0003_zuv (variants 0, 1, 3 and 4 on the test land's open floor) by their
// own placement list, whose row 0 is "E ZUVEK".
#include "src/Enemy/zuvek/Zuvek.h"
#include "src/set/SetObject.h"

namespace zuvekstage {

struct ZuvekObjects {
    static constexpr ObjectList list = {1, ZuvekObjectRows};
    static inline SetFile* file = nullptr;
    static bool Start() {
        file = SetFileLoad("set0003_zuv", 64);
        if (!file || SetObjectInit(&list, file) != 1) return false;
        SetStatusRearm();
        return true;
    }
    static void End() {
        SetObjectKill();
        SetFileFree(file);
        file = nullptr;
    }
};

} // namespace zuvekstage
