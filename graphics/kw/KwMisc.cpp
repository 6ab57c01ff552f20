// Misc helpers of the kw library: masks, flags, formatter, tree lister,
// land sphere probe and the vertex-deformer record.
#include "graphics/kw/KwMisc.h"
#include "src/main_gc/GameMemory.h"

#include <cmath>
#include <cstring>

// Keeps the global masks and flags that steer model drawing, next to helpers that share no state
// with them. The attribute masks and the draw-control flags have one backup copy each, so a save
// and restore pair brackets a temporary change but cannot nest: a second save overwrites the
// first. The formatter builds digits from the right in a scratch buffer, then copies them out with
// padding. The land probe only forwards to an installed function. The vertex deformer measures a
// model's vertex list, then clones object, model and list so that deformation leaves the source
// alone.
std::uint32_t kwConstantAttrAndMask = 0xFFFFFFFFu;
std::uint32_t kwConstantAttrOrMask = 0;
std::uint32_t kwDrawControlFlags = 0;
std::uint32_t kwDeviceStatusWords[8] = {};
std::uint32_t kwDeviceStatusPending = 0;

namespace {

// The backups start out neutral, so a restore without an earlier save leaves masks that change
// nothing.
std::uint32_t kwMiscSavedAndMask = 0xFFFFFFFFu;
std::uint32_t kwMiscSavedOrMask = 0;
std::uint32_t kwMiscSavedDrawControl = 0;

// Source name passed to the game allocator for its tracking.
constexpr const char* kKwMiscSourceName = "..\\..\\src\\misc.c";

} // namespace

void SaveConstantAttrMasks() {
    kwMiscSavedAndMask = kwConstantAttrAndMask;
    kwMiscSavedOrMask = kwConstantAttrOrMask;
}

void RestoreConstantAttrMasks() {
    kwConstantAttrAndMask = kwMiscSavedAndMask;
    kwConstantAttrOrMask = kwMiscSavedOrMask;
}

// Both masks only gain bits here. A bit added to the AND mask lets the material's own bit through
// again, while one added to the OR mask forces it on. With the AND mask at all ones, andBits has
// no effect.
void AddConstantAttrMasks(std::uint32_t andBits, std::uint32_t orBits) {
    kwConstantAttrAndMask |= andBits;
    kwConstantAttrOrMask |= orBits;
}

void SaveDrawControlFlags() { kwMiscSavedDrawControl = kwDrawControlFlags; }
void RestoreDrawControlFlags() { kwDrawControlFlags = kwMiscSavedDrawControl; }
void SetDrawControlFlags(std::uint32_t bits) { kwDrawControlFlags |= bits; }
void ClearDrawControlFlags(std::uint32_t bits) { kwDrawControlFlags &= ~bits; }

// The steps are cumulative: 3 resets both live masks and the saved AND mask, 0 or less resets
// nothing, and anything above 5 acts like 5. The live kwDrawControlFlags keeps its value at every
// count.
void ClearDisplayFlagMasks(int count) {
    if (count >= 1) kwConstantAttrAndMask = 0xFFFFFFFFu;
    if (count >= 2) kwConstantAttrOrMask = 0;
    if (count >= 3) kwMiscSavedAndMask = 0xFFFFFFFFu;
    if (count >= 4) kwMiscSavedOrMask = 0;
    if (count >= 5) kwMiscSavedDrawControl = 0;
}

// The words start at zero, so the first call reports a change unless all eight have been set to 1
// by then. After that a change is reported once, and the result stays 0 until some word is given
// another value.
int CheckDeviceStatusChanged() {
    kwDeviceStatusPending = 0;
    int changed = 0;
    for (std::uint32_t& word : kwDeviceStatusWords) {
        // There is no early exit on a difference, because the remaining words must still be set to
        // 1 for the next call.
        if (word != 1) changed = 1;
        word = 1;
    }
    return changed;
}

// Console data is decoded into native objects once per read (the chunk
// reader shares an object among the places that point at it), so there is no
// byte-swap pass to open; the call stays for the loaders that make it.
void kwResetSeenKeySet() {}

// ---- Object trees ---------------------------------------------------------------------

namespace {

// The whole recursion shares one index, so each node takes the next free entry. A root with
// children A and B, where A has a child C, is written as root, A, C, B. The caller's array must
// have room for every node, as the walk knows no size.
void kwMiscListNodes(KwObject* node, KwObject** array, int* index) {
    // Siblings iteratively, children recursively: depth only grows with the
    // tree's nesting, not with the length of a sibling chain.
    for (; node; node = node->sibling) {
        array[(*index)++] = node;
        if (node->child) kwMiscListNodes(node->child, array, index);
    }
}

} // namespace

int ListObjectTree(KwObject** array, int* index) {
    if (!array || !index) return 0;
    KwObject* root = array[0];
    if (!root) return 0;
    // The walk also follows the root's own sibling chain, so siblings of the root are listed after
    // its subtree.
    kwMiscListNodes(root, array, index);
    // This is the final index, which equals the node count when *index started at 0; starting at 3
    // with four nodes gives 7.
    return *index;
}

// ---- Compact formatter ---------------------------------------------------------------------

char* WriteDecimalBackward(char* end, std::uint32_t value) {
    char* p = end;
    // Testing at the end gives zero its single digit. 305 is stored as 5, 0, 3 from right to left.
    // No terminator is written, so callers take the length as end minus the result, and up to ten
    // bytes before end must be writable.
    do {
        *--p = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    return p;
}

namespace {

char* kwMiscWriteHexBackward(char* end, std::uint32_t value, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char* p = end;
    // Four bits make one digit: 0x2F stores F, then 2, and a full 32-bit value needs eight bytes.
    do {
        *--p = digits[value & 15];
        value >>= 4;
    } while (value != 0);
    return p;
}

} // namespace

// The output size is not known here, so the caller's buffer must hold the whole text, padding and
// terminator included.
int FormatText(char* output, const char* format, std::va_list arguments) {
    if (!output) return 0;
    char* out = output;
    if (!format) {
        *out = '\0';
        return 0;
    }
    const char* f = format;
    while (*f) {
        if (*f != '%') {
            *out++ = *f++;
            continue;
        }
        ++f;
        bool left = false;
        bool plus = false;
        bool zero = false;
        // Flags may come in any order and repeat. In "%05d" the zero is taken here as a flag,
        // which leaves 5 as the width.
        for (;; ++f) {
            if (*f == '-') left = true;
            else if (*f == '+') plus = true;
            else if (*f == '0') zero = true;
            else break;
        }
        int width = 0;
        while (*f >= '0' && *f <= '9') {
            // Digits past this limit are still consumed but no longer added, so the width peaks at
            // 40959 and cannot overflow.
            if (width < 4096) width = width * 10 + (*f - '0');
            ++f;
        }
        const char conversion = *f;
        // A format that ends inside a conversion stops here, and the unfinished part prints
        // nothing.
        if (conversion == '\0') break;
        ++f;

        // Sixteen bytes are enough: 4294967295 has ten digits and hexadecimal at most eight, and
        // the sign is kept apart.
        char scratch[16];
        char* const scratchEnd = scratch + sizeof scratch;
        const char* text = nullptr;
        int length = 0;
        char sign = 0;
        bool numeric = false;
        switch (conversion) {
        case 'd': {
            const int value = va_arg(arguments, int);
            std::uint32_t magnitude = static_cast<std::uint32_t>(value);
            if (value < 0) {
                sign = '-';
                // Negating as unsigned also covers the smallest int: -2147483648 becomes
                // 2147483648, which an int cannot hold.
                magnitude = 0u - magnitude;
            } else if (plus) {
                sign = '+';
            }
            text = WriteDecimalBackward(scratchEnd, magnitude);
            numeric = true;
            break;
        }
        case 'u':
            text = WriteDecimalBackward(scratchEnd, va_arg(arguments, unsigned int));
            numeric = true;
            break;
        case 'x':
        case 'X':
            text = kwMiscWriteHexBackward(scratchEnd, va_arg(arguments, unsigned int), conversion == 'X');
            numeric = true;
            break;
        case 'c':
            scratch[0] = static_cast<char>(va_arg(arguments, int));
            text = scratch;
            length = 1;
            break;
        case 's':
            text = va_arg(arguments, const char*);
            if (!text) text = "";
            length = static_cast<int>(std::strlen(text));
            break;
        default:
            (void)va_arg(arguments, int);
            continue;
        }
        if (numeric) length = static_cast<int>(scratchEnd - text);
        const int used = length + (sign ? 1 : 0);
        const int pad = width > used ? width - used : 0;
        // Zeros go between sign and digits: -42 under "%05d" has used 3 and pad 2, giving -0042,
        // while "%5d" gives two spaces and -42. For numbers the zero flag wins over '-'; for c and
        // s it has no effect.
        if (numeric && zero) {
            if (sign) *out++ = sign;
            for (int i = 0; i < pad; ++i) *out++ = '0';
            std::memcpy(out, text, static_cast<std::size_t>(length));
            out += length;
            continue;
        }
        if (!left)
            for (int i = 0; i < pad; ++i) *out++ = ' ';
        if (sign) *out++ = sign;
        std::memcpy(out, text, static_cast<std::size_t>(length));
        out += length;
        if (left)
            for (int i = 0; i < pad; ++i) *out++ = ' ';
    }
    *out = '\0';
    return static_cast<int>(out - output);
}

int PrintText(char* output, const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    const int length = FormatText(output, format, arguments);
    va_end(arguments);
    return length;
}

// ---- Land sphere probe ----------------------------------------------------------------------

namespace {
KwLandProbe kwMiscLandProbe = nullptr;
} // namespace

// Passing null removes the probe, after which ProbeLandSphere returns 0 again.
void kwSetLandProbe(KwLandProbe probe) { kwMiscLandProbe = probe; }

int ProbeLandSphere(KwVector* position, KwVector* motion, KwAngles* angles, float radius) {
    return kwMiscLandProbe ? kwMiscLandProbe(position, motion, angles, radius) : 0;
}

// ---- Vertex deformer --------------------------------------------------------------------------

std::uint32_t MeasureChunkVertexList(const std::uint32_t* list, std::uint32_t* vertexCount) {
    std::uint32_t words = 0;
    std::uint32_t vertices = 0;
    if (list) {
        // A header keeps the chunk type in its low byte and the number of following words in its
        // upper half. One chunk with 13 following words and 2 vertices, then the end marker,
        // measures 14 + 1 = 15 words and 2 vertices. Only an end marker stops the loop, so the
        // list must have one.
        for (;;) {
            const std::uint32_t header = list[words];
            if ((header & 0xFFu) == kKwChunkEnd) {
                ++words;
                break;
            }
            vertices += list[words + 1] >> 16;
            words += (header >> 16) + 1;
        }
    }
    if (vertexCount) *vertexCount = vertices;
    return words;
}

namespace {

// Spring-chain joints 1..11 start hanging straight: joint n at (0, n - 1, 0).
constexpr KwVector kKwDeformerDefaultJoints[11] = {
    {0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {0, 3, 0}, {0, 4, 0}, {0, 5, 0},
    {0, 6, 0}, {0, 7, 0}, {0, 8, 0}, {0, 9, 0}, {0, 10, 0}};

} // namespace

// The object's model must be a chunk model, since it is read as a KwModel. The result owns its
// three copies and goes back through FreeVertexDeformer; null means no object, no model or a
// failed allocation.
VertexDeformerWork* CreateVertexDeformer(KwObject* object) {
    if (!object || !object->model) return nullptr;
    const auto* model = static_cast<const KwModel*>(object->model);
    std::uint32_t vertexCount = 0;
    const std::uint32_t words = MeasureChunkVertexList(model->vertexList, &vertexCount);
    const std::size_t listBytes = static_cast<std::size_t>(words) * 4;

    // The extra eight bytes leave room for an end marker when the model has no vertex list and
    // listBytes is 0. Each later allocation is tried only if the one before succeeded, so a null
    // work stands for a failure anywhere in the chain.
    auto* listCopy = static_cast<std::uint32_t*>(MemAlloc(listBytes + 8, kKwMiscSourceName, 1621));
    auto* modelCopy = listCopy ? static_cast<KwModel*>(MemAlloc(sizeof(KwModel), kKwMiscSourceName, 1622))
                               : nullptr;
    auto* objectCopy = modelCopy ? static_cast<KwObject*>(MemAlloc(sizeof(KwObject), kKwMiscSourceName, 1623))
                                 : nullptr;
    auto* work = objectCopy
                     ? static_cast<VertexDeformerWork*>(MemAlloc(sizeof(VertexDeformerWork), kKwMiscSourceName, 1624))
                     : nullptr;
    if (!work) {
        if (objectCopy) MemFree(objectCopy, kKwMiscSourceName, 1627);
        if (modelCopy) MemFree(modelCopy, kKwMiscSourceName, 1628);
        if (listCopy) MemFree(listCopy, kKwMiscSourceName, 1629);
        return nullptr;
    }

    *objectCopy = *object;
    *modelCopy = *model;
    if (model->vertexList) {
        std::memcpy(listCopy, model->vertexList, listBytes);
    } else {
        listCopy[0] = kKwChunkEnd;  // a model without vertices gets an empty list
    }
    // Until these two assignments the copies still point at the original list and model. Other
    // pointers, such as child and sibling, stay shared with the source object.
    modelCopy->vertexList = listCopy;
    objectCopy->model = modelCopy;

    std::memset(work, 0, sizeof *work);
    work->vertexCount = static_cast<std::int16_t>(vertexCount);
    work->amplitude = 0.9f;
    work->frequency = 4096;
    work->phase = 0;
    work->phaseStep = 1024;
    work->copy = objectCopy;
    work->source = object;
    std::memcpy(work->springJoints, kKwDeformerDefaultJoints, sizeof work->springJoints);
    return work;
}

// Blocks are freed from the inside out, because each address is read from the block around it. The
// source object is borrowed and is not freed.
void FreeVertexDeformer(VertexDeformerWork* work) {
    if (!work) return;
    if (KwObject* objectCopy = work->copy) {
        if (auto* modelCopy = static_cast<KwModel*>(objectCopy->model)) {
            if (modelCopy->vertexList) {
                MemFree(modelCopy->vertexList, kKwMiscSourceName, 1651);
                modelCopy->vertexList = nullptr;
            }
            MemFree(modelCopy, kKwMiscSourceName, 1654);
            objectCopy->model = nullptr;
        }
        MemFree(objectCopy, kKwMiscSourceName, 1657);
        work->copy = nullptr;
    }
    MemFree(work, kKwMiscSourceName, 1660);
}
