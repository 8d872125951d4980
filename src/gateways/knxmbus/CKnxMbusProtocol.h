#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "IKnxMbusHost.h"
#include "KnxMbusConfig.h"
#include "KnxMbusLines.h"
#include "KnxMbusMessage.h"

namespace ombrel::knxmbus {

inline constexpr int TRANSFER_TIMER_ID = 939;
inline constexpr int kTransferTimerPeriodMs = 100;

/// The steps of the two sequences. A "Send" step writes its line on the next tick; an "Await"
/// step waits for the device's answer ("POK" during a transfer, the dump lines during a
/// read-out). Every transition names the step it goes to; none is reached by counting.
enum class KnxMbusStep {
    Idle = 0,
    // Transfer: switch the device to parametrization, write everything, save, switch back.
    SendPowerOn = 1, ///< "PON"
    AwaitPowerOn = 2,
    SendGateway = 3, ///< the gateway record ("GW:...")
    AwaitGateway = 4,
    SendMeter = 5, ///< the meter at the meter index
    AwaitMeter = 6,
    SendValue = 7, ///< the value at the value index (the meter's chain of values)
    AwaitValue = 8,
    SendMeterText = 9, ///< the description of the meter at the index, if it has one
    AwaitMeterText = 10,
    SendValueText = 11, ///< the description of the value at the index, if it has one
    AwaitValueText = 12,
    SendSave = 13, ///< "SAVE"
    AwaitSave = 14,
    SendPowerOff = 15, ///< "POFF", then the transfer is done
    // Read-out: "DUMP", then every line the device sends is acknowledged with "DOK".
    SendDump = 16,
    AwaitDumpOn = 17, ///< waits for "DON"
    AckDumpOn = 18,
    AwaitGatewayDump = 19, ///< waits for the gateway line
    AckGatewayOrMeter = 20,
    AwaitMeterOrValue = 21, ///< a meter, a value or a text line
    AckValue = 22,
    AwaitAfterValue = 23, ///< a meter, a value or a text line
    AckText = 24,
    AwaitTextOrEnd = 25, ///< more text lines, or "DOFF"
    AckEnd = 26, ///< the last "DOK", then the read-out is done
};

/// What the sequences need from the gateway dialog that runs them.
class IKnxMbusSequenceOwner {
public:
    virtual ~IKnxMbusSequenceOwner() = default;
    /// Takes the header fields into the gateway record (physical address, send interval, Auto ACK);
    /// false after it has shown why not.
    [[nodiscard]] virtual bool CommitHeaderFields() = 0;
    /// RebuildTables plus whatever the dialog shows of it (the usage counters and the limit
    /// messages); false when a limit was exceeded.
    [[nodiscard]] virtual bool RebuildTables() = 0;
    [[nodiscard]] virtual bool IsUnsaved() const = 0;
    /// A read-out has filled the tables: set the unsaved flag, show the header fields, refill the
    /// list from the tables and rebuild them.
    virtual void ReadoutCompleted() = 0;
    /// The 100 ms timer: Start returns the timer id (0 when it could not be started).
    virtual int StartSequenceTimer() = 0;
    virtual void StopSequenceTimer(int timerId) = 0;
};

/// The transfer and read-out sequences: paced by a 100 ms tick, advanced by the device's lines.
class CKnxMbusProtocol {
public:
    CKnxMbusProtocol(CKnxMbusConfig& config, IKnxMbusHost& host, IKnxMbusSequenceOwner& owner);

    void StartTransfer();
    void StartReadout();
    /// One tick of the transfer timer.
    void OnTimerTick();
    /// Received channel data; taken as text up to its first NUL.
    void ProcessGatewayText(const char* data, std::size_t length);

    /// Queues a line on the serial channel (serial connections only) and echoes it in red.
    void SendGatewayLine(const std::string& line);

    [[nodiscard]] bool IsRunning() const { return m_transferRunning || m_readoutRunning; }
    [[nodiscard]] bool IsTransferRunning() const { return m_transferRunning; }
    [[nodiscard]] bool IsReadoutRunning() const { return m_readoutRunning; }
    [[nodiscard]] int TimerId() const { return m_timerId; }
    [[nodiscard]] KnxMbusStep State() const { return m_state; }
    [[nodiscard]] int Countdown() const { return m_countdown; }

private:
    void HandleLine(std::string_view line);
    void TransferTick();
    void ReadoutTick();
    void TransferAnswer();
    void ReadoutAnswer(std::string_view line);
    void Send(const std::string& line);
    void Finish();
    void Show(const KnxMessage& msg);

    CKnxMbusConfig& m_config;
    IKnxMbusHost& m_host;
    IKnxMbusSequenceOwner& m_owner;
    CGatewayLineAssembler m_lines;
    int m_timerId = 0;
    bool m_transferRunning = false;
    bool m_readoutRunning = false;
    int m_countdown = 0;
    KnxMbusStep m_state = KnxMbusStep::Idle;
    int m_meterIndex = 0;
    int m_valueIndex = 0;
};

} // namespace ombrel::knxmbus
