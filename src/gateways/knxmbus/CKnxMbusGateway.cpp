/*
 * Keeps a meter gateway configuration while it is edited, loaded, saved or read out. The user
 * edits a list of rows in which value rows follow their meter; after an edit RebuildTables brings
 * the tables and counters in line with it. Loading and a completed readout go the other way and
 * fill the list from the tables. Edits are refused while the protocol runs, and m_unsaved
 * remembers changes that no file holds yet.
 */
#include "CKnxMbusGateway.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "KmgFile.h"
#include "KnxMbusTexts.h"
#include "gateways/common/BusAddress.h"

namespace ombrel::knxmbus {

namespace {

constexpr int kMsgFileError = 9001; // no string-table text: the prefix says it all

// Reads errno, so call it straight after the failing stream operation, before another call can
// change the value.
KnxMessage FileError(const std::string& path)
{
    return Refusal(kMsgFileError, KnxIcon::Error, path + ": " + std::strerror(errno));
}

} // namespace

CKnxMbusGateway::CKnxMbusGateway(IKnxMbusHost& host, IKnxMbusGatewayView& view)
    : m_host(host)
    , m_view(view)
    , m_protocol(m_config, host, *this)
{ }

// Turns the result of a check into a go-ahead: an empty message returns true and shows nothing,
// any other is shown and returns false. "return Refuse(...)" therefore means success when there
// was nothing to refuse.
bool CKnxMbusGateway::Refuse(const KnxMessage& msg)
{
    if (msg)
        ShowKnxMessage(m_host.Prompt(), msg);
    return !msg;
}

bool CKnxMbusGateway::Ask(int id)
{
    return ShowKnxMessage(m_host.Prompt(), Refusal(id, KnxIcon::Question), MsgButtons::YesNo)
        == MsgResult::Yes;
}

void CKnxMbusGateway::Reset()
{
    m_config = CKnxMbusConfig();
    m_unsaved = false;
    HeaderFieldTexts f;
    f.physical = "1.1.254";
    f.autoAck = true;
    m_view.SetHeaderFields(f);
    m_view.CountersChanged(0, 0);
}

void CKnxMbusGateway::ShowGatewayFields()
{
    // Starts from the texts the view holds now, because a group address or interval of 0 is not
    // written below and its field keeps the text it had.
    HeaderFieldTexts f = m_view.HeaderFields();
    const auto& g = m_config.gateway;
    f.physical = FormatPhysicalAddress(g.physicalAddress);
    if (g.mbusOkGa != 0)
        f.mbusOk = FormatGroupAddressFull(g.mbusOkGa);
    if (g.aliveGa != 0)
        f.alive = FormatGroupAddressFull(g.aliveGa);
    if (g.sendInterval != 0)
        f.interval = std::to_string(g.sendInterval);
    f.autoAck = g.autoAck != 0;
    m_view.SetHeaderFields(f);
}

EntryButtons CKnxMbusGateway::ButtonStates(int selectedRow) const
{
    EntryButtons b;
    if (selectedRow < 0 || selectedRow >= static_cast<int>(m_config.rows.size()))
        return b;
    const bool meter = m_config.rows[static_cast<std::size_t>(selectedRow)].isMeter;
    b.deleteMeter = b.changeMeter = meter;
    b.deleteValue = b.changeValue = !meter;
    // Allowed on a meter row and on a value row alike, since AddValue looks up the owning meter
    // from either.
    b.newValue = true;
    return b;
}

void CKnxMbusGateway::PhysicalAddressFocusOut(std::string& text)
{
    Refuse(CheckPhysicalAddressField(text, m_config.gateway));
}

void CKnxMbusGateway::HeaderGaFocusOut(std::string& text, bool alive)
{
    Refuse(CheckHeaderGaField(text, alive, m_config));
}

void CKnxMbusGateway::SendIntervalFocusOut(std::string& text)
{
    Refuse(CheckSendIntervalField(text, m_config.gateway));
}

bool CKnxMbusGateway::AcceptMeter(const MeterFields& fields, MeterRecord& record, int editingRow)
{
    // The row being edited is left out of the group address comparison, or an unchanged record
    // would collide with itself. A negative editingRow stands for a new record, so nothing is left
    // out.
    const auto exclude = editingRow >= 0 ? GaExclusion::ForRow(editingRow) : GaExclusion::None();
    return Refuse(CheckMeter(fields, record, m_config, exclude));
}

bool CKnxMbusGateway::AcceptValue(const ValueFields& fields, ValueRecord& record, int editingRow)
{
    const auto exclude = editingRow >= 0 ? GaExclusion::ForRow(editingRow) : GaExclusion::None();
    return Refuse(CheckValue(fields, record, m_config, exclude));
}

bool CKnxMbusGateway::CanEdit()
{
    // The gate for every edit, for loading and for PrepareSave: the configuration must not change
    // under a running protocol.
    if (!m_protocol.IsRunning())
        return true;
    m_host.Prompt().Beep();
    return false;
}

bool CKnxMbusGateway::CanAddMeter()
{
    if (!CanEdit())
        return false;
    // meterCount dates from the last RebuildTables. AddMeter does not repeat this limit check, so
    // ask here first.
    return Refuse(m_config.meterCount >= kMaxMeters
            ? Refusal(kMsgTooManyMeters, KnxIcon::Information)
            : KnxMessage {});
}

int CKnxMbusGateway::AddMeter(const MeterRecord& record)
{
    if (!CanEdit())
        return -1;
    m_unsaved = true;
    int row = -1;
    if (Refuse(CheckMeterUnique(m_config, record, -1))) {
        // Appended at the end, the meter starts a group of its own and takes over no existing
        // value rows.
        m_config.rows.push_back(ConfigRow::Meter(record));
        row = static_cast<int>(m_config.rows.size()) - 1;
    }
    (void)RebuildTables();
    // A message from the rebuild has been shown by now but does not alter the result: the row
    // stays in the list.
    return row;
}

int CKnxMbusGateway::ChangeMeter(int row, const MeterRecord& copy)
{
    if (!CanEdit())
        return -1;
    if (row < 0 || row >= static_cast<int>(m_config.rows.size())
        || !m_config.rows[static_cast<std::size_t>(row)].isMeter)
        return -1;
    int result = -1;
    m_unsaved = true; // set when the dialog returned OK, as for additions
    if (Refuse(CheckMeterUnique(m_config, copy, row))) {
        // Only the meter record is replaced, so the value rows below stay with it.
        m_config.rows[static_cast<std::size_t>(row)].meter = copy;
        result = row;
    }
    (void)RebuildTables();
    return result;
}

bool CKnxMbusGateway::DeleteMeter(int row)
{
    if (!CanEdit())
        return false;
    if (row < 0 || row >= static_cast<int>(m_config.rows.size())
        || !m_config.rows[static_cast<std::size_t>(row)].isMeter)
        return false;
    if (!Ask(kMsgDeleteMeter))
        return false;
    m_unsaved = true;
    // A meter owns the value rows up to the next meter, and they go with it. With rows meter,
    // value, value, meter, deleting row 0 erases rows 0 to 2 and leaves the last meter.
    auto first = m_config.rows.begin() + row;
    auto last = first + 1;
    while (last != m_config.rows.end() && !last->isMeter)
        ++last;
    m_config.rows.erase(first, last);
    (void)RebuildTables();
    return true;
}

bool CKnxMbusGateway::CanAddValue()
{
    if (!CanEdit())
        return false;
    return Refuse(m_config.valueCount >= kMaxValues
            ? Refusal(kMsgTooManyValues, KnxIcon::Information)
            : KnxMessage {});
}

int CKnxMbusGateway::AddValue(int selectedRow, const ValueRecord& record)
{
    if (!CanEdit())
        return -1;
    const int meterRow = m_config.MeterRowOf(selectedRow);
    const int pos = m_config.ValueInsertPosition(selectedRow);
    // Without an owning meter nothing is changed, and the configuration is not marked unsaved.
    if (meterRow < 0 || pos < 0)
        return -1;
    m_unsaved = true;
    int row = -1;
    if (Refuse(CheckValueUnique(m_config, meterRow, record, -1))) {
        // Inserting moves the later rows down by one, so row numbers taken before this call may no
        // longer fit.
        m_config.rows.insert(m_config.rows.begin() + pos, ConfigRow::Value(record));
        row = pos;
    }
    (void)RebuildTables();
    return row;
}

int CKnxMbusGateway::ChangeValue(int row, const ValueRecord& copy)
{
    if (!CanEdit())
        return -1;
    if (row < 0 || row >= static_cast<int>(m_config.rows.size())
        || m_config.rows[static_cast<std::size_t>(row)].isMeter)
        return -1;
    int result = -1;
    m_unsaved = true;
    // The value is checked in the context of its owning meter, with its own row passed along as
    // the one being changed.
    if (Refuse(CheckValueUnique(m_config, m_config.MeterRowOf(row), copy, row))) {
        m_config.rows[static_cast<std::size_t>(row)].value = copy;
        result = row;
    }
    (void)RebuildTables();
    return result;
}

bool CKnxMbusGateway::DeleteValue(int row)
{
    if (!CanEdit())
        return false;
    if (row < 0 || row >= static_cast<int>(m_config.rows.size())
        || m_config.rows[static_cast<std::size_t>(row)].isMeter)
        return false;
    if (!Ask(kMsgDeleteChannel))
        return false;
    m_unsaved = true;
    m_config.rows.erase(m_config.rows.begin() + row);
    (void)RebuildTables();
    return true;
}

bool CKnxMbusGateway::CommitHeaderFields()
{
    const HeaderFieldTexts f = m_view.HeaderFields();
    // The qualified name is needed: unqualified, the call would find this member function, which
    // takes no arguments.
    return Refuse(
        ombrel::knxmbus::CommitHeaderFields(f.physical, f.interval, f.autoAck, m_config.gateway));
}

bool CKnxMbusGateway::RebuildTables()
{
    const KnxMessage msg = m_config.RebuildTables();
    // The view gets the counters before any message is shown, so they are current while the prompt
    // is open, even if the rebuild reports a problem.
    m_view.CountersChanged(m_config.meterCount, m_config.valueCount);
    return Refuse(msg);
}

bool CKnxMbusGateway::PrepareSave()
{
    // Stops at the first refusal. SaveTo does none of these steps before it writes the image, so
    // run this first or the file misses header texts not yet committed.
    return CanEdit() && CommitHeaderFields() && RebuildTables();
}

bool CKnxMbusGateway::SaveTo(const std::string& path)
{
    const auto image = WriteKmgImage(m_config);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return Refuse(FileError(path));
    out.write(
        reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    // Closing writes out what is still buffered, so only the check after it shows whether the
    // write went through. Until then m_unsaved stays set.
    out.close();
    if (!out)
        return Refuse(FileError(path));
    m_unsaved = false;
    (void)RebuildTables();
    return true;
}

bool CKnxMbusGateway::LoadFrom(const std::string& path)
{
    if (!CanEdit())
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return Refuse(FileError(path));
    // Never more than one file image is read, whatever the file's size.
    std::vector<std::uint8_t> image(kKmgFileSize);
    in.read(reinterpret_cast<char*>(image.data()), static_cast<std::streamsize>(image.size()));
    // A file shorter than the buffer sets the end and fail flags but not bad(), so it passes here;
    // the resize then hands ReadKmgImage the true length to judge.
    if (in.bad())
        return Refuse(FileError(path));
    image.resize(static_cast<std::size_t>(in.gcount()));
    if (!Refuse(ReadKmgImage(image.data(), image.size(), m_config)))
        return false;
    m_unsaved = false;
    ShowGatewayFields();
    // The list must be filled before the rebuild, which would otherwise work from the rows of the
    // previous configuration.
    m_config.FillListFromTables();
    m_view.RowsReplaced();
    (void)RebuildTables();
    return true;
}

bool CKnxMbusGateway::CanClose()
{
    if (m_protocol.IsRunning()) {
        // Closing is refused either way while the protocol runs; the beep comes only when it has
        // no timer.
        if (m_protocol.TimerId() == 0)
            m_host.Prompt().Beep();
        return false;
    }
    if (m_unsaved && !Ask(kMsgExitUnsaved))
        return false;
    return true;
}

void CKnxMbusGateway::ReadoutCompleted()
{
    // The data read out is in no file yet, so closing has to ask. The rest follows the same order
    // as LoadFrom.
    m_unsaved = true;
    ShowGatewayFields();
    m_config.FillListFromTables();
    m_view.RowsReplaced();
    (void)RebuildTables();
}

int CKnxMbusGateway::StartSequenceTimer()
{
    return m_view.StartTimer();
}

void CKnxMbusGateway::StopSequenceTimer(int timerId)
{
    m_view.StopTimer(timerId);
}

} // namespace ombrel::knxmbus
