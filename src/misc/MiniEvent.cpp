/*
 * Plays a frame-cued scene inside a stage as one task. Loading fills the shared MiniEvent state
 * from three files; starting saves the players, moves them to the scene origin and creates the
 * task, so a load has to come first. Each update advances the frame and fires the subtitles and
 * cues it has reached. The scene ends through MiniEventEnd, called by the camera when its motion
 * is over, or by the update itself when no camera plays. The release hands the players back before
 * it frees the camera motion and the attachment records they may point at.
 */
#include "src/misc/MiniEvent.h"
#include "src/misc/Subtitles.h"
#include "platform/runix/base/ByteOrder.h"

#include "src/Camera/Camera.h"
#include "src/Kwutil/KwChunkFile.h"
#include "src/Kwutil/KwTint.h"
#include "src/adx/Bgm.h"
#include "src/file_ctl/FileCtl.h"
#include "src/main_gc/DataRecords.h"
#include "src/main_gc/Game.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/DressingDraw.h"
#include "src/OBJECT/Object.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/sound/Sound.h"
#include "src/task/Task.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

MiniEventState MiniEvent;
std::vector<MiniEventVibration> MiniEventVibrations;

namespace {

struct MiniEventOpening {
    std::int16_t stage, character, event;
};
// A row needs both stage and character to match: stage 19 opens event 7 for character 0 but event
// 117 for character 1.
constexpr MiniEventOpening MiniEventOpenings[15] = {
    {60, 0, 1},   {19, 0, 7},   {3, 0, 8},    {5, 4, 10},   {7, 4, 13},   {63, 4, 18},  {33, 4, 23}, {21, 7, 104},
    {26, 5, 108}, {27, 7, 110}, {8, 5, 114},  {62, 5, 115}, {19, 1, 117}, {6, 1, 121},  {33, 5, 125}};

// Voice numbers of the cues by event x 1000 + number. The voice data of the events
// come with the cut-scene player; until then no cue voice is mapped.
struct MiniEventVoice {
    std::int32_t key, voice;
};
constexpr MiniEventVoice MiniEventVoices[] = {{-1, -1}};

// Where a player stood before the event. The restore leaves saved set but resets character to -1,
// so a repeated restore writes the same place again without handing the character back twice.
struct MiniEventSaved {
    bool saved = false;
    int character = -1;  // the character handed to the event, -1 none
    float position[3] = {0, 0, 0};
    std::int32_t rotation[3] = {0, 0, 0};
};
MiniEventSaved MiniEventPlayersSaved[8];

std::int32_t MiniEventI32(const std::uint8_t* p) { return static_cast<std::int32_t>(ReadBe32(p)); }

void MiniEventPlayerSave(int slot) {
    Task* player = PlayerTaskAt(slot);
    if (!player || !player->work) return;
    auto& s = MiniEventPlayersSaved[slot];
    s.saved = true;
    s.position[0] = player->work->position.x;
    s.position[1] = player->work->position.y;
    s.position[2] = player->work->position.z;
    std::copy(player->work->rotation, player->work->rotation + 3, s.rotation);
}
void MiniEventPlayerRestore(int slot) {
    Task* player = PlayerTaskAt(slot);
    auto& s = MiniEventPlayersSaved[slot];
    // A slot that had no player when the event started has nothing saved and is left where it is.
    if (!player || !player->work || !s.saved) return;
    player->work->position = {s.position[0], s.position[1], s.position[2]};
    std::copy(s.rotation, s.rotation + 3, player->work->rotation);
    // Only players taken through the slot mask have a character here; the others were just moved.
    if (s.character >= 0) PlayerReturnFromMiniEvent(s.character);
    s.character = -1;
}

// Lets go of the attachment records: the records are zeroed in place, so a
// player still pointing at one draws nothing of it.
void MiniEventPartsFree() {
    // The records point into these blocks, so blocks and records are dropped together.
    for (void* block : MiniEvent.partsBlocks) kwFreeChunk(block);
    MiniEvent.partsBlocks.clear();
    MiniEvent.parts.fill(MiniEventPartsRecord{});
    MiniEvent.partsSlots = 0;
}

// Null for a slot outside 0 to 7 or one whose record was absent or did not decode. The pointer
// refers into MiniEvent itself, so its address stays valid across loads while the contents change.
MiniEventPartsRecord* MiniEventPartsOf(int slot) {
    return slot >= 0 && slot < 8 && (MiniEvent.partsSlots & (1u << slot)) ? &MiniEvent.parts[slot] : nullptr;
}

// Splits a decimal code into one digit of player and two digits each of power, frequency and time.
// 1203045 is player 1, power 20, frequency 30, time 45; adding 10000000 (11203045) gives the same
// values as a request by time.
void MiniEventVibrate(std::int32_t code) {
    const bool byTime = code >= 10000000;
    if (byTime) code %= 10000000;
    MiniEventVibration v;
    v.player = code / 1000000;
    v.power = code / 10000 % 100;
    v.frequency = code / 100 % 100;
    v.time = code % 100;
    v.byTime = byTime;
    MiniEventVibrations.push_back(v);
    if (byTime) {
        VibRequestByTime(v.player, v.power, v.frequency, v.time);
    } else {
        // This call takes time before power, the reverse of the request by time above.
        VibRequest(v.player, v.time, v.frequency, v.power);
    }
}

void MiniEventCueFire(const MiniEventCue& cue) {
    // Effect number 0 is a real request; only negative numbers mean none.
    if (cue.effect1 >= 0) SeRequest(cue.effect1, nullptr, 0, 0);
    if (cue.effect2 >= 0) SeRequest(cue.effect2, nullptr, 0, 0);
    if (cue.voice >= 0) {
        // Voice 12 of event 7 looks up key 7012.
        const std::int32_t key = MiniEvent.event * 1000 + cue.voice;
        for (const auto& v : MiniEventVoices) {
            if (v.key == -1) break;
            if (v.key == key) {
                VoiceRequest(2, v.voice);
                break;
            }
        }
    }
    // An empty name or one starting with a space leaves the music alone. A name starting with '-'
    // selects the deferred name if there is one; either way the music is then started.
    if (!cue.music.empty() && cue.music[0] != ' ') {
        if (cue.music[0] == '-') {
            if (BgmDeferredName[0]) BgmSetName(BgmDeferredName);
        } else {
            BgmSetName(cue.music.c_str());
        }
        BgmPlay();
    }
    if (!cue.jingle.empty() && cue.jingle[0] != ' ') JinglePlay(cue.jingle.c_str());
    // A cue without a fade must not overwrite the command, or it would cut short a fade still in
    // progress.
    if (cue.fade > 0) MiniEvent.fadeCommand = cue.fade;
    if (cue.vibration > 0) MiniEventVibrate(cue.vibration);
}

// Commands 1 and 2 are requests that last one update and turn into 3 and 4, the running fade in
// and fade out. Those repeat on each update until their step reports completion, which returns the
// command to 0. Only the fade in sets the colour first.
void MiniEventFadeStep() {
    switch (MiniEvent.fadeCommand) {
    case 1:
        FadeColor = 0xFF000000;
        MiniEvent.fadeCommand = 3;
        break;
    case 2:
        MiniEvent.fadeCommand = 4;
        break;
    case 3:
        if (FadeInStep()) MiniEvent.fadeCommand = 0;
        break;
    case 4:
        if (FadeOutStep()) MiniEvent.fadeCommand = 0;
        break;
    default:
        break;
    }
}

// Lets go of the event camera's motion: camera 0 stops playing it first, so that
// nothing is left pointing at the freed motion.
void MiniEventCameraFree() {
    if (!MiniEvent.cameraMotion) return;
    // Camera 0 may be playing something else by now, and then its mode is left alone.
    if (CameraMotionPlaying(0) == MiniEvent.cameraMotion) CameraReleaseMode(0, 13);
    kwFreeChunk(MiniEvent.cameraMotion);
    MiniEvent.cameraMotion = nullptr;
    MiniEvent.cameraRunning = false;
}

// The event camera for camera 0: the levels above 13 released (the top moves down to
// the highest level in use), then the motion at level 13 around the scene origin,
// turned by the script's camera parameter, ending the event when it has played.
void MiniEventCameraStart() {
    MiniEvent.cameraRunning = false;
    // With cameraRunning left false, MiniEventExec ends the event by counting updates.
    if (!MiniEvent.cameraMotion || !CameraTask) return;
    for (int top = CameraTopLevel(0); top > 13; top = CameraTopLevel(0)) {
        CameraReleaseMode(0, top);
        // A release that does not lower the top level would otherwise keep this loop running
        // forever.
        if (CameraTopLevel(0) == top) break;
    }
    const MiniEventScript& s = MiniEvent.script;
    // The camera record takes the address of the origin, so it is kept in MiniEvent, which
    // outlives this function, and not in a local.
    MiniEvent.cameraOrigin = {s.origin[0], s.origin[1], s.origin[2]};
    CameraMotionRecord record{};
    record.speed = 1.0f;
    record.yaw = static_cast<std::uint32_t>(s.cameraParameter);
    record.motion = MiniEvent.cameraMotion;
    record.origin = &MiniEvent.cameraOrigin;
    record.flags = 0x60; // the end callback is called; the motion turns about the origin
    record.endCallback = MiniEventEnd;
    CameraStartMotion(0, record);
    // Asks the camera whether it really took the motion. If it did not, no end callback can be
    // expected and the update count has to end the event.
    MiniEvent.cameraRunning = CameraMotionPlaying(0) == MiniEvent.cameraMotion;
}

// A subtitle shows for its display length in the message window, 30 units
// lower than a hint and without the band.
static void MiniEventSubtitleOpen(const std::string& text, std::int32_t length) {
    Task* window = EfMsgWnd0Create(1, text, length, TextLanguage);
    EfMsgWnd* w = EfMsgWndOf(window);
    if (w) {
        w->picture.y = static_cast<std::uint16_t>(w->picture.y + 30);
        w->picture.bandColour = 0;
    }
    // The record below only informs an installed draw watcher; the window is already open at this
    // point.
    if (!dressdraw::DrawWatch.drawn) return;
    dressdraw::DrawRecord r;
    r.what = "subtitle";
    r.text = text;
    r.value = length;
    r.y0 = w ? w->picture.y : 0.0f;
    dressdraw::DrawWatch.drawn(std::move(r));
}

void MiniEventExec(Task*) {
    ++MiniEvent.updates;
    MiniEvent.previousFrame = MiniEvent.frame;
    // The frame stops at the last one of the motion: with endFrame 300 it climbs to 299 and stays,
    // while updates goes on to 300. An endFrame of 0 keeps it at 0.
    const float last = std::max(0.0f, MiniEvent.endFrame - 1);
    MiniEvent.frame = std::min(MiniEvent.frame + 1, last);
    const float prev = MiniEvent.previousFrame, now = MiniEvent.frame;
    // The texts are paired by index with the script's 32 frame and length entries, so the count
    // may not pass that.
    const std::size_t subtitles = std::min<std::size_t>(MiniEvent.subtitles.size(), 32);
    for (std::size_t i = 0; i < subtitles; ++i) {
        const float at = static_cast<float>(MiniEvent.script.subtitleFrame[i]);
        // An entry fires on the one update that crosses its frame: one at 45 when the frame goes
        // from 44 to 45. Once the frame stands still nothing fires again. Since the count starts
        // at 0, entries at frame 0, such as the blank ones of a zeroed script, do not fire at all.
        if (now >= at && prev < at) MiniEventSubtitleOpen(MiniEvent.subtitles[i], MiniEvent.script.subtitleLength[i]);
    }
    for (const MiniEventCue& cue : MiniEvent.script.cues) {
        const float at = static_cast<float>(cue.frame);
        if (prev < at && now >= at) MiniEventCueFire(cue);
    }
    // Runs after the cues, so a fade requested in this update is taken up at once.
    MiniEventFadeStep();
    MiniEventTintFrame = MiniEvent.frame;
    // Without event data the event ends at once; without a camera to play the motion,
    // once its frames have played. Otherwise the camera ends it.
    if (!MiniEvent.cameraLoaded ||
        (!MiniEvent.cameraRunning && static_cast<float>(MiniEvent.updates) >= MiniEvent.endFrame))
        MiniEventEnd();
}

// The task's destructor, which undoes what MiniEventStart set up. It restores just the slots of
// the mask; MiniEventEnd covers the players that were only moved.
void MiniEventRelease(Task*) {
    for (int slot = 0; slot < 8; ++slot)
        if (MiniEvent.slotMask & (1u << slot)) MiniEventPlayerRestore(slot);
    VibStopAll();
    MiniEventRunning = 0;
    MiniEvent.finished = true;
    // Cleared so that MiniEventEnd and MiniEventReset do not free the same task again.
    MiniEvent.task = nullptr;
    MiniEventTintNumber = -1;
    MiniEventTintFrame = 0.0f;
    MiniEventCameraFree();
    MiniEventPartsFree();
}

int MiniEventQueryIntro() { return StoryIntroStage(); }


} // namespace

bool MiniEventPartsDecode(const std::uint8_t* data, std::size_t size, std::uint32_t at, MiniEventPartsRecord& out,
                          std::vector<void*>& blocks) {
    out = MiniEventPartsRecord{};
    // The test against size comes before the subtraction, which would wrap around if the offset
    // were larger.
    if (!data || at < MiniEventDataHeadSize || at > size || size - at < MiniEventPartsRecordSize) {
        RuntimeDiagnostic("mini event: attachment record at %u lies outside the %zu bytes of data\n", at, size);
        return false;
    }
    const std::uint8_t* r = data + at;
    std::uint32_t words[13];
    // Word 0 stands alone, then each entry takes three words: entry 2 has its tree in word 7, its
    // motion in word 8 and its shape motion in word 9.
    for (int i = 0; i < 13; ++i) words[i] = ReadBe32(r + 4 * i);
    KwOffsetRoot trees[4] = {};
    bool anyTree = false;
    for (int i = 0; i < 4; ++i) {
        trees[i].offset = words[1 + 3 * i];
        anyTree = anyTree || trees[i].offset != 0;
    }
    // A record without trees is still a success: its entries stay empty, no block is added, and
    // motion offsets it may name are not looked at.
    if (!anyTree) {
        out.unused = words[0];
        return true;
    }
    void* treeBlock = kwDecodeOffsetRoots(data, size, MiniEventDataHeadSize, KwOffsetRootKind::ObjectTree, trees, 4, 0,
                                          "mini event attachment models");
    if (!treeBlock) return false;
    // A motion or shape motion animates its entry's tree, node for node.
    KwOffsetRoot motions[8] = {};
    bool anyMotion = false;
    for (int i = 0; i < 4; ++i) {
        // Without a tree there is no node count to decode a motion by, so this entry's motion
        // offsets stay 0.
        if (!trees[i].object) continue;
        const std::uint32_t nodes = DataObjectNodeCount(static_cast<const KwObject*>(trees[i].object));
        // Entry i owns motions 2i and 2i + 1, the motion and the shape motion; entry 3 uses 6 and
        // 7.
        motions[2 * i] = {words[2 + 3 * i], nodes, nullptr};
        motions[2 * i + 1] = {words[3 + 3 * i], nodes, nullptr};
        anyMotion = anyMotion || motions[2 * i].offset != 0 || motions[2 * i + 1].offset != 0;
    }
    void* motionBlock = nullptr;
    if (anyMotion) {
        motionBlock = kwDecodeOffsetRoots(data, size, MiniEventDataHeadSize, KwOffsetRootKind::Motion, motions, 8, 0,
                                          "mini event attachment motions");
        if (!motionBlock) {
            // The tree block has not been passed to the caller yet, so it has to be freed here or
            // it would leak.
            kwFreeChunk(treeBlock);
            return false;
        }
    }
    out.unused = words[0];
    for (int i = 0; i < 4; ++i) {
        out.entries[i] = {static_cast<KwObject*>(trees[i].object), static_cast<KwMotion*>(motions[2 * i].object),
                          static_cast<KwMotion*>(motions[2 * i + 1].object)};
    }
    // The blocks change owner only after everything has decoded, so a failed record leaves the
    // caller's list untouched.
    blocks.push_back(treeBlock);
    if (motionBlock) blocks.push_back(motionBlock);
    return true;
}

std::string MiniEventNameField(const std::uint8_t* field) {
    // The search covers 16 bytes, so with its ending NUL a name has at most 15 characters.
    const void* end = std::memchr(field, 0, 16);
    if (!end) return {};
    std::string name(reinterpret_cast<const char*>(field), static_cast<const std::uint8_t*>(end) - field);
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
        name.find("..") != std::string::npos) {
        RuntimeDiagnostic("mini event: stream name \"%s\" rejected\n", name.c_str());
        return {};
    }
    return name;
}

MiniEventScript MiniEventScriptDecode(const std::uint8_t* data, std::size_t size) {
    MiniEventScript s;
    // The tables lie back to back: 32 subtitle entries of 8 bytes fill 0 to 255, and 64 cues of 76
    // bytes run from 256 to 5119. The origin block at 5120 takes 28 bytes, so 5148 bytes cover
    // every read below.
    if (!data || size < MiniEventOriginOffset + 28) return s;
    for (int i = 0; i < 32; ++i) {
        s.subtitleFrame[i] = MiniEventI32(data + 8 * i);
        s.subtitleLength[i] = MiniEventI32(data + 8 * i + 4);
    }
    for (int i = 0; i < 64; ++i) {
        const std::uint8_t* e = data + MiniEventCueOffset + MiniEventCueSize * i;
        MiniEventCue& c = s.cues[i];
        c.frame = MiniEventI32(e);
        // The byte and halfword fields are signed: an effect byte of 0xFF becomes -1, which means
        // none.
        c.fade = static_cast<std::int8_t>(e[4]);
        c.effect1 = static_cast<std::int8_t>(e[5]);
        c.effect2 = static_cast<std::int8_t>(e[6]);
        c.voice = static_cast<std::int16_t>(ReadBe16(e + 8));
        c.music = MiniEventNameField(e + 10);
        c.jingle = MiniEventNameField(e + 26);
        c.vibration = MiniEventI32(e + 44);
    }
    const std::uint8_t* o = data + MiniEventOriginOffset;
    for (int i = 0; i < 3; ++i) {
        s.origin[i] = ReadBeFloat(o + 4 * i);
        s.rotation[i] = MiniEventI32(o + 12 + 4 * i);
    }
    s.cameraParameter = MiniEventI32(o + 24);
    return s;
}

std::vector<std::string> MiniEventSubtitlesDecode(const std::uint8_t* data, std::size_t size, int event) {
    std::vector<std::string> texts;
    std::vector<SubtitleLine> lines;
    // Any result other than Found gives an empty list, and the event then runs without subtitles.
    if (SubtitleFileFind(data, size, event, &lines, "of the mini event") != SubtitleFind::Found) return texts;
    if (lines.size() > 32) {
        RuntimeDiagnostic("mini event %d: %zu subtitles, the script has 32\n", event, lines.size());
        lines.resize(32);
    }
    for (SubtitleLine& line : lines) texts.push_back(std::move(line.text));
    return texts;
}

int StoryOpeningEvent(int stage, int character) {
    for (const auto& row : MiniEventOpenings)
        if (row.stage == stage && row.character == character) return row.event;
    return -1;
}

std::int32_t StoryIntroStage() {
    if (!StorySequence || !StoryStepAdvanced) return 0;
    Task* player = PlayerTasks[0];
    // Without a player task the character is -1, which matches no row, so the answer is 0.
    const int character = player ? PlayerCharacter[0] : -1;
    return StoryOpeningEvent(static_cast<std::int16_t>(StageNumber), character) >= 0 ? 1 : 0;
}

// Plays the opening for the current stage and character, if the table has one. The step flag is
// cleared even when no row matches, so the opening is tried once per story step and
// StoryIntroStage answers 0 afterwards.
void StoryIntroStart() {
    if (!StoryStepAdvanced || !StorySequence) return;
    const int event = StoryOpeningEvent(static_cast<std::int16_t>(StageNumber), PlayerCharacter[0]);
    if (event >= 0) {
        MiniEventLoad(event);
        MiniEventStart();
    }
    StoryStepAdvanced = 0;
}

void MiniEventLoad(int event) {
    VoiceStopAll();
    MiniEventVibrations.clear();
    // Has to happen before cameraMotion is replaced below: the old motion would leak, and camera 0
    // could still be playing it.
    MiniEventCameraFree();
    MiniEvent.event = event;
    MiniEvent.cameraLoaded = false;
    MiniEvent.slotMask = 0;
    MiniEvent.endFrame = 0;
    MiniEventPartsFree();
    char name[64];
    std::snprintf(name, sizeof name, "EVENT/me%04d.prs", event);
    std::vector<std::uint8_t> data(MiniEventDataSize);
    std::size_t size = 0;
    // The 44 bytes are the whole head, so the mask, camera and slot words below can be read
    // without further checks.
    if (PrsLoadTo(name, data.data(), data.size(), &size) == 0 && size >= 44) {
        MiniEvent.slotMask = ReadBe32(data.data()) & 0x1FF;
        const std::uint32_t camera = ReadBe32(data.data() + 4);
        // A camera offset of 0 means no motion. Then endFrame stays 0 and cameraLoaded false, and
        // the event ends on its first update.
        MiniEvent.cameraMotion = camera != 0 ? kwReadCameraMotionBlock(data.data(), size, camera) : nullptr;
        if (MiniEvent.cameraMotion) {
            MiniEvent.endFrame = static_cast<float>(MiniEvent.cameraMotion->frameCount);
            MiniEvent.cameraLoaded = true;
        } else {
            RuntimeDiagnostic("mini event %d: no usable camera motion in the data\n", event);
        }
        // The attachment records of the players the event takes (a slot word of 0: none).
        for (int slot = 0; slot < 8; ++slot) {
            const std::uint32_t record = ReadBe32(data.data() + 8 + 4 * slot);
            if (!(MiniEvent.slotMask & (1u << slot)) || record == 0) continue;
            // A record that fails to decode only leaves its bit clear; the player is still taken
            // by the event, with no attachments.
            if (MiniEventPartsDecode(data.data(), size, record, MiniEvent.parts[slot], MiniEvent.partsBlocks))
                MiniEvent.partsSlots |= 1u << slot;
        }
    } else {
        RuntimeDiagnostic("mini event %d: no event data\n", event);
    }
    // The language becomes a single digit in the file names, so values outside 0 to 9 fall back to
    // 1. Event 7 in language 1 reads its script from "EVENT/me0007_1.scr".
    const int language = TextLanguage >= 0 && TextLanguage <= 9 ? TextLanguage : 1;
    std::snprintf(name, sizeof name, "EVENT/%s", SubtitleFileName(event, language).c_str());
    std::vector<std::uint8_t> texts(SubtitleBufferSize);
    std::size_t textSize = 0;
    MiniEvent.subtitles = PrsLoadTo(name, texts.data(), texts.size(), &textSize) == 0 && textSize > 0
                              ? MiniEventSubtitlesDecode(texts.data(), textSize, event)
                              : std::vector<std::string>{};
    // Zero-filled and decoded at full size, so a script that cannot be read gives entries at frame
    // 0, which do not fire.
    std::vector<std::uint8_t> script(MiniEventScriptSize, 0);
    std::snprintf(name, sizeof name, "EVENT/me%04d_%1d.scr", event, language);
    std::size_t scriptSize = 0;
    if (FileRead(name, script.data(), script.size(), &scriptSize) != 0) scriptSize = 0;
    MiniEvent.script = MiniEventScriptDecode(script.data(), script.size());
}

// Begins the event loaded last. Returns -1 with nothing changed when the task cannot be created,
// else 0.
std::int32_t MiniEventStart() {
    Task* task = TaskCreateWithWork(2, "miniEventExec", MiniEventExec, TaskWithWork);
    if (!task) return -1;
    task->destructor = MiniEventRelease;
    MiniEvent.task = task;
    MiniEventRunning = 1;
    for (auto& s : MiniEventPlayersSaved) s = MiniEventSaved{};
    // Slot 8 of the data has no player of its own and drives nothing here.
    for (int slot = 0; slot < 8; ++slot) {
        // The place must be saved before the lines below overwrite it with the scene origin.
        MiniEventPlayerSave(slot);
        Task* player = PlayerTaskAt(slot);
        if (!player || !player->work) continue;
        const auto& s = MiniEvent.script;
        // Each player present is moved, whether or not the slot mask names it.
        player->work->position = {s.origin[0], s.origin[1], s.origin[2]};
        std::copy(s.rotation, s.rotation + 3, player->work->rotation);
        // The players of the slot mask are frozen in the event's pose.
        int character = -1, modelKind = 0;
        if ((MiniEvent.slotMask & (1u << slot)) && PlayerIdentity(slot, character, modelKind)) {
            // Remembered so that the restore knows which character to give back.
            MiniEventPlayersSaved[slot].character = character;
            PlayerTakeForMiniEvent(character, MiniEventPartsOf(slot));
        }
    }
    MiniEvent.frame = MiniEvent.previousFrame = 0;
    MiniEvent.fadeCommand = 0;
    MiniEvent.finished = false;
    MiniEvent.updates = 0;
    MiniEventTintNumber = MiniEvent.event;
    MiniEventTintFrame = 0.0f;
    // Comes last, because the camera's end callback relies on the task and the saved places being
    // set up.
    MiniEventCameraStart();
    return 0;
}

void MiniEventEnd() {
    if (MiniEvent.task) TaskFree(MiniEvent.task);
    // Goes over all eight slots, since the start also moved players outside the slot mask.
    for (int slot = 0; slot < 8; ++slot) MiniEventPlayerRestore(slot);
}

void MiniEventReset() {
    if (MiniEvent.task) TaskFree(MiniEvent.task);
    // The motion and the blocks are freed while MiniEvent still holds their pointers; the
    // assignment below wipes them.
    MiniEventCameraFree();
    MiniEventPartsFree();
    MiniEvent = MiniEventState{};
    MiniEventRunning = 0;
    MiniEventVibrations.clear();
    BgmStoryIntroStageHook = MiniEventQueryIntro;
}
