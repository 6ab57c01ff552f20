/*
 * Keeps a game's progress in one live record, turns it into a fixed little-endian byte image and
 * back, and saves, loads, snapshots and restarts it. Stage results go straight into the live
 * record, while settings, event flags and persistent state live in globals, copied in before a
 * full save and out after a load. A full save also counts emblems, requests achievements, stores
 * the checksum and writes the encoded bytes. The operations share the last-saved, previous and
 * scratch copies. Changes reach the online view when the record is published.
 */
#include "src/card/Card.h"
#include "platform/runix/base/ByteOrder.h"
#include "src/misc/Misc.h"

#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/score/Score.h"

#include "platform/resource/PcFile.h"
#include "platform/steam/Achievements.h"
#include "platform/steam/OnlineSaveBlock.h"

#include <cmath>
#include <cstring>

static_assert(SaveBlockSize == kSaveBlockSize, "the online view and the save block agree on the size");
static_assert(SavePersistentStateSize == PersistentStateSize && SaveEventFlagCount == EventFlagCount,
              "the block holds the whole persistent state and every event flag");
// SbHeardMusicSet and SbHeardMusicAllButKept write into PersistentState at this offset, so the bit
// field has to end inside the array.
static_assert(HeardMusicOffset + HeardMusicBytes <= PersistentStateSize);

SaveBlock SaveBlockLive = {};
SaveBlock SaveBlockLastSaved = {};
SaveBlock SaveBlockPrevious = {};
SaveBlock SaveBlockScratch = {};
std::uint32_t SaveCount = 0;
std::uint32_t SaveDataIdentity = 0;
std::uint16_t EmblemCountShown = 0;
std::int8_t MenuTheme = 0;
std::uint8_t AwardQueue[4] = {};
std::uint8_t AwardPending = 0;
std::int32_t TwoPlayerMatchWins[2] = {0, 0};
std::int32_t KartCourseNumber = 0;

namespace SbOff = SaveOffset;

namespace {

// ---- little-endian field access ----------------------------------------------------------
void SbPut16(std::uint8_t* p, std::uint16_t v) {
    // Written byte by byte, so the result does not depend on the byte order or alignment rules of
    // the machine.
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void SbPut32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A stage record takes 196 bytes: grades at 0 to 4, play counts at 6 to 15, then fifteen 12-byte
// entries from 16. Mission 4, entry 2 starts at 16 + 144 + 24 = 184 and ends at 196. Bytes 5 of
// the record and 2, 3 and 11 of an entry are not written here and keep the zeros set by
// SaveBlockEncode.
void SbEncodeStage(const StageRecord& r, std::uint8_t* p) {
    std::memcpy(p, r.grade, 5);
    for (int m = 0; m < 5; ++m) SbPut16(p + 6 + 2 * m, r.playCount[m]);
    for (int m = 0; m < 5; ++m) {
        for (int e = 0; e < 3; ++e) {
            std::uint8_t* q = p + 16 + 36 * m + 12 * e;
            const StageRecordEntry& x = r.best[m][e];
            SbPut16(q, static_cast<std::uint16_t>(x.rings));
            SbPut32(q + 4, static_cast<std::uint32_t>(x.score));
            q[8] = x.minutes;
            q[9] = x.seconds;
            q[10] = x.hundredths;
        }
    }
}
// Mirrors SbEncodeStage offset for offset; a change to one needs the same change in the other. The
// casts give rings and score their sign back.
void SbDecodeStage(const std::uint8_t* p, StageRecord& r) {
    std::memcpy(r.grade, p, 5);
    for (int m = 0; m < 5; ++m) r.playCount[m] = ReadLe16(p + 6 + 2 * m);
    for (int m = 0; m < 5; ++m) {
        for (int e = 0; e < 3; ++e) {
            const std::uint8_t* q = p + 16 + 36 * m + 12 * e;
            StageRecordEntry& x = r.best[m][e];
            x.rings = static_cast<std::int16_t>(ReadLe16(q));
            x.score = static_cast<std::int32_t>(ReadLe32(q + 4));
            x.minutes = q[8];
            x.seconds = q[9];
            x.hundredths = q[10];
        }
    }
}

// The bytes handed to the online side by pointer, hence static storage. It is a snapshot: edits to
// the live block do not show here until SaveBlockPublish runs.
std::uint8_t SbOnlineImage[SaveBlockSize] = {};

// Award marks in the persistent state (bytes 90 to 98): groups A to F cleared, the two
// kart awards, the 180th emblem.
constexpr int SbMarkGroupCleared = 90;
constexpr int SbMarkKartOne = 96;
constexpr int SbMarkKartBoth = 97;
constexpr int SbMarkAllEmblems = 98;
// The one heard-music bit that SbHeardMusicAllButKept leaves as it was: bit 7 of byte 13, since
// 111 = 13 * 8 + 7.
constexpr int SbHeardMusicKeptBit = 111;

// Stage records whose five grades each count as an emblem. The two kart records, 60 and 61, count
// as well but are handled apart wherever this list is walked.
constexpr int SbEmblemRecords[29] = {13, 10, 3, 28, 22, 30, 9, 17, 23, 24, 16, 5, 7, 25, 32,
                                     14, 4, 6, 40, 11, 21, 27, 12, 43, 18, 26, 8, 44, 34};
// The count is needed because shorter lists are padded with 0, and 0 is itself a valid record
// number that SbGroupAll would otherwise test.
struct SbGroup {
    int records[6];
    int count;
};
// Groups A..F.
constexpr SbGroup SbGroups[6] = {{{13, 10, 3, 28, 22, 30}, 6}, {{14, 4, 6, 40}, 4},    {{9, 17, 60, 23, 24}, 5},
                                 {{16, 5, 7, 25, 32}, 5},       {{11, 21, 27, 12, 43}, 5}, {{18, 26, 8, 61, 44}, 5}};

// Puts the id into the first zero slot, which is why 0 cannot serve as an award id. With all four
// slots taken the id is not stored, but the pending flag is still raised.
void SbQueueAward(int award) {
    for (std::uint8_t& slot : AwardQueue) {
        if (slot == 0) {
            slot = static_cast<std::uint8_t>(award);
            break;
        }
    }
    AwardPending = 1;
}

// True when every mission of every record in the group has grade A, or, with gradeA false, is at
// least cleared. The first record that falls short ends the search.
bool SbGroupAll(const SbGroup& g, bool gradeA) {
    for (int i = 0; i < g.count; ++i) {
        if (gradeA ? !MissionsAllA(g.records[i]) : !MissionsAllCleared(g.records[i])) return false;
    }
    return true;
}

// Bits are numbered from the lowest bit of the first byte: 134 lands in byte 16, bit 6. Numbers
// outside the field are ignored, so neighbouring persistent state is not touched.
void SbHeardMusicSet(int bit) {
    if (bit < 0 || bit >= HeardMusicBytes * 8) return;
    PersistentState[HeardMusicOffset + (bit >> 3)] |= static_cast<std::uint8_t>(1u << (bit & 7));
}

void SbHeardMusicAllButKept() {
    std::uint8_t* heard = PersistentState + HeardMusicOffset;
    // Read before the fill below, which overwrites this byte along with the others.
    const std::uint8_t kept = heard[SbHeardMusicKeptBit >> 3];
    for (int i = 0; i < HeardMusicBytes; ++i) heard[i] = 0xFF;
    const std::uint8_t mask = static_cast<std::uint8_t>(1u << (SbHeardMusicKeptBit & 7));
    std::uint8_t& byte = heard[SbHeardMusicKeptBit >> 3];
    byte = static_cast<std::uint8_t>((byte & ~mask) | (kept & mask));
}

// Packs one flag per bit, lowest bit first, so flag 28 becomes bit 4 of byte 3. The 610 flags fill
// 77 of the 84 bytes and the rest stay zero.
void SbEventFlagsToBlock(SaveBlock& b) {
    // The loop only sets bits, so without this a flag that has since been cleared would stay set
    // in the block.
    std::memset(b.eventFlagBits, 0, sizeof b.eventFlagBits);
    for (int i = 0; i < SaveEventFlagCount; ++i) {
        if (EventFlags[i]) b.eventFlagBits[i >> 3] |= static_cast<std::uint8_t>(1u << (i & 7));
    }
}
void SbEventFlagsFromBlock(const SaveBlock& b) {
    for (int i = 0; i < SaveEventFlagCount; ++i) EventFlags[i] = (b.eventFlagBits[i >> 3] >> (i & 7)) & 1;
}

// The match totals are kept within 0..999 by the stage clear; a stray value is held
// there rather than wrapped into the 16-bit field.
void SbMatchWinsToBlock(SaveBlock& b) {
    for (int p = 0; p < 2; ++p) {
        const std::int32_t wins = TwoPlayerMatchWins[p];
        b.twoPlayerWins[p] = static_cast<std::int16_t>(wins < 0 ? 0 : (wins > 999 ? 999 : wins));
    }
}

// Leaves out the data identity and the save count; callers that need those fields brought up to
// date set them themselves.
void SbHeaderFromGlobals(SaveBlock& b) {
    b.mono = MonoSound;
    b.vibration = VibrationOn;
    b.textLanguage = TextLanguage;
    b.voiceLanguage = VoiceLanguage;
    b.lives[0] = Lives[0];
    b.lives[1] = Lives[1];
    b.menuTheme = MenuTheme;
    b.ringTotal = GameRingTotal;
    SbMatchWinsToBlock(b);
}

// A load passes false and keeps the text language now in use, while a restore passes true to bring
// back the one it captured.
void SbHeaderToGlobals(const SaveBlock& b, bool withTextLanguage) {
    MonoSound = b.mono;
    VibrationOn = b.vibration;
    VoiceLanguage = b.voiceLanguage;
    if (withTextLanguage) TextLanguage = b.textLanguage;
    SaveDataIdentity = b.dataIdentity;
    Lives[0] = b.lives[0];
    Lives[1] = b.lives[1];
    // The mirror holds its own copy of the lives, so it has to be updated together with them.
    CounterMirrorRecord.lives[0] = Lives[0];
    CounterMirrorRecord.lives[1] = Lives[1];
    MenuTheme = b.menuTheme;
    GameRingTotal = b.ringTotal;
    SaveCount = b.saveCount;
    TwoPlayerMatchWins[0] = b.twoPlayerWins[0];
    TwoPlayerMatchWins[1] = b.twoPlayerWins[1];
}

// Steps 6 to 8 of the save operations: copies, the write, the rollback on failure.
int SbWrite(bool delayed, bool characterFlag) {
    if (characterFlag && LumoKeyTaken) {
        const int c = PlayerCharacter[0];
        if (c >= 0 && c < 8) SaveBlockLive.characterFlags[c] = 1;
    }
    // Comes after the character flag, which is part of the summed bytes. Storing the result does
    // not upset it, because the sum skips the checksum's own four bytes.
    SaveBlockLive.checksum = SaveBlockChecksum(SaveBlockLive);
    // The older copy must be set aside before the next line replaces it; a failed write puts it
    // back as the last saved one.
    SaveBlockPrevious = SaveBlockLastSaved;
    SaveBlockLastSaved = SaveBlockLive;
    // The live block is put back from this copy after the write. The same scratch block holds the
    // snapshot of SaveBlockCapture, so a write replaces any snapshot taken earlier.
    SaveBlockScratch = SaveBlockLive;
    VibStopAll();
    std::uint8_t bytes[SaveBlockSize];
    SaveBlockEncode(SaveBlockLive, bytes);
    // The selected slot is the number of the file chosen on the save-data screen
    // (1 to 10); the card slots that carry the write are only two.
    const int slot = SaveSlotSelected == 1 ? 1 : 0;
    int result;
    if (delayed) {
        result = SaveFileWriteDelayed(slot, SavePath, bytes);
        // Set only when the delayed write was accepted. A refusal is handled below through the
        // result, as for a direct write.
        if (result == 0) SaveRevertOnFailure = 1;
    } else {
        result = SaveFileWrite(slot, SavePath, bytes);
    }
    SaveBlockLive = SaveBlockScratch;
    SaveBlockPublish();
    if (result != 0) {
        SaveBlockLastSaved = SaveBlockPrevious;
        return 0;
    }
    return 1;
}

// Reports whether it changed the value. Callers join the results with |=, which has no short
// circuit, so later fields are still clamped after an earlier one changed.
bool SbClampU8(std::uint8_t& v, std::uint8_t max) {
    if (v <= max) return false;
    v = max;
    return true;
}

} // namespace

// ---- encoding ------------------------------------------------------------------------------

void SaveBlockEncode(const SaveBlock& b, std::uint8_t* out) {
    // The layout has gaps, such as byte 18 and bytes 20 to 27. Zeroing them makes equal records
    // give equal bytes, and with that equal checksums.
    std::memset(out, 0, SaveBlockSize);
    SbPut32(out + SbOff::Checksum, b.checksum);
    SbPut32(out + SbOff::DataIdentity, b.dataIdentity);
    out[SbOff::Mono] = b.mono;
    out[SbOff::TextLanguage] = static_cast<std::uint8_t>(b.textLanguage);
    out[SbOff::VoiceLanguage] = b.voiceLanguage;
    std::memcpy(out + SbOff::StoryProgress, b.storyProgress, 3);
    out[SbOff::EmblemCount] = b.emblemCount;
    out[SbOff::Vibration] = b.vibration;
    out[SbOff::LastCharacter] = b.lastCharacter;
    out[SbOff::LastStage] = b.lastStage;
    out[SbOff::MenuTheme] = static_cast<std::uint8_t>(b.menuTheme);
    for (int p = 0; p < 2; ++p) {
        SbPut16(out + SbOff::Lives + 2 * p, static_cast<std::uint16_t>(b.lives[p]));
        SbPut16(out + SbOff::TwoPlayerWins + 2 * p, static_cast<std::uint16_t>(b.twoPlayerWins[p]));
    }
    SbPut32(out + SbOff::EmblemScreenValue, b.emblemScreenValue);
    SbPut32(out + SbOff::PlayTimeUntilAll, b.playTimeUntilAll);
    SbPut32(out + SbOff::TotalPlayTime, b.totalPlayTime);
    SbPut32(out + SbOff::RingTotal, b.ringTotal);
    SbPut32(out + SbOff::SaveCount, b.saveCount);
    for (int r = 0; r < SaveStageRecordCount; ++r) SbEncodeStage(b.stages[r], out + SbOff::StageRecords + SbOff::StageRecordSize * r);
    for (int k = 0; k < 3; ++k) {
        std::uint8_t* p = out + SbOff::KartCourses + SbOff::KartCourseSize * k;
        for (int e = 0; e < 3; ++e) {
            // Each course takes 13 bytes: three 4-byte entries at 0, 4 and 8, then the emblem at
            // 12.
            p[4 * e] = static_cast<std::uint8_t>(b.kartCourses[k].best[e].minutes);
            p[4 * e + 1] = static_cast<std::uint8_t>(b.kartCourses[k].best[e].seconds);
            p[4 * e + 2] = static_cast<std::uint8_t>(b.kartCourses[k].best[e].hundredths);
            p[4 * e + 3] = b.kartCourses[k].best[e].character;
        }
        p[12] = b.kartCourses[k].emblem;
    }
    for (int k = 0; k < 3; ++k) SbEncodeStage(b.bossSeries[k], out + SbOff::BossSeries + SbOff::StageRecordSize * k);
    std::memcpy(out + SbOff::GardenEmblems, b.gardenEmblems, 5);
    std::memcpy(out + SbOff::CharacterFlags, b.characterFlags, 8);
    std::memcpy(out + SbOff::MoreEmblems, b.moreEmblems, 4);
    std::memcpy(out + SbOff::GardenFlags, b.gardenFlags, 2);
    std::memcpy(out + SbOff::PersistentState, b.persistentState, SavePersistentStateSize);
    std::memcpy(out + SbOff::EventFlags, b.eventFlagBits, 84);
    std::memcpy(out + SbOff::AwardFlags, b.awardFlags, SaveAwardFlagCount);
    std::memcpy(out + SbOff::TwoPlayerMarks, b.twoPlayerMarks, 3);
    SbPut32(out + SbOff::Owner, b.owner);
}

// Turns bytes into a record without judging them: the checksum and value ranges are the caller's
// task, as in SaveBlockApply. On null or too few bytes the record is left untouched; extra bytes
// are ignored.
bool SaveBlockDecode(const std::uint8_t* in, std::size_t size, SaveBlock& b) {
    if (!in || size < SaveBlockSize) return false;
    b = SaveBlock{};
    b.checksum = ReadLe32(in + SbOff::Checksum);
    b.dataIdentity = ReadLe32(in + SbOff::DataIdentity);
    b.mono = in[SbOff::Mono];
    b.textLanguage = static_cast<std::int8_t>(in[SbOff::TextLanguage]);
    b.voiceLanguage = in[SbOff::VoiceLanguage];
    std::memcpy(b.storyProgress, in + SbOff::StoryProgress, 3);
    b.emblemCount = in[SbOff::EmblemCount];
    b.vibration = in[SbOff::Vibration];
    b.lastCharacter = in[SbOff::LastCharacter];
    b.lastStage = in[SbOff::LastStage];
    b.menuTheme = static_cast<std::int8_t>(in[SbOff::MenuTheme]);
    for (int p = 0; p < 2; ++p) {
        b.lives[p] = static_cast<std::int16_t>(ReadLe16(in + SbOff::Lives + 2 * p));
        b.twoPlayerWins[p] = static_cast<std::int16_t>(ReadLe16(in + SbOff::TwoPlayerWins + 2 * p));
    }
    b.emblemScreenValue = ReadLe32(in + SbOff::EmblemScreenValue);
    b.playTimeUntilAll = ReadLe32(in + SbOff::PlayTimeUntilAll);
    b.totalPlayTime = ReadLe32(in + SbOff::TotalPlayTime);
    b.ringTotal = ReadLe32(in + SbOff::RingTotal);
    b.saveCount = ReadLe32(in + SbOff::SaveCount);
    for (int r = 0; r < SaveStageRecordCount; ++r) SbDecodeStage(in + SbOff::StageRecords + SbOff::StageRecordSize * r, b.stages[r]);
    for (int k = 0; k < 3; ++k) {
        const std::uint8_t* p = in + SbOff::KartCourses + SbOff::KartCourseSize * k;
        for (int e = 0; e < 3; ++e) {
            b.kartCourses[k].best[e].minutes = static_cast<std::int8_t>(p[4 * e]);
            b.kartCourses[k].best[e].seconds = static_cast<std::int8_t>(p[4 * e + 1]);
            b.kartCourses[k].best[e].hundredths = static_cast<std::int8_t>(p[4 * e + 2]);
            b.kartCourses[k].best[e].character = p[4 * e + 3];
        }
        b.kartCourses[k].emblem = p[12];
    }
    for (int k = 0; k < 3; ++k) SbDecodeStage(in + SbOff::BossSeries + SbOff::StageRecordSize * k, b.bossSeries[k]);
    std::memcpy(b.gardenEmblems, in + SbOff::GardenEmblems, 5);
    std::memcpy(b.characterFlags, in + SbOff::CharacterFlags, 8);
    std::memcpy(b.moreEmblems, in + SbOff::MoreEmblems, 4);
    std::memcpy(b.gardenFlags, in + SbOff::GardenFlags, 2);
    std::memcpy(b.persistentState, in + SbOff::PersistentState, SavePersistentStateSize);
    std::memcpy(b.eventFlagBits, in + SbOff::EventFlags, 84);
    std::memcpy(b.awardFlags, in + SbOff::AwardFlags, SaveAwardFlagCount);
    std::memcpy(b.twoPlayerMarks, in + SbOff::TwoPlayerMarks, 3);
    b.owner = ReadLe32(in + SbOff::Owner);
    return true;
}

std::uint32_t SaveBlockChecksumOf(const std::uint8_t* bytes) {
    std::uint32_t sum = 0;
    // Starts at 4 to leave out the stored checksum itself. The largest possible sum, 13,472 * 255
    // = 3,435,360, fits easily in 32 bits.
    for (std::size_t i = 4; i < SaveBlockSize; ++i) sum += bytes[i];
    return sum;
}

// Encodes first so that the sum runs over the same bytes a save writes, not over the record's
// memory with its padding.
std::uint32_t SaveBlockChecksum(const SaveBlock& block) {
    std::uint8_t bytes[SaveBlockSize];
    SaveBlockEncode(block, bytes);
    return SaveBlockChecksumOf(bytes);
}

// Does not update the checksum field, so after a change it no longer matches the record until
// SbWrite computes it again.
bool SaveBlockClamp(SaveBlock& b) {
    // Story progress is a step index + 1 of a sequence of 44, 42 and 7 steps.
    static constexpr std::uint8_t storySteps[3] = {44, 42, 7};
    bool changed = false;
    for (int s = 0; s < 3; ++s) changed |= SbClampU8(b.storyProgress[s], storySteps[s]);
    if (b.menuTheme < 0 || b.menuTheme > 10) {
        b.menuTheme = 0;
        changed = true;
    }
    changed |= SbClampU8(b.voiceLanguage, 1);
    // An unknown language falls back to 1 instead of the nearest bound, just as an unknown theme
    // falls back to 0.
    if (b.textLanguage < 0 || b.textLanguage > 5) {
        b.textLanguage = 1;
        changed = true;
    }
    changed |= SbClampU8(b.emblemCount, SaveEmblemMax);
    changed |= SbClampU8(b.vibration, 1);
    changed |= SbClampU8(b.mono, 1);
    for (StageRecord& r : b.stages) {
        for (std::uint8_t& g : r.grade) changed |= SbClampU8(g, 5);
    }
    for (int p = 0; p < 2; ++p) {
        // Only the upper bound is held; a negative life count passes unchanged.
        if (b.lives[p] > 99) {
            b.lives[p] = 99;
            changed = true;
        }
        if (b.twoPlayerWins[p] < 0 || b.twoPlayerWins[p] > 999) {
            b.twoPlayerWins[p] = b.twoPlayerWins[p] < 0 ? 0 : 999;
            changed = true;
        }
    }
    if (b.ringTotal > GameRingTotalMax) {
        b.ringTotal = GameRingTotalMax;
        changed = true;
    }
    return changed;
}

// ---- records ---------------------------------------------------------------------------------

int SaveRecordOfStage(int stage, int player1Character) {
    // Has to come before the general range test, which would give these stages records of their
    // own: stage 36 must give 34, not 36.
    if (stage >= 33 && stage <= 38) return 34;
    if (stage >= 0 && stage <= 59) return stage;
    if (stage == 70) return player1Character == 5 ? 61 : 60;
    return -1;
}

// Looks at the live block, where grade 5 is rank A. A record number out of range counts as not
// achieved.
bool MissionsAllA(int record) {
    if (record < 0 || record >= SaveStageRecordCount) return false;
    for (std::uint8_t g : SaveBlockLive.stages[record].grade) {
        if (g != 5) return false;
    }
    return true;
}

bool KartMissionsAllA(int character) { return MissionsAllA(character == 5 ? 61 : 60); }

bool MissionsAllCleared(int record) {
    if (record < 0 || record >= SaveStageRecordCount) return false;
    for (std::uint8_t g : SaveBlockLive.stages[record].grade) {
        if (g == 0) return false;
    }
    return true;
}

// Enters a finished stage into the live block: best score, rings and time, the grade, and the last
// stage and character. Nothing is written to the file here. Returns 0 when the stage has no
// record, otherwise 1.
int StageRecordUpdate(std::int32_t score) {
    const int record = SaveRecordOfStage(static_cast<std::int16_t>(StageNumber), PlayerCharacter[0]);
    if (record < 0) return 0;
    // A mission number outside 0 to 4 is recorded as mission 0.
    const int m = MissionNumber >= 0 && MissionNumber <= 4 ? MissionNumber : 0;
    StageRecordEntry* e = SaveBlockLive.stages[record].best[m];
    // Score, rings and time are ranked separately, so one entry can hold values from three
    // different runs. With 300, 200, 100 stored, a score of 250 gives 300, 250, 200. A tie with a
    // stored value does not displace it.
    if (score > e[0].score) {
        e[2].score = e[1].score;
        e[1].score = e[0].score;
        e[0].score = score;
    } else if (score > e[1].score) {
        e[2].score = e[1].score;
        e[1].score = score;
    } else if (score > e[2].score) {
        e[2].score = score;
    }
    const std::int16_t rings = Rings[0];
    if (rings > e[0].rings) {
        e[2].rings = e[1].rings;
        e[1].rings = e[0].rings;
        e[0].rings = rings;
    } else if (rings > e[1].rings) {
        e[2].rings = e[1].rings;
        e[1].rings = rings;
    } else if (rings > e[2].rings) {
        e[2].rings = rings;
    }
    // Turns leftover frames into hundredths at about 1.666 each, rounded up: 30 frames give 49.98
    // and are stored as 50.
    const float product = static_cast<float>(PlayTime.frames) * 100.0f * 0.01666f;
    const auto hundredths = static_cast<std::uint8_t>(std::ceil(product));
    const auto minutes = static_cast<std::uint8_t>(PlayTime.minutes);
    const auto seconds = static_cast<std::uint8_t>(PlayTime.seconds);
    // Packs a time so that a smaller number is a faster time: 1:23.45 becomes 12345. This orders
    // correctly as long as seconds and hundredths stay below 100.
    const auto key = [](std::uint8_t mi, std::uint8_t se, std::uint8_t hu) { return (mi * 100 + se) * 100 + hu; };
    const int now = key(minutes, seconds, hundredths);
    int slot = -1;
    for (int i = 0; i < 3 && slot < 0; ++i) {
        if (now < key(e[i].minutes, e[i].seconds, e[i].hundredths)) slot = i;
    }
    if (slot >= 0) {
        // Runs from the bottom up so that each entry is copied before it is overwritten. Only the
        // time fields move, because rings and score were ranked above.
        for (int i = 2; i > slot; --i) {
            e[i].minutes = e[i - 1].minutes;
            e[i].seconds = e[i - 1].seconds;
            e[i].hundredths = e[i - 1].hundredths;
        }
        e[slot].minutes = minutes;
        e[slot].seconds = seconds;
        e[slot].hundredths = hundredths;
    }
    // Stage 31 gets no grade from its result; EmblemCount grants it once all emblems are held.
    if (static_cast<std::int16_t>(StageNumber) != 31) {
        // Ranks start at 0 and grades at 1, since grade 0 means not cleared. A stored grade is
        // only ever raised: rank 2 gives grade 3, which replaces a 2 but not a 4.
        const int grade = LastRank + 1;
        if (grade > SaveBlockLive.stages[record].grade[m] && grade <= 5)
            SaveBlockLive.stages[record].grade[m] = static_cast<std::uint8_t>(grade);
    }
    // Must follow the grade update, so that a mission cleared just now is counted.
    EmblemCount();
    SaveBlockLive.lastStage = static_cast<std::uint8_t>(StageNumber);
    SaveBlockLive.lastCharacter = static_cast<std::uint8_t>(PlayerCharacter[0]);
    SaveBlockPublish();
    return 1;
}

// Here whole entries move, as each time belongs to the character who drove it. A time that ties or
// misses the three best is dropped, and a course number outside 0 to 2 changes nothing.
void KartCourseRecordInsert(int minutes, int seconds, int hundredths) {
    if (KartCourseNumber < 0 || KartCourseNumber > 2) return;
    KartCourseEntry* e = SaveBlockLive.kartCourses[KartCourseNumber].best;
    const auto key = [](int mi, int se, int hu) { return (mi * 60 + se) * 100 + hu; };
    const int now = key(minutes, seconds, hundredths);
    for (int i = 0; i < 3; ++i) {
        if (now < key(e[i].minutes, e[i].seconds, e[i].hundredths)) {
            for (int j = 2; j > i; --j) e[j] = e[j - 1];
            e[i] = {static_cast<std::int8_t>(minutes), static_cast<std::int8_t>(seconds),
                    static_cast<std::int8_t>(hundredths), static_cast<std::uint8_t>(PlayerCharacter[0])};
            break;
        }
    }
    SaveBlockPublish();
}

// Uses only the first mission list of the series record.
void BossRecordInsert(int record, int minutes, int seconds, int hundredths) {
    if (record < 0 || record > 2) return;
    StageRecord& r = SaveBlockLive.bossSeries[record];
    StageRecordEntry* e = r.best[0];
    const auto key = [](int mi, int se, int hu) { return (mi * 100 + se) * 100 + hu; };
    const int now = key(minutes, seconds, hundredths);
    for (int i = 0; i < 3; ++i) {
        if (now < key(e[i].minutes, e[i].seconds, e[i].hundredths)) {
            for (int j = 2; j > i; --j) {
                e[j].minutes = e[j - 1].minutes;
                e[j].seconds = e[j - 1].seconds;
                e[j].hundredths = e[j - 1].hundredths;
            }
            e[i].minutes = static_cast<std::uint8_t>(minutes);
            e[i].seconds = static_cast<std::uint8_t>(seconds);
            e[i].hundredths = static_cast<std::uint8_t>(hundredths);
            break;
        }
    }
    // Marks the series as done even when the time was too slow for the list.
    r.grade[0] = 1;
    SaveBlockPublish();
}

// ---- emblems, awards, achievements ---------------------------------------------------------------

void EmblemCount() {
    SaveBlock& b = SaveBlockLive;
    std::uint8_t* marks = PersistentState;
    if (DebugCompleteSwitch) SaveBlockCompleteAll();
    // While earlier awards wait to be shown, the queue must not be cleared and nothing new is
    // granted here. The conditions still hold on a later call, which then picks them up.
    if (!AwardPending) {
        std::memset(AwardQueue, 0, sizeof AwardQueue);
        static constexpr int clearedAwards[6] = {6, 9, 7, 8, 10, 11};
        for (int g = 0; g < 6; ++g) {
            if (!marks[SbMarkGroupCleared + g] && SbGroupAll(SbGroups[g], false)) {
                marks[SbMarkGroupCleared + g] = 1;
                SbQueueAward(clearedAwards[g]);
            }
        }
        // Only the first mission of the two kart records counts. If both are found cleared on the
        // same call, awards 4 and 5 are queued together.
        const bool kartA = b.stages[60].grade[0] != 0, kartB = b.stages[61].grade[0] != 0;
        if (!marks[SbMarkKartOne] && (kartA || kartB)) {
            marks[SbMarkKartOne] = 1;
            SbQueueAward(4);
        }
        if (!marks[SbMarkKartBoth] && kartA && kartB) {
            marks[SbMarkKartBoth] = 1;
            SbQueueAward(5);
        }
        // Groups A, B, C, E, D, F set award flags 0..5 (and awards 12, 15, 13, 16, 14, 17).
        static constexpr int flagGroup[6] = {0, 1, 2, 4, 3, 5};
        static constexpr int allAAwards[6] = {12, 15, 13, 16, 14, 17};
        for (int f = 0; f < 6; ++f) {
            // Unlike the marks above, award flags are emblems themselves and enter the count
            // below. They are therefore set before counting.
            if (!b.awardFlags[f] && SbGroupAll(SbGroups[flagGroup[f]], true)) {
                b.awardFlags[f] = 1;
                SbQueueAward(allAAwards[f]);
            }
        }
        if (EventFlags[28]) {
            if (!b.awardFlags[6]) {
                b.awardFlags[6] = 1;
                SbQueueAward(1);
                SbQueueAward(19);
            }
        }
        if (EventFlags[131]) {
            if (!b.awardFlags[7]) {
                b.awardFlags[7] = 1;
                SbQueueAward(2);
                SbQueueAward(19);
            }
        }
        if (EventFlags[210]) {
            if (!b.awardFlags[8]) {
                b.awardFlags[8] = 1;
                SbQueueAward(3);
                // Done once when the flag is first set; SaveBlockApply does it again after loading
                // a block that has the flag.
                SbHeardMusicAllButKept();
            }
        }
        if (MissionsAllA(34)) b.awardFlags[12] = 1;
        // Published before the requests, because the owner check behind them reads the published
        // bytes. The requests stand outside the flag tests and so are repeated on later calls.
        SaveBlockPublish();
        if (EventFlags[28]) AchievementRequest(3 + 1, 1);
        if (EventFlags[131]) AchievementRequest(4 + 1, 1);
        if (EventFlags[210]) AchievementRequest(8 + 1, 1);
    }
    // Any nonzero value is one emblem. The parts add up to the maximum: 31 records of 5 grades
    // make 155, then 5 garden, 4 more, 3 kart and 13 award flags make 180.
    int count = 0;
    const auto countGrades = [&](int record) {
        for (std::uint8_t g : b.stages[record].grade) count += g != 0;
    };
    for (int r : SbEmblemRecords) countGrades(r);
    countGrades(60);
    countGrades(61);
    for (std::uint8_t v : b.gardenEmblems) count += v != 0;
    for (std::uint8_t v : b.moreEmblems) count += v != 0;
    for (const KartCourseRecord& k : b.kartCourses) count += k.emblem != 0;
    for (std::uint8_t v : b.awardFlags) count += v != 0;
    if (count > SaveEmblemMax) count = SaveEmblemMax;
    b.emblemCount = static_cast<std::uint8_t>(count);
    // Runs even while other awards are pending, so award 18 joins whatever is already queued.
    // Record 31 is not among the counted ones, so granting its grade leaves the total at 180.
    if (count == SaveEmblemMax && !marks[SbMarkAllEmblems]) {
        marks[SbMarkAllEmblems] = 1;
        SbQueueAward(18);
        b.stages[31].grade[0] = b.stages[31].grade[0] ? b.stages[31].grade[0] : 1;
    }
    SaveBlockPublish();
}

// Requests each achievement whose condition holds now, with no memory of earlier requests. It
// trusts the stored emblem count and award flags, so callers that changed progress run EmblemCount
// first.
void SaveAchievementsCheck() {
    const SaveBlock& b = SaveBlockLive;
    SaveBlockPublish(); // the owner check reads the published bytes
    const auto request = [](int index) { AchievementRequest(index + 1, 1); };
    if (b.stages[13].grade[0]) request(0);
    if (b.stages[11].grade[0]) request(0);
    if (b.awardFlags[6]) request(3);
    if (b.awardFlags[7]) request(4);
    bool bossDone = true;
    // The starting minutes SaveBlockNew gives the boss lists; both places must agree. One real
    // time is enough for a series: inserting 5 minutes into 60, 70, 80 leaves 5, 60, 70, and no
    // slot holds its starting value any more.
    static constexpr std::uint8_t newDataMinutes[3] = {60, 70, 80};
    for (const StageRecord& r : b.bossSeries) {
        for (int e = 0; e < 3; ++e) {
            if (r.best[0][e].minutes == newDataMinutes[e]) bossDone = false;
        }
    }
    if (bossDone) request(5);
    if (b.awardFlags[8]) request(8);
    bool anyA = false, allA = true;
    const auto rate = [&](int r) {
        if (MissionsAllA(r)) {
            anyA = true;
        } else {
            allA = false;
        }
    };
    for (int r : SbEmblemRecords) rate(r);
    rate(60);
    rate(61);
    if (anyA) request(6);
    if (b.emblemCount >= 90) request(10);
    if (allA) request(11);
    if (b.emblemCount >= SaveEmblemMax) request(14);
}

// Fills exactly the fields EmblemCount counts, which brings the total to 180. Times and scores
// stay as they are, and publishing is left to the caller.
void SaveBlockCompleteAll() {
    SaveBlock& b = SaveBlockLive;
    for (int r : SbEmblemRecords) std::memset(b.stages[r].grade, 5, 5);
    std::memset(b.stages[60].grade, 5, 5);
    std::memset(b.stages[61].grade, 5, 5);
    std::memset(b.gardenEmblems, 5, 5);
    std::memset(b.moreEmblems, 5, 4);
    for (KartCourseRecord& k : b.kartCourses) k.emblem = 5;
    std::memset(b.awardFlags, 5, SaveAwardFlagCount);
}

// ---- the save operations -----------------------------------------------------------------------------

int SaveGameBuild() {
    SaveBlock& b = SaveBlockLive;
    const int sequence = StorySequence;
    // Progress only moves forward. With 5 stored, finishing step 5 stores 6, while replaying step
    // 3 changes nothing. A save made from the pause settings does not advance the story.
    if (sequence >= 1 && sequence <= 3 && b.storyProgress[sequence - 1] <= StoryStep &&
        !PauseSettingsOpenFlag) {
        b.storyProgress[sequence - 1] = static_cast<std::uint8_t>(StoryStep + 1);
    }
    std::memcpy(b.persistentState, PersistentState, SavePersistentStateSize);
    SbEventFlagsToBlock(b);
    SbHeaderFromGlobals(b);
    // Raised before the slot test below, so the count also grows when no file is written.
    b.saveCount = ++SaveCount;
    EmblemCount();
    SaveAchievementsCheck();
    if (SaveSlotSelected == -1) return 1;
    // During stage play the write is delayed; from the pause settings or outside play it is done
    // at once.
    return SbWrite(GameMode == ModeStagePlay && !PauseSettingsOpenFlag, true);
}

int SaveGameAtPoint() {
    SaveBlock& b = SaveBlockLive;
    // Refreshes only the first 29 bytes. The rest of the persistent state, the event flags and the
    // header go out as the block last received them.
    std::memcpy(b.persistentState, PersistentState, 29);
    b.saveCount = ++SaveCount;
    SaveAchievementsCheck();
    if (SaveSlotSelected == -1) return 1;
    return SbWrite(true, false);
}

int SaveGameAfterResult(std::int32_t delayed) {
    SaveBlock& b = SaveBlockLive;
    b.ringTotal = GameRingTotal;
    SbMatchWinsToBlock(b);
    // Only these four bytes are taken over; the other persistent state in the block stays as it
    // was.
    std::memcpy(b.persistentState + 100, PersistentState + 100, 4);
    EmblemCount();
    if (TwoPlayerMode) {
        // Each pair of stages shares a byte, one stage setting 0x01 and the other 0x10, so 0x11
        // means both were played.
        switch (static_cast<std::int16_t>(StageNumber)) {
        case 30: b.twoPlayerMarks[0] |= 0x01; break;
        case 40: b.twoPlayerMarks[0] |= 0x10; break;
        case 59: b.twoPlayerMarks[1] |= 0x01; break;
        case 44: b.twoPlayerMarks[1] |= 0x10; break;
        case 55: b.twoPlayerMarks[2] |= 0x01; break;
        case 56: b.twoPlayerMarks[2] |= 0x10; break;
        default: break;
        }
    }
    SaveAchievementsCheck();
    if (b.twoPlayerMarks[0] == 0x11 && b.twoPlayerMarks[1] == 0x11 && b.twoPlayerMarks[2] == 0x11)
        AchievementRequest(12 + 1, 1);
    if (b.stages[1].grade[0] == 1) AchievementRequest(13 + 1, 1);
    if (SaveSlotSelected == -1) return 1;
    // Here the count comes after the slot test, so it does not grow when no file is written.
    b.saveCount = ++SaveCount;
    return SbWrite(delayed != 0, false);
}

bool TwoPlayerMarksBoth(int pair) {
    if (pair < 0 || pair > 2) return false;
    return (SaveBlockLive.twoPlayerMarks[pair] & 0x11) == 0x11;
}

int SaveBlockApply(std::uint32_t flags) {
    // The file is read into scratch bytes; the live block changes only once the bytes
    // are whole and their checksum matches, so a damaged file never corrupts it.
    std::uint8_t bytes[SaveBlockSize];
    const int slot = SaveSlotSelected < 0 ? 0 : SaveSlotSelected;
    if (!SavePath || !PathExists(SavePath)) return 2;
    if (SaveFileRead(slot, SavePath, bytes) != 0) return 0;
    if (SaveBlockChecksumOf(bytes) != (std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 |
                                       std::uint32_t{bytes[2]} << 16 | std::uint32_t{bytes[3]} << 24))
        return 2;
    SaveBlock loaded{};
    if (!SaveBlockDecode(bytes, sizeof bytes, loaded)) return 2;
    // Done after the checksum test, which has to see the bytes exactly as stored.
    SaveBlockClamp(loaded);
    SaveBlockLive = loaded;
    // The flags protect the globals only: the live block has already taken over all loaded values.
    if (!(flags & 2)) {
        std::memcpy(PersistentState, loaded.persistentState, SavePersistentStateSize);
        if (loaded.awardFlags[8]) SbHeardMusicAllButKept();
    }
    if (!(flags & 4)) SbEventFlagsFromBlock(loaded);
    if (!(flags & 1)) {
        SbHeaderToGlobals(loaded, false);
        SaveBlockLastSaved = SaveBlockLive;
    }
    // The shown count is left alone while a chain continues or during play in a garden stage.
    if (!ChainContinue && !(StageIsGarden(static_cast<std::int16_t>(StageNumber)) && GameMode == ModeStagePlay))
        EmblemCountShown = loaded.emblemCount;
    SaveBlockPublish();
    return 1;
}

// Takes a snapshot in memory, with no file and no checksum. It lasts until the next capture or
// write, since SbWrite uses the same scratch block.
void SaveBlockCapture() {
    SaveBlock& b = SaveBlockLive;
    std::memcpy(b.persistentState, PersistentState, SavePersistentStateSize);
    SbEventFlagsToBlock(b);
    SbHeaderFromGlobals(b);
    b.dataIdentity = SaveDataIdentity;
    b.saveCount = SaveCount;
    SaveBlockScratch = b;
}

// The reverse of SaveBlockCapture: the live block first, then the globals from it. It does not
// test whether a capture was made, so the caller must have made one.
void SaveBlockRestore() {
    SaveBlockLive = SaveBlockScratch;
    std::memcpy(PersistentState, SaveBlockLive.persistentState, SavePersistentStateSize);
    SbEventFlagsFromBlock(SaveBlockLive);
    SbHeaderToGlobals(SaveBlockLive, true);
    EmblemCountShown = SaveBlockLive.emblemCount;
    SaveBlockPublish();
}

// Resets both the live block and the globals behind it; changing only one side would let the next
// save or load bring old values back.
void SaveBlockNew() {
    SaveBlock& b = SaveBlockLive;
    b = SaveBlock{};
    b.dataIdentity = ClockFrameCount;
    SaveDataIdentity = ClockFrameCount;
    SaveCount = 0;
    CountersInit();
    std::memset(PersistentState, 0, sizeof PersistentState);
    std::memset(EventFlags, 0, sizeof EventFlags);
    for (int music : {27, 59, 60, 61, 67, 34, 66, 134, 147, 146, 133, 145, 148, 144}) SbHeardMusicSet(music);
    for (StageRecord& r : b.stages) {
        for (auto& mission : r.best) {
            // Starting times to beat. Lists rank lower times first, so zeros would never let a
            // time in.
            mission[0].minutes = 30;
            mission[1].minutes = 40;
            mission[2].minutes = 50;
        }
    }
    for (StageRecord& r : b.bossSeries) {
        for (auto& mission : r.best) {
            mission[0].minutes = 60;
            mission[1].minutes = 70;
            mission[2].minutes = 80;
        }
    }
    for (KartCourseRecord& k : b.kartCourses) {
        k.best[0].minutes = 30;
        k.best[1].minutes = 40;
        k.best[2].minutes = 50;
    }
    EmblemCountShown = 0;
    b.owner = SteamAccountId;
    b.lives[0] = b.lives[1] = 4;
    Lives[0] = Lives[1] = 4;
    MenuTheme = 0;
    b.menuTheme = 0;
    GameRingTotal = 0;
    b.ringTotal = 0;
    CounterMirrorRecord.lives[0] = CounterMirrorRecord.lives[1] = 4;
    SaveBlockPublish();
}

void PlayCounterAdd() {
    const int stage = static_cast<std::int16_t>(StageNumber);
    int record = -1;
    if (stage >= 0 && stage < 60) record = SaveRecordOfStage(stage, PlayerCharacter[0]);
    if (stage == 70) record = SaveRecordOfStage(70, PlayerCharacter[0]);
    // Unlike StageRecordUpdate, a mission number out of range is not counted at all instead of
    // going to mission 0.
    if (record < 0 || MissionNumber < 0 || MissionNumber > 4) return;
    std::uint16_t& count = SaveBlockLive.stages[record].playCount[MissionNumber];
    // Stops at 65,535 instead of wrapping back to 0.
    if (count < 0xFFFF) ++count;
}

void PlayTimeAdd() {
    constexpr std::uint32_t cap = 2147483392u;
    const auto add = [](std::uint32_t& value) {
        // Added in 64 bits so that the sum cannot wrap before it is compared with the cap. A
        // counter at 2,147,483,390 that gains 5 ends at the cap.
        const std::uint64_t sum = std::uint64_t{value} + static_cast<std::uint32_t>(LogicUpdateCount);
        value = sum > cap ? cap : static_cast<std::uint32_t>(sum);
    };
    // This counter stands still once all emblems are held, while the total keeps running.
    if (SaveBlockLive.emblemCount < SaveEmblemMax) add(SaveBlockLive.playTimeUntilAll);
    add(SaveBlockLive.totalPlayTime);
}

// Clears only the live block. The globals keep their values, and the lists get zeros, not the
// starting times of SaveBlockNew.
void SaveBlockReset() {
    SaveBlockLive = SaveBlock{};
    SaveBlockPublish();
}

void SaveBlockPublish() {
    SaveBlockEncode(SaveBlockLive, SbOnlineImage);
    // Bound on every publish: binding is only a pointer, and the online side may
    // have been handed another view since (its own tests do).
    OnlineSaveBlockBind(SbOnlineImage, SaveBlockSize);
}
