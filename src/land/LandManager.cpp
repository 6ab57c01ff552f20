// The land manager: the current land table, its culling and drawing per screen,
// its animated entries, the block map and the working buffers of the land code.
#include "src/land/Land.h"
#include "platform/runix/base/ByteOrder.h"

#include "graphics/kw/KwBasicModel.h"
#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwRenderer.h"
#include "src/Camera/Camera.h"
#include "src/Kwutil/KwScreen.h"
#include "src/Kwutil/KwMotion.h"
#include "src/file_ctl/FileCtl.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/task/Task.h"
#include "src/texture/TexArchive.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {
// A fixed name that goes with hand-written line numbers to the MemAlloc, MemCalloc and MemFree
// calls here, so the labels stay the same when lines in this file move.
constexpr const char* LandSourceFile = "..\\..\\src\\land.c";
// The library's land draw flags, set in its draw-control word while land draws.
constexpr std::uint32_t LandDrawControlBits = 0x2400u;
}

// Set by LandManagerInit and cleared by LandStateReset. Null means no land: culling, drawing and
// the static half of the collision gathering return early on it. The table itself is not freed
// here.
LandTable* LandCurrentTable = nullptr;
Task* LandManagerTask = nullptr;
TaskWork* LandManagerWork = nullptr;
std::uint32_t LandDrawSwitch = 1;
std::uint32_t LandCollisionSwitch = 1;
// LandStateReset leaves this alone, which lets LandManagerInitLit set it before LandManagerInit
// runs its reset.
std::uint32_t LandPointLighting = 0;
// Reach of LandNearSetup around its first point. A second point uses a fixed 400 instead.
float LandGatherRange = 400.0f;
// One mask per screen, combined in LandCull with the bits of the map cell under the camera. All
// ones hides nothing.
std::uint32_t LandBlockMask[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
std::uint32_t LandVisibleBlocks[2] = {0, 0};
LandBlockMap LandBlocks = {};

// Pointers into the entries of the current table, rewritten by each LandCull, so they hold only
// while that table stays in place.
LandEntry** LandVisibleList = nullptr;
std::int16_t LandVisibleCount = 0;
// The two near lists hold copies of the entries made by LandNearSetup, not pointers, so later
// changes to the source entries show only after the next LandNearSetup.
DynamicLandEntry* LandNearDynamic = nullptr;
std::int16_t LandNearDynamicCount = 0;
LandEntry* LandNearStatic = nullptr;
std::int16_t LandNearStaticCount = 0;
// One shared list that both LandNearSetup and LandGatherNear start again from zero. A caller must
// finish with it before anything gathers again.
LandCandidate* LandCandidates = nullptr;
std::int16_t LandCandidateCountValue = 0;
DynamicLandEntry* DynamicLandList = nullptr;
std::int16_t DynamicLandCount = 0;
MovableLandSlot* MovableLandSlots = nullptr;
// One byte per slot of MovableLandSlots, which is why the clears pass the slot count straight to
// memset as a byte count.
std::uint8_t* MovableLandInUse = nullptr;

// ---- Buffers ------------------------------------------------------------------

namespace {
template <class T>
void LandBufferAllocOne(T*& buffer, int count, int line) {
    // A buffer that already exists is kept, so a repeated call does not leak it. A failed
    // allocation leaves the pointer null, and the users of these buffers test for that.
    if (!buffer) buffer = static_cast<T*>(MemCalloc(static_cast<std::size_t>(count), sizeof(T), LandSourceFile, line));
}
template <class T>
void LandBufferFreeOne(T*& buffer, int line) {
    if (buffer) MemFree(buffer, LandSourceFile, line);
    buffer = nullptr;
}
} // namespace

// Ends with LandStateReset, so calling it while a manager runs also forgets the current table and
// task, even when no buffer had to be allocated.
void LandBuffersAlloc() {
    LandBufferAllocOne(LandNearDynamic, LandNearMax, 101);
    LandBufferAllocOne(LandNearStatic, LandNearMax, 102);
    LandBufferAllocOne(LandCandidates, LandCandidateMax, 103);
    LandBufferAllocOne(DynamicLandList, DynamicLandMax, 104);
    LandBufferAllocOne(LandVisibleList, LandVisibleMax, 105);
    LandBufferAllocOne(MovableLandSlots, MovableLandSlotCount, 106);
    LandBufferAllocOne(MovableLandInUse, MovableLandSlotCount, 107);
    LandStateReset();
}

void LandBuffersFree() {
    LandBufferFreeOne(LandNearDynamic, 111);
    LandBufferFreeOne(LandNearStatic, 112);
    LandBufferFreeOne(LandCandidates, 113);
    LandBufferFreeOne(DynamicLandList, 114);
    LandBufferFreeOne(LandVisibleList, 115);
    LandBufferFreeOne(MovableLandSlots, 116);
    LandBufferFreeOne(MovableLandInUse, 117);
    // The counts fall together with the pointers, so a loop over one of the lists has nothing to
    // step through after the buffers are gone.
    LandNearDynamicCount = LandNearStaticCount = LandCandidateCountValue = 0;
    DynamicLandCount = LandVisibleCount = 0;
}

void LandStateReset() {
    LandDrawSwitch = 1;
    LandCollisionSwitch = 1;
    DynamicLandCount = 0;
    LandCandidateCountValue = 0;
    LandVisibleCount = 0;
    LandNearDynamicCount = 0;
    LandNearStaticCount = 0;
    LandCurrentTable = nullptr;
    LandManagerTask = nullptr;
    LandManagerWork = nullptr;
    // Only marks the block map as absent. Its pixels and palette stay allocated until
    // LandBlockMapFree, which goes by the pointers and so still frees them after this reset.
    LandBlocks.present = 0;
    LandBlockMask[0] = LandBlockMask[1] = 0xFFFFFFFFu;
    LandVisibleBlocks[0] = LandVisibleBlocks[1] = 0;
}

// ---- Manager task ---------------------------------------------------------------

std::int32_t LandManagerInit(LandTable* table) {
    // The old manager is freed before the shared state changes, since LandManagerDestructor works
    // on whatever table is current when it runs.
    if (LandManagerTask) TaskFree(LandManagerTask);
    Task* task = TaskCreate(1, LandManager, "LandManager");
    if (!task) return 0;
    TaskWork* work = TaskAllocData1();
    if (!work) {
        TaskFree(task);
        return 0;
    }
    task->work = work;
    // Must come before the assignments below: the reset sets LandManagerTask, LandManagerWork and
    // LandCurrentTable to null and would wipe them.
    LandStateReset();
    LandManagerTask = task;
    LandManagerWork = work;
    if (MovableLandInUse) std::memset(MovableLandInUse, 0, MovableLandSlotCount);
    LandGatherRange = 400.0f;
    task->display = LandManagerDisplay;
    task->displaySorted = LandManagerDisplaySorted;
    task->destructor = LandManagerDestructor;

    LandCurrentTable = table;
    // A null table still gives a running manager and a result of 1, with land drawing and static
    // land collision switched off.
    if (!table) {
        LandDrawSwitch = 0;
        LandCollisionSwitch = 0;
        return 1;
    }
    if (table->textureArchive) {
        // Only the first user loads the archive. The count on the table lets later managers share
        // it, and LandManagerDestructor releases the textures when the count is back at zero.
        if (table->textureLoadCount == 0) TexArchiveLoad(table->textureArchive, table->texList);
        ++table->textureLoadCount;
    }
    return 1;
}

std::int32_t LandManagerInitLit(LandTable* table) {
    LandPointLighting = 1;
    return LandManagerInit(table);
}

std::int32_t LandManagerKill() {
    if (!LandManagerTask) return 0;
    TaskFree(LandManagerTask);
    return 1;
}

void LandManager(Task* task) {
    TaskWork* work = task->work;
    if (!work) return;
    // Mode 1 lasts for one call: it turns into 0 here and the animation below already runs in the
    // same update. Any other non-zero mode holds the frames still.
    if (work->mode == 1) work->mode = 0;
    if (work->mode != 0 || !LandDrawSwitch) return;
    const LandTable* table = LandCurrentTable;
    if (!table || !table->animEntries) return;
    for (int i = 0; i < table->animCount; ++i) {
        LandAnimEntry& anim = table->animEntries[i];
        anim.frame += anim.speed;
        // Wraps before the end is reached. With endFrame 60 and speed 1 the limit is 58, so frame
        // 57 is kept and 58 becomes 0. The negated comparison also sends a frame that is not a
        // number back to 0.
        if (!(anim.frame < anim.endFrame - anim.speed - 1.0f)) anim.frame = 0.0f;
    }
}

namespace {
// Bit 0 of DisplayHide hides screen 0 and bit 1 hides screen 1.
bool LandScreenSkipped() {
    const int screen = ::CameraCurrentScreen;
    return (screen == 0 && (DisplayHide & 1)) || (screen == 1 && (DisplayHide & 2));
}
} // namespace

void LandManagerDisplay(Task*) {
    if (LandScreenSkipped()) return;
    SaveConstantAttrMasks();
    if (LandDrawSwitch) {
        // LandDrawVisible draws the list that LandCull builds for this screen, so the cull has to
        // come first.
        LandCull(::CameraCurrentScreen);
        LandDrawVisible();
        LandDrawAnimated();
    }
    RestoreConstantAttrMasks();
}

// With point lighting on, the visible land is drawn here as well as in LandManagerDisplay. It does
// not cull again but uses the list of the last LandCull, so it has to follow the display of the
// same screen.
void LandManagerDisplaySorted(Task*) {
    if (LandScreenSkipped()) return;
    SaveConstantAttrMasks();
    if (LandDrawSwitch && LandPointLighting) LandDrawVisible();
    RestoreConstantAttrMasks();
}

void LandManagerDestructor(Task* task) {
    // Read before LandStateReset below sets the pointer to null, or the texture count could not be
    // lowered.
    LandTable* table = LandCurrentTable;
    if (table && table->textureArchive && table->textureLoadCount != 0) {
        if (--table->textureLoadCount == 0 && table->texList) TexListRelease(table->texList);
    }
    // Only the manager that is current owns the shared state.
    if (task == LandManagerTask || !LandManagerTask) {
        LandStateReset();
        LandBlockMapFree();
        DynamicLandCount = 0;
        if (MovableLandInUse) std::memset(MovableLandInUse, 0, MovableLandSlotCount);
    }
}

// ---- Culling and drawing ----------------------------------------------------------

void LandCull(int screen) {
    LandVisibleCount = 0;
    const LandTable* table = LandCurrentTable;
    if (!table || !table->entries || !LandVisibleList) return;
    // A screen number outside 0 and 1 is treated as screen 0, since it indexes the two-element
    // mask, camera and visible-block arrays.
    if (screen < 0 || screen > 1) screen = 0;
    const float d = table->drawDistance;
    const std::uint32_t mask = LandBlockMask[screen];
    // The screen's camera; a screen without one looks from the origin down -z.
    const CameraView* camera = CameraViews[screen];
    const KwVector cameraPos = camera ? camera->pos : KwVector{0.0f, 0.0f, 0.0f};

    KwMatrix turn = kwIdentityMatrix();
    if (camera) {
        kwRotateMatrixY(&turn, static_cast<Angle>(camera->ang[1]));
        kwRotateMatrixX(&turn, static_cast<Angle>(camera->ang[0]));
    }
    // The view is approximated by a sphere centred half the draw distance ahead of the camera.
    // With a draw distance of 1000 the centre lies 500 ahead and the radius is 500, so the sphere
    // runs from the camera to 1000 in front of it.
    const KwVector ahead = {0.0f, 0.0f, -d * 0.5f};
    KwVector offset;
    kwTransformPoint(&turn, &offset, &ahead, 0);
    const KwVector centre = {cameraPos.x + offset.x, cameraPos.y + offset.y, cameraPos.z + offset.z};

    // Without a map the look-up gives all ones, and outside the map it gives the mask back, so in
    // both cases the result is just the mask. Inside, a cell whose colour has no bits gives 0 and
    // leaves only the entries with blockBits 0.
    const std::uint32_t visible = mask & LandBlockLookup(mask, cameraPos.x, cameraPos.z);
    LandVisibleBlocks[screen] = visible;

    const float farClip = kwViewLimits().farClip;
    // A negative visibleCount makes the whole table drawable. Otherwise only the first
    // visibleCount entries are drawn, and LandNearSetup takes its static collision entries from
    // that index on.
    const int n = table->visibleCount < 0 ? table->entryCount : table->visibleCount;
    for (int i = 0; i < n && i < table->entryCount; ++i) {
        LandEntry& entry = table->entries[i];
        if (entry.blockBits != 0 && (entry.blockBits & visible) == 0) continue;
        if (!(entry.flags & LandFlagDrawn)) continue;
        // The radius of the entry is added so that a piece is kept as soon as its own sphere
        // touches the view sphere. Far pieces use the far clip distance in place of half the draw
        // distance, around the same centre.
        const float r = entry.radius + ((entry.flags & LandFlagFar) ? farClip : d * 0.5f);
        const float dx = centre.x - entry.centre.x;
        const float dy = centre.y - entry.centre.y;
        const float dz = centre.z - entry.centre.z;
        if (dx * dx + dy * dy + dz * dz > r * r) continue;
        // A full list ends the cull, so table order decides which pieces are kept.
        if (LandVisibleCount >= LandVisibleMax) break;
        LandVisibleList[LandVisibleCount++] = &entry;
    }
}

namespace {
// One entry's root model at the current matrix: basic models as they are,
// other land models as GC-format models when lit by point lights, else as
// chunk models.
void LandDrawModel(KwObject* root, bool pointLit) {
    // The form is tested first because the two other casts rely on the lighting mode alone to tell
    // which kind of model this is.
    if (root->form == KwModelForm::Basic) kwDrawBasicModel(static_cast<KwBasicModel*>(root->model));
    else if (pointLit) kwDrawGcModel(static_cast<KwGcModel*>(root->model));
    else kwDrawChunkModel(static_cast<KwModel*>(root->model));
}
} // namespace

void LandDrawVisible() {
    const LandTable* table = LandCurrentTable;
    if (!table || !LandVisibleList) return;
    kwPushMatrixStack();
    KwMatrix base;
    // Each entry starts again from this copy. Without it the translations and rotations of the
    // entries would pile up on one another.
    kwCopyCurrentMatrix(&base);
    LightSelect(2);
    kwSetTextureList(table->texList);
    SetDrawControlFlags(LandDrawControlBits);
    // While fog changes are locked (fog suspended for the whole game) the
    // entries without fog leave it alone.
    const KwFogSettings& fog = kwFogSettings();
    const bool fogHeld = fog.lock != 0;
    for (int i = 0; i < LandVisibleCount; ++i) {
        const LandEntry& entry = *LandVisibleList[i];
        KwObject* root = entry.object;
        if (!root) continue;
        *kwGetCurrentMatrix() = base;
        kwTranslateCurrentMatrixByVector(&root->position);
        // Only the position and angles of the root are applied here, not its scale, and only the
        // model of the root itself is drawn, not its children.
        kwRotateMatrixZYX(root->angles[2], root->angles[1], root->angles[0], nullptr);
        const bool noFog = (entry.flags & LandFlagNoFog) && !fogHeld;
        if (noFog) {
            kwSetFog(0, fog.nearZ, fog.farZ, fog.colour);
        }
        if (LandPointLighting) {
            const bool points = !(entry.flags & LandFlagNoPointLight);
            if (points) {
                // Picks the lights for the sphere around this entry before applying them.
                // PointLightEnd after the draw closes them again, so they do not carry over to the
                // next entry.
                PointLightPick(&entry.centre, entry.radius);
                const KwAngles angles = {root->angles[0], root->angles[1], root->angles[2]};
                PointLightApply(&root->position, &angles);
            }
            // Point-lit land pieces are console-format models, or basic models.
            LandDrawModel(root, true);
            if (points) PointLightEnd();
        } else {
            LandDrawModel(root, false);
        }
        if (noFog) kwRefreshFog();
    }
    kwPopMatrixStack();
    ClearDrawControlFlags(LandDrawControlBits);
}

void LandDrawAnimated() {
    const LandTable* table = LandCurrentTable;
    if (!table || !table->animEntries || table->animCount <= 0) return;
    kwSetTextureList(table->texList);
    SetDrawControlFlags(LandDrawControlBits);
    for (int i = 0; i < table->animCount; ++i) {
        const LandAnimEntry& anim = table->animEntries[i];
        if (!anim.object) continue;
        // Posed by its motion at the entry's frame, each node's chunk model
        // drawn at the current (camera) matrix.
        kwCurrentMotionContext = kwMainMotionContext();
        kwPrepareMotion(anim.motion, anim.frame);
        kwCurrentModelDraw = kwDrawChunkModelCallback;
        kwDrawMotionObjectTree(anim.object);
    }
    ClearDrawControlFlags(LandDrawControlBits);
}

LandTable* LandTableLookup(int stage) {
    char name[32];
    // Stage 3 gives "objLandTable0003". The longest int adds 11 characters to the 12 of the
    // prefix, so the name fits the buffer.
    std::snprintf(name, sizeof name, "objLandTable%04d", stage);
    return DataDllLookupLandTable(name);
}

// ---- Block map --------------------------------------------------------------------
// A Windows bitmap (40-byte information header, little-endian) with 1, 4 or 8 bits
// per pixel. Every field is checked against the file; pixel rows are read with
// their standard padding to four bytes and kept in the file's row order.

namespace {

std::int32_t LandBlockMapRefuse(const char* why) {
    RuntimeDiagnostic("block map refused: %s", why);
    return 0;
}
} // namespace

std::int32_t LandBlockMapFromImage(const std::uint8_t* image, std::size_t size, const LandColourRow* colours,
                                   int rowCount, const KwVector* origin, const KwVector* cellSize) {
    // 54 bytes are the 14-byte file header plus the 40-byte information header, which covers the
    // fields read below. The checks come before the old map is freed, so a refused image leaves
    // that map in use.
    if (!image || size < 54) return LandBlockMapRefuse("shorter than its headers");
    if (image[0] != 'B' || image[1] != 'M') return LandBlockMapRefuse("not a bitmap");
    const std::uint32_t pixelOffset = ReadLe32(image + 10);
    const std::uint32_t infoSize = ReadLe32(image + 14);
    const std::int32_t width = static_cast<std::int32_t>(ReadLe32(image + 18));
    const std::int32_t rawHeight = static_cast<std::int32_t>(ReadLe32(image + 22));
    const std::uint16_t bits = ReadLe16(image + 28);
    const std::uint32_t compression = ReadLe32(image + 30);
    const std::uint32_t coloursUsed = ReadLe32(image + 46);
    if (infoSize < 40) return LandBlockMapRefuse("information header too small");
    if (bits != 1 && bits != 4 && bits != 8) return LandBlockMapRefuse("bits per pixel not 1, 4 or 8");
    if (compression != 0) return LandBlockMapRefuse("compressed pixels");
    if (width <= 0 || width > 65536 || rawHeight == 0 || rawHeight < -65536 || rawHeight > 65536)
        return LandBlockMapRefuse("bad size");
    // Only the magnitude is kept. The limits above also make sure that the negation cannot
    // overflow.
    const std::int32_t height = rawHeight < 0 ? -rawHeight : rawHeight;
    const std::uint32_t maxColours = 1u << bits;
    if (coloursUsed > maxColours) return LandBlockMapRefuse("more colours than the depth allows");
    // A count of 0 stands for the full palette of the depth, so 16 colours at 4 bits per pixel.
    const std::uint32_t paletteCount = coloursUsed ? coloursUsed : maxColours;
    const std::uint64_t paletteEnd = 14ull + infoSize + paletteCount * 4ull;
    // Rows are padded to 32 bits. A width of 10 at 4 bits is 40 bits, which becomes 2 words or 8
    // bytes.
    const std::uint64_t stride = ((static_cast<std::uint64_t>(width) * bits + 31) / 32) * 4;
    const std::uint64_t pixelBytes = stride * static_cast<std::uint64_t>(height);
    if (paletteEnd > size || paletteEnd > pixelOffset) return LandBlockMapRefuse("palette outside the file");
    // The first test keeps size - pixelOffset from wrapping around, so the order of the two
    // matters.
    if (pixelOffset > size || pixelBytes > size - pixelOffset) return LandBlockMapRefuse("pixels outside the file");

    // From here on the old map is gone, so a failed allocation below leaves no map at all.
    LandBlockMapFree();
    auto* pixels = static_cast<std::uint8_t*>(MemAlloc(pixelBytes, LandSourceFile, 301));
    if (!pixels) return 0;
    std::memcpy(pixels, image + pixelOffset, pixelBytes);
    // Two words per colour: the colour itself, then the block bits that LandBlockLookup returns.
    auto* palette = static_cast<std::uint32_t*>(MemCalloc(paletteCount, 8, LandSourceFile, 302));
    if (!palette) {
        MemFree(pixels, LandSourceFile, 303);
        return 0;
    }
    const std::uint8_t* colourBytes = image + 14 + infoSize;
    for (std::uint32_t i = 0; i < paletteCount; ++i) {
        const std::uint8_t* c = colourBytes + i * 4;
        // Palette bytes are stored blue, green, red, so bytes 10 20 30 in hex give 0x302010. The
        // fourth byte is ignored.
        const std::uint32_t key = c[0] + c[1] * 256u + c[2] * 65536u;
        palette[i * 2] = key;
        palette[i * 2 + 1] = 0;
        if (!colours) continue;
        const std::uint32_t rows = rowCount > 0 ? static_cast<std::uint32_t>(rowCount) : 0u;
        // The first row with the same colour wins, and no more rows are looked at than the palette
        // has colours. A colour without a row keeps block bits 0.
        for (std::uint32_t row = 0; row < paletteCount && row < rows; ++row) {
            if ((colours[row].colour & 0xFFFFFFu) == key) {
                palette[i * 2] = colours[row].colour;
                palette[i * 2 + 1] = colours[row].blockBits;
                break;
            }
        }
    }
    LandBlocks.pixels = pixels;
    LandBlocks.palette = palette;
    LandBlocks.bitsPerPixel = bits;
    LandBlocks.width = width;
    LandBlocks.height = height;
    LandBlocks.stride = static_cast<std::int32_t>(stride);
    LandBlocks.paletteCount = static_cast<std::int32_t>(paletteCount);
    LandBlocks.originX = origin ? origin->x : 0.0f;
    LandBlocks.originZ = origin ? origin->z : 0.0f;
    LandBlocks.cellX = cellSize ? cellSize->x : 1.0f;
    LandBlocks.cellZ = cellSize ? cellSize->z : 1.0f;
    LandBlocks.present = 1;
    return 1;
}

std::int32_t LandBlockMapLoad(const char* fileName, const LandColourRow* colours, int rowCount,
                              const KwVector* origin, const KwVector* cellSize) {
    if (!fileName) return 0;
    const char* dot = std::strrchr(fileName, '.');
    if (!dot) return LandBlockMapRefuse("name without an extension");
    // The map is read into a buffer of its own: the shared staging area belongs to the loaders.
    constexpr std::size_t capacity = 1u << 20;
    std::vector<std::uint8_t> buffer(capacity);
    // A packed copy is tried first, so for "map.bmp" the name is "map.prs". The plain file is read
    // only when that fails or comes back empty.
    std::string packed(fileName, static_cast<std::size_t>(dot - fileName));
    packed += ".prs";
    std::size_t size = 0;
    if (PrsLoadTo(packed.c_str(), buffer.data(), capacity, &size) != 0 || size == 0) {
        if (FileRead(fileName, buffer.data(), capacity, &size) != 0) size = 0;
    }
    if (size == 0) return 0;
    return LandBlockMapFromImage(buffer.data(), size, colours, rowCount, origin, cellSize);
}

void LandBlockMapFree() {
    if (LandBlocks.pixels) MemFree(LandBlocks.pixels, LandSourceFile, 401);
    if (LandBlocks.palette) MemFree(LandBlocks.palette, LandSourceFile, 402);
    LandBlocks.pixels = nullptr;
    LandBlocks.palette = nullptr;
    LandBlocks.present = 0;
}

std::uint32_t LandBlockLookup(std::uint32_t fallback, float x, float z) {
    // Without a map all blocks count as visible, whatever the fallback. The fallback is for points
    // outside the map and for maps that cannot be used.
    if (!LandBlocks.present) return 0xFFFFFFFFu;
    if (!LandBlocks.pixels || !LandBlocks.palette || LandBlocks.cellX == 0.0f || LandBlocks.cellZ == 0.0f)
        return fallback;
    const float u = (x - LandBlocks.originX) / LandBlocks.cellX;
    // Rows advance as z falls, so row 0 begins at originZ and the next row lies one cell towards
    // negative z.
    const float v = (z - LandBlocks.originZ) / -LandBlocks.cellZ;
    // Written as negated range tests so that a coordinate that is not a number also ends in the
    // fallback and is never converted to an index.
    if (!(u >= 0.0f && u < static_cast<float>(LandBlocks.width))) return fallback;
    if (!(v >= 0.0f && v < static_cast<float>(LandBlocks.height))) return fallback;
    const int column = static_cast<int>(u);
    const int row = static_cast<int>(v);
    if (column >= LandBlocks.width || row >= LandBlocks.height) return fallback;
    const std::uint8_t byte =
        LandBlocks.pixels[static_cast<std::size_t>(row) * LandBlocks.stride + column * LandBlocks.bitsPerPixel / 8];
    int index;
    switch (LandBlocks.bitsPerPixel) {
    case 8: index = byte; break;
    // The left pixel sits in the high half of the byte. At 4 bits column 5 is in byte 2, low half;
    // at 1 bit column 10 is in byte 1, shifted down by 5.
    case 4: index = (column & 1) ? (byte & 0x0F) : (byte >> 4); break;
    default: index = (byte >> (7 - column % 8)) & 1; break;
    }
    if (index >= LandBlocks.paletteCount) return fallback;
    return LandBlocks.palette[index * 2 + 1];
}
