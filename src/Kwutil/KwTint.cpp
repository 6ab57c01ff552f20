// Screen tints and brightness.
#include "src/Kwutil/KwTint.h"

#include "graphics/rendercore/RenderDevice.h"
#include "src/Kwutil/KwScreen.h"

// Turns a number and a frame into one colour multiplier and writes it to a single shader register.
// The apply calls pick a timeline row by number, kwFindTintColor locates the frame among the row's
// keys, kwComputeTint works out the colour there, and kwTintWrite sends it to the device.
// Brightness and all tints share that register, so the last call made wins. Lookups that match no
// row write white, which also clears an earlier tint.
std::int32_t EventTintNumber = -1;
float EventTintFrame = 0.0f;
std::int32_t MiniEventTintNumber = -1;
float MiniEventTintFrame = 0.0f;
float MovieTintFrame = 0.0f;

namespace {

constexpr int kKwTintRegister = 70;

// Every row holds exactly one key, all white: the colour of these scenes is in
// their own data; the rows only keep the timeline positions.
const KwTintKey kKwTintEvent360[] = {{178.0f, 600000.0f, 1.0f, 1.0f, 1.0f}};
const KwTintKey kKwTintEvent361[] = {{178.0f, 600000.0f, 1.0f, 1.0f, 1.0f}};
const KwTintKey kKwTintEvent100[] = {{25.0f, 385.0f, 1.0f, 1.0f, 1.0f}};
const KwTintKey kKwTintEvent101[] = {{3100.0f, 600000.0f, 1.0f, 1.0f, 1.0f}};
const KwTintKey kKwTintEvent3[] = {{1770.0f, 1840.0f, 1.0f, 1.0f, 1.0f}};
const KwTintKey kKwTintEvent206[] = {{1.0f, 600000.0f, 1.0f, 1.0f, 1.0f}};
const KwTintKey kKwTintEvent207[] = {{1.0f, 600000.0f, 1.0f, 1.0f, 1.0f}};
const KwTintKey kKwTintEvent208[] = {{270.0f, 960.0f, 1.0f, 1.0f, 1.0f}};
const KwTintKey kKwTintMovie420[] = {{1.0f, 600000.0f, 1.0f, 1.0f, 1.0f}};
const KwTintKey kKwTintMovie401[] = {{180.0f, 240.0f, 1.0f, 1.0f, 1.0f}};

// The second number of a row must equal the length of its key array, since the search trusts it as
// the bound.
const KwTintTimeline kKwTintEventTable[] = {
    {360, 1, kKwTintEvent360}, {361, 1, kKwTintEvent361}, {100, 1, kKwTintEvent100}, {101, 1, kKwTintEvent101},
    {3, 1, kKwTintEvent3},     {206, 1, kKwTintEvent206}, {207, 1, kKwTintEvent207}, {208, 1, kKwTintEvent208},
};
const KwTintTimeline kKwTintMovieTable[] = {
    {420, 1, kKwTintMovie420},
    {401, 1, kKwTintMovie401},
};

void kwTintWrite(float r, float g, float b) {
    Runix::RenderCore::RenderDevice* device = Runix::RenderCore::GetRenderDevice();
    // Without a device the write is dropped and not remembered, so the tint has to be applied
    // again once one exists.
    if (!device) return;
    const float v[4] = {r, g, b, 1.0f};
    device->SetConstantVector(1, kKwTintRegister, v);
}

// colour x (1 - t) + t per channel: the key's colour blended toward white.
void kwTintBlend(const KwTintKey& key, float t, float* rgb) {
    // With t = 0 the key's colour is kept and with t = 1 the result is white; a red of 0.4 at t =
    // 0.5 gives 0.7. A white key stays 1 for every t.
    rgb[0] = key.red * (1.0f - t) + t;
    rgb[1] = key.green * (1.0f - t) + t;
    rgb[2] = key.blue * (1.0f - t) + t;
}

void kwTintLookup(const KwTintTimeline* rows, int count, std::int32_t key, float frame) {
    for (int i = 0; i < count; ++i) {
        // The first usable row wins; a row with a matching number but no keys is skipped and the
        // search goes on.
        if (rows[i].key == key && rows[i].keyCount >= 1 && rows[i].keys) {
            kwFindTint(rows[i].keys, rows[i].keyCount, frame);
            return;
        }
    }
    kwTintWrite(1.0f, 1.0f, 1.0f);
}

} // namespace

void kwSetScreenBrightness(float value) { kwTintWrite(value, value, value); }

// When inside is set, current is the key that holds the frame; otherwise current is the next key
// and previous the one just passed, either of which may be null. White is set first, so each early
// return leaves a valid colour.
void kwComputeTint(float f, int inside, const KwTintKey* current, const KwTintKey* previous, float* rgb) {
    rgb[0] = rgb[1] = rgb[2] = 1.0f;
    if (inside) {
        if (current) {
            rgb[0] = current->red;
            rgb[1] = current->green;
            rgb[2] = current->blue;
        }
        return;
    }
    if (!current) {
        if (!previous) return;
        // After the last key the colour fades out over 30 frames: an end frame of 960 gives t =
        // 0.5 at frame 975, and the minimum holds t at 1 from frame 990 on. The frame must not lie
        // before the end frame, as t has no lower limit here.
        const float t = kwMinFloat(1.0f, (f - previous->endFrame) / 30.0f);
        kwTintBlend(*previous, t, rgb);
        return;
    }
    if (previous) {
        // Two 30-frame fades need a gap of at least 60 frames to fit without overlapping; in a
        // shorter gap the tint is plain white.
        if (current->startFrame - previous->endFrame < 60.0f) return;
        if (f - previous->endFrame < 30.0f) {
            kwTintBlend(*previous, kwMinFloat(1.0f, (f - previous->endFrame) / 30.0f), rgb);
        } else if (current->startFrame - f < 30.0f) {
            // Here t counts down as the frame nears the start, so the colour moves from white to
            // the key's own: a start of 270 gives t = 0.5 at frame 255 and 0 at frame 270.
            kwTintBlend(*current, kwMinFloat(1.0f, (current->startFrame - f) / 30.0f), rgb);
        }
        return;
    }
    if (current->startFrame - f < 30.0f) {
        kwTintBlend(*current, kwMinFloat(1.0f, (current->startFrame - f) / 30.0f), rgb);
    }
}

void kwApplyTint(float frame, int inside, const KwTintKey* current, const KwTintKey* previous) {
    float rgb[3];
    kwComputeTint(frame, inside, current, previous, rgb);
    kwTintWrite(rgb[0], rgb[1], rgb[2]);
}

// Keys must be in ascending order without overlap, because the scan stops at the first key not yet
// over. With keys 100 to 200 and 300 to 400, frame 250 passes one key, so previous is the first
// and current the second; both are 50 frames away and the result is white.
void kwFindTintColor(const KwTintKey* keys, int count, float frame, float* rgb) {
    int passed = 0;
    int inside = 0;
    for (int i = 0; i < count; ++i) {
        if (frame < keys[i].startFrame) break;
        // The end frame still belongs to the key, so a key whose start and end are equal holds for
        // that one frame.
        if (frame <= keys[i].endFrame) {
            inside = 1;
            break;
        }
        ++passed;
    }
    const KwTintKey* previous = passed > 0 ? &keys[passed - 1] : nullptr;
    // Once every key has passed there is no current key, and only the fade out of the last one
    // remains.
    const KwTintKey* current = passed < count ? &keys[passed] : nullptr;
    kwComputeTint(frame, inside, current, previous, rgb);
}

void kwFindTint(const KwTintKey* keys, int count, float frame) {
    if (!keys || count < 1) {
        kwTintWrite(1.0f, 1.0f, 1.0f);
        return;
    }
    float rgb[3];
    kwFindTintColor(keys, count, frame, rgb);
    kwTintWrite(rgb[0], rgb[1], rgb[2]);
}

void kwApplyEventTint() {
    kwTintLookup(kKwTintEventTable, static_cast<int>(sizeof kKwTintEventTable / sizeof kKwTintEventTable[0]),
                 EventTintNumber, EventTintFrame);
}

// The stage and mini-event tables hold no rows in this game: the lookups find
// nothing and the tint stays white.
void kwApplyStageTint(float, std::int32_t, std::int32_t, std::int32_t) { kwTintWrite(1.0f, 1.0f, 1.0f); }

// A count of 0 keeps the null table from being read, so this writes white whatever the number is.
void kwApplyMiniEventTint() { kwTintLookup(nullptr, 0, MiniEventTintNumber, MiniEventTintFrame); }

void kwApplyMovieTint(std::int32_t movieKey) {
    kwTintLookup(kKwTintMovieTable, static_cast<int>(sizeof kKwTintMovieTable / sizeof kKwTintMovieTable[0]),
                 movieKey, MovieTintFrame);
}

const KwTintTimeline* kwEventTintTable(int* count) {
    if (count) *count = static_cast<int>(sizeof kKwTintEventTable / sizeof kKwTintEventTable[0]);
    return kKwTintEventTable;
}

const KwTintTimeline* kwMovieTintTable(int* count) {
    if (count) *count = static_cast<int>(sizeof kKwTintMovieTable / sizeof kKwTintMovieTable[0]);
    return kKwTintMovieTable;
}
