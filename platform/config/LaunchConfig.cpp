/*
 * Reads the launcher's two XML files into one settings record. Load starts from the defaults,
 * overlays the attributes of UserConfig.cfg, checks ranges, then lets LoadKeyboard rebuild the key
 * bindings through SetKey. Numbers go through ScanDecimal, which leaves its target alone when the
 * text holds none, so a missing or unreadable attribute keeps the value already there.
 */
#include "platform/config/LaunchConfig.h"

#include "platform/config/ConfigPaths.h"

#include <tinyxml2.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <new>

// Each row is a slot and its key. LoadKeyboard copies the table back before it applies a file.
const KeyBinding DefaultKeyTable[kKeyBindingCount] = {
    {0, 27},   {1, 120},  {2, 125},  {3, 122},  {4, 123},  {5, 44},   {6, 43},   {7, 30},
    {8, 29},   {9, -1},   {10, -1},  {11, 15},  {12, 16},  {13, -1},  {14, -1},  {15, -1},
    {16, -1},  {17, 30},  {18, 37},  {19, 105}, {20, 71},  {21, 75},  {22, 74},  {23, 76},
    {24, 81},  {25, 78},  {26, 79},  {27, 80},  {28, -1},  {29, -1},  {30, 115}, {31, 54},
    {32, -1},  {33, -1},  {34, -1},  {35, -1},
};

// Translates the index written in Keyboard.cfg to the key stored in a binding: index 0 (A) gives
// 29, index 26 (the digit 0) gives 10. The position is the file's index, so moving an entry
// changes what existing files mean.
const int32_t KeyIndexTable[kKeyIndexCount] = {
    29, 47, 45, 31, 17, 32, 33, 34, 22, 35, 36, 37, 49, 48, 23, 24,  // A..P
    15, 18, 30, 19, 21, 46, 16, 44, 20, 43,                          // Q..Z
    10, 1,  2,  3,  4,  5,  6,  7,  8,  9,                           // 0..9
    39, 97, 42, 96, 98, 50, 12, 40, 25, 11, 51, 26, 38, 52,          // punctuation
    56, 93, 55, 117, 28, 106, 41, 53, 129, 130, 131, 13, 57, 91,     // Space .. Convert
};

KeyBinding KeyTable[kKeyBindingCount] = {};
// LoadKeyboard overwrites entries 0 and 1, one for each player element it reads.
int32_t InputWay[4] = {1, 1, 1, 1};

namespace {

// Child n (from 0) of a player element binds this slot; -1: read and ignored.
constexpr int32_t kLaunchConfigChildSlots[2][16] = {
    {1, 2, 3, 4, 8, 5, 7, 6, -1, 11, -1, -1, 12, -1, -1, 0},
    {20, 21, 22, 23, 27, 24, 26, 25, -1, 30, -1, -1, 31, -1, -1, 19},
};

void LaunchConfigDebugText(const std::string& text) {
    std::fputs(text.c_str(), stderr);
}

// Sets the record that remains in force when UserConfig.cfg cannot be loaded.
void LaunchConfigDefaults(LaunchSettings& s) {
    s.fullScreen = 0;
    s.width = kDefaultWidth;
    s.height = kDefaultHeight;
    s.refreshRate = kDefaultRefreshRate;
    s.language = kDefaultLanguage;
    s.display = kDefaultDisplay;
    s.res = 0;
    s.analytics = kDefaultAnalytics;
    s.multisampleCode = 0;
    s.keyboardLoaded = 0;
    // The game's own starting values: every port on a pad, vibration on.
    s.inputWay[0] = s.inputWay[1] = 1;
    s.vibrate[0] = s.vibrate[1] = 1;
    for (int i = 0; i < kKeyBindingCount; ++i) s.keys[i] = DefaultKeyTable[i];
}

void LaunchConfigScanAttribute(const tinyxml2::XMLElement* element, const char* name, int32_t* field) {
    if (const char* value = element->Attribute(name)) ScanDecimal(value, field);
}

// Values the renderer divides by or indexes with: out of range -> the default.
void LaunchConfigCheckRange(const char* name, int32_t* field, int32_t low, int32_t high, int32_t fallback) {
    // Both bounds are allowed values: with a low bound of 1, a width of 0 is replaced and a width
    // of 1 stays.
    if (*field >= low && *field <= high) return;
    LaunchConfigDebugText(std::string("Launcher setting ") + name + " = " + std::to_string(*field) +
                          " is out of range; using " + std::to_string(fallback) + "\n");
    *field = fallback;
}

LaunchConfig* g_launchConfigInstance = nullptr;

// Static clean-up after WinMain returns destroys the settings object.
struct LaunchConfigStaticCleanup {
    ~LaunchConfigStaticCleanup() {
        delete g_launchConfigInstance;
        g_launchConfigInstance = nullptr;
    }
} g_launchConfigStaticCleanup;

} // namespace

// Skips white space, takes one optional sign, then digits, and ignores whatever follows: " -12px"
// gives -12. Without a digit it returns false and leaves *out unchanged. Values beyond int32_t are
// clamped to its limits.
bool ScanDecimal(const char* text, int32_t* out) {
    if (!text) return false;
    // isspace and isdigit need unsigned char values; a negative char would be undefined behaviour.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p && std::isspace(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = (*p == '-');
        ++p;
    }
    if (!std::isdigit(*p)) return false;
    long long value = 0;
    while (std::isdigit(*p)) {
        // Once the value passes 2147483648 further digits are skipped, so the long long cannot
        // overflow: 99999999999 stops growing at 9999999999 and is then clamped to 2147483647.
        if (value <= static_cast<long long>(INT_MAX) + 1) value = value * 10 + (*p - '0');
        ++p;
    }
    // The sign is applied before clamping, so -2147483648 comes through exactly.
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    if (value < INT_MIN) value = INT_MIN;
    *out = static_cast<int32_t>(value);
    return true;
}

LaunchConfig::LaunchConfig() {
    LaunchConfigDefaults(settings);
}

LaunchConfig::~LaunchConfig() = default;

LaunchConfig* LaunchConfig::GetInstance() {
    if (!g_launchConfigInstance) g_launchConfigInstance = new (std::nothrow) LaunchConfig();
    return g_launchConfigInstance;
}

// Rebuilds configPath from the current working folder, creates the Config folder if it is absent,
// and returns a pointer into configPath. The pointer holds only until configPath is next changed;
// it is null when the working folder cannot be read.
const char* LaunchConfig::ConfigFolder() {
    std::string cwd;
    if (!ConfigWorkingFolder(&cwd)) {
        LaunchConfigDebugText("Failure to get the path!!! \n");
        return nullptr;
    }
    configPath = cwd;
    LaunchConfigDebugText("The user dir is :" + configPath + "\n");
    configPath += "\\Config\\";
    if (!ConfigPathExists(configPath)) ConfigCreateFolder(configPath);
    return configPath.c_str();
}

LaunchSettings* LaunchConfig::Load() {
    // A repeated Load starts over, so the record keeps nothing from an earlier file.
    LaunchConfigDefaults(settings);

    tinyxml2::XMLDocument document;
    const char* folder = ConfigFolder();
    bool loaded = false;
    if (folder) {
        // Appending may move the buffer that folder points into, so folder must not be read after
        // this.
        configPath += "UserConfig.cfg";
        loaded = document.LoadFile(ConfigOsPath(configPath).c_str()) == tinyxml2::XML_SUCCESS;
    }
    if (!loaded) {
        LaunchConfigDebugText("Failure to load the user config file! \n");
        // Keyboard.cfg is not read on this path; the default bindings stay.
        return &settings;
    }
    LaunchConfigDebugText("Succeed to load the user config file! \n");

    // The settings are attributes of the root element, whose name is not checked.
    if (const tinyxml2::XMLElement* element = document.FirstChildElement()) {
        LaunchConfigScanAttribute(element, "FullScreen", &settings.fullScreen);
        LaunchConfigScanAttribute(element, "Display", &settings.display);
        LaunchConfigScanAttribute(element, "Res", &settings.res);
        LaunchConfigScanAttribute(element, "Width", &settings.width);
        LaunchConfigScanAttribute(element, "Height", &settings.height);
        LaunchConfigScanAttribute(element, "RefreshRate", &settings.refreshRate);
        LaunchConfigScanAttribute(element, "Language", &settings.language);
        LaunchConfigScanAttribute(element, "Analytics", &settings.analytics);
    }
    LaunchConfigCheckRange("Width", &settings.width, 1, kMaxScreenSize, kDefaultWidth);
    LaunchConfigCheckRange("Height", &settings.height, 1, kMaxScreenSize, kDefaultHeight);
    LaunchConfigCheckRange("RefreshRate", &settings.refreshRate, 1, kMaxRefreshRate, kDefaultRefreshRate);
    LaunchConfigCheckRange("Display", &settings.display, 0, kMaxDisplay, kDefaultDisplay);
    settings.multisampleCode = 0;

    std::string keyboardPath;
    // Called again because configPath now ends in UserConfig.cfg; this call sets it back to the
    // folder.
    if (const char* again = ConfigFolder()) keyboardPath = std::string(again) + "Keyboard.cfg";
    if (!keyboardPath.empty()) LoadKeyboard(keyboardPath);
    return &settings;
}

// The result tells whether the file parsed, not whether it bound anything: a document without a
// Players element returns true with the default bindings in place.
bool LaunchConfig::LoadKeyboard(const std::string& path) {
    tinyxml2::XMLDocument document;
    if (document.LoadFile(ConfigOsPath(path).c_str()) != tinyxml2::XML_SUCCESS) {
        LaunchConfigDebugText("Failure to load the key config file! \n");
        settings.keyboardLoaded = 0;
        return false;
    }
    LaunchConfigDebugText("Succeed to load the key config file! \n");
    settings.keyboardLoaded = 1;
    // Keys that the file leaves out fall back to the defaults instead of keeping an earlier
    // binding.
    for (int i = 0; i < kKeyBindingCount; ++i) settings.keys[i] = DefaultKeyTable[i];

    const tinyxml2::XMLElement* players = document.FirstChildElement("Players");
    if (!players) return true;
    int player = 0;
    // Position decides the player, not the element's name; elements after the second are ignored.
    for (const tinyxml2::XMLElement* element = players->FirstChildElement(); element && player < 2;
         element = element->NextSiblingElement(), ++player) {
        LaunchConfigScanAttribute(element, "InputWay", &settings.inputWay[player]);
        LaunchConfigScanAttribute(element, "Vibrate", &settings.vibrate[player]);
        // The global is written even when the attribute is missing, and then receives the value
        // already in the settings.
        InputWay[player] = settings.inputWay[player];

        int child = 0;
        for (const tinyxml2::XMLElement* key = element->FirstChildElement(); key && child < 16;
             key = key->NextSiblingElement(), ++child) {
            int32_t index = -1;
            const char* text = key->Attribute("index");
            // The loop header still advances child here, so a key without a usable index does not
            // shift the slots of those after it.
            if (!text || !ScanDecimal(text, &index)) continue;
            // For the first player, child 4 is slot 8, so an index of 0 there binds slot 8 to key
            // 29. The second player's child 4 is slot 27.
            const int32_t slot = kLaunchConfigChildSlots[player][child];
            if (slot < 0 || index < 0 || index >= kKeyIndexCount) continue;
            SetKey(slot, index);
        }
    }
    return true;
}

// Takes a position in KeyIndexTable, not a key value. An index outside the table or an unknown
// slot returns false and changes nothing.
bool LaunchConfig::SetKey(int32_t slot, int32_t index) {
    if (index < 0 || index >= kKeyIndexCount) return false;
    // Found by slot number, so the result does not depend on the order of the rows.
    for (KeyBinding& binding : settings.keys) {
        if (binding.slot == slot) {
            binding.key = KeyIndexTable[index];
            return true;
        }
    }
    return false;
}

// Parses UserConfig.cfg separately for the one attribute, so the settings object is neither needed
// nor changed. Unlike ConfigFolder it does not create the Config folder.
int32_t LaunchConfig::ReadLanguage() {
    std::string path;
    tinyxml2::XMLDocument document;
    bool loaded = false;
    if (ConfigWorkingFolder(&path)) {
        path += "\\Config\\UserConfig.cfg";
        loaded = document.LoadFile(ConfigOsPath(path).c_str()) == tinyxml2::XML_SUCCESS;
    }
    if (!loaded) {
        LaunchConfigDebugText("Failure to load the User config file! \n");
        return 1;
    }
    int32_t language = 1;
    if (const tinyxml2::XMLElement* element = document.FirstChildElement())
        LaunchConfigScanAttribute(element, "Language", &language);
    return language;
}
