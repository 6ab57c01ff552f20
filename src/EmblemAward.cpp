// The emblem award scene and the congratulation screens that follow it: the
// emblem turns in a shower of sparkles while the count on screen steps to its
// new value; when earning the emblems unlocked something, one message per
// unlocked thing follows, the celebrated ones with the rainbow band, the big
// picture, the jingle and a voice line. The cut-scene player's emblem module
// and the garden start it and wait for EmblemAwardBusy to drop.
#include "src/FrontEndInternal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "src/Kwutil/KwCamera.h"
#include "src/Kwutil/KwChunkFile.h"
#include "src/Kwutil/KwMotion.h"
#include "src/Kwutil/KwPrimitives.h"
#include "src/Text/MsgWindow.h"
#include "src/adx/Bgm.h"
#include "src/card/Card.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/misc/Misc.h"
#include "src/sound/SeSlot.h"
#include "src/task/Task.h"
#include "src/texture/TexArchive.h"

#include <cmath>
#include <cstring>
#include <vector>

// CreateGetEmblem raises this and callers wait for it to drop. It drops in getEmblemExec when no
// award is queued, otherwise in CongEnd, or at once when a task cannot be made. Any new way out of
// the scene must clear it too, or the caller waits for ever.
std::int32_t EmblemAwardBusy = 0;
// May stay null; GetEmblemDraw then moves the light as usual but builds no sparkles.
void (*GetEmblemSparkle)(const KwVector* position, const KwVector* velocity, float size) = nullptr;
GetEmblemStateRecord GetEmblemState;
CongStateRecord CongState;

namespace {

const char CongSource[] = "..\\..\\src\\getemblem.c";

KwCamera GetEmblemCamera{};
constexpr KwVector EmblemPosition = {0.0f, 0.0f, -35.0f};
KwVector GetEmblemLightPoint = {1.0f, 0.0f, 0.0f};

// The order matters: the emblem model picks its pictures by index, 1 for the faces and 5 for the
// rim.
KwTexName GetEmblemNames[6] = {{"fileselect_suuji", 0, nullptr}, {"tavik_emblm01", 0, nullptr},
                               {"tavik_emblm03", 0, nullptr},    {"tavik_emblm04", 0, nullptr},
                               {"tavik_emblm05", 0, nullptr},    {"tavik_emblm_body", 0, nullptr}};
KwTexList GetEmblemList = {GetEmblemNames, 6};

// The digits sit side by side in cells of 24 texels on a 256 x 32 texture.
KwTexAnim GetEmblemDigitFrames[12] = {
    {20, 18, 10, 9, 0, 0, 20, 144, 0, 0},     {20, 18, 10, 9, 24, 0, 44, 144, 0, 0},
    {21, 18, 10, 9, 48, 0, 69, 144, 0, 0},    {21, 18, 10, 9, 72, 0, 93, 144, 0, 0},
    {22, 18, 11, 9, 96, 0, 118, 144, 0, 0},   {22, 18, 11, 9, 120, 0, 142, 144, 0, 0},
    {23, 18, 11, 9, 144, 0, 167, 144, 0, 0},  {23, 18, 11, 9, 168, 0, 191, 144, 0, 0},
    {23, 18, 11, 9, 192, 0, 215, 144, 0, 0},  {23, 18, 11, 9, 216, 0, 239, 144, 0, 0},
    {8, 18, 4, 9, 240, 0, 248, 144, 0, 0},    {8, 18, 4, 9, 248, 0, 256, 144, 0, 0},
};

KwTexName CongNames[2] = {{"congratulations_all", 0, nullptr}, {"cong_rainbow", 0, nullptr}};
KwTexList CongList = {CongNames, 2};
// The second frame starts with its centre x at 0; CongStart sets it before the first drawing.
KwTexAnim CongFrames[3] = {
    {511, 63, 0, 0, 0, 0, 256, 253, 1, 0},
    {511, 511, 0, 0, 0, 0, 256, 256, 0, 0},
    {31, 31, 0, 0, 240, 240, 256, 256, 0, 0},
};

// ---- the emblem model (program data) ---------------------------------------------------------------
// A flat eight-sided badge: its two faces carry the emblem picture (texture 1)
// and its rim the body texture (5). Its one motion turns it once about the
// vertical axis over the 120 frames and leaves it facing the camera.
std::uint32_t EmblemFloatWord(float f) {
    std::uint32_t w;
    // Copies the bits, where a cast would convert the value: 1.0f becomes 0x3F800000.
    std::memcpy(&w, &f, sizeof w);
    return w;
}

// Holds the arrays together with the records that point into them and into this object itself. It
// must therefore never be copied or moved, and the two vectors must not grow once the constructor
// has taken their addresses.
struct EmblemModelStore {
    std::vector<std::uint32_t> vertices;
    std::vector<std::uint16_t> polygons;
    KwModel model{};
    KwObject node{};
    // Each key is a third of a turn on. The last one is 0x10000 rather than 0, though both face
    // the same way, so that the angle keeps rising from 0xAAAA instead of running back.
    KwAngleKey keys[4] = {{0, 0, 0, 0}, {40, 0, 0x5555, 0}, {80, 0, 0xAAAA, 0}, {119, 0, 0x10000, 0}};
    struct Track {
        void* keys;
        std::uint32_t count;
        std::uint32_t padding;
    } track{};
    KwMotion motion{};

    EmblemModelStore() {
        constexpr int sides = 8;
        constexpr float radius = 4.5f, half = 0.7f;
        std::vector<float> words;
        auto vertex = [&](float x, float y, float z, float nx, float ny, float nz) {
            for (float f : {x, y, z, nx, ny, nz}) words.push_back(f);
        };
        // Faces: centre then the rim, front (z +half) and back (z -half).
        for (int face = 0; face < 2; ++face) {
            // Each face takes ten vertices, the centre and nine rim points, so the back face
            // starts at index 10.
            const float z = face ? -half : half, nz = face ? -1.0f : 1.0f;
            vertex(0.0f, 0.0f, z, 0.0f, 0.0f, nz);
            for (int i = 0; i <= sides; ++i) {
                // The added 0x1000 is 22.5 degrees, half a side, which puts a flat edge and not a
                // corner at the top. The ninth point repeats the first and closes the ring.
                const Angle a = static_cast<Angle>(i * 0x10000 / sides + 0x1000);
                vertex(kwGetSine(a) * radius, kwGetCosine(a) * radius, z, 0.0f, 0.0f, nz);
            }
        }
        // The rim: pairs of front and back points with outward normals.
        const int rimFirst = static_cast<int>(words.size() / 6);
        for (int i = 0; i <= sides; ++i) {
            const Angle a = static_cast<Angle>(i * 0x10000 / sides + 0x1000);
            const float s = kwGetSine(a), c = kwGetCosine(a);
            vertex(s * radius, c * radius, half, s, c, 0.0f);
            vertex(s * radius, c * radius, -half, s, c, 0.0f);
        }
        const std::uint32_t count = static_cast<std::uint32_t>(words.size() / 6);
        // The size in the upper half counts the words after this one: 38 vertices of 6 floats and
        // the count word make 229.
        vertices.push_back(41u | ((1u + static_cast<std::uint32_t>(words.size())) << 16));
        vertices.push_back(count << 16);
        for (float f : words) vertices.push_back(EmblemFloatWord(f));
        vertices.push_back(kKwChunkEnd);

        // Strips of (index, u, v): the two faces as fans made into strips.
        auto u = [radius](float x) { return static_cast<std::uint16_t>(127.5f + x / radius * 127.5f); };
        std::vector<std::vector<std::uint16_t>> faceStrips, rimStrips;
        for (int face = 0; face < 2; ++face) {
            const int first = face * (sides + 2);
            std::vector<std::uint16_t> strip;
            // Rim point and centre alternate. Of the triangles in such a strip every second one
            // uses the centre twice and covers nothing; the others form the fan.
            for (int i = 0; i <= sides; ++i) {
                const Angle a = static_cast<Angle>(i * 0x10000 / sides + 0x1000);
                const float x = kwGetSine(a) * radius, y = kwGetCosine(a) * radius;
                // The back face runs the other way round so it faces outward.
                const int rim = first + 1 + (face ? sides - i : i);
                // The texture position is worked out for the reversed corner as well, so it still
                // belongs to the vertex index chosen above.
                const float rx = face ? kwGetSine(static_cast<Angle>((sides - i) * 0x10000 / sides + 0x1000)) * radius : x;
                const float ry = face ? kwGetCosine(static_cast<Angle>((sides - i) * 0x10000 / sides + 0x1000)) * radius : y;
                // The texture's v runs downward, so y is negated to keep the top of the picture at
                // the top of the badge.
                strip.insert(strip.end(), {static_cast<std::uint16_t>(rim), u(rx), u(-ry)});
                strip.insert(strip.end(), {static_cast<std::uint16_t>(first), 128, 128});
            }
            faceStrips.push_back(strip);
        }
        std::vector<std::uint16_t> rim;
        for (int i = 0; i <= sides; ++i) {
            // The picture goes round the rim once, in steps of about 32: 0, 31, 63 and on to 255.
            // The repeated ninth pair is what lets the seam have both 0 and 255.
            const std::uint16_t s = static_cast<std::uint16_t>(i * 255 / sides);
            rim.insert(rim.end(), {static_cast<std::uint16_t>(rimFirst + 2 * i), s, 0});
            rim.insert(rim.end(), {static_cast<std::uint16_t>(rimFirst + 2 * i + 1), s, 255});
        }
        rimStrips.push_back(rim);
        auto strips = [&](std::uint16_t texture, const std::vector<std::vector<std::uint16_t>>& list) {
            polygons.insert(polygons.end(), {8, texture});
            const std::size_t head = polygons.size();
            // The size is not known yet; the 0 holds its place until the strips are in.
            polygons.insert(polygons.end(), {65, 0, static_cast<std::uint16_t>(list.size())});
            for (const auto& strip : list) {
                polygons.push_back(static_cast<std::uint16_t>(strip.size() / 3));
                polygons.insert(polygons.end(), strip.begin(), strip.end());
            }
            // Counts the values after the size itself. For the faces that is the strip count and
            // two strips of 1 + 18 * 3 values, 111 in all.
            polygons[head + 1] = static_cast<std::uint16_t>(polygons.size() - head - 2);
        };
        strips(1, faceStrips);
        strips(5, rimStrips);
        polygons.push_back(kKwChunkEnd);
        // Taken after the last push_back, since a growing vector may move its storage and leave
        // these pointers dangling.
        model.vertexList = vertices.data();
        model.polygonList = polygons.data();
        model.vertexWords = static_cast<std::uint32_t>(vertices.size());
        model.polygonWords = static_cast<std::uint32_t>(polygons.size());
        model.centre = {0.0f, 0.0f, 0.0f};
        // Larger than needed: the farthest corner is about 4.55 from the centre, and this gives
        // 5.2.
        model.radius = radius + half;
        node = KwObject{0u, &model, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, nullptr, 0.0f};
        track = {keys, 4, 0};
        motion = KwMotion{&track, GetEmblemMotionFrames, kKwMotionAngles, 1, 1};
    }
};
// The motion points to Track as its table for one node, so its size has to match the library's.
static_assert(sizeof(EmblemModelStore::Track) == kwMotionNodeTableBytes(1));

// Built on the first drawing and kept at one address until the program ends, as the pointers
// inside the store require.
EmblemModelStore& EmblemModel() {
    static EmblemModelStore store;
    return store;
}

// ---- the congratulation kinds ------------------------------------------------------------------------
constexpr std::int32_t CongNone[] = {0};
constexpr std::int32_t Cong1[] = {164, 165}, Cong2[] = {166, 167}, Cong3[] = {168}, Cong4[] = {169},
                       Cong5[] = {170}, Cong6[] = {679}, Cong7[] = {680}, Cong8[] = {681}, Cong9[] = {682},
                       Cong10[] = {683}, Cong11[] = {684}, Cong12[] = {685, 686}, Cong13[] = {687, 688},
                       Cong14[] = {689, 690}, Cong15[] = {691, 692}, Cong16[] = {693, 694},
                       Cong17[] = {695, 696}, Cong18[] = {697}, Cong19[] = {699};

// The digit is used directly as the frame number, so it must be 0..9.
void GetEmblemDigit(int digit, float x) {
    KwSprite sprite{};
    sprite.position = {x, 350.0f, 0.0f};
    sprite.scaleX = sprite.scaleY = 2.0f;
    sprite.texList = &GetEmblemList;
    sprite.anim = GetEmblemDigitFrames;
    kwDrawSprite2D(digit, &sprite, -35.0f, 0x20u);
}

} // namespace

// The index is the kind found in AwardQueue. Each row gives the messages, how many there are, and
// whether the kind is celebrated. The count is the only limit when the messages are read, so it
// must match the length of the array.
const CongratulationRowRecord CongratulationRow[CongratulationKindCount] = {
    {CongNone, 0, 0}, {Cong1, 2, 0},  {Cong2, 2, 0},  {Cong3, 1, 0},  {Cong4, 1, 0},  {Cong5, 1, 0},
    {Cong6, 1, 1},    {Cong7, 1, 1},  {Cong8, 1, 1},  {Cong9, 1, 1},  {Cong10, 1, 1}, {Cong11, 1, 1},
    {Cong12, 2, 1},   {Cong13, 2, 1}, {Cong14, 2, 1}, {Cong15, 2, 1}, {Cong16, 2, 1}, {Cong17, 2, 1},
    {Cong18, 1, 1},   {Cong19, 1, 0},
};

// Kind 0 has a row but still gives null, so an empty place in the queue is treated like an unknown
// kind.
const CongratulationRowRecord* CongratulationRowOf(int kind) {
    if (kind <= 0 || kind >= CongratulationKindCount) return nullptr;
    return &CongratulationRow[kind];
}

// `x` must have room for three places, whatever the count.
int EmblemCountPlaces(int count, float* x) {
    if (count >= 100) {
        x[0] = 250.0f, x[1] = 294.0f, x[2] = 338.0f;
        return 3;
    }
    if (count >= 10) {
        x[0] = 270.0f, x[1] = 320.0f;
        return 2;
    }
    x[0] = 295.0f;
    return 1;
}

void EmblemCountDraw(int count) {
    if (count < 0) count = 0;
    if (count > 999) count = 999;
    float x[3];
    const int places = EmblemCountPlaces(count, x);
    int divisor = places == 3 ? 100 : places == 2 ? 10 : 1;
    // The divisor picks the digits from the left: 47 starts with 10 and draws 4, then with 1 and
    // draws 7.
    for (int i = 0; i < places; ++i, divisor /= 10) GetEmblemDigit(count / divisor % 10, x[i]);
}

void CreateGetEmblem() {
    kwInitCamera(&GetEmblemCamera);
    kwSetViewFromCamera(&GetEmblemCamera);
    TexArchiveLoad("eGet", &GetEmblemList);
    Task* task = TaskCreateWithWork(2, "getEmblemExec", getEmblemExec, TaskWithWork);
    GetEmblemState.task = task;
    // The motion frame is not reset here; that is left to GetEmblemEnd of the scene before.
    GetEmblemState.counter = 0;
    AwardPending = 0;
    if (task) {
        task->destructor = GetEmblemEnd;
        EmblemAwardBusy = 1;
        return;
    }
    // Without the task nothing would ever clear the busy word: the waiting
    // caller goes on at once, and the pictures go back.
    kwReleaseTextureList(&GetEmblemList);
    EmblemAwardBusy = 0;
}

void getEmblemExec(Task* task) {
    task->displayLate = GetEmblemDraw;
    task->exec = getEmblemExec;
    task->destructor = GetEmblemEnd;
    constexpr int N = GetEmblemMotionFrames;
    // The scene ends after the last count or as soon as the shown count equals the saved one. If
    // they are equal from the start, the scene ends on the first call.
    if (GetEmblemState.counter < N + 300 && EmblemCountShown != SaveBlockLive.emblemCount) {
        ++GetEmblemState.counter;
        return;
    }
    TaskFree(task);
    // With an award queued the busy word stays up and passes to the congratulation task.
    if (AwardQueue[0] > 0) CongStart();
    else EmblemAwardBusy = 0;
    ++GetEmblemState.counter;
}

// The counter sets the timetable. With a turn of 120 frames, the old count shows during the
// fade-in up to 180, the sound and the new count come at 180, the fade-out runs from 300 to 360,
// and the sparkles stop at 360.
void GetEmblemDraw(Task*) {
    constexpr int N = GetEmblemMotionFrames;
    const int c = GetEmblemState.counter;
    kwSetViewFromCamera(&GetEmblemCamera);
    // The light shines from the light point onto the emblem, in view space.
    KwVector toward = {EmblemPosition.x - GetEmblemLightPoint.x, EmblemPosition.y - GetEmblemLightPoint.y,
                       EmblemPosition.z - GetEmblemLightPoint.z};
    const float length = std::sqrt(toward.x * toward.x + toward.y * toward.y + toward.z * toward.z);
    if (length > 0.0f) toward = {toward.x / length, toward.y / length, toward.z / length};
    LightEntry light{};
    // This needs the matrix as it stands with the camera's view alone, so it comes before the
    // emblem's translation.
    kwTransformVector(&toward, &light.direction, kwGetCurrentMatrix());
    light.intensity = 1.0f;
    light.ambient = 0.5f;
    light.red = light.green = light.blue = 1.0f;
    LightSetEntry(0, &light);
    LightSelect(0);

    EmblemModelStore& emblem = EmblemModel();
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), EmblemPosition.x, EmblemPosition.y, EmblemPosition.z);
    kwSetTextureList(&GetEmblemList);
    kwDrawMotion(&emblem.motion, &emblem.node, GetEmblemState.motionFrame);
    kwPopMatrixStack();

    // Two frames with a sparkle are followed by two without: counters 0 and 1 make one, 2 and 3 do
    // not.
    if (c < N + 240 && (c & 2) == 0) {
        const Angle a = static_cast<Angle>(GetEmblemState.sparkleAngle);
        // The light point is where the sparkle is built, so it follows the sparkles.
        GetEmblemLightPoint = {12.0f * kwGetCosine(a), 0.0f, -12.0f * kwGetSine(a)};
        // The sparkle runs on a circle of radius 12 around the emblem, and each axis is shifted by
        // a random amount between -1 and 1.
        GetEmblemLightPoint.x += EmblemPosition.x + static_cast<float>(GameRand()) / 32768.0f * 2.0f - 1.0f;
        GetEmblemLightPoint.y += EmblemPosition.y + static_cast<float>(GameRand()) / 32768.0f * 2.0f - 1.0f;
        GetEmblemLightPoint.z += EmblemPosition.z + static_cast<float>(GameRand()) / 32768.0f * 2.0f - 1.0f;
        const KwVector still = {0.0f, 0.0f, 0.0f};
        if (GetEmblemSparkle) GetEmblemSparkle(&GetEmblemLightPoint, &still, 2.0f);
    }
    // Stops on the last frame, where the final key leaves the emblem facing the camera.
    if (GetEmblemState.motionFrame < static_cast<float>(N - 1)) GetEmblemState.motionFrame += 1.0f;
    // 910 of 65,536 is about 5 degrees, so one round takes some 72 drawings. The angle also moves
    // on in frames without a sparkle.
    GetEmblemState.sparkleAngle += 910;

    if (c < N + 60) {
        FadeInStep();
        EmblemCountDraw(EmblemCountShown);
        return;
    }
    if (c < N + 180) {
        // The test for equality plays the sound once, which relies on the counter passing through
        // every value.
        if (c == N + 60) SeRequest(0x8006, nullptr, 0, 0);
    } else if (c < N + 240) {
        FadeOutStep();
    }
    EmblemCountDraw(SaveBlockLive.emblemCount);
}

// Marks the saved count as shown, so the next scene starts only from a new difference, and winds
// the motion back for it.
void GetEmblemEnd(Task* task) {
    kwReleaseTextureList(&GetEmblemList);
    GetEmblemState.motionFrame = 0.0f;
    if (GetEmblemState.task == task) GetEmblemState.task = nullptr;
    GetEmblemState.counter = 0;
    EmblemCountShown = SaveBlockLive.emblemCount;
}

// ---- congratulations -----------------------------------------------------------------------------------

void CongStart() {
    // Half of 511 is 255, which lets CongDraw place the big picture by its middle at x 320.
    CongFrames[1].centreX = static_cast<std::int16_t>(CongFrames[1].width / 2);
    TexArchiveLoad("congratulations", &CongList);
    Task* task = TaskCreate(2, execCong, "execCong");
    // The memory comes back zeroed, and state 0 is what makes execCong do its first-call setup.
    auto* work = static_cast<CongWork*>(MemCalloc(1, sizeof(CongWork), CongSource, 330));
    if (!task || !work) {
        // Nothing would clear the busy word: the caller goes on at once.
        if (work) MemFree(work, CongSource, 333);
        if (task) TaskFree(task);
        kwReleaseTextureList(&CongList);
        EmblemAwardBusy = 0;
        return;
    }
    task->userData.pointer = work;
    task->destructor = CongEnd;
    CongState = {};
    CongState.task = task;
}

namespace {

CongWork* CongWorkOf(Task* task) { return static_cast<CongWork*>(task->userData.pointer); }

int CongKind() {
    const std::uint32_t index = CongState.kindIndex;
    // After the fourth kind the index is 4; the 0 returned then finds no row, so nothing is read
    // beyond the queue.
    return index < 4 ? AwardQueue[index] : 0;
}

void CongMessageOpen() {
    const CongratulationRowRecord* row = CongratulationRowOf(CongKind());
    if (!row || CongState.messageIndex >= row->count) return;
    const int message = row->messages[CongState.messageIndex];
    if (Task* window = EfMsgWnd0Create(2, FrontEndText(message), 300, TextLanguage)) {
        if (EfMsgWnd* w = EfMsgWndOf(window)) {
            w->picture.y = 240;
            w->picture.bandColour = 0;
        }
    }
    // Set even when no window could be made, so that state 2 still runs out and the sequence goes
    // on.
    CongState.timer = 300;
    // This runs for each message, so a celebrated kind with two messages starts the voice and the
    // music twice.
    if (row->celebrated) {
        MenuVoicePlay(15);
        BgmSetName("one_up.adx");
        BgmPlay();
    }
}

} // namespace

// State 1 opens a message, state 2 waits for its timer, and state 3 fades out and moves to the
// next kind. State 0 is set up and left within the first call, which goes straight on into state
// 1.
void execCong(Task* task) {
    CongWork* work = CongWorkOf(task);
    if (!work) return;
    if (work->state == 0) {
        task->displayLate = CongDraw;
        task->destructor = CongEnd;
        CongState.kindIndex = 0;
        work->state = 1;
    }
    switch (work->state) {
    case 1: {
        const CongratulationRowRecord* row = CongratulationRowOf(CongKind());
        if (!row) {
            // A kind outside the table (a broken save): nothing to show.
            work->state = 3;
            break;
        }
        CongMessageOpen();
        work->state = 2;
        break;
    }
    case 2:
        FadeInStep();
        if (--CongState.timer <= 0) {
            ++CongState.messageIndex;
            const CongratulationRowRecord* row = CongratulationRowOf(CongKind());
            // Further messages of the same kind follow without a fade; only the last one leads to
            // state 3.
            work->state = !row || CongState.messageIndex >= row->count ? 3 : 1;
        }
        break;
    case 3:
        if (FadeOutStep()) {
            ++CongState.kindIndex;
            // The queue ends at its first place that is not above 0, or after four kinds.
            if (CongState.kindIndex < 4 && AwardQueue[CongState.kindIndex] > 0) {
                CongState.bandCounter = 0;
                CongState.messageIndex = 0;
                work->state = 1;
            } else {
                TaskFree(task);
                return;
            }
        }
        break;
    default:
        break;
    }
    CongState.bandCounter += 3;
}

void CongSpriteDraw(int frame, float x, float y, float depth, float scaleX) {
    // At 16:9 the left edge works out as -320 * (1.778 / 1.333 - 1), about -107. The bars are
    // drawn again with every sprite.
    if (MenuScreenRatio() > 1.6f) {
        // Black bars over the sides of a wide window.
        const float left = -320.0f * (MenuScreenRatio() / (4.0f / 3.0f) - 1.0f);
        const KwColorVertex bars[2][4] = {
            {{left, 0.0f, 0.99985f, 0xFF000000u}, {55.0f, 0.0f, 0.99985f, 0xFF000000u},
             {left, 720.0f, 0.99985f, 0xFF000000u}, {55.0f, 720.0f, 0.99985f, 0xFF000000u}},
            {{640.0f, 0.0f, 0.99985f, 0xFF000000u}, {1280.0f, 0.0f, 0.99985f, 0xFF000000u},
             {640.0f, 720.0f, 0.99985f, 0xFF000000u}, {1280.0f, 720.0f, 0.99985f, 0xFF000000u}},
        };
        kwDrawPolygon2D(1, 4, bars[0]);
        kwDrawPolygon2D(1, 4, bars[1]);
    }
    KwSprite sprite{};
    sprite.position = {x, y, 0.0f};
    sprite.scaleX = scaleX;
    sprite.scaleY = 1.0f;
    sprite.texList = &CongList;
    sprite.anim = CongFrames;
    kwDrawSprite2D(frame, &sprite, depth, 0x20u);
}

void CongDraw(Task*) {
    const CongratulationRowRecord* row = CongratulationRowOf(CongKind());
    if (!row || !row->celebrated) return;
    // On stage 90 the pictures stay away while the first garden flag is 0; the message window is
    // not affected.
    if (StageNumber == 90 && SaveBlockLive.gardenFlags[0] == 0) return;
    const float band = static_cast<float>(CongState.bandCounter % 512);
    // Two copies of the band lie 511 apart. When the counter wraps, the first has come to 511 -
    // 441 = 70, just where the second one stands at 0, so the band seems to run on without a jump.
    CongSpriteDraw(0, band - 441.0f, 120.0f, -200.0f, 1.1f);
    CongSpriteDraw(0, band + 70.0f, 120.0f, -200.0f, 1.1f);
    // 511 texels at a scale of 1.26 are about 644 wide, enough to cover the 640 of the screen.
    CongSpriteDraw(1, 320.0f, 0.0f, -100.0f, 1.26f);
}

// The busy word drops here and not in execCong, so it also clears when the task is ended from
// elsewhere.
void CongEnd(Task* task) {
    kwReleaseTextureList(&CongList);
    if (task->userData.pointer) MemFree(task->userData.pointer, CongSource, 420);
    task->userData.pointer = nullptr;
    if (CongState.task == task) CongState.task = nullptr;
    EmblemAwardBusy = 0;
}
