#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "KnxMbusMessage.h"
#include "KnxMbusRecords.h"

namespace ombrel::knxmbus {

using MeterTable = std::array<MeterRecord, kMaxMeters>;
using ValueTable = std::array<ValueRecord, kMaxValues>;

/// One entry of the edited configuration: a meter, or a value of the nearest meter above it.
struct ConfigRow {
    bool isMeter = true;
    MeterRecord meter;
    ValueRecord value;

    static ConfigRow Meter(const MeterRecord& m) { return ConfigRow { true, m, {} }; }
    static ConfigRow Value(const ValueRecord& v) { return ConfigRow { false, {}, v }; }
};

/// Which entry is being edited: its own group addresses do not count as in use.
struct GaExclusion {
    enum Kind { Nothing, Row, AliveField, MbusOkField };
    Kind kind = Nothing;
    int row = -1;

    static GaExclusion None() { return {}; }
    static GaExclusion ForRow(int r) { return { Row, r }; }
};

/// The configuration of one gateway: the header record, the ordered rows and the compiled tables.
/// Links are slot numbers, so the tables are at the same time the stored form of a file.
class CKnxMbusConfig {
public:
    CKnxMbusConfig() { ClearTables(); }

    GatewayRecord gateway;
    std::vector<ConfigRow> rows;
    MeterTable meterTable {};
    ValueTable valueTable {};
    int meterCount = 0;
    int valueCount = 0;

    /// Zero-fills both tables and their counts.
    void ClearTables();

    /// Compiles the rows into the tables, numbering and linking them. On a refusal (too many
    /// meters or values) the tables stay filled up to the limit.
    [[nodiscard]] KnxMessage RebuildTables();

    /// Replaces the rows by the meters of the table and their value chains. Chains are followed
    /// with bounds and cycle checks, so damaged links end a chain instead of looping.
    void FillListFromTables();

    /// The in-use rule: every non-zero address of the header and the rows, except those of the
    /// entry being edited. 0 is never in use.
    [[nodiscard]] bool IsGroupAddressInUse(std::uint16_t ga, GaExclusion exclude) const;
    [[nodiscard]] std::vector<std::uint16_t> UsedGroupAddresses(GaExclusion exclude) const;

    /// The row index of the meter that owns `row` (the row itself for a meter row), -1 for none.
    [[nodiscard]] int MeterRowOf(int row) const;
    /// The position at which a new value of the meter owning `row` is inserted.
    [[nodiscard]] int ValueInsertPosition(int row) const;
    [[nodiscard]] int MeterRowCount() const;
    [[nodiscard]] int ValueRowCount() const;
};

} // namespace ombrel::knxmbus
