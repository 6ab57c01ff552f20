#pragma once
// Pictures laid out on the whole 640 x 480 screen drawn over a split screen:
// while the guard lives the screen's own viewport is saved and the whole
// screen applied; its end puts the saved viewport back. Without a split
// nothing changes.
//
// Public for other subsystems: everything in this header.
#include "graphics/kw/KwViewport.h"

class KwWholeScreen {
public:
    explicit KwWholeScreen(bool split) : split_(split) {
        if (!split_) return;
        SaveViewport();
        ResetViewport();
    }
    ~KwWholeScreen() {
        if (split_) RestoreViewport();
    }
    KwWholeScreen(const KwWholeScreen&) = delete;
    KwWholeScreen& operator=(const KwWholeScreen&) = delete;

private:
    bool split_;
};
