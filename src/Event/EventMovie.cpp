// Movies: the calls every movie of the game goes through (the PC pages use
// them too), the full-screen movie loop of events 400 and up, the texture and
// effect movies a timeline key starts, the module hooks of the movie player
// and the plane drawn over one movie.
//
// The loop blocks as the game's own did: it pumps the window's events, runs
// the tasks and serves the sound, and ends when the movie reports its end,
// Start is pressed or the game asks to stop. A movie that cannot be opened or
// breaks while decoding also ends it: otherwise nothing would ever end a loop
// without a pad.
#include "src/Event/Event.h"
#include "src/Event/EventInternal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDepthState.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwObjectTree.h"
#include "graphics/kw/KwPcModel.h"
#include "graphics/kw/KwRenderer.h"
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwStateWords.h"
#include "graphics/kw/KwTexTable.h"
#include "graphics/kw/KwViewport.h"
#include "graphics/kw/texconv/KwTexSurface.h"
#include "graphics/rendercore/DeviceFactory.h"
#include "graphics/rendercore/RenderDevice.h"
#include "src/Kwutil/KwTint.h"
#include "platform/loading/Loading.h"
#include "platform/resource/Resource.h"
#include "platform/sound/MoviePlayer.h"
#include "platform/sound/SoundManager.h"
#include "platform/sound/StreamSoundSystem.h"
#include "src/Kwutil/KwCamera.h"
#include "src/Kwutil/KwChunkFile.h"
#include "src/Kwutil/KwController.h"
#include "src/Kwutil/KwGeometry.h"
#include "src/Kwutil/KwMotion.h"
#include "src/Kwutil/KwPrimitives.h"
#include "src/file_ctl/FileCtl.h"
#include "src/main_gc/Game.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/sound/SeSlot.h"
#include "src/task/Task.h"
#include "src/land/Land.h"
#include "src/texture/TexArchive.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

std::uint8_t EventPlaneOverlay = 0;
std::int32_t EventMovieFramesShown = 0;
std::int32_t EventPlaneFramesShown = 0;
void (*EventWindowEventDispatch)(const void* event) = nullptr;

namespace {

namespace rm = Runix::Movie;

Task* EventTextureMovieTask = nullptr;
Task* EventEffectMovieTask = nullptr;
float EventMovieFrames = 0.0f;
std::string EventMovieName = "sample.sfd";

// The texture a movie shows in: its list entry's texture as it was.
struct EventSavedTexture {
    KwTexList* list = nullptr;
    int index = -1;
    KwTexSurface* surface = nullptr;
    KwTexSurface saved{};
};
EventSavedTexture EventMovieTexture;

rm::MoviePlayer* EventPlayer() {
    if (!SoundSystem::Exists()) return nullptr;
    return SoundSystem::GetInstance()->moviePlayer;
}

void EventSoundServe() {
    if (!SoundSystem::Exists()) return;
    if (Runix::Sound::SoundManager* manager = SoundSystem::GetInstance()->soundManager) manager->Server();
}

void EventMovieTextureSave(KwTexList* list, int index) {
    EventMovieTexture = {};
    if (!list || index < 0 || static_cast<std::uint32_t>(index) >= list->count || !list->textures) return;
    KwTexMemEntry* entry = list->textures[index].memEntry;
    KwTexSurface* surface = entry ? entry->surface : nullptr;
    EventMovieTexture.list = list;
    EventMovieTexture.index = index;
    EventMovieTexture.surface = surface;
    if (surface) EventMovieTexture.saved = *surface;
}

void EventMovieTextureRestore() {
    if (EventMovieTexture.surface) *EventMovieTexture.surface = EventMovieTexture.saved;
    EventMovieTexture = {};
}

// Makes the sound manager's movie player for the next movie.
void EventMovieReset() {
    EventMovieName = "sample.sfd";
    if (!SoundSystem::Exists() && !SoundSystem::GetInstance()) return;
    SoundSystem* sound = SoundSystem::GetInstance();
    if (sound->soundManager && !sound->moviePlayer) sound->moviePlayer = sound->soundManager->CreateMoviePlayer();
}

void EventMoviePlayerRelease() {
    if (!SoundSystem::Exists()) return;
    SoundSystem* sound = SoundSystem::GetInstance();
    if (sound->moviePlayer) {
        sound->moviePlayer->Stop();
        if (sound->soundManager) sound->soundManager->ReleaseMoviePlayer(sound->moviePlayer);
        sound->moviePlayer = nullptr;
    }
}

// The depth state of movie drawing: test on (less or equal), writes off. The
// library's depth switches send their state again after it.
void EventMovieDepthState() {
    kwSetDepthFunc(3);
    kwSetDepthState(1, 0);
    kwDepthState = kKwDepthResend;
}

bool EventMovieStart(const char* name) {
    EventMovieName = name ? name : "";
    PrintDebugMessage("play movie [%s]\n", EventMovieName.c_str());
    EventMovieDepthState();
    if (!MovieOpen(EventMovieName.c_str(), 640, 480)) return false;
    rm::MoviePlayer* player = EventPlayer();
    if (!player) return false;
    player->Play(0);
    player->SetAudioTrack(VoiceLanguage != 0 ? 1 : 0);
    return true;
}

// A movie that failed to open or broke while decoding is over.
bool EventMovieOver(rm::MoviePlayer* player) {
    if (!player) return true;
    const int state = player->GetState();
    return state == rm::kMovieEnded || state == rm::kMovieError || state == rm::kMovieIdle;
}

// The quad of a bar: untextured, black, opaque.
// The movie's own event decides: while a movie plays from the loader no
// real-time event is current.
void EventBarsDraw(int event) {
    const float r = EventWideFactor();
    if (r <= 1.0f || !EventIsPillarBox(event)) return;
    const float w = (r - 1.0f) * 320.0f;
    ScreenQuadDraw(-w, 0.0f, w, 480.0f, 0.0f);
    ScreenQuadDraw(640.0f, 0.0f, w, 480.0f, 0.0f);
}

// ---- Movie tasks --------------------------------------------------------------------------

void EventMovieTaskExec(Task* task) {
    EventSoundServe();
    rm::MoviePlayer* player = EventPlayer();
    if (!player || EventMovieOver(player)) TaskFree(task);
}

void EventTextureMovieDisplay(Task*) {
    if (PauseOwner) return;
    rm::MoviePlayer* player = EventPlayer();
    Runix::RenderCore::Texture* frame = player ? player->GetFrameTexture() : nullptr;
    if (!frame || !EventMovieTexture.surface) return;
    if (EventMovieTexture.list) kwSetTextureList(EventMovieTexture.list);
    KwTexSurface& surface = *EventMovieTexture.surface;
    surface.formatWord = 6;
    surface.width = 640;
    surface.height = 480;
    surface.flags = 0x10000;
    surface.texture = frame;
}

void EventMovieTaskDestructor(Task* task) {
    EventMovieTextureRestore();
    MovieClose();
    EventMoviePlayerRelease();
    if (task == EventTextureMovieTask) EventTextureMovieTask = nullptr;
    if (task == EventEffectMovieTask) EventEffectMovieTask = nullptr;
    delete static_cast<EventEffectMovie*>(task->userData.pointer);
    task->userData.pointer = nullptr;
}

void EventEffectMovieDraw(Task* task) {
    if (PauseOwner) return;
    const auto* movie = static_cast<const EventEffectMovie*>(task->userData.pointer);
    if (!movie) return;
    EventMovieDepthState();
    kwSetAlphaBlend(1, 5, 4);
    MovieDraw(movie->x, movie->y, 640.0f, 480.0f, movie->depth, 0xFFFFFFFFu);
}

// ---- The plane over the hero story's last movie ------------------------------------------

struct EventPlane {
    EventPlaneData data;
    float frame = 0.0f;
};
std::unique_ptr<EventPlane> EventPlaneLoaded;

bool EventPlaneLoad() {
    EventPlaneLoaded.reset();
    auto plane = std::make_unique<EventPlane>();
    const char* path = "EVENT/ruskoPlain.prs";
    std::vector<std::uint8_t> buffer(EventPlaneBufferSize);
    std::size_t size = 0;
    if (PrsLoadTo(path, buffer.data(), buffer.size(), &size) != 0 || size == 0) {
        RuntimeDiagnostic("plane %s cannot be read; the movie shows no plane\n", path);
        return false;
    }
    if (!EventPlaneFileDecode(buffer.data(), size, &plane->data, path)) return false;
    if (plane->data.list.count) TexArchiveLoad("EVENT/ruskoPlainTex", &plane->data.list);
    // The plane is lit evenly from one side, whatever the scene lights were.
    LightTable[0] = {{1.0f, 1.0f, 1.0f}, 1.0f, 0.4f, 1.0f, 1.0f, 1.0f};
    EventPlaneLoaded = std::move(plane);
    return true;
}

void EventPlaneDraw() {
    EventPlane* plane = EventPlaneLoaded.get();
    if (!plane) return;
    // The whole screen's view: whatever the front end left set is not ours.
    ResetViewport();
    LightSelect(0);
    if (plane->data.list.count) kwSetTextureList(&plane->data.list);
    if (plane->data.camera) {
        KwCamera defaults{};
        kwInitCamera(&defaults);
        kwSetViewFromCameraMotion(&defaults, plane->data.camera, plane->frame);
    }
    kwSetOpaqueDepthState();
    if (plane->data.body) kwDrawMotion(plane->data.body, plane->data.tree, plane->frame);
    else kwDrawChunkObject(plane->data.tree);
    plane->frame += 0.5f;
}

void EventPlaneFree() {
    if (EventPlaneLoaded && EventPlaneLoaded->data.list.count) kwReleaseTextureList(&EventPlaneLoaded->data.list);
    EventPlaneLoaded.reset();
}

} // namespace

// ---- The movie calls ------------------------------------------------------------------------

std::string MoviePathFor(const char* name) {
    std::string file(name ? name : "");
    if (file.size() > 100) file.resize(100);
    for (char& c : file) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Movies named by their stream (".m1v") are kept in ".sfd" files. A name
    // holding ".m1v" elsewhere than at its end is taken as it stands.
    if (file.size() >= 4 && file.compare(file.size() - 4, 4, ".m1v") == 0) file.replace(file.size() - 3, 3, "sfd");
    std::string path = ResourceRelativeName(file);
    for (char& c : path) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (c == '\\') c = '/';
    }
    return path;
}

bool MovieOpen(const char* name, int width, int height) {
    rm::MoviePlayer* player = EventPlayer();
    if (!name || !player) return false;
    rm::MovieOpenParams params;
    params.fileType = 0;
    params.maxBitRate = 24000000;
    params.maxWidth = width;
    params.maxHeight = height;
    params.framePool = 3;
    const std::string path = std::string(kResourceRoot) + MoviePathFor(name);
    if (!player->OpenFile(path, &params)) {
        RuntimeDiagnostic("movie %s cannot be opened; it counts as played\n", path.c_str());
        return false;
    }
    return true;
}

void MovieClose() {
    if (rm::MoviePlayer* player = EventPlayer()) player->Close();
}

float EventMovieDepthZ(float depth) {
    // A depth of exactly -1 would divide by zero: it draws at the front.
    if (depth < -1.0f) return -1.0f / (depth + 1.0f);
    return 0.0f;
}

void MovieDraw(float x, float y, float width, float height, float depth, std::uint32_t colour) {
    rm::MoviePlayer* player = EventPlayer();
    Runix::RenderCore::Texture* frame = player ? player->GetFrameTexture() : nullptr;
    if (!frame) return;
    KwTexDesc desc{};
    desc.texture = frame;
    desc.paletteBank = -1;
    // The screen quad takes the depth value and places it at EventMovieDepthZ's z.
    kwDrawScreenQuad(&desc, x, y, width, height, depth == -1.0f ? 0.0f : depth, 0.0f, 0.0f, 1.0f, 1.0f, colour);
}

void ScreenQuadDraw(float x, float y, float width, float height, float depth) {
    const float z = EventMovieDepthZ(depth) == 0.0f ? 1.0f : EventMovieDepthZ(depth);
    const KwColorVertex quad[4] = {{x, y, z, 0xFF000000u},
                                   {x + width, y, z, 0xFF000000u},
                                   {x, y + height, z, 0xFF000000u},
                                   {x + width, y + height, z, 0xFF000000u}};
    kwDrawPolygon2D(0, 4, quad);
}

int EventMovieStateMapped(int playerState, bool player) {
    // Without a player no movie runs: the read-error check reads 4 as a failed
    // read and would stop every cut scene, so no player reads as idle.
    if (!player) return 0;
    switch (playerState) {
    case 0:
    case 2: return 0;
    case 1: return 1;
    case 3:
    case 5: return 2;
    case 4: return 3;
    default: return 4;
    }
}

std::intptr_t EventMoviePause(std::intptr_t flag) {
    EventMoviePauseSet(flag == 1);
    return 0;
}

std::intptr_t EventMovieState(std::intptr_t) {
    rm::MoviePlayer* player = EventPlayer();
    return EventMovieStateMapped(player ? player->GetState() : 0, player != nullptr);
}

std::intptr_t EventMovieStop(std::intptr_t) {
    if (rm::MoviePlayer* player = EventPlayer()) player->Stop();
    return 0;
}

void EventMoviePauseSet(bool pause) {
    rm::MoviePlayer* player = EventPlayer();
    if (!player) return;
    if (pause) player->Pause();
    else player->Resume();
}

void EventMovieTasksFree() {
    if (EventTextureMovieTask) TaskFree(EventTextureMovieTask);
    if (EventEffectMovieTask) TaskFree(EventEffectMovieTask);
}

void EventTextureMovieCreate(const char* name, int textureIndex) {
    if (EventTextureMovieTask || EventEffectMovieTask) return;
    EventSceneFile* file = EventSceneFileOf();
    KwTexList* list = file ? file->texList : nullptr;
    if (!list || textureIndex < 0 || static_cast<std::uint32_t>(textureIndex) >= list->count) {
        RuntimeDiagnostic("event %d: texture movie names texture %d of the event's %u; the key is skipped\n",
                          EventCurrent, textureIndex, list ? list->count : 0u);
        return;
    }
    Task* task = TaskCreateWithWork(1, "textureMovieExec", EventMovieTaskExec, TaskWithWork);
    if (!task) return;
    task->display = EventTextureMovieDisplay;
    task->destructor = EventMovieTaskDestructor;
    EventTextureMovieTask = task;
    EventMovieReset();
    EventMovieStart(name);
    EventMovieTextureSave(list, textureIndex);
}

void EventEffectMovieCreate(const EventEffectMovie& movie) {
    if (EventTextureMovieTask || EventEffectMovieTask) return;
    Task* task = TaskCreateWithWork(1, "effectMovieExec", EventMovieTaskExec, TaskWithWork);
    if (!task) return;
    task->userData.pointer = new EventEffectMovie(movie);
    task->destructor = EventMovieTaskDestructor;
    task->displayLate = EventEffectMovieDraw;
    EventEffectMovieTask = task;
    EventMovieReset();
    EventMovieStart(movie.name);
}

// ---- The full-screen loop ------------------------------------------------------------------

void EventMoviePlay(const char* name, int event) {
    EventMovieRunning = 1;
    EventMovieFramesShown = 0;
    EventPlaneFramesShown = 0;
    KwCamera camera{};
    kwInitCamera(&camera);
    if (EventPlaneOverlay) EventPlaneLoad();
    EventMovieReset();
    EventMovieTextureSave(nullptr, -1);
    const bool opened = EventMovieStart(name);
    bool quit = false;
    rm::MoviePlayer* player = EventPlayer();
    // Nothing would ever report the end of a movie without a player or
    // without an opened file: such a movie is over at once.
    bool over = !player || !opened;
    int turns = 0;
    bool drewFrame = false;
    while (!over) {
        ++GameFrameCount;
        // A picture asked for shows the first movie frame drawn that the
        // loading screen of the movie's start no longer covers.
        if (drewFrame && !LoadingActive && !ScreenshotRequestPath.empty() &&
            Runix::RenderCore::RequestScreenshot(ScreenshotRequestPath))
            ScreenshotRequestPath.clear();
        kwEndFrame();
        ++turns;
        SDL_Event message;
        if (SDL_PollEvent(&message)) {
            if (message.type == SDL_QUIT) {
                quit = true;
                break;
            }
            if (EventWindowEventDispatch) EventWindowEventDispatch(&message);
        }
        kwReadControllers();
        kwBeginFrame();
        kwClearFrame();
        PadStateRefresh();
        kwSetViewFromCamera(&camera);
        for (int level = 0; level <= 5; ++level) TaskRunLevel(level);
        EventSoundServe();
        player = EventPlayer();
        if (EventMovieOver(player) || (EventPad(0).pressed & PadStart) || EventInterruptRequest) break;
        kwResetChunkDrawState();
        kwChunkStripPass = kKwStripPassOpaque | kKwStripPassTranslucent;
        kwGcDrawParts = kKwGcPartsOpaque | kKwGcPartsTranslucent;
        kwSetScreenBrightness(1.0f);
        EventMovieFrames += 1.0f;
        drewFrame = player && player->GetFrameTexture();
        // The frame lies at the front of the depth range: drawn with depth
        // writes on (as the plane of the last turn left them) it would hide
        // everything drawn over it.
        EventMovieDepthState();
        MovieDraw(0.0f, 0.0f, 640.0f, 480.0f, -10000.0f, 0xFFFFFFFFu);
        EventMovieFramesShown += drewFrame ? 1 : 0;
        EventBarsDraw(event);
        if (EventPlaneOverlay && EventPlaneLoaded) {
            EventPlaneDraw();
            ++EventPlaneFramesShown;
        }
    }
    EventMovieFrames = 0.0f;
    if (player) player->Stop();
    kwBeginFrame();
    kwClearFrame();
    if (quit) {
        SDL_Event again{};
        again.type = SDL_QUIT;
        SDL_PushEvent(&again);
    }
    MovieClose();
    EventMoviePlayerRelease();
    EventMovieTextureRestore();
    EventPlaneFree();
    EventMovieRunning = 0;
}

void EventFollowUpMovie() {
    const int movie = EventFollowUpMovieOf(EventCurrent);
    if (movie < 0) return;
    char name[32];
    std::snprintf(name, sizeof name, "e%04d_m.sfd", movie);
    EventPlaneOverlay = 0;
    EventMoviePlay(name, movie);
}
