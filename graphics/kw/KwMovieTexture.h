#pragma once
// Movie frames into device textures: the movie player hands each decoded RGBA
// frame to these hooks, which keep it in a lockable A8R8G8B8 texture that the
// screen-quad drawing samples.

// Installs the hooks on the movie layer (main thread, once a device exists).
void kwInstallMovieTextureHooks();
