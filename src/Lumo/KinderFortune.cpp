// The fortune teller's room: her talk as a step machine over the garden
// message window, the YES/NO buttons, the random names and the name entry, the
// camera that leans in while she reads the name, and her motions.
#include "src/Lumo/KinderFortune.h"

#include "src/Lumo/PetMind.h"
#include "graphics/kw/KwBasicTree.h"
#include "graphics/kw/KwMatrix.h"
#include "platform/steam/Achievements.h"
#include "src/Camera/Camera.h"
#include "src/land/Land.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/sound/SeSlot.h"

#include <cmath>
#include <cstring>

// The camera callback gets no room as an argument and reads it from here. AlgKinderFoExec sets it
// and AL_KinderFoRoomFree clears it.
KinderFortuneRoom* AL_KinderFortune = nullptr;

namespace kinder_fortune_room {

// Marks a page break inside a script; message numbers start at 0, so the two cannot be confused.
constexpr int Wait = -1;

void Sound(int id) { SeRequest(id, nullptr, 0, 0); }

float Draw() { return static_cast<float>(GameRand()) / 32768.0f; }

// A room without a window counts as idle, so the talk still moves through its steps.
bool WindowIdle(const KinderFortuneRoom* room) { return !room->window || room->window->queueCount == 0; }

// A missing text queues nothing, and the step machine carries on regardless. The base ink is set
// to white before the text is handed over.
void Say(KinderFortuneRoom* room, int n) {
    const char* text = AL_MsgTableText(room->file, n);
    if (!text || !room->window) return;
    AL_MsgColorTable[0] = 0xFFFFFFFFu;
    AL_MsgWinAddStr(room->window, text, TextLanguage == 0);
}

// Message n with its one "%s" filled by the name in the name buffer.
void SayName(KinderFortuneRoom* room, int n) {
    const char* text = AL_MsgTableText(room->file, n);
    if (!text || !room->window) return;
    const std::string said = AL_KinderFillOne(text, "%s", AL_KinderFoNameText(room->entry.name, TextLanguage));
    AL_MsgColorTable[0] = 0xFFFFFFFFu;
    AL_MsgWinAddStr(room->window, said.c_str(), TextLanguage == 0);
}

void PageWait(KinderFortuneRoom* room) {
    if (room->window) AL_MsgWinWait(room->window);
}

void ClosingWait(KinderFortuneRoom* room) {
    if (!room->window) return;
    AL_MsgWinWaitEnd(room->window);
    AL_MsgWinHide(room->window);
}

// Queues a whole passage in one call, so {11, Wait, 12, Wait} becomes two pages, each held until
// its wait is over. The steps that follow use WindowIdle to find the end.
void Script(KinderFortuneRoom* room, const int* script, int count) {
    for (int i = 0; i < count; ++i) {
        if (script[i] == Wait) PageWait(room);
        else Say(room, script[i]);
    }
}

// Loops over the addresses of the four slots so the room's own pointers are cleared. A task
// already dying is not freed again, but its slot is still emptied.
void FreeQuestion(KinderFortuneRoom* room) {
    for (Task** t : {&room->yes, &room->no, &room->yesLabel, &room->noLabel}) {
        if (*t && !TaskIsDying(*t)) TaskFree(*t);
        *t = nullptr;
    }
}

// Clears any earlier question first. Afterwards answered is 0 and answer is 0xFF, meaning that
// nothing is chosen yet.
void Ask(KinderFortuneRoom* room) {
    FreeQuestion(room);
    room->answered = 0;
    room->answer = 0xFF;
    Task* parent = room->task;
    if (!parent) return;
    for (int i = 0; i < 2; ++i) {
        const float y = i == 0 ? 171.0f : 204.0f;
        // Buttons and labels keep a pointer to room->answer, so they have to be freed before the
        // room is.
        KinderWindowDesc b{465, y, -4.8f, 0xFFD69F78u, 121, 26, 1, 0, 0, 0, 0, 0, 0, 0, 0xFFEE6400u, &room->answer};
        Task* button = ALO_KinderButtonCreate(parent, static_cast<std::uint8_t>(i), &b);
        KinderTextDesc t{};
        t.flags = 7;
        t.value = static_cast<std::uint8_t>(i);
        t.colour = 0xFF000000u;
        t.litColour = 0xFFFFFFFFu;
        t.watched = &room->answer;
        // Messages 31 and 32 label the two buttons; i is also the value of answer each stands for,
        // 0 for YES and 1 for NO.
        t.text = AL_MsgTableText(room->file, 31 + i);
        t.x = 525.0f;
        t.y = y + 12.0f;
        t.depth = -4.7f;
        t.scale = 1.0f;
        t.maxWidth = 121.0f;
        // If its text is missing, a button stands without a label.
        Task* label = t.text ? AL_KinderPMessageCreate(parent, &t) : nullptr;
        (i == 0 ? room->yes : room->no) = button;
        (i == 0 ? room->yesLabel : room->noLabel) = label;
    }
}

// Called every frame and does nothing unless Ask has reset answered. The answer stays readable
// after the buttons are gone, which is what the later steps rely on.
void Question(KinderFortuneRoom* room, std::uint32_t menu, std::uint32_t pressed) {
    if (room->answered) return;
    // The choice starts on YES, in the same frame as Ask, because this runs after the step
    // machine.
    if (room->answer == 0xFF) room->answer = 0;
    // The sound plays only when the choice really moves, so a repeated press on the same button is
    // silent.
    if ((menu & 0x10) && room->answer != 0) {
        room->answer = 0;
        Sound(0x8000);
    } else if ((menu & 0x20) && room->answer != 1) {
        room->answer = 1;
        Sound(0x8000);
    }
    if (pressed & 0x04) {
        FreeQuestion(room);
        room->answered = 1;
        Sound(0x1007);
    }
}

// Means something only once answered is set; before a choice, 0xFF reads as no.
bool Yes(const KinderFortuneRoom* room) { return room->answer == 0; }

// A name from the list at random; false when the list holds none.
bool RandomName(KinderFortuneRoom* room) {
    if (!room->names || room->nameCount == 0) return false;
    // Scales the draw to the list: with 50 names, 0.5 gives index 25. The next line holds the
    // index at the last entry if rounding ever reaches the count.
    auto index = static_cast<std::uint32_t>(Draw() * static_cast<float>(room->nameCount));
    if (index >= room->nameCount) index = room->nameCount - 1;
    const char* name = AL_MsgTableText(room->names, static_cast<int>(index));
    // The buffer is zeroed first so that nothing of a longer earlier name remains behind a shorter
    // one.
    std::memset(room->entry.name, 0, sizeof room->entry.name);
    // strnlen limits the copy to KinderNameMax bytes, however long the listed name is.
    if (name) std::memcpy(room->entry.name, name, strnlen(name, KinderNameMax));
    return true;
}

void OpenNameEntry(KinderFortuneRoom* room) {
    AL_KinderFoNameEntryOpen(&room->entry, room->pet ? AL_PetRecordOf(room->pet) : nullptr);
}

// Passes the eased depth on at every camera call; with no room it uses the resting depth of 18.
void AL_KinderFoCameraFunc(CameraBlock* block, CameraEntry* entry) {
    const KinderFortuneRoom* room = AL_KinderFortune;
    AL_KinderSetCamera(0.0f, 6.0f, room ? room->cameraDepth : 18.0f);
    AL_KinderCameraFunc(block, entry);
}

void CameraSet(KinderFortuneRoom* room) {
    room->cameraDepth = 18.0f;
    room->cameraSpeed = 0.0f;
    // The fortune teller's camera goes one level above whatever is on top now.
    room->cameraLevel = CameraTopLevel(0) + 1;
    // -1 records that no level was taken, so AL_KinderFoRoomFree has nothing to release. Levels
    // outside 1 to 15 are refused before the camera is asked.
    if (room->cameraLevel < 1 || room->cameraLevel > 15 || !CameraSetUserFunc(0, room->cameraLevel, AL_KinderFoCameraFunc))
        room->cameraLevel = -1;
}

// Runs once, as step 0, and prepares the land, camera, player and pet before any word is said.
void Entry(KinderFortuneRoom* room) {
    ItemIconSwitch = 0;
    if (LandTable* land = DataDllLookupLandTable("objLandTableKinderFo")) LandManagerInitLit(land);
    else RuntimeDiagnostic("Kindergarten: the data library holds no \"objLandTableKinderFo\"; the fortune teller's room has no land.\n");
    CameraSet(room);
    AL_SuspendPlayerOnce();
    // Keeps Question quiet until the first Ask, since answer is still 0xFF and there are no
    // buttons.
    room->answered = 1;
    room->entry.open = 0;
    if (room->window) AL_MsgWinShow(room->window);
    // A carried pet that is dying counts as no pet, and the greeting then takes the path without
    // one.
    room->pet = AlgKinder.carriedPet && !TaskIsDying(AlgKinder.carriedPet) ? AlgKinder.carriedPet : nullptr;
    AL_KinderTitleIndex = 5;
    AL_KinderTitleColour = 0xBB17C4FFu;
}

} // namespace kinder_fortune_room

// Writes the opening passage into script and returns the step to go on with: 17 says goodbye, 2
// asks a question, 4 goes straight to offering a name. Group is looked at only when there is a
// pet, so the caller may pass -1 without one.
int AL_KinderFoGreeting(bool pet, int group, bool named, int* script, int* count) {
    using kinder_fortune_room::Wait;
    int n = 0;
    // Items beyond KinderFoScriptMax are dropped, which keeps writes inside the caller's array.
    const auto put = [&](std::initializer_list<int> items) {
        for (int v : items)
            if (n < KinderFoScriptMax) script[n++] = v;
    };
    put({0, Wait, 1, Wait, 2, Wait});
    int next;
    if (!pet) {
        put({10, Wait});
        next = 17;
    } else if (group == 0) {
        put({9, Wait, 10, Wait});
        next = 17;
    } else if (named) {
        // No wait follows message 4: step 2 puts up the buttons as soon as the text is out, and it
        // stays readable beside them.
        put({3, Wait, 4});
        next = 2;
    } else {
        if (group == 1) put({5, Wait, 6, Wait});
        else put({7, Wait, 8, Wait});
        next = 4;
    }
    *count = n;
    return next;
}

// The name lives at byte 18 of the pet's record. The whole field is cleared first so that a
// shorter name leaves no old letters; step 1 takes a nonzero first byte as a sign that the pet is
// named.
void AL_KinderFoApplyName(KinderFortuneRoom* room) {
    std::uint8_t* record = room->pet ? AL_PetRecordOf(room->pet) : nullptr;
    if (!record) return;
    std::memset(record + 18, 0, KinderNameMax);
    std::memcpy(record + 18, room->entry.name, strnlen(room->entry.name, KinderNameMax));
    // Naming a pet earns the first achievement (row 0) for the save's owner.
    AchievementRequest(1, 1);
}

// The speed follows the square root of the distance left, so the camera slows as it nears its
// target. From 18 towards 14 the wanted speed is 0.1 * 2 = 0.2 inwards, but starting from rest
// only 0.01 is allowed, which gives 17.99 after the first frame.
void AL_KinderFoCameraEase(KinderFortuneRoom* room) {
    const float target = room->step == 5 ? 14.0f : room->step == 6 ? 10.0f : 18.0f;
    const float d = target - room->cameraDepth;
    float v = std::sqrt(std::fabs(d)) * 0.1f;
    if (d < 0.0f) v = -v;
    // Limits the change of speed to 0.01 a frame either way, so a new target does not jerk the
    // camera; the top speed is 0.5.
    if (v > room->cameraSpeed + 0.01f) v = room->cameraSpeed + 0.01f;
    if (v < room->cameraSpeed - 0.01f) v = room->cameraSpeed - 0.01f;
    if (v > 0.5f) v = 0.5f;
    if (v < -0.5f) v = -0.5f;
    // Stored after the limits, because the next frame measures its allowed change from this value.
    room->cameraSpeed = v;
    room->cameraDepth += v;
}

namespace kinder_fortune_room {

// The old motion and frame must be saved before they are overwritten: BlendRate needs the pair of
// motions. direction goes back to 0 so that a following Swing begins upwards.
void Switch(KinderFortuneRoom* room, int motion, float frame) {
    room->blending = 1;
    room->blend = 1.0f;
    room->previousMotion = room->motion;
    room->previousFrame = room->frame;
    room->motion = static_cast<std::uint8_t>(motion);
    room->frame = frame;
    room->direction = 0;
}

// The rate is taken from a blend that starts at 1: 0.1 lasts about 10 frames, 0.05 about 20, and
// 0.2 about 5.
float BlendRate(int from, int to) {
    if (from == 2 && to == 3) return 0.1f;
    if (from == 3 && to == 0) return 0.05f;
    return 0.2f;
}

// Moves back and forth between low and high, stopping exactly on each end before turning. From 2
// to 11 by 0.15 takes about 60 frames each way.
void Swing(KinderFortuneRoom* room, float low, float high, float by) {
    if (room->direction == 0) {
        room->frame += by;
        if (room->frame >= high) {
            room->frame = high;
            room->direction = 1;
        }
    } else {
        room->frame -= by;
        if (room->frame <= low) {
            room->frame = low;
            room->direction = 0;
        }
    }
}

} // namespace kinder_fortune_room

// The step of the talk chooses the motion: 2 in step 5, 3 in step 6, and otherwise motion 0 with
// motion 1 now and then. A change goes through Switch, and the new motion moves only once the
// blend is over.
void AL_KinderFoFigureStep(KinderFortuneRoom* room, float r) {
    using namespace kinder_fortune_room;
    if (room->blending) {
        room->blend -= BlendRate(room->previousMotion, room->motion);
        if (room->blend <= 0.0f) {
            room->blend = 0.0f;
            room->blending = 0;
        }
        // The frame stands still while two motions blend, and a change of step is not noticed
        // until the blend ends.
        return;
    }
    if (room->step == 5) {
        if (room->motion != 2) {
            Switch(room, 2, 2.0f);
            return;
        }
        Swing(room, 2.0f, 11.0f, 0.15f);
        return;
    }
    if (room->step == 6) {
        if (room->motion != 3) {
            Switch(room, 3, 12.0f);
            return;
        }
        // Stays within frames 12 to 14 while step 6 lasts; afterwards the case for motion 3 below
        // plays on from there to 19 and returns to motion 0.
        Swing(room, 12.0f, 14.0f, 0.1f);
        return;
    }
    switch (room->motion) {
    case 0:
        room->frame += 0.15f;
        if (room->frame > 12.0f) {
            room->frame = 0.0f;
            // Tested once at the end of each loop, so about one loop in ten is followed by motion
            // 1.
            if (r < 0.1f) Switch(room, 1, 0.0f);
        }
        break;
    case 1:
        room->frame += 0.12f;
        if (room->frame > 20.0f) Switch(room, 0, 0.0f);
        break;
    case 3:
        room->frame += 0.1f;
        if (room->frame > 19.0f) Switch(room, 0, 0.0f);
        break;
    // Takes motion 2 back to 0 when step 5 is over and step 6 is not running, and does the same
    // for an unknown motion.
    default: Switch(room, 0, 0.0f); break;
    }
}

// Builds the room's data only; the land, the camera and showing the window are left to Entry.
// Missing message files are reported and the room is still returned.
KinderFortuneRoom* AL_KinderFoRoomCreate(Task* task) {
    auto* room = new KinderFortuneRoom{};
    room->task = task;
    room->answer = 0xFF;
    room->cameraDepth = 18.0f;
    room->cameraLevel = -1;
    // Kept so that AL_KinderFoRoomFree can put the shared colour back for other texts.
    room->nameColour = AL_MsgColorTable[1];
    // The name stands out in the teller's white talk.
    if (!AL_MsgColorTable[1]) AL_MsgColorTable[1] = 0xFFFFE040u;
    room->file = AL_MsgFileLoad(TextLanguage, "MsgAlKinderFo");
    if (!room->file) RuntimeDiagnostic("Kindergarten: \"MsgAlKinderFo\" is missing; the fortune teller says nothing.\n");
    // The name list has its own choice of language, which may differ from that of the talk.
    room->names = AL_MsgFileLoad(AL_KinderFoNameListLanguage(TextLanguage), "MsgAlKinderFoName");
    if (!room->names)
        RuntimeDiagnostic("Kindergarten: \"MsgAlKinderFoName\" is missing; the fortune teller offers no names.\n");
    // A missing or empty list gives 0, which makes RandomName fail and sends step 4 to the name
    // entry.
    room->nameCount = room->names && room->names->count > 0 ? static_cast<std::uint32_t>(room->names->count) : 0;
    room->window = new AL_MsgWin{};
    AL_MsgWinInit(room->window);
    room->window->x = 64.0f;
    room->window->y = 373.0f;
    room->window->depth = -5.8f;
    room->window->width = 512.0f;
    room->window->height = 52.0f;
    return room;
}

// The question goes first because its tasks point into the room. The global is cleared only if it
// still means this room, so a newer one would be left alone.
void AL_KinderFoRoomFree(KinderFortuneRoom* room) {
    if (!room) return;
    kinder_fortune_room::FreeQuestion(room);
    if (room->window) {
        AL_MsgWinFree(room->window);
        delete room->window;
    }
    if (room->cameraLevel > 0) CameraReleaseMode(0, room->cameraLevel);
    AL_MsgFileFree(room->file);
    AL_MsgFileFree(room->names);
    AL_MsgColorTable[1] = room->nameColour;
    if (AL_KinderFortune == room) AL_KinderFortune = nullptr;
    delete room;
}

// The switch advances the talk by at most one step a frame; the camera, figure, window and input
// then run whatever the step. Steps that speak queue their text and move on, and the next one
// usually waits for WindowIdle.
void AlgKinderFoStep(KinderFortuneRoom* room) {
    using namespace kinder_fortune_room;
    switch (room->step) {
    case 0:
        Entry(room);
        room->step = 1;
        break;
    case 1: {
        // From here on the window is advanced and drawn.
        room->windowOpen = 1;
        std::uint8_t* record = room->pet ? AL_PetRecordOf(room->pet) : nullptr;
        int script[KinderFoScriptMax], count = 0;
        // Without a record the pet counts as absent and the group is -1. The third argument asks
        // whether the name field has a first letter.
        room->step = static_cast<std::uint32_t>(AL_KinderFoGreeting(
            record != nullptr, record ? AL_PetTypeGroup(room->pet) : -1, record && record[18] != 0, script, &count));
        Script(room, script, count);
        break;
    }
    case 2:
        if (!WindowIdle(room)) break;
        Ask(room);
        room->step = 3;
        break;
    case 3:
        // Steps 2 and 3 are for a pet that already has a name: YES goes on to an offer, NO to the
        // goodbye in 18.
        if (room->answered) room->step = Yes(room) ? 4 : 18;
        break;
    case 4:
        if (!WindowIdle(room)) break;
        // Without a name list there is nothing to offer: straight to writing one.
        if (!RandomName(room)) {
            room->step = 13;
            break;
        }
        // The temporary list lives until the end of this call, which is as long as Script reads
        // it. The count is written by hand and must match the items: here 4.
        Script(room, std::initializer_list<int>{11, Wait, 12, Wait}.begin(), 4);
        room->step = 5;
        break;
    case 5:
        if (!WindowIdle(room)) break;
        Say(room, 13);
        PageWait(room);
        // Step 6 lasts while message 13 is being read, which is when the camera goes in to its
        // closest, 10.
        room->step = 6;
        break;
    case 6:
        if (!WindowIdle(room)) break;
        SayName(room, 14);
        room->step = 7;
        break;
    case 7:
        if (!WindowIdle(room)) break;
        Ask(room);
        room->step = 8;
        break;
    case 8:
        if (!room->answered) break;
        // YES stores the offered name at once. NO leads through 9 and 10, where YES returns to 4
        // for a fresh random name and NO goes on to the offer of writing one.
        if (Yes(room)) {
            AL_KinderFoApplyName(room);
            SayName(room, 15);
            PageWait(room);
            Say(room, 16);
            PageWait(room);
            room->step = 16;
        } else {
            Script(room, std::initializer_list<int>{17, Wait, 18}.begin(), 3);
            room->step = 9;
        }
        break;
    case 9:
        if (!WindowIdle(room)) break;
        Ask(room);
        room->step = 10;
        break;
    case 10:
        if (!room->answered) break;
        if (Yes(room)) {
            Script(room, std::initializer_list<int>{19, Wait}.begin(), 2);
            room->step = 4;
        } else {
            Say(room, 20);
            room->step = 11;
        }
        break;
    case 11:
        if (!WindowIdle(room)) break;
        Ask(room);
        room->step = 12;
        break;
    case 12:
        if (room->answered) room->step = Yes(room) ? 13 : 18;
        break;
    case 13:
        // Empties the window before the entry screen opens, so old text is not left waiting behind
        // it.
        if (room->window) AL_MsgWinClear(room->window);
        OpenNameEntry(room);
        room->step = 14;
        break;
    case 14:
        // Polled each frame: 1 reads the entered name back and asks about it, 2 returns to the
        // question of step 9. Any other result keeps waiting.
        if (room->entry.result == 1) {
            SayName(room, 21);
            // Asked without waiting for the window, so the buttons come up while the name is still
            // being said.
            Ask(room);
            room->step = 15;
        } else if (room->entry.result == 2) {
            Script(room, std::initializer_list<int>{29, Wait, 18}.begin(), 3);
            room->step = 9;
        }
        break;
    case 15:
        if (!room->answered) break;
        if (Yes(room)) {
            AL_KinderFoApplyName(room);
            Say(room, 22);
            PageWait(room);
            room->step = 16;
        } else {
            Script(room, std::initializer_list<int>{29, Wait, 18}.begin(), 3);
            room->step = 9;
        }
        break;
    case 16: {
        // Gives 0, 1 or 2 for messages 23, 24 and 25: a draw of 0.5 becomes 1.5, cut to 1, and
        // picks message 24.
        const int r = static_cast<int>(Draw() * 3.0f);
        SayName(room, r == 1 ? 24 : r == 2 ? 25 : 23);
        PageWait(room);
        Say(room, 26);
        ClosingWait(room);
        room->step = 19;
        break;
    }
    // Reached only from the greeting, for no pet or a pet of group 0.
    case 17:
        Script(room, std::initializer_list<int>{27, Wait, 28}.begin(), 3);
        ClosingWait(room);
        room->step = 19;
        break;
    case 18:
        Script(room, std::initializer_list<int>{29, Wait, 30}.begin(), 3);
        ClosingWait(room);
        room->step = 19;
        break;
    case 19:
        // The room is left only after the closing words are through. Step 20 has no case, so the
        // request is made once.
        if (!WindowIdle(room)) break;
        AlgKinderRequestRoom(1, 6);
        room->step = 20;
        break;
    default: break;
    }
    AL_KinderFoCameraEase(room);
    room->textureFrame = static_cast<std::uint8_t>((room->textureFrame + 1) & 7);
    AL_KinderFoFigureStep(room, Draw());
    // Runs after the switch, so text queued in this frame is already being worked on.
    if (room->windowOpen && room->window) AL_MsgWinExec(room->window);
    // Read once and shared by the question and the name entry, so both see the same buttons in a
    // frame.
    const std::uint32_t menu = MenuPressed[0], pressed = KinderPressed();
    Question(room, menu, pressed);
    // Checked after the switch, so an entry opened in step 13 takes input in that same frame.
    // Question is idle meanwhile, as answered is still set from the last question.
    if (room->entry.open) {
        if (const int sound = AL_KinderFoNameInput(&room->entry, menu, pressed)) Sound(sound);
    }
}

// ---- Drawing -----------------------------------------------------------------------------------------

namespace kinder_fortune_room {

// Draws nothing for an unknown name, and restores the matrix so the second object is not moved by
// the first.
void DrawNamed(const char* name, float x, float y, float z) {
    KwObject* object = DataDllLookupBasicObject(name);
    if (!object) return;
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), x, y, z);
    kwDrawBasicTree(object);
    kwPopMatrixStack();
}

// A plain box: the kindergarten sheet's white window, tinted (0xRRGGBBAA).
void Box(std::uint32_t rgba, float left, float right, float top, float bottom) {
    const auto v = [](float f) { return static_cast<std::int16_t>(f); };
    DrawSpriteRect2D({v(left), v(right), v(top), v(bottom), 0, 2560, 0, 1760}, rgba, 0, -6.0f);
}

// The name-entry screen over the room: a 576 x 384 panel, the grid of
// characters with the cursor, the side buttons, the name and its caret.
void DrawNameEntry(const KinderNameEntry& e) {
    const float left = KinderVisibleLeft();
    // A negative left edge means the view is wider than 640. With -100, the strips cover -100 to 0
    // and 640 to 740.
    if (left < 0.0f) {
        Box(0x2A1040FFu, left, 0.0f, 0.0f, 480.0f);
        Box(0x2A1040FFu, 640.0f, 640.0f - left, 0.0f, 480.0f);
    }
    Box(0x2A1040FFu, 0.0f, 640.0f, 0.0f, 48.0f);
    Box(0x2A1040FFu, 0.0f, 640.0f, 432.0f, 480.0f);
    Box(0xE8D8F8FFu, 32.0f, 608.0f, 48.0f, 432.0f);
    Box(0x5A2A8AFFu, 40.0f, 600.0f, 56.0f, 424.0f);
    // The cursor is lit for the first 20 counts of its blink; the side buttons use the same flag.
    const bool blinkOn = e.cursorBlink < 20;
    for (int row = 0; row < KinderNameRows; ++row)
        for (int column = 0; column < KinderNameColumns; ++column) {
            // Cells are 22 units apart: column 3, row 2 starts at x 122, y 119. The box drawn for
            // it is one unit smaller on each side, which leaves the grid lines.
            const float x = 56.0f + 22.0f * column, y = 75.0f + 22.0f * row;
            const bool cursor = e.gridColumn == column && e.gridRow == row;
            Box(cursor && blinkOn ? 0xFFE060FFu : 0x3A1868FFu, x + 1.0f, x + 21.0f, y + 1.0f, y + 21.0f);
            // One character, ended, as the name drawing reads up to the end.
            const std::uint8_t cell[2] = {KinderNameGrid[row][column], 0};
            const std::uint8_t c = cell[0];
            // These two codes are drawn by hand as small squares in the upper right of the cell,
            // two for 239 and one for 240, and skip the name drawing.
            if (c == 239 || c == 240) {
                Box(0xFFFFFFFFu, x + 14.0f, x + 17.0f, y + 4.0f, y + 7.0f);
                if (c == 239) Box(0xFFFFFFFFu, x + 17.0f, x + 20.0f, y + 4.0f, y + 7.0f);
                continue;
            }
            AL_DrawNameStr(2, cell, x, y, 22.0f, cursor ? 0xFFFFFF00u : 0xFFFFFFFFu, 1);
        }
    // The name box and the side buttons.
    Box(0xF8F0FFFFu, 424.0f, 592.0f, 124.0f, 160.0f);
    struct Side {
        float x0, x1, y0, y1;
        bool on;
    };
    // Columns from 16 on mean the cursor is on the side buttons. Row 0 has two of them, told apart
    // by column 16 or 17; rows 1 and 2 have one wide button each, lit for either column.
    const bool side = e.gridColumn >= 16;
    const Side buttons[4] = {{432, 496, 176, 208, side && e.sideRow == 0 && e.gridColumn == 16},
                             {528, 592, 176, 208, side && e.sideRow == 0 && e.gridColumn == 17},
                             {456, 568, 224, 256, side && e.sideRow == 1},
                             {456, 568, 272, 304, side && e.sideRow == 2}};
    for (const Side& b : buttons)
        Box(b.on && blinkOn ? 0xFFB020FFu : 0xC080F0FFu, b.x0, b.x1, b.y0, b.y1);
    // Arrows on the caret buttons, bars on END and CANCEL.
    Box(0x3A1868FFu, 450.0f, 478.0f, 190.0f, 194.0f);
    Box(0x3A1868FFu, 546.0f, 574.0f, 190.0f, 194.0f);
    Box(0x3A1868FFu, 470.0f, 554.0f, 238.0f, 242.0f);
    Box(0x3A1868FFu, 470.0f, 554.0f, 286.0f, 290.0f);
    // Letters are placed one at a time on the same 22-unit pitch as the caret. Letter 3 starts at
    // 433 + 66 = 499 and a caret at 3 stands at 497, just before it.
    for (int i = 0; i < e.length && i < KinderNameMax; ++i) {
        const std::uint8_t c[2] = {static_cast<std::uint8_t>(e.name[i]), 0};
        AL_DrawNameStr(2, c, 433.0f + 22.0f * i, 131.0f, 22.0f, 0xFF000000u, 1);
    }
    // The caret has its own blink counter, separate from the cursor's.
    if (e.caretBlink < 20) {
        const float x = 431.0f + 22.0f * e.caret;
        Box(0x202020FFu, x, x + 4.0f, 130.0f, 156.0f);
    }
}

} // namespace kinder_fortune_room

void AlgKinderFoDisp(Task* task) {
    using namespace kinder_fortune_room;
    const auto* room = static_cast<const KinderFortuneRoom*>(task->userData.pointer);
    if (!room) return;
    DrawNamed("object_al_kinder_fo_teller", 0.0f, 3.61f, -6.0f);
    DrawNamed("object_al_kinder_fo_ball", -2.8f, 3.6f, -3.17f);
}

void AlgKinderFoDisp2D(Task* task) {
    using namespace kinder_fortune_room;
    const auto* room = static_cast<const KinderFortuneRoom*>(task->userData.pointer);
    if (!room) return;
    AL_KinderDrawTitleBar();
    // The dark band goes away with the window, as visible is tested for both. It reaches across
    // the whole visible width, while the text keeps its fixed place.
    if (room->windowOpen && room->window && room->window->visible) {
        const float left = KinderVisibleLeft();
        DrawColorRect2D(0x00000080u, left, 640.0f - left, 368.0f, 438.0f, -1.0f);
        AL_MsgWinDraw(room->window);
    }
    // Drawn last, after the title bar and the talk window.
    if (room->entry.open) DrawNameEntry(room->entry);
}

void AlgKinderFoDest(Task* task) {
    auto* room = static_cast<KinderFortuneRoom*>(task->userData.pointer);
    // Cleared before the room is freed, so the display functions find null and not a dead room.
    task->userData.pointer = nullptr;
    AL_KinderFoRoomFree(room);
    if (LandManagerTask) LandManagerKill();
}

void AlgKinderFoExec(Task* task) {
    auto* room = static_cast<KinderFortuneRoom*>(task->userData.pointer);
    if (!room) {
        room = AL_KinderFoRoomCreate(task);
        // Must be set before the first step, which installs the camera callback that reads it.
        // That first step runs in this same call.
        AL_KinderFortune = room;
        task->userData.pointer = room;
        task->destructor = AlgKinderFoDest;
        task->display = AlgKinderFoDisp;
        task->displayLate = AlgKinderFoDisp2D;
    }
    AlgKinderFoStep(room);
}
