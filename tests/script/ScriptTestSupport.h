#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <QString>

#include "platform/DebugOutput.h"
#include "platform/UserPrompt.h"
#include "script/IScriptHost.h"
#include "support/RecordingPrompt.h"

namespace ombrel::test {

/// The terminal as the script object sees it: records every call in order.
class RecordingHost : public IScriptHost {
public:
    bool running = true;
    bool hexMode = false;
    bool mappingActive = false;
    std::string inputLine;
    std::vector<std::uint8_t> hexInput;
    std::vector<std::string> sent; ///< what each send transmitted (nothing when empty)
    std::vector<std::string> log; ///< every call, one line each
    std::string display;
    // Returned by SetTimer whatever id was asked for, and not advanced between calls; a test that
    // wants different ids has to change it.
    std::uint32_t nextTimerId = 5556;

    bool IsTerminalRunning() const override { return running; }
    bool IsHexMode() const override { return hexMode; }
    std::string ApplySendMapping(const std::string& text) override
    {
        // The brackets make the mapping visible: "ab" comes back as "<ab>" if mapping is on and
        // unchanged if it is off.
        return mappingActive ? "<" + text + ">" : text;
    }
    void SendInputContent(const std::string& content) override
    {
        if (hexMode) {
            hexInput.assign(content.begin(), content.end());
            log.push_back("hexinput");
        } else {
            inputLine = content;
            log.push_back("inputline " + content);
        }
        // Empty content still logs the input and the "send", but adds nothing to sent. With "a" in
        // text mode the log gains "inputline a" and "send", and sent gains "a".
        if (!content.empty())
            sent.push_back(content);
        log.push_back("send");
    }
    void DisplayText(const std::string& text, int colour, bool received) override
    {
        display += text;
        log.push_back("display " + std::to_string(colour) + (received ? " rx " : " ") + text);
    }
    void ClearDisplay() override
    {
        // Only the collected display text goes; the log keeps the earlier display lines.
        display.clear();
        log.push_back("clear");
    }
    void Beep(std::int32_t frequency, std::uint32_t durationMs) override
    {
        log.push_back("beep " + std::to_string(frequency) + " " + std::to_string(durationMs));
    }
    std::uint32_t SetTimer(std::uint32_t id, std::uint32_t periodMs) override
    {
        log.push_back("settimer " + std::to_string(id) + " " + std::to_string(periodMs));
        return nextTimerId;
    }
    void KillTimer(std::uint32_t id) override { log.push_back("killtimer " + std::to_string(id)); }
    void WaitAfterStop(int milliseconds) override
    {
        log.push_back("wait " + std::to_string(milliseconds));
    }
    // Plotted values are kept here in order of arrival and do not appear in log.
    std::vector<std::pair<std::string, double>> plotted;
    void PlotValue(const std::string& series, double value) override
    {
        plotted.emplace_back(series, value);
    }
    // A negative value plays a connection without modem lines: SetModemLine and SendBreak then
    // return false, though their calls are still logged.
    int modemLines = -1;
    int GetModemLines() override { return modemLines; }
    bool SetModemLine(bool dtr, bool on) override
    {
        log.push_back(std::string(dtr ? "dtr " : "rts ") + (on ? "on" : "off"));
        return modemLines >= 0;
    }
    bool SendBreak(int milliseconds) override
    {
        log.push_back("break " + std::to_string(milliseconds));
        return modemLines >= 0;
    }
};

/// Collects the debug output while it lives.
class DebugCapture {
public:
    // The sink holds this, so the object must stay where it is until its destructor runs; the
    // mutex member already rules out copying and moving.
    DebugCapture()
    {
        SetDebugSink([this](std::string_view text) {
            std::lock_guard lock(m_mutex);
            m_text.append(text);
        });
    }
    // Installs an empty sink, not the one that was there before, so captures should not be nested.
    ~DebugCapture() { SetDebugSink({}); }
    std::string Text() const
    {
        // The copy is made under the lock, so text appended from another thread cannot change it
        // halfway.
        std::lock_guard lock(m_mutex);
        return m_text;
    }

private:
    mutable std::mutex m_mutex;
    std::string m_text;
};

} // namespace ombrel::test
