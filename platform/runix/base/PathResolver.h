#pragma once
// The one place where the game's Windows-style paths meet the Linux file system.
//
// The game names files as Windows does: '\' separators and no regard for case.
// Every open, existence test, delete, folder creation and library load goes
// through ResolvePath: '\' becomes '/', and each component of the path is used
// as spelled when it exists, else matched case-insensitively (ASCII) against a
// cached listing of its folder. From the first component that matches nothing,
// the rest keeps the spelling it was given, so a new file or folder is created
// with the name the game chose. Safe to call from any thread.
#include <cstddef>
#include <cstdio>
#include <string>

namespace Runix::Base {

// The host path for an existing file or folder, or for one about to be made.
std::string ResolvePath(const std::string& path);

// As ResolvePath, for a path that the caller is about to create, write or
// remove: the cached listings are dropped so that the change is seen next time.
std::string ResolvePathForChange(const std::string& path);

// Drops every cached folder listing (after the tree was changed from outside).
void ForgetPathCache();

// Opens a file through the resolver with a C mode text ("rb", "wb+", ...).
// A folder never opens as a file. Null on failure.
std::FILE* OpenFile(const std::string& path, const char* mode);
// True when a file or folder exists at the path.
bool PathEntryExists(const std::string& path);
// Deletes one file (not a folder). True on success.
bool RemoveFile(const std::string& path);
// Creates the folder and any missing parents. True when it exists afterwards.
bool MakeDirectory(const std::string& path);
// Renames a file, replacing any file at the new name (used for writing a
// temporary file and moving it into place). True on success.
bool RenameFile(const std::string& from, const std::string& to);
// Writes the bytes to a temporary file beside the path ("<name>.tmp.XXXXXX")
// and renames it into place, so an interrupted write never loses the previous
// file; the folder is synced after the rename. Temporaries that an earlier,
// killed write of the same file left behind are removed first. The folder
// must exist. True on success.
bool WriteFileAtomic(const std::string& path, const void* data, std::size_t size);

} // namespace Runix::Base
