#pragma once
// Usage metrics, kept on this machine only: while the agent is initialised
// (which start-up does only when the launcher's Analytics setting is on),
// events are appended as lines to $XDG_DATA_HOME/odyssa2/metrics.log
// (else ~/.local/share/odyssa2/metrics.log). Nothing leaves the machine and
// there is no application key.
#include <string>

class MetricsAgent {
public:
    // The agent, created on first use; null only if allocation failed.
    static MetricsAgent* GetInstance();
    // Ends the session (when initialised) and destroys the agent.
    static void CleanInstance();

    // Starts a session: records the game version and the agent's number.
    bool Initialize(const char* version, int number);
    // Appends one event line; does nothing unless initialised.
    void RecordEvent(const std::string& name, const std::string& detail = std::string());
    bool IsInitialized() const { return initialized_; }

    // The file events go to.
    static std::string LogPath();

private:
    bool initialized_ = false;
};
