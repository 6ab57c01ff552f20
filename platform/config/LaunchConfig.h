#pragma once
// The launcher's settings: Config/UserConfig.cfg (display, language, analytics)
// and Config/Keyboard.cfg (input way, vibration and key bindings per player),
// both written by the separate launcher and only ever read here.
//
// Public for other subsystems: LaunchConfig::GetInstance, the settings block,
// KeyBinding, DefaultKeyTable, KeyIndexTable, KeyTable, InputWay, ScanDecimal.
#include <cstdint>
#include <string>

// One keyboard binding of the pad conversion: slot is the action number
// (0..18 player 1, 19..35 player 2), key an engine keyboard code or -1.
struct KeyBinding {
    int32_t slot;
    int32_t key;
};

inline constexpr int kKeyBindingCount = 36;
inline constexpr int kKeyIndexCount = 64;

// The bindings used when Keyboard.cfg is missing, and the base every load starts from.
extern const KeyBinding DefaultKeyTable[kKeyBindingCount];
// Launcher key index (0..63) -> engine keyboard code.
extern const int32_t KeyIndexTable[kKeyIndexCount];

// The live key table and input ways: set from the launcher's Keyboard.cfg, read
// by the input system and by everything that picks pad or keyboard pictures.
//
// The keyboard bindings of the pad conversion (the input system's constructor
// copies DefaultKeyTable into them).
extern KeyBinding KeyTable[kKeyBindingCount];
// Per controller port: nonzero = played with a pad, 0 = with the keyboard. The
// launcher settings set the first two; the platform changes them as pads come and go.
extern int32_t InputWay[4];

// Defaults of the user settings; also what an out-of-range value falls back to.
inline constexpr int32_t kDefaultWidth = 853;
inline constexpr int32_t kDefaultHeight = 480;
inline constexpr int32_t kDefaultRefreshRate = 60;
inline constexpr int32_t kDefaultLanguage = 1;
inline constexpr int32_t kDefaultDisplay = 0;
inline constexpr int32_t kDefaultAnalytics = 1;

// Accepted ranges: a zero or negative back-buffer size would later divide by zero.
inline constexpr int32_t kMaxScreenSize = 16384;
inline constexpr int32_t kMaxRefreshRate = 1000;
inline constexpr int32_t kMaxDisplay = 63;

// The settings block in the launcher's field order.
struct LaunchSettings {
    int32_t fullScreen;
    int32_t width;
    int32_t height;
    int32_t refreshRate;
    int32_t language;
    int32_t display;
    int32_t res;
    int32_t analytics;
    int32_t multisampleCode;
    int32_t keyboardLoaded;
    int32_t inputWay[2];
    int32_t vibrate[2];
    KeyBinding keys[kKeyBindingCount];
};

class LaunchConfig {
public:
    LaunchConfig();
    virtual ~LaunchConfig();

    // The process-wide object, created on first use; null only if allocation failed.
    static LaunchConfig* GetInstance();

    // Reads UserConfig.cfg, then Keyboard.cfg. Always returns the settings
    // (defaults for whatever could not be read).
    LaunchSettings* Load();
    // Reads a Keyboard.cfg; false when the document cannot be loaded.
    bool LoadKeyboard(const std::string& path);
    // Binds KeyIndexTable[index] to the binding of `slot`; false when no binding has that slot.
    bool SetKey(int32_t slot, int32_t index);
    // The Config folder below the working folder (created when missing), with a
    // trailing separator; null when the working folder cannot be read.
    const char* ConfigFolder();
    // The Language attribute read afresh from Config/UserConfig.cfg; 1 when unreadable.
    static int32_t ReadLanguage();

    LaunchSettings settings;
    std::string configPath;
};

// Scans a decimal integer the way "%d" does: leading white space, an optional
// sign, then at least one digit; anything after the digits is ignored. False
// (and `out` untouched) when the text does not start with a number. Values
// beyond the i32 range saturate.
bool ScanDecimal(const char* text, int32_t* out);
