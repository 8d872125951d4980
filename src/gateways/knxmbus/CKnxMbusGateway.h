#pragma once

#include <memory>
#include <string>

#include "CKnxMbusProtocol.h"
#include "IKnxMbusHost.h"
#include "KnxMbusChecks.h"
#include "KnxMbusConfig.h"

namespace ombrel::knxmbus {

/// The texts and the check box of the gateway dialog's header.
struct HeaderFieldTexts {
    std::string physical;
    std::string alive;
    std::string mbusOk;
    std::string interval;
    bool autoAck = true;
};

/// Enabled state of the entry buttons that depend on the selection ("New meter..." is always on).
struct EntryButtons {
    bool deleteMeter = false;
    bool changeMeter = false;
    bool newValue = false;
    bool deleteValue = false;
    bool changeValue = false;
    bool operator==(const EntryButtons&) const = default;
};

/// What the gateway logic asks of the dialog's widgets.
class IKnxMbusGatewayView {
public:
    virtual ~IKnxMbusGatewayView() = default;
    [[nodiscard]] virtual HeaderFieldTexts HeaderFields() const = 0;
    virtual void SetHeaderFields(const HeaderFieldTexts& fields) = 0;
    /// The rows of the configuration were replaced as a whole.
    virtual void RowsReplaced() = 0;
    virtual void CountersChanged(int meters, int values) = 0;
    /// Starts the 100 ms sequence timer; returns its id, 0 on failure.
    virtual int StartTimer() = 0;
    virtual void StopTimer(int id) = 0;
};

/// The logic of the gateway dialog: the configuration, its edits, files and device sequences.
/// Every operation shows its own messages through the host's prompt.
class CKnxMbusGateway final : public IKnxMbusSequenceOwner {
public:
    CKnxMbusGateway(IKnxMbusHost& host, IKnxMbusGatewayView& view);

    [[nodiscard]] CKnxMbusConfig& Config() { return m_config; }
    [[nodiscard]] const CKnxMbusConfig& Config() const { return m_config; }
    [[nodiscard]] CKnxMbusProtocol& Protocol() { return m_protocol; }
    [[nodiscard]] IKnxMbusHost& Host() { return m_host; }
    [[nodiscard]] bool IsUnsaved() const override { return m_unsaved; }
    void SetUnsaved(bool unsaved) { m_unsaved = unsaved; }

    /// Header defaults into the record and the fields; clears the flag and the transfer state.
    void Reset();
    void ShowGatewayFields();
    [[nodiscard]] EntryButtons ButtonStates(int selectedRow) const;

    // Header fields, on focus-out. They may rewrite the text the field shows.
    void PhysicalAddressFocusOut(std::string& text);
    void HeaderGaFocusOut(std::string& text, bool alive);
    void SendIntervalFocusOut(std::string& text);

    // The record checks of the meter and value dialogs' OK; `editingRow` is -1 for a new entry.
    [[nodiscard]] bool AcceptMeter(const MeterFields& fields, MeterRecord& record, int editingRow);
    [[nodiscard]] bool AcceptValue(const ValueFields& fields, ValueRecord& record, int editingRow);

    /// False, after a beep, while a transfer or read-out runs: an edit, a save or a load would
    /// rebuild the tables that the sequence is reading or filling.
    [[nodiscard]] bool CanEdit();

    // List edits after the entry dialog returned OK. Each returns the row to select, or -1.
    [[nodiscard]] bool CanAddMeter();
    int AddMeter(const MeterRecord& record);
    int ChangeMeter(int row, const MeterRecord& copy);
    bool DeleteMeter(int row);
    [[nodiscard]] bool CanAddValue();
    int AddValue(int selectedRow, const ValueRecord& record);
    int ChangeValue(int row, const ValueRecord& copy);
    bool DeleteValue(int row);

    /// Save: commit and rebuild; then the caller asks for a file name and calls SaveTo.
    [[nodiscard]] bool PrepareSave();
    bool SaveTo(const std::string& path);
    bool LoadFrom(const std::string& path);

    /// Close: false while a sequence runs or when the user keeps the dialog for unsaved changes.
    [[nodiscard]] bool CanClose();

    // IKnxMbusSequenceOwner
    bool CommitHeaderFields() override;
    bool RebuildTables() override;
    void ReadoutCompleted() override;
    int StartSequenceTimer() override;
    void StopSequenceTimer(int timerId) override;

private:
    bool Refuse(const KnxMessage& msg);
    bool Ask(int id);

    IKnxMbusHost& m_host;
    IKnxMbusGatewayView& m_view;
    CKnxMbusConfig m_config;
    CKnxMbusProtocol m_protocol;
    bool m_unsaved = false;
};

} // namespace ombrel::knxmbus
