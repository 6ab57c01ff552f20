// Texture-memory entries, surface records, palette banks and the texture
// conversion target.
#include "graphics/kw/KwTexTable.h"

#include "graphics/kw/KwDrawState.h"
#include "graphics/rendercore/RenderDevice.h"
#include "graphics/rendercore/Resources.h"

namespace rc = Runix::RenderCore;

std::int32_t kwCurrentMaterialTextureId = -1;
std::int32_t kwTextureMemError = 0;
KwPaletteSource kwPaletteSource = {nullptr, 0, 0};

namespace {

KwTexMemEntry kwTexTableEntries[kKwTexTableSize];
KwTexSurface kwTexTableSurfaces[kKwTexTableSize];
// In use beside the global index, which may be -1 on a surface in use.
bool kwTexTableSurfaceUsed[kKwTexTableSize];
// Raised by kwClaimTextureSurface and lowered by kwFreeTextureSurface, in step with the use flags.
std::int32_t kwTexTableInUse = 0;
rc::Texture** kwTexTableBanks = nullptr;

// The null surface is what marks an entry as free for the searches below; the -1 in word2 is not
// tested by them.
void kwTexTableFreeEntry(KwTexMemEntry& e) { e = KwTexMemEntry{0, 0, -1, nullptr, 0, 0}; }

// Only the records of the pool have a use flag; other records are just cleared.
void kwTexTableFreeSurface(KwTexSurface& s) {
    s = KwTexSurface{};
    s.globalIndex = -1;
    if (&s >= kwTexTableSurfaces && &s < kwTexTableSurfaces + kKwTexTableSize)
        kwTexTableSurfaceUsed[&s - kwTexTableSurfaces] = false;
}

void kwTexTableDeleteTexture(KwTexSurface& s) {
    if (!s.texture) return;
    s.texture->Release();
    delete s.texture;
    s.texture = nullptr;
}

bool kwTexTableOwnsSurface(const KwTexSurface* s) {
    return s >= kwTexTableSurfaces && s < kwTexTableSurfaces + kKwTexTableSize;
}

// Runs both resets during static initialisation. The object stands below the arrays it clears, so
// the tables already read as free before any explicit start call.
struct KwTexTableStart {
    KwTexTableStart() {
        kwInitTextureMemTable();
        kwInitTextureInfoTable();
    }
} kwTexTableStartNow;

} // namespace

// Forgets the records without deleting their textures. Where textures may still be attached,
// kwResetTextureTables is the call that releases them.
void kwInitTextureMemTable() {
    for (KwTexSurface& s : kwTexTableSurfaces) kwTexTableFreeSurface(s);
    kwTexTableInUse = 0;
}

void kwInitTextureInfoTable() {
    for (KwTexMemEntry& e : kwTexTableEntries) kwTexTableFreeEntry(e);
}

KwTexMemEntry* kwTextureMemEntries() { return kwTexTableEntries; }
KwTexSurface* kwTextureSurfaces() { return kwTexTableSurfaces; }
std::int32_t kwTextureSurfacesInUse() { return kwTexTableInUse; }

bool kwTextureSurfaceInUse(const KwTexSurface* surface) {
    return kwTexTableOwnsSurface(surface) && kwTexTableSurfaceUsed[surface - kwTexTableSurfaces];
}

KwTexSurface* kwFindFreeTextureSurface() {
    for (int i = 0; i < kKwTexTableSize; ++i)
        if (!kwTexTableSurfaceUsed[i]) return &kwTexTableSurfaces[i];
    return nullptr;
}

KwTexMemEntry* kwFindFreeTextureMemEntry() {
    for (KwTexMemEntry& e : kwTexTableEntries)
        if (!e.surface) return &e;
    return nullptr;
}

bool kwClaimTextureSurface(KwTexSurface* surface, std::int32_t globalIndex) {
    if (!kwTexTableOwnsSurface(surface) || kwTextureSurfaceInUse(surface)) return false;
    // Clearing the record also clears its use flag, so the flag has to be set after this call.
    kwTexTableFreeSurface(*surface);
    surface->globalIndex = globalIndex;
    kwTexTableSurfaceUsed[surface - kwTexTableSurfaces] = true;
    ++kwTexTableInUse;
    return true;
}

void kwFreeTextureSurface(KwTexSurface* surface) {
    if (!kwTextureSurfaceInUse(surface)) return;
    // The texture goes first, because clearing the record drops the only pointer this function has
    // to it.
    kwTexTableDeleteTexture(*surface);
    kwTexTableFreeSurface(*surface);
    if (kwTexTableInUse > 0) --kwTexTableInUse;
}

void kwDeleteSurfaceTexture(KwTexSurface* surface) {
    if (surface) kwTexTableDeleteTexture(*surface);
}

KwTexSurface* kwAllocTextureSurface(std::int32_t globalIndex) {
    KwTexSurface* s = kwFindFreeTextureSurface();
    if (!s || !kwClaimTextureSurface(s, globalIndex)) return nullptr;
    return s;
}

KwTexMemEntry* kwAllocTextureMemEntry(KwTexSurface* surface) {
    for (KwTexMemEntry& e : kwTexTableEntries)
        if (!e.surface) {
            // The entry starts with one reference, but the surface's own count is not touched
            // here. Passing a null surface would leave the entry looking free to the next search.
            e = KwTexMemEntry{0, 0, 0, surface, 0, 1};
            return &e;
        }
    return nullptr;
}

KwTexMemEntry* kwFindTextureByGlobalIndex(std::int32_t globalIndex) {
    for (KwTexMemEntry& e : kwTexTableEntries)
        if (globalIndex != -1 && e.surface && e.surface->globalIndex == globalIndex) return &e;
    return nullptr;
}

// Drops one reference on both sides. With a surface count of 2 and an entry count of 1, the
// surface falls to 1 and keeps its texture while the entry becomes free. With both at 1, the
// texture is deleted, the surface returns to the pool and the entry is freed.
bool kwReleaseTextureMemEntry(KwTexMemEntry* entry) {
    if (!entry || !entry->surface) return false;
    if (entry->referenceCount > 0) --entry->referenceCount;
    KwTexSurface* s = entry->surface;
    if (s->referenceCount > 0) {
        --s->referenceCount;
        if (s->referenceCount == 0) {
            kwTexTableDeleteTexture(*s);
            // The remembered id is forgotten along with the texture, so it cannot go on standing
            // for a deleted one.
            kwCurrentMaterialTextureId = -1;
        }
    }
    // Also reached when the count was already 0 on entry. A pool record in use goes back to the
    // pool; a record from elsewhere only loses its texture, since its memory is not the table's to
    // recycle.
    if (s->referenceCount < 1) {
        if (kwTextureSurfaceInUse(s)) {
            kwFreeTextureSurface(s);
        } else if (!kwTexTableOwnsSurface(s)) {
            kwTexTableDeleteTexture(*s);
        }
    }
    if (entry->referenceCount < 1) kwTexTableFreeEntry(*entry);
    return true;
}

void kwResetTextureTables() {
    for (int i = 0; i < kKwTexTableSize; ++i) {
        KwTexSurface& s = kwTexTableSurfaces[i];
        // The flags have to be read before the record is cleared below. A resident surface keeps
        // its texture object alive, but its record is freed like the others.
        if (kwTexTableSurfaceUsed[i] && s.flags != kKwTexResident) kwTexTableDeleteTexture(s);
        kwTexTableFreeSurface(s);
    }
    kwInitTextureInfoTable();
    kwTexTableInUse = 0;
    kwCurrentMaterialTextureId = -1;
}

// ---- Palette banks ---------------------------------------------------------------------

void kwMakePaletteBanks() {
    // Freeing first lets this be called again without leaking the earlier banks. The new array
    // holds only null pointers; each texture is made by the first upload to its bank.
    kwFreePaletteBanks();
    kwTexTableBanks = new rc::Texture*[kKwPaletteBanks]();
}

void kwFreePaletteBanks() {
    if (!kwTexTableBanks) return;
    for (int i = 0; i < kKwPaletteBanks; ++i)
        if (kwTexTableBanks[i]) {
            kwTexTableBanks[i]->Release();
            delete kwTexTableBanks[i];
        }
    delete[] kwTexTableBanks;
    kwTexTableBanks = nullptr;
}

rc::Texture* kwPaletteBankTexture(std::int32_t bank) {
    if (!kwTexTableBanks || bank < 0 || bank >= kKwPaletteBanks) return nullptr;
    return kwTexTableBanks[bank];
}

bool kwUploadPaletteBank(std::int32_t bank) {
    if (!kwTexTableBanks || bank < 0 || bank >= kKwPaletteBanks) return false;
    // A reference to the slot, so a new texture is stored in the bank and reused by later uploads.
    rc::Texture*& t = kwTexTableBanks[bank];
    if (!t) t = new rc::Texture();
    // After a failed creation the object stays in the slot, and the next upload tries to create it
    // again.
    if (!t->IsValid() && !t->Create(rc::kTexture2D, rc::kPoolManaged, 256, 1, 1, rc::kFormatR5G6B5, 1, 0)) return false;
    rc::RenderDevice* d = rc::GetRenderDevice();
    rc::TextureLock lock;
    if (!d || !t->Lock(0, &lock, rc::kLockNone) || !lock.data) return false;
    const KwPaletteSource& p = kwPaletteSource;
    for (std::uint32_t x = 0; x < 256; ++x) {
        // Texels past the palette's count are written as 0, so a 16-colour palette leaves no old
        // colours in 16 to 255. A null palette clears the whole bank.
        const std::uint16_t value = (p.entries && x < p.count) ? p.entries[x] : 0;
        std::uint8_t* at = t->GetTexelAddress(lock, x, 0);
        if (at) {
            // Low byte first, the layout of a 16-bit texel in memory: 0xF800 is stored as 0x00,
            // 0xF8.
            at[0] = static_cast<std::uint8_t>(value & 0xFF);
            at[1] = static_cast<std::uint8_t>(value >> 8);
        }
    }
    t->Unlock();
    return true;
}

// Green comes before red in the arguments. Each channel has to be within 0 to 255, or it runs into
// its neighbour's bits. Division truncates: red 128 gives 128 * 31 / 255 = 15, and full red alone
// gives 0xF800.
std::uint16_t kwPackRgb565(std::uint32_t green, std::uint32_t red, std::uint32_t blue) {
    return static_cast<std::uint16_t>((red * 31 / 255) << 11 | (green * 63 / 255) << 5 | (blue * 31 / 255));
}

// ---- Conversion target --------------------------------------------------------------------

namespace {

class KwDeviceTexConvTarget : public TexConvTarget {
public:
    rc::Texture* NewTexture() override { return new rc::Texture(); }
    bool HasDeviceTexture(rc::Texture* t) override { return t && t->IsValid(); }
    bool CreateDeviceTexture(rc::Texture* t, std::uint32_t format, std::uint32_t width, std::uint32_t height,
                             std::uint32_t levels) override {
        if (!t || width == 0 || height == 0 || width > 0x8000 || height > 0x8000) return false;
        return t->Create(rc::kTexture2D, rc::kPoolManaged, static_cast<std::int32_t>(width),
                         static_cast<std::int32_t>(height), 1, format, static_cast<std::int32_t>(levels), 0);
    }
    bool LockLevel(rc::Texture* t, std::uint32_t level, TexConvLock& out) override {
        if (!t) return false;
        rc::TextureLock lock;
        if (!t->Lock(level, &lock, rc::kLockNone) || !lock.data) return false;
        out.data = static_cast<std::uint8_t*>(lock.data);
        out.pitch = lock.pitch;
        // Each level halves the size, down to at least 1: a 256 x 16 texture at level 5 is 8 x 1,
        // as 16 >> 5 would be 0.
        const std::uint32_t w = t->GetWidth() >> level, h = t->GetHeight() >> level;
        out.width = w ? w : 1;
        out.height = h ? h : 1;
        return true;
    }
    void UnlockLevel(rc::Texture* t) override {
        if (t) t->Unlock();
    }
    void GenerateMipLevels(rc::Texture* t) override {
        if (rc::RenderDevice* d = rc::GetRenderDevice(); d && t) d->GenerateMipLevels(t);
    }
};

} // namespace

TexConvTarget* kwDeviceTexConvTarget() {
    // One object for the whole run, so kwShutdownGraphicsLibrary can compare addresses to tell
    // whether it is still installed.
    static KwDeviceTexConvTarget target;
    return &target;
}
