/*
 * Appends session and event lines to a log in the user's data folder. Initialize switches
 * recording on, RecordEvent opens and closes the file for each line, and CleanInstance writes the
 * closing event before it deletes the agent. Until Initialize has run, events are dropped.
 */
#include "platform/app/MetricsAgent.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <new>
#include <system_error>

namespace {

MetricsAgent* g_metricsAgentInstance = nullptr;

// An unset or empty variable counts as missing. With neither variable the path is empty, LogPath
// returns an empty string and RecordEvent writes nothing.
std::filesystem::path MetricsUserDataFolder() {
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) return std::filesystem::path(data) / "odyssa2";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "odyssa2";
    return {};
}

std::string MetricsTimestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    // UTC, to agree with the Z that ends the text.
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

} // namespace

MetricsAgent* MetricsAgent::GetInstance() {
    if (!g_metricsAgentInstance) g_metricsAgentInstance = new (std::nothrow) MetricsAgent();
    return g_metricsAgentInstance;
}

void MetricsAgent::CleanInstance() {
    if (!g_metricsAgentInstance) return;
    // Has to come before the delete; it writes nothing if the agent was not initialised.
    g_metricsAgentInstance->RecordEvent("session_end");
    delete g_metricsAgentInstance;
    g_metricsAgentInstance = nullptr;
}

std::string MetricsAgent::LogPath() {
    const auto folder = MetricsUserDataFolder();
    return folder.empty() ? std::string() : (folder / "metrics.log").string();
}

bool MetricsAgent::Initialize(const char* version, int number) {
    // Set before the first event, because RecordEvent returns at once while this is false.
    initialized_ = true;
    RecordEvent("session_start", std::string("version=") + (version ? version : "") + " number=" + std::to_string(number));
    return true;
}

void MetricsAgent::RecordEvent(const std::string& name, const std::string& detail) {
    if (!initialized_) return;
    const std::string path = LogPath();
    if (path.empty()) return;
    std::error_code ec;
    // The error is not examined here: if the folder is still missing, opening the file fails and
    // is reported below.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::ofstream out(path, std::ios::app);
    if (!out) {
        std::fprintf(stderr, "Metrics: cannot write %s\n", path.c_str());
        return;
    }
    out << MetricsTimestamp() << ' ' << name;
    if (!detail.empty()) out << ' ' << detail;
    out << '\n';
}
