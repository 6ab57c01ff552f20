#pragma once
// The cut scenes' files as the player holds them: native records decoded field
// by field from the console images the event folder keeps (never used in
// place), each in a block freed with the event (EventRelease).
//
// Scene file "e%04d.prs" (expanded into the scene buffer, console base
// 0x8125FE60): a head of 11 words, the scenes, their entries and everything
// they hang from, with console addresses of that buffer. Motion file
// "e%04dmotion.bin": a directory of (offset, node count) pairs from byte 8,
// ended by an offset of 0, and the motions with offsets from the file's start;
// scenes and entries name motions by directory number (1 = the first, 0 =
// none). Texture-list file "e%04dtexlist.prs": offsets within the block.
// Timeline "e%04d_*.prs": one block of 239,616 bytes.
#include "graphics/kw/KwObject.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct KwGcModelBlock;

// Console bases of the buffers the images were expanded into.
constexpr std::uint32_t EventSceneBufferBase = 0x8125FE60u;

// The Part's buffers bound what a file may hold.
constexpr std::size_t EventTimelineBufferSize = 393216;
constexpr std::size_t EventSceneBufferSize = 3997696;
constexpr std::size_t EventTexListBlockSize = 12288;
constexpr std::size_t EventReadBufferSize = 2097152;

constexpr int EventSceneLayerCount = 5;
constexpr int EventMirrorPlaneLimit = 32;
constexpr int EventAfterimageLimit = 64;
constexpr int EventUpgradeSlots = 31;
constexpr int EventUpgradeGroups = 3;
constexpr int EventAttachmentCount = 18;

// A motion named by directory number, bound to the directory's motion.
struct EventMotionRef {
    std::uint32_t number;  // 0: none
    KwMotion* motion;
};

struct EventSceneEntry {
    KwObject* object;             // chunk models
    EventMotionRef motion;
    EventMotionRef shapeMotion;
    KwObject* gcObject;           // console-format models
    KwObject* shadeObject;        // the shade caster
    std::uint32_t texCoordAnim;   // the texture-coordinate animation word, as stored
    float position[3];
    std::uint32_t flags;
    std::int32_t layer;           // 0..4
};

struct EventMotionPair {
    EventMotionRef body;
    EventMotionRef shape;
};

struct EventMotionSequence {
    KwObject* object;
    EventMotionPair* pairs;
    std::int32_t pairCount;
    std::int32_t loop;
};

struct EventScene {
    EventSceneEntry* entries;
    std::int32_t entryCount;
    EventMotionRef* cameraMotions;
    std::int32_t cameraMotionCount;
    EventMotionRef* locatorMotions;
    std::int32_t locatorMotionCount;
    EventMotionSequence* sequence;  // or null
    std::int32_t frameCount;
};

struct EventMirrorSet {
    std::int32_t planeCount;  // 0..32
    std::int32_t strength[EventMirrorPlaneLimit];
    float (*planes)[12];      // four corners x, y, z per plane
};

struct EventAttachment {
    KwObject* owner;
    KwObject* nodeA;
    KwObject* modelA;
    KwObject* nodeB;
    KwObject* modelB;
};

// A 16-bit word inside a decoded polygon chunk list: the texture animation
// writes the live list the drawing reads.
struct EventListWord {
    std::uint16_t* list;
    std::uint32_t index;
};

struct EventUvRef {
    EventListWord pair;  // the first of two u16
    std::uint16_t a;
    std::uint16_t b;
};

struct EventTexRef {
    std::uint32_t texture;
    EventListWord field;
    std::int32_t uvCount;
    EventUvRef* uvs;
};

struct EventTexGroup {
    KwObject* object;
    std::int32_t refCount;
    EventTexRef** refs;
};

struct EventTexAnim {
    std::uint32_t baseTexture;
    std::uint32_t period;
};

struct EventTexAnimTable {
    EventTexGroup* groups;
    std::int32_t groupCount;
    EventTexAnim* anims;
    std::int32_t animCount;
};

struct EventSceneFile {
    EventScene* scenes;
    KwTexList* texList;               // the texture-list file's list once loaded
    std::int32_t lastScene;           // scenes 0 .. lastScene
    std::uint32_t texSizeCount;
    std::uint16_t (*texSizes)[2];     // width, height per texture of the file's own list
    EventMirrorSet* mirror;           // or null
    std::int32_t afterimageCount;
    KwObject* afterimages[EventAfterimageLimit];
    KwObject* upgrades[EventUpgradeGroups * EventUpgradeSlots];  // null: none
    KwObject* deformer;               // or null
    EventAttachment* attachments;     // 18, or null
    EventTexAnimTable* texAnim;       // or null
    std::int32_t shadeSwitch;
};

// A decoded scene file: the records in one block of the game allocator and
// the console-format models' blocks.
struct EventSceneData {
    EventSceneFile* file = nullptr;
    void* block = nullptr;
    std::vector<std::unique_ptr<KwGcModelBlock>> gcModels;
    EventSceneData();
    ~EventSceneData();
    EventSceneData(const EventSceneData&) = delete;
    EventSceneData& operator=(const EventSceneData&) = delete;
    void Free();
};

// Decodes an expanded scene file of `size` bytes (at most the scene buffer).
// False, with one diagnostic naming `file` and the fault, when any record,
// address, count or end marker does not fit.
bool EventSceneFileDecode(const std::uint8_t* data, std::size_t size, EventSceneData* out, const char* file);

// The motion file's directory: motions[k - 1] is motion k.
struct EventMotionDirectory {
    std::vector<KwMotion*> motions;
    void* block = nullptr;
    EventMotionDirectory() = default;
    ~EventMotionDirectory() { Free(); }
    EventMotionDirectory(const EventMotionDirectory&) = delete;
    EventMotionDirectory& operator=(const EventMotionDirectory&) = delete;
    void Free();
};

// False (one diagnostic) for a directory without its end inside the file, an
// offset outside it or a motion that does not decode.
bool EventMotionFileDecode(const std::uint8_t* data, std::size_t size, EventMotionDirectory* out, const char* file);

// Binds every motion number of the scenes (entries' two, camera and locator
// lists, the sequences' pairs) to its motion. False (one diagnostic) for a
// number beyond the directory.
bool EventMotionsBind(EventSceneFile* scene, const EventMotionDirectory& directory, const char* file);

// The plane drawn over one movie, "ruskoPlain.prs" (expanded into its own
// buffer, console base 0x8162FE60): a head of four addresses, its texture
// list {entries, count} of 12-byte entries {name, attributes, 0}, its object
// tree, the tree's body motion and the camera motion that views it.
constexpr std::uint32_t EventPlaneBufferBase = 0x8162FE60u;
constexpr std::size_t EventPlaneBufferSize = 1572864;
struct EventPlaneData {
    KwObject* tree = nullptr;
    KwMotion* body = nullptr;    // or null
    KwMotion* camera = nullptr;  // or null
    KwTexList list{};
    std::vector<KwTexName> entries;
    std::vector<std::string> names;
    void* block = nullptr;
    std::vector<std::unique_ptr<KwGcModelBlock>> gcModels;
    EventPlaneData();
    ~EventPlaneData();
    EventPlaneData(const EventPlaneData&) = delete;
    EventPlaneData& operator=(const EventPlaneData&) = delete;
    void Free();
};
// False (one diagnostic naming `file`) for a head, list, name, tree or motion
// that does not fit the image; a plane without a tree is refused too.
bool EventPlaneFileDecode(const std::uint8_t* data, std::size_t size, EventPlaneData* out, const char* file);

// The texture-list file: names and attributes; the slots are filled when the
// textures load.
struct EventTexListFile {
    KwTexList list{};
    std::vector<KwTexName> entries;
    std::vector<std::string> names;
};
bool EventTexListFileDecode(const std::uint8_t* data, std::size_t size, EventTexListFile* out, const char* file);

// The timeline block, every section decoded into native keys (the bytes the
// interpreter never reads are dropped).
constexpr std::size_t EventTimelineBytes = 239616;
constexpr int EventSubtitleKeyCount = 256;
constexpr int EventSoundCueCount = 512;

struct EventSubtitleKey {
    std::int32_t frame;  // -1: the title line
    std::int32_t value;
};

struct EventSoundCue {
    std::int32_t frame;
    std::int8_t effect;     // negative: none
    std::int8_t staffRoll;  // negative: none
    std::int16_t voice;     // negative: none
    char music[16];
    char jingle[16];
    std::uint32_t reserved[8];
};

constexpr int EventScreenKeyCount = 64;
constexpr int EventParticleKeyCount = 2048;
constexpr int EventLightTrackCount = 4;
constexpr int EventLightKeyCount = 256;
constexpr int EventAfterimageKeyCount = 64;
constexpr int EventModelEffectKeyCount = 64;
constexpr int EventMovieKeyCount = 64;
constexpr int EventMovieNameBytes = 32;

struct EventScreenKey {
    std::int32_t frame;
    std::uint8_t kind;
    std::int32_t value;
    std::uint16_t fadeOut;
    std::int16_t texture;
    std::int32_t duration;
    std::int16_t x, y;
    float scaleX, scaleY;
};

struct EventParticleKey {
    std::int32_t frame;
    std::uint8_t kind;
    std::int8_t locator;
    float size;
    float vector[3];  // words at 12, 16, 20
};

// The ten floats of a light key: direction, colour, intensity, ambient.
struct EventLightRecord {
    float direction[3];
    float colour[3];
    float intensity;
    float ambient[3];
};

struct EventLightKey {
    std::int32_t frame;
    std::int32_t mode;  // 1 set, 2 blend
    EventLightRecord light;
};

struct EventAfterimageKey {
    std::int32_t frame;
    std::int32_t length;
    std::int8_t slots[6];  // negative: none
    std::int32_t lifetime;
};

struct EventModelEffectKey {
    float position[3];
    float vector[3];
    std::int16_t angleX, angleY;  // degrees
    std::int32_t frame;
    std::uint32_t words[7];       // the words at 36 .. 60, handed to the effect
};

struct EventMovieKey {
    std::int32_t frame;
    std::int16_t x, y;
    std::int32_t depth;
    std::uint8_t kind;
    std::uint8_t texture;
    char name[EventMovieNameBytes + 1];  // always terminated
};

struct EventTimeline {
    std::array<EventSubtitleKey, EventSubtitleKeyCount> subtitles{};
    std::array<EventSoundCue, EventSoundCueCount> cues{};
    std::array<EventScreenKey, EventScreenKeyCount> screens{};
    std::vector<EventParticleKey> particles;                      // 2,048
    std::vector<EventLightKey> lights;                            // 4 tracks of 256
    std::array<EventAfterimageKey, EventAfterimageKeyCount> afterimages{};
    std::array<EventModelEffectKey, EventModelEffectKeyCount> modelEffects{};
    std::array<EventMovieKey, EventMovieKeyCount> movies{};
};

// False (one diagnostic) when the block is shorter than 239,616 bytes.
bool EventTimelineDecode(const std::uint8_t* data, std::size_t size, EventTimeline* out, const char* file);
// A cue holding nothing: effect, staff roll and voice negative, both names empty.
bool EventCueEmpty(const EventSoundCue& cue);
// The voice merge: the text timeline's voices are dropped (a cue left empty is
// freed) and the voice timeline's voices are copied with their frames into the
// first free cues (cue 0 when none is free).
void EventVoiceCuesMerge(EventTimeline* text, const EventTimeline& voice);
