// The event loader: picks the next event (the story's queue, or the test
// chooser without a story), waits three frames, then reads, expands and decodes
// every file of a real-time event in one frame. Damaged or missing files are
// never converted: a missing optional file leaves its part empty, and an event
// without a usable timeline or scene is skipped with one diagnostic.
#include "src/Event/Event.h"
#include "src/Event/EventInternal.h"

#include "src/FrontEnd.h"
#include "src/Kwutil/KwChunkFile.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/adx/Bgm.h"
#include "src/main_gc/GameMemory.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/card/Card.h"
#include "src/file_ctl/FileCtl.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/sound/SoundBank.h"
#include "src/texture/TexArchive.h"

#include <algorithm>
#include <cstdio>
#include <string>

std::unique_ptr<EventResources> EventLoaded;
std::uint8_t EventWatchCounts[EventNumberCount] = {};

std::int32_t EventLoaderState = 0;
std::int32_t EventLoaderEvent = -1;
std::int32_t EventLoaderFrames = 0;
std::int32_t EventChooserCursor = 0;
std::int32_t EventUpgradeToggle = 0;

namespace {

// The source name the game allocator records for the loader's block.
constexpr const char* EventLoaderSource = "Event\\loader";

// The upgrade flags the test chooser sets: the first bytes of the persistent state.
constexpr int EventUpgradeFlagBytes = 29;

struct EventExistRow {
    int first, last, value;
};
constexpr EventExistRow EventExistRows[] = {
    {0, 0, 1},     {2, 6, 1},     {11, 11, 1},   {14, 17, 1},   {19, 19, 1},   {21, 22, 1},   {24, 28, 1},
    {100, 103, 1}, {105, 107, 1}, {109, 109, 1}, {111, 113, 1}, {116, 116, 1}, {118, 120, 1}, {122, 124, 1},
    {126, 131, 1}, {200, 201, 1}, {203, 203, 2}, {204, 206, 1}, {207, 207, 2}, {208, 208, 1}, {210, 211, 1},
    {350, 350, 1}, {360, 361, 1}, {409, 409, 3}, {411, 411, 3}, {420, 420, 3}, {428, 430, 3}, {499, 499, 3},
    {524, 524, 3}, {532, 532, 3}, {602, 602, 3}, {609, 609, 3},
};

std::string EventPath(const char* format, int event) {
    char name[64];
    std::snprintf(name, sizeof name, format, event);
    return std::string("EVENT/") + name;
}

// The language timeline's name: "e%04d_j.prs" for Japanese, else the language digit.
std::string EventLanguageTimeline(int event, int language) {
    char name[64];
    if (language == 0)
        std::snprintf(name, sizeof name, "EVENT/e%04d_j.prs", event);
    else
        std::snprintf(name, sizeof name, "EVENT/e%04d_%1d.prs", event, language >= 0 && language <= 9 ? language : 1);
    return name;
}

// Reads and expands a packed event file into `buffer`; false when it is missing
// or does not expand into the buffer (PrsLoadTo says which).
bool EventReadPacked(const std::string& path, std::vector<std::uint8_t>& buffer, std::size_t* size) {
    *size = 0;
    return PrsLoadTo(path.c_str(), buffer.data(), buffer.size(), size) == 0 && *size > 0;
}

bool EventTimelineRead(const std::string& path, EventTimeline* out) {
    std::vector<std::uint8_t> buffer(EventTimelineBufferSize);
    std::size_t size = 0;
    if (!EventReadPacked(path, buffer, &size)) return false;
    return EventTimelineDecode(buffer.data(), size, out, path.c_str());
}

// Loader state 3: everything of a real-time event. False when the event
// cannot play (its resources are freed again).
bool EventLoadFiles(int event) {
    auto resources = std::make_unique<EventResources>();
    resources->event = event;

    // Subtitles of the event's range in the text language.
    {
        const std::string path = "EVENT/" + SubtitleFileName(event, TextLanguage);
        std::vector<std::uint8_t> buffer(SubtitleBufferSize);
        std::size_t size = 0;
        if (EventReadPacked(path, buffer, &size))
            resources->hasSubtitles = SubtitleFileFind(buffer.data(), size, event, &resources->subtitles,
                                                       path.c_str()) == SubtitleFind::Found;
    }

    // The base timeline, replaced by the text language's when there is one.
    bool timeline = EventTimelineRead(EventPath("e%04d_0.prs", event), &resources->timeline);
    timeline = EventTimelineRead(EventLanguageTimeline(event, TextLanguage), &resources->timeline) || timeline;
    if (!timeline) {
        RuntimeDiagnostic("event %d has no usable timeline; the event is skipped\n", event);
        return false;
    }
    // The voices of the voice language over the text language's cues.
    if (VoiceLanguage != static_cast<std::uint8_t>(TextLanguage)) {
        EventTimeline voice;
        if (EventTimelineRead(EventLanguageTimeline(event, VoiceLanguage), &voice))
            EventVoiceCuesMerge(&resources->timeline, voice);
    }

    // The texture list and its textures. Its block is the one allocation of an
    // event: when it fails, the music's stream player makes room for a second
    // try; failing again, the event is skipped.
    {
        void* block = MemAlloc(EventTexListBlockSize, EventLoaderSource, 1198);
        if (!block) {
            BgmStreamFree();
            block = MemAlloc(EventTexListBlockSize, EventLoaderSource, 1202);
        }
        if (!block) {
            RuntimeDiagnostic("Can not Allocate\n");
            return false;
        }
        const std::string path = EventPath("e%04dtexlist.prs", event);
        std::size_t size = 0;
        if (PrsLoadTo(path.c_str(), block, EventTexListBlockSize, &size) == 0 && size > 0 &&
            EventTexListFileDecode(static_cast<const std::uint8_t*>(block), size, &resources->texList, path.c_str()))
            TexArchiveLoadFromPath(EventPath("e%04dtexture.prs", event).c_str(), &resources->texList.list, nullptr, 0);
        // The decoded list keeps its own copy of the names.
        MemFree(block, EventLoaderSource, 1198);
    }

    // The scene file, then the motions it names.
    const std::string scenePath = EventPath("e%04d.prs", event);
    std::vector<std::uint8_t> scene(EventSceneBufferSize);
    std::size_t sceneSize = 0;
    if (!EventReadPacked(scenePath, scene, &sceneSize)) {
        RuntimeDiagnostic("event %d: %s cannot be read; the event is skipped\n", event, scenePath.c_str());
        return false;
    }
    if (!EventSceneFileDecode(scene.data(), sceneSize, &resources->scene, scenePath.c_str())) return false;
    const std::size_t motionAt = (sceneSize + 31) & ~std::size_t{31};
    const std::string motionPath = EventPath("e%04dmotion.bin", event);
    std::size_t motionSize = 0;
    if (motionAt < scene.size() &&
        FileRead(motionPath.c_str(), scene.data() + motionAt, scene.size() - motionAt, &motionSize) == 0) {
        if (!EventMotionFileDecode(scene.data() + motionAt, motionSize, &resources->motions, motionPath.c_str()))
            return false;
    }
    EventSceneFile* file = resources->scene.file;
    if (!EventMotionsBind(file, resources->motions, scenePath.c_str())) return false;
    file->texList = resources->texList.list.count ? &resources->texList.list : nullptr;
    EventFirstSceneFrames = file->scenes[0].frameCount;

    // The effect textures, the common effect textures, the sound bank.
    TexArchiveLoad("EVENT/eveff", &EventEffectTexList);
    TexArchiveListLoad(EventCommonArchives(), nullptr);
    char bank[32];
    std::snprintf(bank, sizeof bank, "e%04d.mlt", event);
    SeBankLoadEvent(bank);
    // The ending's cut scene rolls the staff credits, without screenshots.
    if (event == 210) StaffRollLoad(0);
    EventLoaded = std::move(resources);
    return true;
}

} // namespace

KwTexName EventEffectTexNames[1] = {{"eveff", 0, nullptr}};
KwTexList EventEffectTexList = {EventEffectTexNames, 1};

const TexArchivePair* EventCommonArchives() {
    static const TexArchivePair common[] = {{"efftex_common", &EffectCommonTexList}, {nullptr, nullptr}};
    return common;
}

const PadState& EventPad(int port) {
    static const PadState empty = {};
    return port >= 0 && port < PadPortCount && PadPortRecord[port] ? *PadPortRecord[port] : empty;
}

int EventExists(int event) {
    for (const EventExistRow& row : EventExistRows)
        if (event >= row.first && event <= row.last) return row.value;
    return 0;
}

const std::vector<int>& EventExistingList() {
    static const std::vector<int> list = [] {
        std::vector<int> events;
        for (int e = 0; e < EventNumberCount; ++e)
            if (EventExists(e)) events.push_back(e);
        return events;
    }();
    return list;
}

int EventQueueEntry(int index) {
    if (index < 0 || index >= 4) return -1;
    const int event = StoryCutScenes[index];
    if (event < 0) return -1;
    if (event >= EventNumberCount) {
        RuntimeDiagnostic("event queue entry %d names event %d, beyond the events; it ends the queue\n", index, event);
        return -1;
    }
    return event;
}

void EventQueueEntrySet(int index, int event) {
    if (index >= 0 && index < 4) StoryCutScenes[index] = static_cast<std::int16_t>(event);
}

void EventSubtitleFind() {
    // The lines were found when the file was read; without a record the event
    // shows no subtitles.
    if (EventLoaded && !EventLoaded->hasSubtitles) EventLoaded->subtitles.clear();
}

std::int32_t EventLoadStep() {
    if (EventQueueIndex < 4) {
        const int queued = EventQueueEntry(EventQueueIndex);
        if (queued == 429 && SaveBlockLive.awardFlags[7]) EventQueueEntrySet(EventQueueIndex, 430);
        if (queued == 532 && SaveBlockLive.awardFlags[6]) EventQueueEntrySet(EventQueueIndex, 430);
        if (queued == 360) EventQueueEntrySet(EventQueueIndex, 361);
    }
    switch (EventLoaderState) {
    case 0:
        EventLoaderState = 1;
        [[fallthrough]];
    case 1:
        if (StorySequence != 0) {
            EventLoaderEvent = EventQueueEntry(EventQueueIndex);
            ++EventQueueIndex;
            if (EventLoaderEvent < 0) {
                // The queue ended early (or named no event): nothing to play.
                EventLoaderState = 0;
                return -2;
            }
            EventLoaderFrames = 0;
            EventLoaderState = 2;
        } else {
            for (int i = 0; i < EventUpgradeFlagBytes; ++i) PersistentState[i] = EventUpgradeToggle ? 1 : 0;
            if (MenuPressed[0] & PadX) EventUpgradeToggle = !EventUpgradeToggle;
            const std::vector<int>& events = EventExistingList();
            const int last = static_cast<int>(events.size()) - 1;
            EventChooserCursor = std::clamp(EventChooserCursor, 0, last);
            EventLoaderEvent = events[static_cast<std::size_t>(EventChooserCursor)];
            const std::uint32_t pressed = MenuPressed[0];
            if (pressed & PadUp) EventChooserCursor -= 1;
            else if (pressed & PadDown) EventChooserCursor += 1;
            else if (pressed & PadLeft) EventChooserCursor -= 25;
            else if (pressed & PadRight) EventChooserCursor += 25;
            EventChooserCursor = std::clamp(EventChooserCursor, 0, last);
            if (EventPad(0).held & PadA) {
                EventLoaderFrames = 0;
                EventLoaderState = 2;
            }
        }
        return -1;
    case 2:
        if (EventLoaderFrames == 0 && EventLoaderEvent >= 0 && EventLoaderEvent < EventNumberCount) {
            std::uint8_t& count = EventWatchCounts[EventLoaderEvent];
            if (count < 200) ++count;
            if (EventLoaderEvent < EventFlagCount) EventFlags[EventLoaderEvent] = 1;
        }
        if (EventLoaderEvent >= 400) {
            char name[32];
            std::snprintf(name, sizeof name, "e%04d_m.sfd", EventLoaderEvent);
            EventPlaneOverlay = StorySequence == 1 && EventLoaderEvent == 409 ? 1 : 0;
            EventMoviePlay(name, EventLoaderEvent);
            EventLoaderState = 0;
            return EventLoaderEvent;
        }
        if (++EventLoaderFrames > 2) EventLoaderState = 3;
        return -1;
    case 3:
    default:
        EventLoaderState = 0;
        if (!EventLoadFiles(EventLoaderEvent)) return -2;
        return EventLoaderEvent;
    }
}
