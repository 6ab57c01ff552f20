#pragma once
// How the render core comes up: the root object that knows the desktop
// display mode, and the creation of the one render device on the game's
// SDL window.
#include "graphics/rendercore/EnumTables.h"
#include "graphics/rendercore/RenderDevice.h"

#include <string>

namespace Runix::RenderCore {

class IDeviceFactory {
public:
    virtual ~IDeviceFactory() = default;
    virtual uint32_t GetDisplayWidth() const = 0;
    virtual uint32_t GetDisplayHeight() const = 0;
    // Desktop format as RenderFormat (0 when not in the table).
    virtual uint32_t GetDisplayFormat() const = 0;
    // Width / height within 0.00001 of 16/9 (single precision).
    virtual bool IsWideScreen() const = 0;
    virtual double GetRefreshRate() const = 0;
};

// The root: reads the desktop display mode of display 0 once. Without SDL
// video the mode reads as zeros.
class DeviceFactory : public IDeviceFactory {
public:
    DeviceFactory();
    // For tests: a root with a given desktop mode (format is an SDL pixel format).
    DeviceFactory(uint32_t width, uint32_t height, uint32_t refreshRate, uint32_t sdlFormat);
    uint32_t GetDisplayWidth() const override { return width_; }
    uint32_t GetDisplayHeight() const override { return height_; }
    uint32_t GetDisplayFormat() const override;
    bool IsWideScreen() const override;
    double GetRefreshRate() const override { return static_cast<double>(refreshRate_); }

private:
    uint32_t width_ = 0, height_ = 0, refreshRate_ = 0, format_ = 0;
};

// SDL pixel format <-> RenderFormat.
const EnumTable& DisplayFormatTable();

// Allocates the root; it is also kept as the process-wide root.
IDeviceFactory* CreateDeviceFactory();
IDeviceFactory* GetDeviceFactory();
void DestroyDeviceFactory();

// Creates the GL render device on params.window (an SDL window made with
// SDL_WINDOW_OPENGL). Null on failure, with the reason in *error: the caller
// shows it and ends start-up (there is no drawing without a device).
RenderDevice* CreateRenderDevice(const DeviceCreateParams& params, std::string* error = nullptr);
// The device without pixels, for tests and runs that need none.
RenderDevice* CreateNullRenderDevice(uint32_t width = 640, uint32_t height = 480);

// The one call start-up makes: creates the root (when there is none) and the
// device on the window, stores it as the process-wide device (unless one is
// stored already) and runs its Init.
struct RenderCoreStartResult {
    bool ok = false;
    std::string error;            // for the message shown before exiting non-zero
    RenderDevice* device = nullptr; // the process-wide device on success
};
// With `withoutPixels` the device is the null device (headless runs that draw
// nothing yet walk every model): it keeps no call log, and the calling thread
// becomes the main thread that loading jobs hand their device calls to.
RenderCoreStartResult StartRenderCore(const DeviceCreateParams& params, SDL_Window* window,
                                      bool withoutPixels = false);
// Headless runs and tests: the next Present of the process-wide device saves
// the frame it shows as a PNG at path. False when the device has no pixels.
bool RequestScreenshot(const std::string& path);

// Releases the device's resources, clears the process-wide device, deletes
// it and destroys the root. Does nothing for what is already gone.
void ShutdownRenderCore();

} // namespace Runix::RenderCore
