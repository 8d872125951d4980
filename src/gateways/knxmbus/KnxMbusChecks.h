#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "KnxMbusConfig.h"
#include "KnxMbusMessage.h"
#include "KnxMbusRecords.h"

namespace ombrel::knxmbus {

/// The texts of the meter dialog's fields, as the dialog shows and reads them.
struct MeterFields {
    std::string description;
    std::string address;
    bool primary = false;
    std::string okGa;
    std::string statusGa;
    std::string readoutGa;
    std::string pollInterval;
    std::string mbusPause;
    std::string extendedTimeout;
    bool sndNke = false;

    /// The advanced controls start visible when any of them holds something.
    [[nodiscard]] bool ShowAdvanced() const;
};

/// The state of the value dialog's controls. Item indexes are -1 for no selection.
struct ValueFields {
    std::string description;
    std::string dataIndex;
    int formatItem = 0;
    std::string ga;
    bool sendAfterReadout = false;
    bool sendOnChange = false;
    bool scalingChecked = false;
    int scalingItem = -1;
    bool formatOptionsEnabled = false;
    bool formatOptionsChecked = false;
    int formatOptionItem = -1;
};

inline constexpr int kDataFormatCount = 6;
inline constexpr int kTextFormat = 5; // "14 Byte Text", the only format with options
inline constexpr int kScalingItemCount = 16;

[[nodiscard]] std::uint8_t ScalingCodeForItem(int item);
/// The list item that shows a stored code; -1 when no item does.
[[nodiscard]] int ScalingItemForCode(std::uint8_t code);

/// "%d" of the primary address or the eight hex digits of the secondary one.
[[nodiscard]] std::string MbusAddressText(const MeterRecord& m);
/// The uniqueness key: "P 5", "S 12345678".
[[nodiscard]] std::string MeterKey(const MeterRecord& m);

/// Checks and stores an M-Bus address typed into the meter dialog.
[[nodiscard]] KnxMessage ApplyMbusAddress(std::string_view text, bool primary, MeterRecord& m);

[[nodiscard]] MeterFields MeterFieldsFromRecord(const MeterRecord& m);
[[nodiscard]] ValueFields ValueFieldsFromRecord(const ValueRecord& v);

/// OK of the meter dialog: checks in order and, when accepted, stores into `m`. On a refusal `m`
/// is left as it was.
[[nodiscard]] KnxMessage CheckMeter(
    const MeterFields& f, MeterRecord& m, const CKnxMbusConfig& cfg, GaExclusion editing);
/// OK of the value dialog, likewise.
[[nodiscard]] KnxMessage CheckValue(
    const ValueFields& f, ValueRecord& v, const CKnxMbusConfig& cfg, GaExclusion editing);

/// Focus-out checks of the header fields. A refusal may rewrite `text` as the field must show it.
[[nodiscard]] KnxMessage CheckPhysicalAddressField(std::string& text, GatewayRecord& g);
[[nodiscard]] KnxMessage CheckHeaderGaField(std::string& text, bool alive, CKnxMbusConfig& cfg);
[[nodiscard]] KnxMessage CheckSendIntervalField(std::string& text, GatewayRecord& g);

/// The commit of the header fields before a save or a transfer.
[[nodiscard]] KnxMessage CommitHeaderFields(
    std::string_view physical, std::string_view interval, bool autoAck, GatewayRecord& g);

/// Uniqueness after a dialog returned OK; `self` is the row being changed, -1 for a new entry.
[[nodiscard]] KnxMessage CheckMeterUnique(
    const CKnxMbusConfig& cfg, const MeterRecord& m, int self);
[[nodiscard]] KnxMessage CheckValueUnique(
    const CKnxMbusConfig& cfg, int meterRow, const ValueRecord& v, int self);

[[nodiscard]] KnxMessage GaInUse(std::uint16_t ga);

} // namespace ombrel::knxmbus
