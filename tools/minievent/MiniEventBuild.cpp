/*
 * Turns event descriptions into big-endian byte buffers and writes the files of one event. Event
 * data grows in two steps: the fixed head and camera motion come first, then the slots' records
 * are appended behind them and their offsets patched into the head. The script is a fixed-size
 * image filled in place, while the subtitle table grows as lines and texts are added. Event data
 * and subtitles are packed before writing; the script is written as it is.
 */
#include "tools/minievent/MiniEventBuild.h"
#include "tools/common/ToolFiles.h"

#include "tools/prs/PrsCompress.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace minieventbuild {

namespace {

// Stores v high byte first, growing the buffer with zeros when the word lies past its end, so
// callers can write at an offset not yet allocated.
void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    if (b.size() < at + 4) b.resize(at + 4);
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}
// Unlike Put32 this never grows the buffer: all 16 bytes must already exist. A shorter name keeps
// the zeros already there as its ending.
void PutName(std::vector<std::uint8_t>& b, std::size_t at, const std::string& name) {
    std::memcpy(b.data() + at, name.data(), name.size() < 16 ? name.size() : 16);
}

// The head and the event camera's motion record.
std::vector<std::uint8_t> CameraEventData(std::uint32_t mask, std::uint32_t frames, std::int64_t cameraOffset,
                                          const std::vector<CameraKey>& positions,
                                          const std::vector<CameraKey>& targets) {
    std::vector<std::uint8_t> b(56, 0);
    Put32(b, 0, mask);
    Put32(b, 4, cameraOffset >= 0 ? static_cast<std::uint32_t>(cameraOffset) : 44u);
    // The motion record: node data, frame count, type bits and track word.
    Put32(b, 48, frames);
    // Without keys the data ends here at 56 bytes, with the node data and track words left 0.
    if (positions.empty() && targets.empty()) return b;
    Put32(b, 44, 56);
    Put32(b, 52, (0x0041u << 16) | 2u); // position and target tracks, two per node
    // The node table at 56: two key-array pointers, then two key counts.
    std::size_t at = 72;
    // Key arrays follow the 16-byte node table, positions first, 16 bytes per key. Two position
    // keys and one target key give pointers 72 and 104, counts 2 and 1, and 120 bytes in all. A
    // track without keys keeps pointer 0.
    const std::vector<CameraKey>* tracks[2] = {&positions, &targets};
    for (int t = 0; t < 2; ++t) {
        const auto& keys = *tracks[t];
        Put32(b, 64 + 4 * t, static_cast<std::uint32_t>(keys.size()));
        if (keys.empty()) continue;
        Put32(b, 56 + 4 * t, static_cast<std::uint32_t>(at));
        for (const CameraKey& k : keys) {
            const float xyz[3] = {k.x, k.y, k.z};
            Put32(b, at, k.frame);
            for (int i = 0; i < 3; ++i) {
                std::uint32_t bits;
                // Copies the float's bit pattern so that it can be stored big-endian: 1.0f becomes
                // 3F 80 00 00.
                std::memcpy(&bits, &xyz[i], 4);
                Put32(b, at + 4 + 4 * i, bits);
            }
            at += 16;
        }
    }
    return b;
}

// The slots' attachment records appended to the data, their offsets in the slot words.
void AppendSlotParts(std::vector<std::uint8_t>& b, const std::vector<SlotParts>& parts) {
    if (parts.empty()) return;
    chunkbuild::BodyWriter body;
    body.Reserve(b.size());
    // The existing data goes in at offset 0, so the offsets the writer hands out for records,
    // trees and motions count from the start of the event data.
    body.Bytes(0, std::string(b.begin(), b.end()));
    std::vector<std::pair<int, std::uint32_t>> slotWords;
    for (const SlotParts& slot : parts) {
        const std::uint32_t record = body.Reserve(52);
        body.U32(record, slot.firstWord);
        // A record is one word plus four 12-byte entries (4 + 4 x 12 = 52), so further entries are
        // dropped.
        for (std::size_t i = 0; i < slot.entries.size() && i < 4; ++i) {
            const Attachment& a = slot.entries[i];
            const auto at = static_cast<std::uint32_t>(record + 4 + 12 * i);
            // An entry without a tree stays without motions too, even if they are given.
            if (a.tree.nodes.empty()) continue;
            chunkbuild::TreeLayout layout;
            chunkbuild::WriteObjectTree(body, a.tree, &layout);
            body.U32(at, layout.nodeOffsets.at(0));
            if (a.motion) body.U32(at + 4, chunkbuild::WriteMotion(body, *a.motion));
            if (a.shapeMotion) body.U32(at + 8, chunkbuild::WriteMotion(body, *a.shapeMotion));
        }
        slotWords.push_back({slot.slot, slot.recordOffset >= 0 ? static_cast<std::uint32_t>(slot.recordOffset) : record});
    }
    const std::string& bytes = body.bytes();
    b.assign(bytes.begin(), bytes.end());
    // The words are patched only after the body has been copied back. Slots 0 to 8 use bytes 8 to
    // 43; slot 9 would overwrite the motion record at 44.
    for (const auto& [slot, record] : slotWords)
        if (slot >= 0 && slot < 9) Put32(b, 8 + 4 * static_cast<std::size_t>(slot), record);
}

} // namespace

std::vector<std::uint8_t> EventData(std::uint32_t mask, std::uint32_t frames, std::int64_t cameraOffset,
                                    const std::vector<CameraKey>& positions, const std::vector<CameraKey>& targets,
                                    const std::vector<SlotParts>& parts) {
    std::vector<std::uint8_t> b = CameraEventData(mask, frames, cameraOffset, positions, targets);
    AppendSlotParts(b, parts);
    return b;
}

std::vector<std::uint8_t> ScriptBytes(const Script& s) {
    std::vector<std::uint8_t> b(12288, 0);
    for (std::size_t i = 0; i < s.subtitles.size() && i < 32; ++i) {
        Put32(b, 8 * i, static_cast<std::uint32_t>(s.subtitles[i].first));
        Put32(b, 8 * i + 4, static_cast<std::uint32_t>(s.subtitles[i].second));
    }
    // 32 subtitle pairs of 8 bytes end at 256, and 64 cues of 76 bytes end at 5120, where the
    // origin starts. The limits keep each list out of the next area.
    for (std::size_t i = 0; i < s.cues.size() && i < 64; ++i) {
        const Cue& c = s.cues[i];
        const std::size_t at = 256 + 76 * i;
        Put32(b, at, static_cast<std::uint32_t>(c.frame));
        b[at + 4] = static_cast<std::uint8_t>(c.fade);
        b[at + 5] = static_cast<std::uint8_t>(c.effect1);
        b[at + 6] = static_cast<std::uint8_t>(c.effect2);
        b[at + 8] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(c.voice) >> 8);
        b[at + 9] = static_cast<std::uint8_t>(c.voice);
        PutName(b, at + 10, c.music);
        PutName(b, at + 26, c.jingle);
        Put32(b, at + 44, static_cast<std::uint32_t>(c.vibration));
    }
    for (int i = 0; i < 3; ++i) {
        std::uint32_t bits;
        std::memcpy(&bits, &s.origin[i], 4);
        Put32(b, 5120 + 4 * i, bits);
        Put32(b, 5132 + 4 * i, static_cast<std::uint32_t>(s.rotation[i]));
    }
    Put32(b, 5144, static_cast<std::uint32_t>(s.cameraParameter));
    return b;
}

std::vector<std::uint8_t> SubtitleTable(const std::vector<std::pair<std::int32_t, std::vector<std::string>>>& events,
                                        std::int64_t countOverride) {
    std::vector<std::uint8_t> b(12 * (events.size() + 1), 0);
    Put32(b, 12 * events.size(), 0xFFFFFFFFu);
    for (std::size_t e = 0; e < events.size(); ++e) {
        const auto& texts = events[e].second;
        while (b.size() % 4) b.push_back(0);  // line tables on word boundaries
        // Kept as an offset, not a pointer, because appending texts can reallocate the buffer. One
        // event with the text "Hi" has its pair at 24 and its text at 32, so the address word is
        // SubtitleBase + 32.
        const std::size_t pairs = b.size();
        b.resize(pairs + 8 * texts.size(), 0);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const std::size_t text = b.size();
            b.insert(b.end(), texts[i].begin(), texts[i].end());
            b.push_back(0);
            Put32(b, pairs + 8 * i + 4, SubtitleBase + static_cast<std::uint32_t>(text));
        }
        Put32(b, 12 * e, static_cast<std::uint32_t>(events[e].first));
        // An event without texts gets address 0, unless a count is forced; then the address points
        // to where its lines would start.
        Put32(b, 12 * e + 4, texts.empty() && countOverride < 0 ? 0u : SubtitleBase + static_cast<std::uint32_t>(pairs));
        Put32(b, 12 * e + 8, static_cast<std::uint32_t>(countOverride >= 0 ? countOverride : static_cast<std::int64_t>(texts.size())));
    }
    while (b.size() % 4) b.push_back(0);
    return b;
}

std::vector<std::uint8_t> Pack(const std::vector<std::uint8_t>& bytes) { return prstool::Compress(bytes); }

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    return toolfiles::WriteWhole(path, bytes);
}

// Stops at the first failed write, leaving files already written in place. The subtitle table
// holds just otherSubtitles and this event, added last; nothing is merged from an existing file.
bool WriteEvent(const std::string& folder, int event, int language, std::uint32_t mask, std::uint32_t frames,
                const Script& script, const std::vector<std::string>& subtitles, const std::vector<SlotParts>& parts,
                const std::vector<std::pair<std::int32_t, std::vector<std::string>>>& otherSubtitles) {
    char name[64];
    std::snprintf(name, sizeof name, "/me%04d.prs", event);
    if (!WriteFile(folder + name, Pack(EventData(mask, frames, -1, {}, {}, parts)))) return false;
    std::snprintf(name, sizeof name, "/me%04d_%1d.scr", event, language);
    if (!WriteFile(folder + name, ScriptBytes(script))) return false;
    // The letter follows the event number: event 120 in language 1 goes to evmesD1.prs.
    const char range = event < 100 ? 'H' : event < 200 ? 'D' : 'L';
    std::snprintf(name, sizeof name, "/evmes%c%1d.prs", range, language);
    std::vector<std::pair<std::int32_t, std::vector<std::string>>> events = otherSubtitles;
    events.emplace_back(event, subtitles);
    return WriteFile(folder + name, Pack(SubtitleTable(events)));
}

} // namespace minieventbuild
