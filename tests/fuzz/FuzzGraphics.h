#pragma once
// The null render device and the kw library's texture tables, for the fuzz
// targets whose readers make textures.

namespace fuzzsupport {

// Starts the null render device and the kw library with empty texture tables
// (once a process).
void StartNullGraphics();
// Releases every texture the last input made and empties the tables again,
// so each input starts from the same state.
void ResetTextures();

} // namespace fuzzsupport
