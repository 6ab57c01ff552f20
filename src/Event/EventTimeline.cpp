// The timeline interpreter: once per logic update every key whose frame lies in
// (previous clock, clock] fires (none while the clock runs backwards), then the
// fade and background colours take one step towards their targets. Also the
// title line typed out before playback, and the event voice table.
#include "src/Event/EventInternal.h"

#include "src/FrontEnd.h"
#include "src/Text/MsgFont.h"
#include "src/Text/MsgWindow.h"
#include "src/adx/Bgm.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/sound/SeSlot.h"

#include "graphics/kw/KwRenderer.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Plays back the loaded event. EventTimelineRun walks the key tables, EventKeyFires decides which
// keys are due from EventFrameClock, and the Fire helpers either call other systems (sound,
// message windows, sprites, movies) or write colours, lights and afterimages into EventTl.
// EventTimelineStart clears most of that state before a run. The title line is a separate state
// machine around EventTitle: EventTitleLineStart picks the text, EventTitleLineStep is called
// until it returns 1, and EventTitleLineFree drops what is left. Voices are looked up by event and
// voice number in a sorted key list.
EventTimelineState EventTl;

namespace {

// The event voice table as (event, voices) rows; the row number of a voice in
// the flattened table is its index in the event voice archive.
struct EventVoiceRow {
    int event;
    int first, last, step;    // a run first..last by step, or
    std::vector<int> voices;  // the listed voices
};

// Flattens the rows into keys of event * 1000 + voice, so event 203 voice 320 becomes 203320.
// EventVoiceIndex searches the result by halves, so rows must stay in ascending event order,
// voices ascending within a row, and voice numbers below 1000. Inserting a voice shifts the index
// of all that follow it.
std::vector<int> EventVoiceKeysBuild() {
    const auto run = [](int first, int last, int step) {
        std::vector<int> v;
        for (int x = first; x <= last; x += step) v.push_back(x);
        return v;
    };
    // Gaps are deliberate input to the lookup: there is no row for event 9, for instance, so its
    // voices give -1. Event 0 fills indices 0 to 9, which puts event 1 voice 20 at index 11.
    const std::vector<std::pair<int, std::vector<int>>> rows = {
        {0, run(10, 100, 10)},
        {1, {10, 20}},
        {2, {10, 20, 30, 40, 50, 60, 61, 62, 63, 80, 110, 130, 140, 141, 142, 150, 160, 170, 180, 191, 192}},
        {3, {10, 20, 21, 22, 30, 40, 50, 60, 70, 80, 90, 100, 111, 112, 120, 130, 140, 150, 160}},
        {4, run(12, 52, 10)},
        {5, run(10, 80, 10)},
        {6, run(10, 150, 10)},
        {7, run(10, 60, 10)},
        {8, run(10, 30, 10)},
        {10, {10}},
        {11, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 101, 102, 110, 120, 130, 140}},
        {12, run(10, 80, 10)},
        {13, {10}},
        {14, run(10, 130, 10)},
        {15, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 131, 132, 140, 150, 160, 170, 180}},
        {16, run(10, 60, 10)},
        {17, run(10, 60, 10)},
        {18, {10, 20, 22}},
        {19, run(10, 110, 10)},
        {20, {10, 20, 30, 41, 42, 50, 60, 70, 80, 90, 100, 110, 120}},
        {21, {10, 20, 30, 40, 50, 60, 61, 62, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160}},
        {22, run(10, 60, 10)},
        {23, {10, 20}},
        {24, run(10, 210, 10)},
        {25, {10,  50,  60,  70,  90,  100, 110, 120, 141, 142, 150, 160, 170,
              190, 200, 210, 220, 230, 240, 250, 260, 270, 280, 290, 300}},
        {26, run(10, 70, 10)},
        {27, {10, 20, 30, 40, 50, 60, 62, 70}},
        {28, run(10, 60, 10)},
        {29, run(10, 30, 10)},
        {30, run(10, 220, 10)},
        {100, run(10, 30, 10)},
        {101, {10, 20, 30, 40, 50, 60, 70, 72, 80, 82, 90, 100, 102}},
        {102, run(10, 60, 10)},
        {103, {10, 20, 21, 22, 30, 40, 50, 60, 70, 80, 90, 100, 111, 112, 120, 130, 140, 150, 160}},
        {104, {10}},
        {105, run(10, 50, 10)},
        {106, {10, 20, 30, 40, 60, 70, 80, 90, 100, 120, 130}},
        {107, {10, 20, 30, 40, 50, 60, 61, 62, 63, 80, 110, 130, 140, 141, 142, 150, 160, 170, 180, 190, 191, 192}},
        {108, {10, 20}},
        {109, {10}},
        {110, {10}},
        {111, {10, 20, 31, 32, 41, 42, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160, 170, 180, 191, 192}},
        {112, run(10, 60, 10)},
        {113, run(10, 90, 10)},
        {114, run(10, 30, 10)},
        {115, {10}},
        {116, run(10, 50, 10)},
        {117, run(10, 60, 10)},
        {118, run(10, 30, 10)},
        {119, {10, 12, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130}},
        {120, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 122, 130, 140, 150}},
        {121, run(10, 30, 10)},
        {122, {10, 20}},
        {123, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 130, 140, 150, 160, 170, 180}},
        {124, run(10, 60, 10)},
        {125, {10, 20}},
        {126, run(10, 210, 10)},
        {127, {11, 12, 21, 22, 30, 40}},
        {128, {10,  20,  30,  40,  50,  90,  100, 110, 120, 130, 140, 150, 171,
               172, 180, 190, 200, 220, 230, 240, 250, 260, 270, 280, 290, 300}},
        {129, run(10, 180, 10)},
        {130, run(10, 50, 10)},
        {131, {10, 20}},
        {132, run(10, 30, 10)},
        {200, run(10, 30, 10)},
        {201, {10, 20, 30, 40, 50, 61, 62, 70, 72, 80}},
        {202, {10, 12}},
        {203, {10,  12,  20,  31,  32,  40,  50,  60,  70,  80,  90,  100, 110, 120, 122, 130, 140, 150, 160,
               170, 180, 190, 192, 200, 210, 211, 212, 220, 230, 240, 250, 260, 270, 280, 290, 300, 310, 320}},
        {204, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 142, 143, 150, 160, 170, 180}},
        {205, {10, 20, 30, 40, 50, 60, 70, 80, 90, 91, 100}},
        {206, {11, 12, 20, 30, 40, 50, 60, 70, 80}},
        {207, run(10, 60, 10)},
        {208, {10, 20, 30, 40, 50, 61, 62, 70, 80, 90, 100, 110}},
        {209, run(10, 30, 10)},
        {210, run(10, 210, 10)},
    };
    std::vector<int> keys;
    for (const auto& [event, voices] : rows)
        for (int v : voices) keys.push_back(event * 1000 + v);
    return keys;
}

// Name fields count as blank when they start with a terminator or a space; the rest of the field
// is not looked at.
bool EventNameGiven(const char* name) { return name[0] != '\0' && name[0] != ' '; }

// Moves the four bytes of a packed colour separately, each by at most 3 towards its target. The
// min and max stop a byte from overshooting: from 250 to 255 it goes 253, then 255. A full sweep
// from 0 to 255 takes 85 steps.
void EventColourStep(std::uint32_t* colour, std::uint32_t target) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        int c = static_cast<int>(*colour >> shift & 0xFF);
        const int t = static_cast<int>(target >> shift & 0xFF);
        if (c < t) c = std::min(c + 3, t);
        else if (c > t) c = std::max(c - 3, t);
        out |= static_cast<std::uint32_t>(c) << shift;
    }
    *colour = out;
}

// Line i is paired with key i, so the two tables must keep the same order. The key's frame decides
// when the window opens and its value is passed on to the window.
void EventSubtitlesFire(const EventTimeline& tl) {
    if (!EventLoaded || !EventLoaded->hasSubtitles) return;
    const auto& lines = EventLoaded->subtitles;
    const std::size_t count = lines.size();
    if (count > static_cast<std::size_t>(EventSubtitleKeyCount)) {
        // More lines than keys: the lines past the keys have no key to fire them.
        static int warned = -1;
        // Remembers the last event reported, so the message appears once and not on each update
        // while that event plays.
        if (warned != EventLoaded->event) {
            warned = EventLoaded->event;
            RuntimeDiagnostic("event %d has %zu subtitle lines but 256 keys; the rest never show\n",
                              EventLoaded->event, count);
        }
    }
    for (std::size_t i = 0; i < count && i < static_cast<std::size_t>(EventSubtitleKeyCount); ++i) {
        if (!EventKeyFires(tl.subtitles[i].frame)) continue;
        Task* window = EfMsgWnd0Create(2, lines[i].text, tl.subtitles[i].value, TextLanguage);
        if (EfMsgWnd* w = EfMsgWndOf(window)) {
            // Lower and without its band: the line sits under the picture.
            w->picture.y = static_cast<std::uint16_t>(w->picture.y + 30);
            w->picture.bandColour = 0;
        }
    }
}

// One cue can start several sounds at once, since the fields are tested independently. A negative
// effect, staffRoll or voice means the cue has none, while 0 counts as a real number.
void EventCuesFire(const EventTimeline& tl) {
    for (const EventSoundCue& cue : tl.cues) {
        if (!EventKeyFires(cue.frame)) continue;
        if (cue.effect >= 0) SePlayByNumber(cue.effect);
        // The staff roll is tied to event 210; in other events this field is ignored. The roll is
        // started before its speed is set.
        if (cue.staffRoll >= 0 && EventCurrent == 210) {
            StaffRollStart();
            StaffRollSpeedSet(EventStaffRollSpeed(cue.staffRoll));
        }
        if (cue.voice >= 0) EventVoicePlay(cue.voice);
        // A leading '-' is a command and not a track name, so it must be tested before
        // EventNameGiven, which would accept it as a name. A blank name leaves the music as it is.
        if (cue.music[0] == '-') {
            BgmSetState(3);
        } else if (EventNameGiven(cue.music)) {
            BgmSetName(cue.music);
            BgmPlay();
        }
        if (EventNameGiven(cue.jingle)) JinglePlay(cue.jingle);
    }
}

// Kinds 1 and 6 set just a target, so the colour drifts there by EventColourStep. Kinds 2 and 5
// set colour and target together for an instant change; setting the colour alone would let the
// next step pull it back towards the old target.
void EventScreensFire(const EventTimeline& tl) {
    for (const EventScreenKey& key : tl.screens) {
        if (!EventKeyFires(key.frame)) continue;
        const std::uint32_t value = static_cast<std::uint32_t>(key.value);
        switch (key.kind) {
        case 1: EventTl.fadeTarget = value; break;
        case 2: EventTl.fadeColour = EventTl.fadeTarget = value; break;
        case 3:
        case 4: {
            EventScreenSprite sprite{};
            sprite.startFrame = key.frame;
            // Kinds 3 and 4 create the same sprite and differ in this flag alone: 3 fades in, 4
            // does not.
            sprite.fadeIn = key.kind == 3 ? 1 : 0;
            sprite.fadeOut = static_cast<std::uint8_t>(key.fadeOut & 0xFF);
            sprite.texture = key.texture;
            sprite.duration = key.duration;
            sprite.x = key.x;
            sprite.y = key.y;
            sprite.scaleX = key.scaleX;
            sprite.scaleY = key.scaleY;
            EventSpriteCreate(sprite);
            break;
        }
        case 5: EventTl.backColour = EventTl.backTarget = value; break;
        case 6: EventTl.backTarget = value; break;
        default: break;
        }
    }
}

// The keys lie track after track in one flat array, EventLightKeyCount per track, so key k of
// track t is at t * EventLightKeyCount + k. When several keys of a track fall due in the same
// update, the first in array order wins because of the break.
void EventLightsFire(const EventTimeline& tl) {
    for (int t = 0; t < EventLightTrackCount; ++t) {
        const EventLightKey* track = tl.lights.data() + t * EventLightKeyCount;
        for (int k = 0; k < EventLightKeyCount; ++k) {
            if (!EventKeyFires(track[k].frame)) continue;
            EventTl.lights[t] = track[k].light;
            EventTl.lightModes[t] = track[k].mode;
            break;
        }
        // Runs on every update while the mode is 2, not just when a key fires, and replaces the
        // values copied from the key with ones interpolated for the current clock.
        if (EventTl.lightModes[t] == 2) EventLightTrackBlend(tl, t, &EventTl.lights[t], EventFrameClock.clock);
    }
}

// A key can name several slots. A negative entry is an empty place in the list, and a slot already
// in use is simply overwritten, which restarts it with the new lifetime and length.
void EventAfterimagesFire(const EventTimeline& tl) {
    for (const EventAfterimageKey& key : tl.afterimages) {
        if (!EventKeyFires(key.frame)) continue;
        for (std::int8_t s : key.slots) {
            if (s < 0) continue;
            // The slot number comes from event data and indexes EventTl.afterimages directly, so
            // it must be rejected here before the write below.
            if (s >= EventAfterimageLimit) {
                RuntimeDiagnostic("event %d: afterimage key names slot %d of 64; the slot is skipped\n", EventCurrent,
                                  s);
                continue;
            }
            EventTl.afterimages[s] = {1, key.lifetime, key.length, 0};
        }
    }
}

void EventModelEffectsFire(const EventTimeline& tl) {
    for (const EventModelEffectKey& key : tl.modelEffects) {
        if (!EventKeyFires(key.frame)) continue;
        EventModelEffect effect{};
        // 182.04444 is 65536 / 360: degrees become units of which 65536 make a full turn, with the
        // fraction cut off. Note the order: angleY goes to angle[0] and angleX to angle[1].
        effect.angle[0] = static_cast<std::int32_t>(key.angleY * 182.04444f);
        effect.angle[1] = static_cast<std::int32_t>(key.angleX * 182.04444f);
        std::memcpy(effect.position, key.position, sizeof effect.position);
        std::memcpy(effect.acceleration, key.vector, sizeof effect.acceleration);
        // The first three words have their four bytes copied unchanged, since a cast would convert
        // the number instead of keeping its bit pattern. Words 3 to 6 are integers and are cast.
        std::memcpy(&effect.spread, &key.words[0], 4);
        std::memcpy(&effect.speed, &key.words[1], 4);
        std::memcpy(&effect.scale, &key.words[2], 4);
        effect.pieceCount = static_cast<std::int32_t>(key.words[3]);
        effect.modelIndex = static_cast<std::int32_t>(key.words[4]);
        effect.trailKind = static_cast<std::int32_t>(key.words[5]);
        effect.trailInterval = static_cast<std::int32_t>(key.words[6]);
        EventModelEffectCreate(effect);
    }
}

// Takes the timeline as non-const because the English name patch edits the key's name in place,
// and the changed name stays in the loaded timeline.
void EventMoviesFire(EventTimeline& tl) {
    for (EventMovieKey& key : tl.movies) {
        if (!EventKeyFires(key.frame)) continue;
        switch (key.kind) {
        case 1:
        case 3:
        case 4: {
            // Must come before the name is copied into the movie record, or the record would keep
            // the unpatched name.
            EventMovieEnglishPatch(key.name);
            EventEffectMovie movie{};
            std::memcpy(movie.name, key.name, sizeof movie.name);
            movie.x = key.x;
            movie.y = key.y;
            // Depth 0 is a special case giving 1.0; other values are negated, so 5 gives -5.0.
            movie.depth = key.depth == 0 ? 1.0f : -static_cast<float>(key.depth);
            movie.kind = key.kind;
            EventEffectMovieCreate(movie);
            break;
        }
        case 2: EventTextureMovieCreate(key.name, key.texture); break;
        case 5: EventMoviePauseSet(true); break;
        case 6: EventMoviePauseSet(false); break;
        default: break;
        }
    }
}

// Lets pad 0 start the current motion sequence from frame 0. It does nothing without a sequence,
// without pairs, with a negative index, or while one is already running, so a second press does
// not rewind it.
void EventSequenceStartCheck() {
    EventMotionSequence* seq = EventCurrentSequence();
    if (!seq || seq->pairCount < 1 || EventSeq.index < 0 || EventSeq.running) return;
    if (EventPad(0).pressed & 0x4u) {
        EventSeq.running = 1;
        EventSeq.frame = 0.0f;
    }
}

// ---- title line ------------------------------------------------------------------------

struct EventTitleLine {
    std::string text;
    float x = 0.0f;
    int frames = 0;
    // 0 resets the counters, 1 reveals one more character, 2 waits while showing the text, 3 holds
    // before the end. nextState is where state 2 goes when its wait runs out.
    int state = 0;
    int nextState = 1;
    int shown = 0;
    int wait = 0;
    // The part of the text revealed so far, rebuilt from the start at each reveal.
    std::string buffer;
    // A picture here is owned by its slot and must be released with EfMsgTexFree before the slot
    // is cleared or the whole struct is reassigned.
    struct Slot {
        EfMsgTex* picture = nullptr;
        int life = 0;
    } slots[8];
};
EventTitleLine EventTitle;

// Runs at the end of each title step, so a picture stored with life 3 drops to 2 in its own step
// and is freed two steps later. With one new picture per step, at most three slots are filled at a
// time.
void EventTitleSlotsAge() {
    for (EventTitleLine::Slot& slot : EventTitle.slots) {
        if (!slot.picture || --slot.life > 0) continue;
        EfMsgTexFree(slot.picture);
        slot = {};
    }
}

// Makes the buffer's picture, draws it and keeps it for three frames.
void EventTitleShow() {
    if (EventTitle.buffer.empty()) return;
    EfMsgTex* picture = EfMsgTexCreate(EventTitle.buffer, TextLanguage);
    if (!picture) return;
    // At an aspect of 1.6 or less, such as 4:3 (1.33), the line is drawn unscaled and 40 further
    // right; wider screens such as 16:9 (1.78) get scale 1.2 and a slightly higher position.
    const bool narrow = EventScreenAspect() <= 1.6f;
    const float x = EventTitle.x + (narrow ? 40.0f : 0.0f);
    const float y = narrow ? 208.0f : 201.6f;
    const float scale = narrow ? 1.0f : 1.2f;
    EfMsgTexDraw(picture, nullptr, x, y, scale, scale);
    for (EventTitleLine::Slot& slot : EventTitle.slots)
        if (!slot.picture) {
            slot = {picture, 3};
            return;
        }
    EfMsgTexFree(picture);  // every slot holds a picture still shown
}

} // namespace

bool EventKeyFires(std::int32_t frame) {
    const EventClock& c = EventFrameClock;
    if (c.speed < 0.0f) return false;
    const float f = static_cast<float>(frame);
    return c.previous < f && f <= c.clock;
}

// The speed falls as the byte grows: 1 gives 37.6, 2 gives 18.8, 47 gives 0.8. Zero and negative
// input is caught first, which also avoids a division by zero.
float EventStaffRollSpeed(int byte) {
    if (byte <= 0) {
        RuntimeDiagnostic("event staff-roll length %d has no speed; the roll keeps its own\n", byte);
        return 0.0f;
    }
    return 22560.0f / (static_cast<float>(byte) * 600.0f);
}

// Returns the position in the flattened table, or -1 for a pair that is not listed. The table is
// built on the first call and kept. The equality test is needed because lower_bound stops at the
// next larger key when the wanted one is absent.
int EventVoiceIndex(int event, int voice) {
    static const std::vector<int> keys = EventVoiceKeysBuild();
    const int key = event * 1000 + voice;
    const auto at = std::lower_bound(keys.begin(), keys.end(), key);
    return at != keys.end() && *at == key ? static_cast<int>(at - keys.begin()) : -1;
}

// Relies on event 210 voice 210 being the last entry; adding a row or voice after it means
// changing this pair too.
int EventVoiceTableSize() { return EventVoiceIndex(210, 210) + 1; }

// A voice missing from the table for the current event is skipped silently.
void EventVoicePlay(int voice) {
    const int index = EventVoiceIndex(EventCurrent, voice);
    if (index >= 0) VoiceRequest(2, index);
}

void EventFadeStep() { EventColourStep(&EventTl.fadeColour, EventTl.fadeTarget); }
void EventBackColourStep() { EventColourStep(&EventTl.backColour, EventTl.backTarget); }

// Finds the nearest keys on both sides of the clock and interpolates between them. The keys need
// not be sorted, as the whole track is scanned. If either side is missing, the record is left as
// it was, so the light keeps its last values.
void EventLightTrackBlend(const EventTimeline& tl, int track, EventLightRecord* record, float clock) {
    if (track < 0 || track >= EventLightTrackCount || tl.lights.empty()) return;
    const EventLightKey* keys = tl.lights.data() + track * EventLightKeyCount;
    const EventLightKey* next = nullptr;
    const EventLightKey* previous = nullptr;
    for (int k = 0; k < EventLightKeyCount; ++k) {
        const float f = static_cast<float>(keys[k].frame);
        // Frames of 28672 and above are not accepted as the key to blend towards, and the next
        // line likewise rejects frames of 0 or less as the key to blend from.
        if (f > clock && f < 28672.0f && (!next || keys[k].frame < next->frame)) next = &keys[k];
        if (f > 0.0f && f <= clock && (!previous || keys[k].frame > previous->frame)) previous = &keys[k];
    }
    if (!next || !previous) return;
    const float span = static_cast<float>(next->frame - previous->frame);
    // With keys at 100 and 140 and the clock at 110 the factor is 0.25, so a value going from 2 to
    // 6 becomes 3.
    const float factor = span == 0.0f ? 0.0f : (clock - static_cast<float>(previous->frame)) / span;
    const float* a = &previous->light.direction[0];
    const float* b = &next->light.direction[0];
    float* out = &record->direction[0];
    // Treats the record as ten consecutive floats beginning at direction, so EventLightRecord must
    // keep those fields together and in the same order.
    for (int i = 0; i < 10; ++i) out[i] = a[i] + factor * (b[i] - a[i]);
}

// Turns "op360jp.m1v" into "op360us.m1v" when TextLanguage is 1. The length is unchanged, so the
// edit fits the existing buffer, and a repeated call no longer matches and changes nothing.
void EventMovieEnglishPatch(char* name) {
    if (TextLanguage == 1 && std::strcmp(name, "op360jp.m1v") == 0) {
        name[5] = 'u';
        name[6] = 's';
    }
}

void EventTimelineStart() {
    EventSpriteParticlesClear();
    for (EventAfterimageSlot& slot : EventTl.afterimages) slot = {};
    // Light modes go back to 1 only when the event differs from the last one started; starting the
    // same event again keeps the modes it had.
    if (EventCurrent != EventTl.lastLightEvent) {
        for (std::int32_t& mode : EventTl.lightModes) mode = 1;
        EventTl.lastLightEvent = EventCurrent;
    }
    EventTl.fadeColour = EventTl.fadeTarget = 0;
    EventTl.backColour = EventTl.backTarget = 0;
    EventTl.lensFlare = 0;
    LogicUpdateCount = 1;
}

// The keys fire before the two colour steps, so a target set by a screen key already moves the
// colour in the same update. With no event loaded nothing runs, and the colours stand still as
// well.
void EventTimelineRun() {
    if (!EventLoaded) return;
    EventTimeline& tl = EventLoaded->timeline;
    EventSubtitlesFire(tl);
    EventCuesFire(tl);
    EventScreensFire(tl);
    for (const EventParticleKey& key : tl.particles)
        if (EventKeyFires(key.frame)) EventParticleKeyFire(key);
    EventLightsFire(tl);
    EventAfterimagesFire(tl);
    EventModelEffectsFire(tl);
    EventMoviesFire(tl);
    EventSequenceStartCheck();
    EventFadeStep();
    EventBackColourStep();
}

// Returns 1 if the event has a title line and 0 if not. The old pictures are freed first because
// the fresh EventTitleLine overwrites the pointers that own them.
int EventTitleLineStart() {
    for (EventTitleLine::Slot& slot : EventTitle.slots)
        if (slot.picture) EfMsgTexFree(slot.picture);
    EventTitle = EventTitleLine{};
    if (!EventLoaded || !EventLoaded->hasSubtitles) return 0;
    const auto& lines = EventLoaded->subtitles;
    for (std::size_t i = 0; i < lines.size() && i < static_cast<std::size_t>(EventSubtitleKeyCount); ++i) {
        // Frame -1 marks a subtitle as the title line. The first such line is taken, and its key
        // value serves as the x position.
        if (EventLoaded->timeline.subtitles[i].frame != -1) continue;
        EventTitle.text = lines[i].text;
        EventTitle.x = static_cast<float>(EventLoaded->timeline.subtitles[i].value);
        return 1;
    }
    return 0;
}

// Returns 1 once the line has been typed and held, 0 until then. A reveal happens every eighth
// call: one step in state 1, six that count wait down from 6 to 0, and one that switches state.
int EventTitleLineStep() {
    EventTitleLine& t = EventTitle;
    ++t.frames;
    int result = 0;
    if (t.state == 0) {
        t.shown = 0;
        t.wait = 0;
        t.nextState = 1;
        t.state = 1;
    }
    switch (t.state) {
    case 1: {
        ++t.shown;
        t.buffer.clear();
        const std::string& s = t.text;
        std::size_t at = 0;
        bool lastDouble = false;
        // Walks the text from the beginning and takes one more character than last time. Reaching
        // the end needs one pass beyond the last character, and that pass sends the machine to the
        // hold; an empty text gets there on its first pass.
        for (int c = 0; c < t.shown; ++c) {
            if (at >= s.size() || s[at] == '\0') {
                t.nextState = 3;
                break;
            }
            const auto byte = static_cast<unsigned char>(s[at]);
            // Byte 0x07 is left out of the picture but still counts as a character, so it works as
            // a silent pause of one reveal.
            if (byte == 0x07) {
                ++at;
                lastDouble = false;
            } else if (byte == 0x0A) {
                t.buffer.push_back(s[at++]);
                lastDouble = false;
            } else {
                // Other characters are taken two bytes at a time, as in Shift-JIS, so two
                // single-byte letters would appear together. The min keeps an odd last byte within
                // the string. The pair 0x81 0x40 is the full-width space, which makes no sound.
                const std::size_t take = std::min<std::size_t>(2, s.size() - at);
                const bool blank = take == 2 && byte == 0x81 && static_cast<unsigned char>(s[at + 1]) == 0x40;
                t.buffer.append(s, at, take);
                at += take;
                lastDouble = !blank;
            }
        }
        // Set by the newest character alone, so blanks, line breaks and pauses are typed silently.
        if (lastDouble) SeRequest(0x801E, nullptr, 0, 0);
        EventTitleShow();
        t.wait = 6;
        t.state = 2;
        break;
    }
    case 2:
        if (t.wait == 0) t.state = t.nextState;
        else --t.wait;
        // A picture is made on waiting steps too, because the ones already held would otherwise
        // run out before the next reveal.
        EventTitleShow();
        break;
    case 3:
        // The hold: the last pictures age out, nothing new is shown.
        if (t.wait > 5) result = 1;
        ++t.wait;
        break;
    default: break;
    }
    EventTitleSlotsAge();
    if (result) {
        for (EventTitleLine::Slot& slot : t.slots)
            if (slot.picture) EfMsgTexFree(slot.picture);
        for (EventTitleLine::Slot& slot : t.slots) slot = {};
    }
    return result;
}

// Counts occupied slots; the comparison adds 1 for a slot with a picture and 0 for an empty one.
int EventTitlePicturesHeld() {
    int n = 0;
    for (const EventTitleLine::Slot& slot : EventTitle.slots) n += slot.picture != nullptr;
    return n;
}

// Ends the title line at any point, even halfway through typing. Calling it again does no harm, as
// the reset leaves the slots empty.
void EventTitleLineFree() {
    for (EventTitleLine::Slot& slot : EventTitle.slots)
        if (slot.picture) EfMsgTexFree(slot.picture);
    EventTitle = EventTitleLine{};
}
