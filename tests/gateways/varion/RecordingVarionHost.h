#pragma once

#include <functional>
#include <string>
#include <vector>

#include "gateways/varion/IVarionHost.h"

namespace ombrel::test {

/// Records every call in order as one event string, e.g. "write:ERASE!\r\n", "wait:1500".
class RecordingVarionHost : public IVarionHost {
public:
    ConnectionKind kind = ConnectionKind::Serial;
    bool running = true;
    int chunksPerWrite = 1;
    std::string iniPath;
    std::vector<std::string> events;
    /// Optional: what a write does besides being recorded (e.g. forward to a real peer).
    std::function<void(const std::string&)> onWrite;
    /// Optional: what the wait does; by default it returns at once.
    std::function<void(int)> onWait;

    ConnectionKind ChannelKind() const override { return kind; }
    bool IsTerminalRunning() const override { return running; }
    int Write(const std::string& bytes) override
    {
        events.push_back("write:" + bytes);
        if (onWrite)
            onWrite(bytes);
        return chunksPerWrite;
    }
    void EchoSent(const std::string& bytes) override { events.push_back("echo:" + bytes); }
    void StartSendProgress(int chunks) override
    {
        events.push_back("progress:" + std::to_string(chunks));
    }
    void WaitKeepingUiPainted(int ms) override
    {
        events.push_back("wait:" + std::to_string(ms));
        if (onWait)
            onWait(ms);
    }
    std::string SettingsFilePath() const override { return iniPath; }
};

} // namespace ombrel::test
