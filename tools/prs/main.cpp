// prs c <in> <out>: pack a file; prs d <in> <out>: expand one.
#include "src/file_ctl/Prs.h"
#include "tools/prs/PrsCompress.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// An empty file gives true with an empty vector; false means the file could not be opened.
bool ReadAll(const char* path, std::vector<std::uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool WriteAll(const char* path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // A failed open also surfaces in the returned state, because writing to an unopened stream
    // leaves it failed.
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv) {
    // The argument count is tested first, so argv[1] is not read when it is missing. After this
    // check the first letter alone tells the two commands apart.
    if (argc != 4 || (std::string(argv[1]) != "c" && std::string(argv[1]) != "d")) {
        std::fprintf(stderr, "usage: prs c|d <input> <output>\n");
        return 2;
    }
    std::vector<std::uint8_t> input;
    if (!ReadAll(argv[2], input)) {
        std::fprintf(stderr, "prs: cannot read %s\n", argv[2]);
        return 1;
    }
    std::vector<std::uint8_t> output;
    if (argv[1][0] == 'c') {
        output = prstool::Compress(input);
    } else {
        // Expanded data never exceeds 256 bytes per packed byte pair; grow until it fits.
        std::size_t room = input.size() * 8 + 4096;
        for (;;) {
            // Every attempt expands the whole input again from its start; nothing carries over
            // from a buffer that was too small. A 1000-byte input gets 12096 bytes, then 24192,
            // and so on.
            output.resize(room);
            const PrsResult r = PrsExpand(input.data(), input.size(), output.data(), output.size());
            if (r.status == PrsStatus::Ok) { output.resize(r.size); break; }
            // Only an overrun is worth a retry. Any other status ends the run, as does an overrun
            // with a buffer already above 2^31 bytes.
            if (r.status != PrsStatus::OutputOverrun || room > (std::size_t{1} << 31)) {
                std::fprintf(stderr, "prs: %s: %s\n", argv[2], PrsStatusText(r.status));
                return 1;
            }
            room *= 2;
        }
    }
    if (!WriteAll(argv[3], output)) {
        std::fprintf(stderr, "prs: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
