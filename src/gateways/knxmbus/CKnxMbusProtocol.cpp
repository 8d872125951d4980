/*
 * Runs the two serial exchanges with the gateway, writing the configuration to it and reading it
 * back, as one state machine that never blocks. The owner's timer drives the sending side, at most
 * one line per tick, while received text drives the answering side, which only changes m_state;
 * the next tick then acts on the new state. Both directions share the state, the countdown and the
 * tables in m_config, so just one sequence can run at a time. A sequence ends through Finish,
 * after its last line or when the countdown runs out.
 */
#include "CKnxMbusProtocol.h"

#include <cstring>

#include "KnxMbusTexts.h"

namespace ombrel::knxmbus {

namespace {

// Bridges the time up to the first tick, whose Send replaces it with kLineCountdown.
constexpr int kStartCountdown = 20;
// Counted in timer ticks. The count is lowered before it is tested, so 30 lets 29 ticks pass after
// a line and gives up on the 30th, about three seconds at 100 ms a tick.
constexpr int kLineCountdown = 30;

// A description counts as empty when its first byte is NUL; whatever follows that byte is not
// looked at.
bool HasDescription(const Description& d)
{
    return d.bytes[0] != '\0';
}

/// After a "DOK" the read-out waits for the device's next line.
KnxMbusStep AfterAck(KnxMbusStep ack)
{
    // AckEnd is not mapped because ReadoutTick ends the sequence there instead of waiting for
    // another line.
    switch (ack) {
    case KnxMbusStep::AckDumpOn:
        return KnxMbusStep::AwaitGatewayDump;
    case KnxMbusStep::AckGatewayOrMeter:
        return KnxMbusStep::AwaitMeterOrValue;
    case KnxMbusStep::AckValue:
        return KnxMbusStep::AwaitAfterValue;
    case KnxMbusStep::AckText:
        return KnxMbusStep::AwaitTextOrEnd;
    default:
        return ack;
    }
}

} // namespace

CKnxMbusProtocol::CKnxMbusProtocol(
    CKnxMbusConfig& config, IKnxMbusHost& host, IKnxMbusSequenceOwner& owner)
    : m_config(config)
    , m_host(host)
    , m_owner(owner)
{ }

void CKnxMbusProtocol::SendGatewayLine(const std::string& line)
{
    // A serial write shows the line as it goes out; the other kinds only show it.
    if (m_host.ChannelKind() == ConnectionKind::Serial)
        m_host.WriteSerial(line);
    else
        m_host.DisplayText(line, 0, false);
}

// Sequence lines go out through here so that each one restarts the wait for its answer. No send
// result is looked at: a line that gets no answer shows up as a countdown that runs out.
void CKnxMbusProtocol::Send(const std::string& line)
{
    SendGatewayLine(line);
    m_countdown = kLineCountdown;
}

void CKnxMbusProtocol::Show(const KnxMessage& msg)
{
    ShowKnxMessage(m_host.Prompt(), msg);
}

// Setting the timer id to 0 is what lets StartTransfer and StartReadout run again. m_state keeps
// its last value, which does no harm because the cleared flags keep HandleLine from using it and
// each start sets it anew.
void CKnxMbusProtocol::Finish()
{
    m_owner.StopSequenceTimer(m_timerId);
    m_timerId = 0;
    m_transferRunning = false;
    m_readoutRunning = false;
}

void CKnxMbusProtocol::StartTransfer()
{
    if (m_timerId != 0)
        return;
    // The header fields are committed before the tables are rebuilt, and both may refuse; nothing
    // of the sequence has been set up by then, so returning is enough.
    if (!m_owner.CommitHeaderFields())
        return;
    if (!m_owner.RebuildTables())
        return;
    if (m_config.rows.empty()) {
        Show(Refusal(kMsgNothingDefined, KnxIcon::None));
        return;
    }
    // The tail of an answer that came after the last sequence ended would otherwise stand in
    // front of the device's first answer and hide it.
    m_lines.Clear();
    m_transferRunning = true;
    m_countdown = kStartCountdown;
    m_state = KnxMbusStep::SendPowerOn;
    m_timerId = m_owner.StartSequenceTimer();
}

void CKnxMbusProtocol::StartReadout()
{
    if (m_timerId != 0)
        return;
    if (m_owner.IsUnsaved()) {
        const auto answer = ShowKnxMessage(
            m_host.Prompt(), Refusal(kMsgReadUnsaved, KnxIcon::Question), MsgButtons::YesNo);
        if (answer != MsgResult::Yes)
            return;
    }
    // The question has to come before this point: the tables are emptied before the device has
    // sent anything, and a timeout does not bring them back.
    m_config.ClearTables();
    m_config.gateway.reserved0 = {};
    m_config.gateway.physicalAddress = 0;
    m_lines.Clear();
    m_readoutRunning = true;
    m_countdown = kStartCountdown;
    m_state = KnxMbusStep::SendDump;
    m_timerId = m_owner.StartSequenceTimer();
}

void CKnxMbusProtocol::OnTimerTick()
{
    if (!IsRunning())
        return;
    if (--m_countdown <= 0) {
        // Ended before the message is shown, so ticks or device text arriving while it is open
        // find no running sequence.
        Finish();
        Show(Refusal(kMsgOperationFailed, KnxIcon::None));
        return;
    }
    if (m_transferRunning)
        TransferTick();
    else
        ReadoutTick();
}

void CKnxMbusProtocol::TransferTick()
{
    auto& meters = m_config.meterTable;
    auto& values = m_config.valueTable;
    switch (m_state) {
    case KnxMbusStep::SendPowerOn:
        m_meterIndex = 0;
        m_valueIndex = 0;
        Send(PowerOnLine());
        m_state = KnxMbusStep::AwaitPowerOn;
        break;
    case KnxMbusStep::SendGateway:
        Send(GatewayLine(m_config.gateway));
        m_state = KnxMbusStep::AwaitGateway;
        break;
    case KnxMbusStep::SendMeter:
        // The first slot without the in-use flag ends the meter stage, so used meters must stand
        // without gaps at the front of the table.
        if (m_meterIndex < kMaxMeters
            && (meters[static_cast<std::size_t>(m_meterIndex)].flags & kMeterInUse)) {
            Send(MeterLine(meters[static_cast<std::size_t>(m_meterIndex)]));
            m_state = KnxMbusStep::AwaitMeter;
        } else {
            m_state = KnxMbusStep::SendMeterText;
            m_meterIndex = 0;
        }
        break;
    case KnxMbusStep::SendValue:
        if (m_valueIndex < kMaxValues) {
            Send(ValueLine(values[static_cast<std::size_t>(m_valueIndex)]));
            m_state = KnxMbusStep::AwaitValue;
        } else {
            m_state = KnxMbusStep::SendMeterText;
            m_meterIndex = 0;
        }
        break;
    case KnxMbusStep::SendMeterText: {
        if (m_meterIndex >= kMaxMeters
            || !(meters[static_cast<std::size_t>(m_meterIndex)].flags & kMeterInUse)) {
            m_state = KnxMbusStep::SendValueText;
            m_valueIndex = 0;
            // Entries without a description send nothing, so the text stages restart the countdown
            // by hand. Otherwise a run of some 30 such entries, one per tick, would end the
            // transfer as failed.
            m_countdown = kLineCountdown;
            break;
        }
        const MeterRecord& m = meters[static_cast<std::size_t>(m_meterIndex)];
        if (HasDescription(m.description)) {
            Send(MeterTextLine(m));
            m_state = KnxMbusStep::AwaitMeterText;
            break;
        }
        ++m_meterIndex;
        m_countdown = kLineCountdown;
        if (m_meterIndex >= kMaxMeters) {
            m_state = KnxMbusStep::SendValueText;
            m_valueIndex = 0;
        }
        break;
    }
    case KnxMbusStep::SendValueText: {
        // The index is tested before the table is read. Number 0 marks the first free value and
        // ends the stage: with values in slots 0 to 2, slot 3 leads on to saving.
        if (m_valueIndex >= kMaxValues
            || values[static_cast<std::size_t>(m_valueIndex)].number == 0) {
            m_state = KnxMbusStep::SendSave;
            m_valueIndex = 0;
            m_countdown = kLineCountdown;
            break;
        }
        const ValueRecord& v = values[static_cast<std::size_t>(m_valueIndex)];
        if (HasDescription(v.description)) {
            Send(ValueTextLine(v));
            m_state = KnxMbusStep::AwaitValueText;
            break;
        }
        ++m_valueIndex;
        m_countdown = kLineCountdown;
        if (m_valueIndex >= kMaxValues)
            m_state = KnxMbusStep::SendSave;
        break;
    }
    case KnxMbusStep::SendSave:
        Send(SaveLine());
        m_state = KnxMbusStep::AwaitSave;
        break;
    case KnxMbusStep::SendPowerOff:
        Send(PowerOffLine());
        // The power-off line is the last one and its answer is not waited for.
        Finish();
        Show(Refusal(kMsgConfigSuccessful, KnxIcon::Information));
        break;
    default:
        break; // waiting for the device
    }
}

// Called for each POK. Only the Await states react, so with two POKs in one chunk the first turns
// AwaitGateway into SendMeter and the second changes nothing.
void CKnxMbusProtocol::TransferAnswer()
{
    auto nextMeter = [this] {
        ++m_meterIndex;
        if (m_meterIndex < kMaxMeters) {
            m_state = KnxMbusStep::SendMeter;
        } else {
            m_state = KnxMbusStep::SendMeterText;
            m_meterIndex = 0;
        }
    };
    // Links between records count from 1, table slots from 0. A link of 3 gives slot 2; 0 or a
    // link above kMaxValues gives -1, the end of the chain.
    auto valueSlot
        = [](std::uint16_t link) { return link >= 1 && link <= kMaxValues ? link - 1 : -1; };
    switch (m_state) {
    case KnxMbusStep::AwaitPowerOn:
        m_state = KnxMbusStep::SendGateway;
        break;
    case KnxMbusStep::AwaitGateway:
        m_state = KnxMbusStep::SendMeter;
        break;
    // Each meter is followed by its own values before the next meter is sent. With firstValue 3
    // slot 2 goes out next, and if that record's next is 0, AwaitValue moves on to the following
    // meter.
    case KnxMbusStep::AwaitMeter: {
        const int slot = m_meterIndex < kMaxMeters
            ? valueSlot(m_config.meterTable[static_cast<std::size_t>(m_meterIndex)].firstValue)
            : -1;
        if (slot >= 0) {
            m_valueIndex = slot;
            m_state = KnxMbusStep::SendValue;
        } else {
            nextMeter();
        }
        break;
    }
    case KnxMbusStep::AwaitValue: {
        const int slot = m_valueIndex < kMaxValues
            ? valueSlot(m_config.valueTable[static_cast<std::size_t>(m_valueIndex)].next)
            : -1;
        if (slot >= 0) {
            m_valueIndex = slot;
            m_state = KnxMbusStep::SendValue;
        } else {
            nextMeter();
        }
        break;
    }
    case KnxMbusStep::AwaitMeterText:
        ++m_meterIndex;
        if (m_meterIndex < kMaxMeters) {
            m_state = KnxMbusStep::SendMeterText;
        } else {
            m_state = KnxMbusStep::SendValueText;
            m_valueIndex = 0;
        }
        break;
    case KnxMbusStep::AwaitValueText:
        ++m_valueIndex;
        m_state = m_valueIndex < kMaxValues ? KnxMbusStep::SendValueText : KnxMbusStep::SendSave;
        break;
    case KnxMbusStep::AwaitSave:
        m_state = KnxMbusStep::SendPowerOff;
        break;
    default:
        break;
    }
}

void CKnxMbusProtocol::ReadoutTick()
{
    switch (m_state) {
    case KnxMbusStep::SendDump:
        Send(DumpLine());
        m_state = KnxMbusStep::AwaitDumpOn;
        break;
    case KnxMbusStep::AckDumpOn:
    case KnxMbusStep::AckGatewayOrMeter:
    case KnxMbusStep::AckValue:
    case KnxMbusStep::AckText:
        Send(DumpAckLine());
        m_state = AfterAck(m_state);
        break;
    case KnxMbusStep::AckEnd:
        Send(DumpAckLine());
        // The timer is stopped before the owner takes over the filled tables, so no tick can fall
        // into that work.
        Finish();
        m_owner.ReadoutCompleted();
        Show(Refusal(kMsgOperationSuccessful, KnxIcon::Information));
        break;
    default:
        break;
    }
}

// A line of the wrong kind, or a gateway, meter or value line that fails to parse, leaves the
// state as it is. It gets no DOK and does not restart the countdown.
void CKnxMbusProtocol::ReadoutAnswer(std::string_view line)
{
    const DeviceLine kind = ClassifyDeviceLine(line);
    auto& meters = m_config.meterTable;
    auto& values = m_config.valueTable;
    switch (m_state) {
    case KnxMbusStep::AwaitDumpOn:
        if (kind == DeviceLine::Don)
            m_state = KnxMbusStep::AckDumpOn;
        break;
    case KnxMbusStep::AwaitGatewayDump:
        if (kind == DeviceLine::Gateway && ParseGatewayDumpLine(line, m_config.gateway))
            m_state = KnxMbusStep::AckGatewayOrMeter;
        break;
    case KnxMbusStep::AwaitMeterOrValue:
    case KnxMbusStep::AwaitAfterValue:
        if (kind == DeviceLine::Meter && ParseMeterDumpLine(line, meters))
            m_state = KnxMbusStep::AckGatewayOrMeter;
        else if (kind == DeviceLine::Value && ParseValueDumpLine(line, meters, values))
            m_state = KnxMbusStep::AckValue;
        else if (kind == DeviceLine::Text) {
            ParseTextDumpLine(line, meters, values);
            m_state = KnxMbusStep::AckText;
        }
        break;
    // After the first text line, meter and value lines are no longer taken; only more texts or the
    // end of the dump move the sequence on.
    case KnxMbusStep::AwaitTextOrEnd:
        if (kind == DeviceLine::Text) {
            ParseTextDumpLine(line, meters, values);
            m_state = KnxMbusStep::AckText;
        } else if (kind == DeviceLine::Doff) {
            m_state = KnxMbusStep::AckEnd;
        }
        break;
    default:
        break;
    }
}

void CKnxMbusProtocol::HandleLine(std::string_view line)
{
    if (m_transferRunning) {
        // Other lines during a transfer are passed over, and the countdown keeps running.
        if (ClassifyDeviceLine(line) == DeviceLine::Pok)
            TransferAnswer();
    } else if (m_readoutRunning) {
        ReadoutAnswer(line);
    }
}

void CKnxMbusProtocol::ProcessGatewayText(const char* data, std::size_t length)
{
    if (!IsRunning() || data == nullptr)
        return;
    // Text counts only up to the first NUL: five bytes with a NUL at index 3 are fed as three, and
    // the rest of the chunk is dropped.
    const void* nul = std::memchr(data, '\0', length);
    if (nul != nullptr)
        length = static_cast<std::size_t>(static_cast<const char*>(nul) - data);
    m_lines.Feed(
        std::string_view(data, length), [this](std::string_view line) { HandleLine(line); });
}

} // namespace ombrel::knxmbus
