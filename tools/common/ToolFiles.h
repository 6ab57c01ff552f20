/*
 * Turns a block of bytes into a file and reports failure by returning false, with a reason in the
 * optional error string; the container overloads only forward to the pointer-and-size one.
 */
#pragma once
// Writing the files the data builders make: whole, through a temporary file that
// is renamed into place, with the folders made as needed. Shared by every builder.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace toolfiles {

inline bool WriteWhole(const std::filesystem::path& path, const void* data, std::size_t size,
                       std::string* error = nullptr) {
    std::error_code ec;
    // A failure here goes unread, because a missing folder makes the open below fail.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    std::filesystem::path temporary = path;
    // Appends to the full name, so "a.bin" becomes "a.bin.tmp" in the same folder, which keeps the
    // rename within one directory.
    temporary += ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file) {
            if (error) *error = "cannot create " + temporary.string();
            return false;
        }
        file.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        // Closing flushes buffered bytes, so a late write error shows in the test below.
        file.close();
        if (!file) {
            if (error) *error = "cannot write " + temporary.string();
            std::filesystem::remove(temporary, ec);
            return false;
        }
    }
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        // Build the message first: the remove below overwrites ec.
        if (error) *error = "cannot rename into " + path.string() + ": " + ec.message();
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

inline bool WriteWhole(const std::filesystem::path& path, const std::string& bytes, std::string* error = nullptr) {
    return WriteWhole(path, bytes.data(), bytes.size(), error);
}

inline bool WriteWhole(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes,
                       std::string* error = nullptr) {
    return WriteWhole(path, bytes.data(), bytes.size(), error);
}

} // namespace toolfiles
