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
    [[nodiscard]] int State() const { return m_state; }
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
    int m_state = 0;
    int m_meterIndex = 0;
    int m_valueIndex = 0;
};

} // namespace ombrel::knxmbus
