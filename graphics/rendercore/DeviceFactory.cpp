/*
 * Brings the render core up and takes it down again. StartRenderCore makes the root object, then
 * picks the GL device or the null device, registers it as the process-wide device and runs its
 * Init; ShutdownRenderCore releases the device first and the root last. The root reads the desktop
 * mode once in its default constructor and answers size, format and aspect queries from the stored
 * numbers. The root pointer is a plain global without a lock, so creating and destroying it must
 * not overlap.
 */
#include "graphics/rendercore/DeviceFactory.h"

#include "graphics/rendercore/EnumTables.h"
#include "graphics/rendercore/GlRenderDevice.h"
#include "graphics/rendercore/MainThreadQueue.h"
#include "graphics/rendercore/NullRenderDevice.h"

#include <SDL.h>

#include <cmath>

namespace Runix::RenderCore {

namespace {

constexpr std::pair<uint32_t, uint32_t> kDeviceFactoryFormats[] = {
    {kFormatX8R8G8B8, SDL_PIXELFORMAT_RGB888},     {kFormatA8R8G8B8, SDL_PIXELFORMAT_ARGB8888},
    {kFormatR5G6B5, SDL_PIXELFORMAT_RGB565},       {kFormatX1R5G5B5, SDL_PIXELFORMAT_RGB555},
    {kFormatA1R5G5B5, SDL_PIXELFORMAT_ARGB1555},   {kFormatA4R4G4B4, SDL_PIXELFORMAT_ARGB4444},
    {kFormatR8G8B8, SDL_PIXELFORMAT_RGB24},        {kFormatA2R10G10B10, SDL_PIXELFORMAT_ARGB2101010},
    {kFormatA8B8G8R8, SDL_PIXELFORMAT_ABGR8888},
};
const EnumTable kDeviceFactoryFormatTable(kDeviceFactoryFormats, std::size(kDeviceFactoryFormats));

IDeviceFactory* gDeviceFactoryRoot = nullptr;

} // namespace

const EnumTable& DisplayFormatTable() { return kDeviceFactoryFormatTable; }

DeviceFactory::DeviceFactory() {
    SDL_DisplayMode mode;
    // SDL_WasInit is tested first so that the query is skipped without video; on either failure
    // the members keep their zero initialisers.
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        width_ = static_cast<uint32_t>(mode.w);
        height_ = static_cast<uint32_t>(mode.h);
        refreshRate_ = static_cast<uint32_t>(mode.refresh_rate);
        format_ = mode.format;
    }
}

DeviceFactory::DeviceFactory(uint32_t width, uint32_t height, uint32_t refreshRate, uint32_t sdlFormat)
    : width_(width), height_(height), refreshRate_(refreshRate), format_(sdlFormat) {}

uint32_t DeviceFactory::GetDisplayFormat() const { return kDeviceFactoryFormatTable.ToEngine(format_); }

bool DeviceFactory::IsWideScreen() const {
    if (height_ == 0) return false;
    float ratio = static_cast<float>(width_) / static_cast<float>(height_);
    // 1920 by 1080 passes, while 1366 by 768 gives about 1.77865 against 1.77778 and fails.
    return std::fabs(ratio - 16.0f / 9.0f) < 0.00001f;
}

IDeviceFactory* CreateDeviceFactory() {
    if (!gDeviceFactoryRoot) gDeviceFactoryRoot = new DeviceFactory;
    return gDeviceFactoryRoot;
}

IDeviceFactory* GetDeviceFactory() { return gDeviceFactoryRoot; }

void DestroyDeviceFactory() {
    delete gDeviceFactoryRoot;
    gDeviceFactoryRoot = nullptr;
}

RenderDevice* CreateRenderDevice(const DeviceCreateParams& params, std::string* error) {
    return GlRenderDevice::Create(params, error);
}

RenderDevice* CreateNullRenderDevice(uint32_t width, uint32_t height) { return new NullRenderDevice(width, height); }

RenderCoreStartResult StartRenderCore(const DeviceCreateParams& params, SDL_Window* window, bool withoutPixels) {
    RenderCoreStartResult result;
    if (!CreateDeviceFactory()) {
        result.error = "the render core could not be started";
        return result;
    }
    // A second start hands back the stored device as it is: the new params and window are ignored
    // and Init is not run again.
    if (RenderDevice* existing = GetRenderDevice()) {
        result.ok = true;
        result.device = existing;
        return result;
    }
    // The window argument goes into a copy, because params is const, and replaces whatever window
    // params carried.
    DeviceCreateParams p = params;
    p.window = window;
    RenderDevice* device = nullptr;
    if (withoutPixels) {
        // Each zero side gets its own default, so 0 by 720 becomes 640 by 720.
        auto* null = new NullRenderDevice(p.width ? p.width : 640, p.height ? p.height : 480);
        null->SetRecording(false);
        SetMainThread();
        device = null;
    } else {
        device = CreateRenderDevice(p, &result.error);
    }
    if (!device) {
        if (result.error.empty()) result.error = "the render device could not be created";
        return result;
    }
    SetRenderDevice(device);
    device->Init();
    result.ok = true;
    result.device = device;
    return result;
}

bool RequestScreenshot(const std::string& path) {
    auto* device = dynamic_cast<GlRenderDevice*>(GetRenderDevice());
    if (!device || path.empty()) return false;
    device->RequestScreenshotAtPresent(path);
    return true;
}

void ShutdownRenderCore() {
    if (RenderDevice* device = GetRenderDevice()) {
        // Resources go while the device is still registered; the global is cleared before the
        // delete so that GetRenderDevice cannot return a dangling pointer.
        device->ReleaseResources();
        SetRenderDevice(nullptr);
        delete device;
    }
    ClearMainThread();
    DestroyDeviceFactory();
}

} // namespace Runix::RenderCore
