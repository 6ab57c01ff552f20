#pragma once
// Controllers, the input system, the raw pad records and vibration.
//
// The game never talks to the engine devices: it reads the four raw pad
// records that PcPadRead fills once per frame, asks the input system for
// controllers, and starts and stops vibration with PadVibrate.
#include "platform/input/InputManager.h"
#include "platform/config/LaunchConfig.h"

#include <cstdint>
#include <memory>

// ---- abstract buttons -----------------------------------------------------
// 0 Start, 1 up, 2 down, 3 left, 4 right, 5 A, 6 B, 7 X, 8 Y, 9 and 10 the
// shoulders, 11 and 12 the triggers, 13..16 main stick X, Y and second stick
// X, Y.
constexpr int AbstractButtonCount = 17;
// Player 2's key slot of abstract button b is b + Player2KeySlotOffset.
constexpr int Player2KeySlotOffset = 19;

struct PadButtonMapEntry {
    uint32_t button;
    uint32_t element;
};

extern PadButtonMapEntry PadButtonMap[AbstractButtonCount];
// The keyboard bindings are KeyTable (LaunchConfig.h): positions 0..18
// are player 1's, 19..35 player 2's; a key is a keyboard code 0..143, -1 for
// none. The input system's constructor copies DefaultKeyTable into it; the
// start-up then copies the launcher's bindings over it.

// ---- raw pad records ------------------------------------------------------

enum RawPadButton : uint32_t {
    RawPadLeft = 0x0001,
    RawPadRight = 0x0002,
    RawPadDown = 0x0004,
    RawPadUp = 0x0008,
    RawPadR = 0x0020,
    RawPadL = 0x0040,
    RawPadA = 0x0100,
    RawPadB = 0x0200,
    RawPadX = 0x0400,
    RawPadY = 0x0800,
    RawPadStart = 0x1000,
};

struct RawPadRecord {
    int32_t error;     // never written: stays 0
    uint32_t buttons;  // RawPadButton bits
    int32_t stickX;    // -128..127, right positive
    int32_t stickY;    // -128..127, up positive
    int32_t substickX; // -127..127
    int32_t substickY;
    int32_t triggerL;  // 0..255
    int32_t triggerR;
};
static_assert(sizeof(RawPadRecord) == 32);

constexpr int RawPadPortCount = 4;
// The four records, one per console port; read by the graphics library's
// controller reader.
extern RawPadRecord RawPadRecords[RawPadPortCount];

// InputWay (LaunchConfig.h): per port nonzero = pad,
// 0 = keyboard; the launcher settings set the first two and RestartInputWays
// may change them.
static_assert(sizeof(InputWay) / sizeof(InputWay[0]) == RawPadPortCount);

// ---- controllers ----------------------------------------------------------

class InputSystem;

class VKCController {
public:
    VKCController(Runix::Input::InputManager* manager, int32_t deviceIndex)
        : manager(manager), deviceIndex(deviceIndex) {}
    virtual ~VKCController() = default;

    virtual void Update();
    virtual bool IsPressed(uint32_t button);
    virtual bool IsDown(uint32_t button);
    virtual float GetAnalog(uint32_t button);
    virtual bool Vibrate(int32_t level, int32_t right);
    virtual bool StopVibration();
    virtual bool VibrateFor(int32_t level, int32_t right, double milliseconds);
    virtual bool IsConnected();

    Runix::Input::Device& GetDevice() const;

    Runix::Input::InputManager* manager;
    int32_t deviceIndex;
    bool timed = false;
    double vibrationLength = 0.0;
    double vibrationStart = 0.0;
    int32_t vibrationLevel = 0;
};

// Answers for any controller: a button counts when any of the eight has it.
class VKCControllerAll final : public VKCController {
public:
    explicit VKCControllerAll(InputSystem* system) : VKCController(nullptr, -1), system_(system) {}
    void Update() override {}
    bool IsPressed(uint32_t button) override;
    bool IsDown(uint32_t button) override;
    float GetAnalog(uint32_t) override { return 0.0f; }
    bool Vibrate(int32_t, int32_t) override { return false; }
    bool StopVibration() override { return false; }
    bool VibrateFor(int32_t, int32_t, double) override { return false; }
    bool IsConnected() override { return false; }

private:
    InputSystem* system_;
};

constexpr int ControllerCount = 8;

class InputSystem {
public:
    // Without a backend the input manager reads SDL.
    explicit InputSystem(std::unique_ptr<Runix::Input::InputBackend> backend = nullptr);
    ~InputSystem();
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    static InputSystem* GetInstance();
    // Replaces the process's input system (tests drive scripted devices this
    // way); DestroyInstance drops it, the next GetInstance makes a new one.
    static InputSystem* CreateInstance(std::unique_ptr<Runix::Input::InputBackend> backend);
    static void DestroyInstance();

    void Update();
    VKCController* GetController(int32_t i);
    VKCController* GetConnectedController(int32_t n);

    int32_t activeController = -1;
    int32_t startController = -1;
    std::unique_ptr<VKCController> controllers[ControllerCount];
    std::unique_ptr<Runix::Input::InputManager> inputManager;

private:
    std::unique_ptr<VKCControllerAll> all_;
};

VKCController* FirstKeyboardController();
int32_t FirstStartController();

// The controller whose pad serves a port in PcPadRead (ports are handed the
// connected pads in order, skipping ports played on the keyboard); null when
// no pad serves it. PadVibrate and the game's vibration clean-up use the
// same lookup, so a port always reaches the pad that drives its record.
VKCController* PortPadController(int32_t port);
// The players' port count of a two-player game (2, or 0 when none is set up):
// nonzero makes the vibration path trade port 1 with the last port. The front
// end's two-player screens write it; the input layer only reads it.
extern int32_t PlayerPortCount;
// PortPadController after the two port exchanges of the vibration path
// (PlayerPortCount, then the active controller).
VKCController* VibrationPortController(int32_t port);

// Fills the four raw pad records; always 0.
int32_t PcPadRead();
// Mode 1 starts a vibration (level = left motor, right = right motor, 0..32767,
// -1 leaves a motor as it is), modes 0 and 2 stop it; other modes do nothing.
void PadVibrate(int32_t port, int32_t mode, int32_t level, int32_t right);
// At a launcher restart (the app spine passes its RestartedByLauncher, "-r"),
// re-assigns the first two ports' input ways from the number of connected pads.
void RestartInputWays(bool restartedByLauncher);
