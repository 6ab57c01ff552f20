// setfile: build or list set files.
//   setfile build <out.bin> <rows.txt>   one row per line: id rotX rotY rotZ x y z px py pz
//                                        ('#' starts a comment line)
//   setfile list <file.bin>              prints the rows in the same text form
#include "tools/setfile/SetFileBuild.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

int SetfileUsage() {
    // Status 2 marks a wrong command line, while failures in reading, parsing or writing return 1.
    std::fprintf(stderr, "usage: setfile build <out.bin> <rows.txt> | setfile list <file.bin>\n");
    return 2;
}

std::string SetfileReadAll(const char* path, bool* ok) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    // Copying through the buffer does not alter the state of the input stream, so the result flag
    // reflects whether the file opened. An empty file therefore counts as read and is turned down
    // later by Decode, for want of a header.
    s << in.rdbuf();
    *ok = static_cast<bool>(in) || in.eof();
    return s.str();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) return SetfileUsage();
    const std::string command = argv[1];
    if (command == "build" && argc == 4) {
        std::ifstream text(argv[3]);
        if (!text) {
            std::fprintf(stderr, "setfile: cannot read %s\n", argv[3]);
            return 1;
        }
        std::vector<setfile::Row> rows;
        std::string line;
        int number = 0;
        while (std::getline(text, line)) {
            // Skipped lines are counted too, so the number in an error message matches the text
            // file.
            ++number;
            // The '#' must be the first character. A line holding only spaces is not skipped and
            // fails in ParseRow.
            if (line.empty() || line[0] == '#') continue;
            setfile::Row row;
            if (!setfile::ParseRow(line, &row)) {
                std::fprintf(stderr, "setfile: line %d: expected id rotX rotY rotZ x y z px py pz\n", number);
                return 1;
            }
            rows.push_back(row);
        }
        // The output is opened only once all lines have parsed, so a bad row leaves an existing
        // file untouched.
        std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
        const std::string bytes = setfile::Encode(rows);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // This catches a failed open as well, since the write then leaves the stream failed.
        if (!out) {
            std::fprintf(stderr, "setfile: cannot write %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    if (command == "list" && argc == 3) {
        bool ok = false;
        const std::string bytes = SetfileReadAll(argv[2], &ok);
        std::vector<setfile::Row> rows;
        if (!ok || !setfile::Decode(bytes, &rows)) {
            std::fprintf(stderr, "setfile: %s is not a set file\n", argv[2]);
            return 1;
        }
        // The field order must stay the one ParseRow reads, because the listing uses the text form
        // of the build command.
        for (const auto& r : rows)
            std::printf("%u %d %d %d %g %g %g %g %g %g\n", r.id, r.rotX, r.rotY, r.rotZ, r.pos[0], r.pos[1], r.pos[2],
                        r.param[0], r.param[1], r.param[2]);
        return 0;
    }
    return SetfileUsage();
}
