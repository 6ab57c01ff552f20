// The vertex batch on the null device: vertex formats, strip joining, the
// primitive codes, overflow, display lists and their cache, texture tables.
#include "tests/support/DrawStateFixture.h"

#include "src/Kwutil/KwPrimitives.h"

#include <cstring>

namespace drawstatetest {
namespace {

using KwBatchNull = NullLibrary;

// The 16-byte vertex of format 3: a position of 12 bytes and a packed colour of 4. The byte
// offsets in the tests below rely on this size.
struct Pc {
    float x, y, z;
    std::uint32_t c;
};

// Writes one strip. The sign of n goes to kwBeginStrip, while the number of vertices is its
// absolute value. The tag in x tells the strips apart and y holds the vertex number, so a vertex
// read back from the buffer can be traced to its origin.
void WriteStrip(std::int16_t n, float tag) {
    ASSERT_TRUE(kwBeginStrip(n));
    const int count = n < 0 ? -n : n;
    for (int i = 0; i < count; ++i) {
        const Pc v{tag, float(i), 0.0f, 0xFF000000u};
        kwWriteVertex(&v);
    }
}

TEST(KwBatchFormats, StandardFormatStridesAndPrimitiveCodes) {
    const std::uint32_t strides[12] = {0, 12, 24, 16, 28, 24, 24, 24, 32, 32, 32, 36};
    // Formats run from 1 to 11; the zero at the front of the table just lines the indexes up.
    // Format 12 is past the end and has stride 0.
    for (int f = 1; f <= 11; ++f) EXPECT_EQ(kwStandardVertexStride(f), strides[f]) << f;
    EXPECT_EQ(kwStandardVertexStride(12), 0u);
    struct Code {
        std::uint32_t code, type, count10;
    };
    // Ten vertices make 10 points, 5 lines, 9 joined lines, 3 triangles with one vertex left over,
    // or 8 triangles as a strip or fan. Code 0x80 holds quads: two whole ones fit in ten vertices,
    // giving 4 triangles. The unknown 0x33 falls back to type 0.
    for (const Code& c : {Code{0xB8, 0, 10}, Code{0xA8, 1, 5}, Code{0xB0, 2, 9}, Code{0x90, 3, 3}, Code{0x98, 4, 8},
                          Code{0xA0, 5, 8}, Code{0x80, 3, 4}, Code{0x33, 0, 10}}) {
        EXPECT_EQ(kwPrimitiveTypeFromCode(c.code), c.type) << c.code;
        EXPECT_EQ(kwPrimitiveCountFromCode(c.code, 10), c.count10) << c.code;
    }
    // One vertex is too few for a strip; the count must be 0 and not the wrapped result of 1 - 2.
    EXPECT_EQ(kwPrimitiveCountFromCode(0x98, 1), 0u);
}

TEST_F(KwBatchNull, StandardFormatsHaveTheirDeclarations) {
    for (int f = 1; f <= 11; ++f) {
        rc::VertexDeclaration* d = kwStandardVertexDeclaration(f);
        ASSERT_NE(d, nullptr) << f;
        EXPECT_EQ(d->GetStride(0), kwStandardVertexStride(f)) << f;
    }
    kwSelectVertexFormat(11);
    const auto& e = kwStandardVertexDeclaration(11)->Elements();
    // The checks below index up to element 3, so a shorter list has to end the test here.
    ASSERT_GE(e.size(), 4u);
    EXPECT_EQ(e[1].usage, rc::kUsageNormal);
    EXPECT_EQ(e[2].usage, rc::kUsageColor);
    EXPECT_EQ(e[3].usage, rc::kUsageTexCoord);
    // Position 12, normal 12 and colour 4 put the texture coordinate at 28; its 8 bytes complete
    // the stride of 36.
    EXPECT_EQ(e[3].offset, 28u);
}

// Two strips are joined by repeating the first one's last vertex and then the second one's first.
// With a count of 4 that is 4 + 1 + 1 + 4 = 10 vertices. With -4 the last vertex is repeated
// twice, making 11, so the second strip starts at slot 7 instead of 6 and its triangles turn the
// other way.
TEST_F(KwBatchNull, JoinedStripsKeepTheirWinding) {
    struct Case {
        std::int16_t second;
        std::uint32_t vertices, primitives;
    };
    for (const Case& c : {Case{4, 10, 8}, Case{-4, 11, 9}}) {
        SCOPED_TRACE(c.second);
        kwResetPrimitiveBatch();
        Null()->ClearCalls();
        kwSelectVertexFormat(3);
        WriteStrip(4, 1.0f);
        WriteStrip(c.second, 2.0f);
        EXPECT_EQ(kwBatch.vertexCount, c.vertices);
        // The start is taken before the flush, because it refers to the strip still waiting in the
        // batch.
        const std::uint8_t* start = kwBatch.buffer + kwBatch.startOffset;
        kwFlushPrimitiveBatch();
        // The join slot holds the second strip's first vertex, the repeats the first's last.
        const std::uint32_t repeats = c.vertices - 9;
        Pc v{};
        std::memcpy(&v, start + 16 * (4 + repeats), 16);
        EXPECT_EQ(v.x, 2.0f);
        EXPECT_EQ(v.y, 0.0f);
        std::memcpy(&v, start + 16 * 4, 16);
        EXPECT_EQ(v.x, 1.0f);
        EXPECT_EQ(v.y, 3.0f);
        // The recorded call gives the primitive type, the number of primitives and the stride. A
        // strip of 10 vertices has 8 triangles, one of 11 has 9.
        EXPECT_EQ(CallsStarting("DrawFromMemory"),
                  std::vector<std::string>{"DrawFromMemory 4 " + std::to_string(c.primitives) + " 16"});
    }
}

TEST_F(KwBatchNull, QuadIsOneStripAndEmptyFlushDrawsNothing) {
    kwSelectVertexFormat(3);
    kwFlushPrimitiveBatch();
    EXPECT_TRUE(CallsStarting("DrawFromMemory").empty());
    ASSERT_TRUE(kwBeginPrimitive(0x80, 4));
    for (int i = 0; i < 4; ++i) {
        const Pc v{float(i), 0, 0, 0};
        kwWriteVertex(&v);
    }
    kwFlushPrimitiveBatch();
    // The four vertices of a quad go out as a strip of 2 triangles.
    EXPECT_EQ(CallsStarting("DrawFromMemory"), std::vector<std::string>{"DrawFromMemory 4 2 16"});
    // A flush keeps the write offset; the frame end sets it back.
    EXPECT_EQ(kwBatch.writeOffset, 64u);
    kwEndFrame();
    EXPECT_EQ(kwBatch.writeOffset, 0u);
}

// Quads: a few go out as one joined strip, many through the shared indices
// from the vertex ring, kKwQuadsPerDraw at most a draw; a draw the ring's rest cannot
// hold starts at its beginning again.
TEST_F(KwBatchNull, ManyQuadsAreDrawnIndexedFromTheRing) {
    kwSelectVertexFormat(3);
    // Draws n quads in one primitive and flushes, so the calls below can be matched with the sizes
    // passed in.
    const auto quads = [](std::uint32_t n) {
        ASSERT_TRUE(kwBeginPrimitive(0x80, 4 * n));
        for (std::uint32_t i = 0; i < 4 * n; ++i) {
            const Pc v{float(i), 0, 0, 0};
            kwWriteVertex(&v);
        }
        kwFlushPrimitiveBatch();
    };
    // One quad below the limit still goes out as a joined strip; the next line reaches the limit
    // and is drawn with indices.
    quads(kKwIndexedQuadsLeast - 1);
    quads(kKwIndexedQuadsLeast);
    // More than one draw can take: the first draw holds kKwQuadsPerDraw quads, and the remaining
    // 10 become a draw of 20 triangles.
    quads(kKwQuadsPerDraw + 10);
    quads(20);
    const std::string least = std::to_string(2 * kKwIndexedQuadsLeast);
    // n quads joined take 4n vertices plus 2 for each of the n - 1 joins, 6n - 2 in all, and a
    // strip has two triangles fewer than vertices: 6n - 4.
    const std::string joined = std::to_string(6 * (kKwIndexedQuadsLeast - 1) - 4);
    // The last 20 quads follow the 10 before them in the ring: 10 quads are 40 vertices, hence
    // base 40.
    EXPECT_EQ(CallsStarting("Draw"),
              (std::vector<std::string>{"DrawFromMemory 4 " + joined + " 16",
                                        "DrawIndexed 3 " + least + " base 0 start 0",
                                        "DrawIndexed 3 " + std::to_string(2 * kKwQuadsPerDraw) + " base 0 start 0",
                                        "DrawIndexed 3 20 base 0 start 0",
                                        "DrawIndexed 3 40 base 40 start 0"}));
    // Each start at the ring's beginning gives the old quads up, a graphics
    // card may still be reading them; a draw further on leaves them alone.
    const std::string discard = " " + std::to_string(rc::kLockDiscard);
    const std::string keep = " " + std::to_string(rc::kLockNoOverwrite);
    // There is one lock for each indexed draw and none for the strip. The last starts at byte 640,
    // which is 40 vertices of 16 bytes.
    EXPECT_EQ(CallsStarting("LockVertexBuffer"),
              (std::vector<std::string>{"LockVertexBuffer 0" + discard, "LockVertexBuffer 0" + discard,
                                        "LockVertexBuffer 0" + discard, "LockVertexBuffer 640" + keep}));
    // The recorded calls are cleared so that the last check sees just the lock made after the
    // frame end.
    Null()->ClearCalls();
    kwEndFrame();
    quads(kKwIndexedQuadsLeast);
    EXPECT_EQ(CallsStarting("LockVertexBuffer"), std::vector<std::string>{"LockVertexBuffer 0" + discard})
        << "the frame's end starts the ring again";
}

TEST_F(KwBatchNull, APrimitiveThatDoesNotFitIsDroppedWithOneDiagnostic) {
    // Room for six vertices. The first strip takes four of them, 64 bytes, and the 32 left cannot
    // hold another strip of four or a triangle of three.
    ASSERT_TRUE(kwAllocPrimitiveBatch(16 * 6));
    kwSelectVertexFormat(3);
    const std::uint32_t before = kwBatchOverflowCount();
    WriteStrip(4, 1.0f);
    kwFlushPrimitiveBatch();
    // The flush before this drew the strip but gave no room back, so the batch is as full as it
    // was.
    EXPECT_FALSE(kwBeginStrip(4));
    const Pc v{};
    kwWriteVertex(&v);  // ignored
    EXPECT_FALSE(kwBeginPrimitive(0x90, 3));
    // Two primitives were refused, yet the count rises by one: the overflow is reported once until
    // the batch is reset.
    EXPECT_EQ(kwBatchOverflowCount(), before + 1);
    // The refused primitives and the stray vertex left the write position where the first strip
    // ended.
    EXPECT_EQ(kwBatch.writeOffset, 64u);
    kwFlushPrimitiveBatch();
    EXPECT_EQ(CallsStarting("DrawFromMemory").size(), 1u);
    // After the frame end the batch takes vertices again.
    kwResetPrimitiveBatch();
    EXPECT_TRUE(kwBeginPrimitive(0x90, 3));
}

// Vertices written together land as they would one by one; where they do not
// all fit, as many as fit are kept and the rest dropped with one diagnostic.
TEST_F(KwBatchNull, VerticesWrittenTogetherMatchOneByOne) {
    kwSelectVertexFormat(3);
    Pc four[4];
    // The vertices differ in x and in colour, so the comparison also catches a wrong order.
    for (int i = 0; i < 4; ++i) four[i] = {float(i), 1.0f, 2.0f, 0xFF000000u + i};
    ASSERT_TRUE(kwBeginPrimitive(0x98, 4));
    kwWriteVertices(four, 4);
    EXPECT_EQ(kwBatch.writeOffset, 64u);
    EXPECT_EQ(std::memcmp(kwBatch.buffer, four, sizeof four), 0);
    kwFlushPrimitiveBatch();
    ASSERT_TRUE(kwAllocPrimitiveBatch(16 * 6));
    kwSelectVertexFormat(3);
    const std::uint32_t before = kwBatchOverflowCount();
    // The announced four vertices fit, so the primitive is accepted; the overflow comes from
    // writing eight.
    ASSERT_TRUE(kwBeginPrimitive(0x98, 4));
    kwWriteVertices(four, 4);
    kwWriteVertices(four, 4);
    // The first call fills 64 bytes and the second adds two vertices of 16, which reaches the
    // limit of 96.
    EXPECT_EQ(kwBatch.writeOffset, 96u) << "the two that fit";
    EXPECT_EQ(kwBatchOverflowCount(), before + 1);
    kwResetPrimitiveBatch();
}

// Selecting the format already in place keeps its declaration; an attribute
// changed by hand in between is replaced by the standard set again.
TEST_F(KwBatchNull, ReselectingAFormatAfterAnAttributeChangeRestoresIt) {
    kwSelectVertexFormat(3);
    rc::VertexDeclaration* three = kwCurrentVertexDeclaration();
    EXPECT_EQ(three, kwStandardVertexDeclaration(3));
    kwSelectVertexFormat(3);
    EXPECT_EQ(kwCurrentVertexDeclaration(), three);
    // Adds a texture coordinate to format 3, which the batch takes up at the update call: 12 bytes
    // of position, 4 of colour and 8 of texture make 24.
    kwSetVertexAttributeFormat(4, 1, 4, 0);
    kwSetVertexAttribute(4, kKwAttrDirect);
    kwUpdateVertexFormat();
    EXPECT_EQ(kwCurrentVertexStride(), 24u) << "position, colour and texture";
    kwSelectVertexFormat(3);
    // Comparing pointers shows that the standard declaration is used again rather than built anew.
    EXPECT_EQ(kwCurrentVertexDeclaration(), three);
    EXPECT_EQ(kwCurrentVertexStride(), 16u);
}

// Display list of position (8-bit index) and colour (8-bit index).
struct DisplayListArrays {
    float positions[8][3];
    std::uint32_t colours[2] = {0x11223344u, 0xAABBCCDDu};
    DisplayListArrays() {
        for (int i = 0; i < 8; ++i) {
            positions[i][0] = float(i);
            positions[i][1] = 0;
            positions[i][2] = 0;
        }
        // The last two arguments are the stride and the number of entries; the number is what lets
        // an index past the array be noticed.
        kwSetVertexArray(kKwArrayPosition, positions, 12, 8);
        kwSetVertexArray(kKwArrayColor, colours, 4, 2);
        // The format comes first, since selecting one sets its standard attributes and would undo
        // the two index settings below.
        kwSelectVertexFormat(3);
        kwSetVertexAttribute(0, kKwAttrIndex8);
        kwSetVertexAttribute(2, kKwAttrIndex8);
    }
    ~DisplayListArrays() { kwClearVertexArrays(); }
};

TEST_F(KwBatchNull, DisplayListIsCachedAsOneJoinedStripAndDrawnFromItsBufferAfterwards) {
    DisplayListArrays arrays;
    // Each primitive is a code byte, a count with the high byte first, then a position index and a
    // colour index for each vertex. The zero bytes between and after the primitives are padding
    // that draws nothing.
    const std::uint8_t list[] = {0x98, 0, 4, 0, 0, 1, 1, 2, 0, 3, 1, 0x00,
                                 0x98, 0, 4, 4, 0, 5, 1, 6, 0, 7, 1, 0x00, 0x00};
    const std::uint32_t id = kwRegisterDisplayList();
    EXPECT_FALSE(kwIsDisplayListCached(id));
    kwDrawDisplayList(id, list, sizeof list);
    EXPECT_TRUE(kwIsDisplayListCached(id));
    // Two strips of 4 with 2 joining vertices make 10, so one draw of 8 triangles covers both.
    EXPECT_EQ(CallsStarting("DrawFromMemory"), std::vector<std::string>{"DrawFromMemory 4 8 16"});
    EXPECT_EQ(CallsStarting("CreateVertexBuffer").size(), 1u);
    // With the first draw's calls gone, the checks below show that the second draw came from the
    // buffer alone.
    Null()->ClearCalls();
    kwDrawDisplayList(id, list, sizeof list);
    EXPECT_TRUE(CallsStarting("DrawFromMemory").empty());
    EXPECT_EQ(CallsStarting("Draw 4 8").size(), 1u);
    // A released id and the cache clear drop the geometry.
    kwReleaseDisplayList(id);
    EXPECT_FALSE(kwIsDisplayListCached(id));
    const std::uint32_t other = kwRegisterDisplayList();
    // A new registration does not hand out the id just released, so a stale id cannot pick up
    // another list's geometry.
    EXPECT_NE(other, id);
    kwDrawDisplayList(other, list, sizeof list);
    kwClearPrimitiveCaches();
    EXPECT_FALSE(kwIsDisplayListCached(other));
}

// The identity put back after a model waits for a draw: the batch's draw and
// a cached list's draw each send it first.
TEST_F(KwBatchNull, TheIdentityWorldReachesTheDeviceWithTheNextDraw) {
    // The translation 5, 6, 7 sits in the last row of the matrix. The constants hold it
    // transposed, so the x of 5 appears as the fourth value of row 0.
    const KwMatrix44 world = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1}};
    DisplayListArrays arrays;
    const std::uint8_t list[] = {0x98, 0, 4, 0, 0, 1, 1, 2, 0, 3, 1, 0x00, 0x00};
    const std::uint32_t id = kwRegisterDisplayList();
    // The list first: selecting a standard format replaces its arrays' attributes.
    for (int cached : {1, 0}) {
        kwUploadWorldMatrix(&world);
        kwUploadWorldMatrix(&kwIdentityMatrix4x4());
        EXPECT_EQ(Vs(0)[3], 5.0f) << "the identity waits, " << cached;
        EXPECT_EQ(Ps(100)[3], 5.0f) << cached;
        if (cached) {
            kwDrawDisplayList(id, list, sizeof list);
        } else {
            kwSelectVertexFormat(3);
            WriteStrip(4, 1.0f);
            kwFlushPrimitiveBatch();
        }
        for (uint32_t r = 0; r < 4; ++r) {
            // In the identity the fourth value is 1 in the last row and 0 in the others, so the
            // old translation must be gone from all four.
            EXPECT_EQ(Vs(r)[3], r == 3 ? 1.0f : 0.0f) << "world row " << r << ", " << cached;
            EXPECT_EQ(Ps(100 + r)[3], r == 3 ? 1.0f : 0.0f) << r << ", " << cached;
            EXPECT_EQ(Vs(12 + r)[r], 1.0f) << "normal row " << r << ", " << cached;
        }
    }
    kwReleaseDisplayList(id);
}

TEST_F(KwBatchNull, DisplayListColoursTurnToArgbAndUncachedListsFlushEachPrimitive) {
    DisplayListArrays arrays;
    // The switch is global, so it is turned on again right after the draw. With caching off the
    // vertices pass through the batch buffer, where the colour can be read back.
    kwSetDisplayListCaching(false);
    const std::uint8_t list[] = {0x90, 0, 3, 0, 1, 1, 0, 2, 1};
    // The write position is noted first, since that is where the list's first vertex will land.
    const std::uint32_t start = kwBatch.writeOffset;
    kwDrawDisplayList(kwRegisterDisplayList(), list, sizeof list);
    kwSetDisplayListCaching(true);
    EXPECT_EQ(CallsStarting("DrawFromMemory"), std::vector<std::string>{"DrawFromMemory 3 1 16"});
    std::uint32_t colour = 0;
    // The colour follows the 12 bytes of position. The first vertex uses colour index 1, and its
    // alpha 0xDD moves from the lowest byte to the highest.
    std::memcpy(&colour, kwBatch.buffer + start + 12, 4);
    EXPECT_EQ(colour, 0xDDAABBCCu);  // colour 1 (RGBA 0xAABBCCDD) as ARGB
}

// The lists are cut short or point outside the arrays of 8 positions and 2 colours. A primitive is
// drawn whole or not at all, and reading ends at the first error.
TEST_F(KwBatchNull, BrokenDisplayListsEndWithoutDrawingTheBrokenPrimitive) {
    DisplayListArrays arrays;
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::size_t draws;
    };
    // In the first case the triangle before the unknown 0x42 is drawn and what follows is ignored.
    // In the truncated vertex case three vertices need 6 index bytes and 3 are there. The huge
    // count asks for 65535 vertices with 2 bytes left.
    const std::vector<Case> cases = {
        {"unknown command after a good primitive", {0x90, 0, 3, 0, 0, 1, 1, 2, 0, 0x42, 0x90, 0, 3}, 1},
        {"position index past the array", {0x90, 0, 3, 0, 0, 9, 1, 2, 0}, 0},
        {"colour index past the array", {0x90, 0, 3, 0, 0, 1, 5, 2, 0}, 0},
        {"truncated vertex", {0x90, 0, 3, 0, 0, 1}, 0},
        {"truncated head", {0x98, 0}, 0},
        {"huge count", {0x98, 0xFF, 0xFF, 0, 0}, 0},
    };
    kwSetDisplayListCaching(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Null()->ClearCalls();
        kwDrawDisplayList(kwRegisterDisplayList(), c.bytes.data(), c.bytes.size());
        EXPECT_EQ(CallsStarting("DrawFromMemory").size(), c.draws);
        // A broken primitive must leave no vertices in the batch, or they would join the next one
        // drawn.
        EXPECT_EQ(kwBatch.vertexCount, 0u);
    }
    kwSetDisplayListCaching(true);
}

// Needs no device, so it is a plain test and sets up the tables itself.
TEST(KwTexTables, ReferenceCountsFreeTheSurfaceAndEntryAtZero) {
    kwInitTextureMemTable();
    kwInitTextureInfoTable();
    KwTexSurface* s = kwAllocTextureSurface(42);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(kwTextureSurfacesInUse(), 1);
    s->referenceCount = 2;
    KwTexMemEntry* e = kwAllocTextureMemEntry(s);
    // Surface and entry both start with two references, so the first release frees neither and the
    // second frees both.
    e->referenceCount = 2;
    EXPECT_EQ(kwFindTextureByGlobalIndex(42), e);
    EXPECT_EQ(kwFindTextureByGlobalIndex(43), nullptr);
    // The current material texture id must survive the first release and be set to -1 by the one
    // that frees the entry, so that it does not stand for a texture that is gone.
    kwCurrentMaterialTextureId = 5;
    EXPECT_TRUE(kwReleaseTextureMemEntry(e));
    EXPECT_EQ(s->globalIndex, 42);
    EXPECT_EQ(e->surface, s);
    EXPECT_EQ(kwCurrentMaterialTextureId, 5);
    EXPECT_TRUE(kwReleaseTextureMemEntry(e));
    EXPECT_EQ(kwCurrentMaterialTextureId, -1);
    EXPECT_EQ(s->globalIndex, -1);
    EXPECT_EQ(e->word2, -1);
    EXPECT_EQ(kwTextureSurfacesInUse(), 0);
    // Releasing an entry that is already free is refused and reported by the result.
    EXPECT_FALSE(kwReleaseTextureMemEntry(e));
    // Reset frees everything but keeps resident textures' objects alive for their owner.
    KwTexSurface* a = kwAllocTextureSurface(1);
    kwAllocTextureMemEntry(a);
    kwResetTextureTables();
    EXPECT_EQ(kwTextureSurfacesInUse(), 0);
    EXPECT_EQ(kwFindTextureByGlobalIndex(1), nullptr);
}

TEST_F(KwBatchNull, SpecialTexturesAndRenderToTexture) {
    ASSERT_NE(kwScreenCopyTexture(), nullptr);
    EXPECT_EQ(kwScreenCopyTexture()->GetWidth(), 1280u);
    EXPECT_EQ(kwScreenCopyTexture()->GetFormat(), rc::kFormatX8R8G8B8);
    // A width of zero still returns an object, one that reports itself invalid; the caller has to
    // delete it like any other.
    rc::Texture* none = kwCreateTexture(0, 16, 0, 1);
    EXPECT_FALSE(none->IsValid());
    delete none;
    rc::Texture* target = kwCreateTextureKind(2, 64, 64);
    // This kind has a fixed size: the 64 by 64 asked for is not used and the texture is 512 wide.
    EXPECT_EQ(target->GetWidth(), 512u);
    EXPECT_EQ(CallsStarting("CreateDepthSurface").size(), 1u);
    kwBeginRenderToTexture(target);
    EXPECT_EQ(kwRenderToTexture, 1);
    kwEndRenderToTexture();
    EXPECT_EQ(kwRenderToTexture, 0);
    kwCaptureScreen();
    EXPECT_EQ(CallsStarting("CopyBackBuffer").size(), 1u);
    // The copy drawn back as one textured quad, blended by its alpha.
    kwDrawFullScreenTexture(128);
    // The stride is 24 and not 16 because the quad's vertices also carry a texture coordinate.
    EXPECT_EQ(CallsStarting("DrawFromMemory"), std::vector<std::string>{"DrawFromMemory 4 2 24"});
    EXPECT_EQ(State(rc::kRsAlphaBlendEnable), 1u);
    target->Release();
    delete target;
}

// The three kinds are drawn one after another and produce three separate calls: 4 strip vertices
// give 2 triangles, 2 line ends give 1 line, and 2 points stay 2. All use the 16-byte vertex of
// position and colour.
TEST_F(KwBatchNull, ImmediatePrimitivesGoThroughTheBatch) {
    const KwColorVertex strip[4] = {{0, 0, -1, 0xFFFF0000u}, {10, 0, -1, 0xFFFF0000u},
                                    {0, 10, -1, 0xFFFF0000u}, {10, 10, -1, 0xFFFF0000u}};
    kwDrawPolygon2D(0, 4, strip);
    const KwVector line[2] = {{0, 0, 0}, {1, 1, 1}};
    kwBeginLines3D(0xFFFFFFFFu, 1);
    kwDrawLines3D(line, 2);
    kwBeginPoints3D(0xFFFFFFFFu);
    kwDrawPoints3D(line, 2, 2.0f);
    EXPECT_EQ(CallsStarting("DrawFromMemory"),
              (std::vector<std::string>{"DrawFromMemory 4 2 16", "DrawFromMemory 1 1 16", "DrawFromMemory 0 2 16"}));
}

} // namespace
} // namespace drawstatetest
