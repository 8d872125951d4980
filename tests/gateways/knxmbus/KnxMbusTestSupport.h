#pragma once

#include <QString>

#include <ostream>
#include <string>
#include <vector>

#include "gateways/knxmbus/CKnxMbusGateway.h"
#include "gateways/knxmbus/IKnxMbusHost.h"
#include "support/RecordingPrompt.h"

namespace ombrel::knxmbus::test {

using ombrel::test::RecordingPrompt;

/// A host that keeps what was written and echoed.
class RecordingHost : public IKnxMbusHost {
public:
    ConnectionKind kind = ConnectionKind::Serial;
    bool running = true;
    std::string written;
    std::vector<std::string> echoed;
    RecordingPrompt prompt;

    ConnectionKind ChannelKind() const override { return kind; }
    bool IsTerminalRunning() const override { return running; }
    int WriteSerial(const std::string& bytes) override
    {
        // As the session's send: what is written is echoed.
        written += bytes;
        echoed.push_back(bytes);
        return 1;
    }
    void DisplayText(const std::string& bytes, int colour, bool received) override
    {
        if (colour == 0 && !received)
            echoed.push_back(bytes);
    }
    IUserPrompt& Prompt() override { return prompt; }
};

/// A view without widgets: header texts in memory and a timer that the test ticks.
class FakeView : public IKnxMbusGatewayView {
public:
    HeaderFieldTexts header;
    // -1 cannot be a real count, so it shows that CountersChanged has not been called yet.
    int meters = -1;
    int values = -1;
    int timerId = 0;
    int rowsReplaced = 0;

    HeaderFieldTexts HeaderFields() const override { return header; }
    void SetHeaderFields(const HeaderFieldTexts& f) override { header = f; }
    void RowsReplaced() override { ++rowsReplaced; }
    void CountersChanged(int m, int v) override
    {
        meters = m;
        values = v;
    }
    int StartTimer() override { return timerId = TRANSFER_TIMER_ID; }
    void StopTimer(int) override { timerId = 0; }
};

/// The configuration of the example exchange: one primary meter 5 "Water", one value "Volume".
inline MeterRecord ExampleMeter()
{
    MeterRecord m;
    m.address = { 0, 0, 0, 5 };
    m.flags = kMeterInUse | kMeterPrimary;
    m.okGa = 0x0801;
    m.pollInterval = 15;
    m.descriptionLength = m.description.Set("Water");
    return m;
}

inline ValueRecord ExampleValue()
{
    ValueRecord v;
    v.dataIndex = 3;
    v.ga = 0x0802;
    v.dataFormat = 4;
    v.descriptionLength = v.description.Set("Volume");
    return v;
}

} // namespace ombrel::knxmbus::test

// GoogleTest finds PrintTo through the namespace of the printed type, so this one has to stand
// where Qt declares QString.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE
