/*
 * Converts between the ordered rows, where a value belongs to the nearest meter above it, and two
 * fixed tables linked by slot numbers. RebuildTables turns rows into tables and FillListFromTables
 * turns tables into rows, so an edit of the rows reaches the tables only when RebuildTables runs.
 * Numbers are the slot index plus 1, which leaves 0 to mean an empty slot or no link. The address
 * and position queries read the rows and the header record, not the tables.
 */
#include "KnxMbusConfig.h"

#include <algorithm>

namespace ombrel::knxmbus {

void CKnxMbusConfig::ClearTables()
{
    meterTable.fill(MeterRecord {});
    valueTable.fill(ValueRecord {});
    // A default MeterRecord is all zero bytes already; the fill above is the zero image.
    meterCount = 0;
    valueCount = 0;
}

KnxMessage CKnxMbusConfig::RebuildTables()
{
    // Emptying first leaves number 0 in the slots past the new counts, which is where
    // FillListFromTables stops.
    ClearTables();
    int currentMeter = -1; // table slot, 0-based
    int lastValue = -1;
    for (const auto& row : rows) {
        if (row.isMeter) {
            if (meterCount >= kMaxMeters)
                return Refusal(kMsgTooManyMeters, KnxIcon::Information);
            MeterRecord& m = meterTable[static_cast<std::size_t>(meterCount)];
            m = row.meter;
            m.number = static_cast<std::uint8_t>(meterCount + 1);
            // The row may still carry a link from an earlier table. A meter without values must
            // keep 0 here.
            m.firstValue = 0;
            currentMeter = meterCount++;
            lastValue = -1;
            continue;
        }
        // A value above the first meter has no owner; it is left out and takes no slot.
        if (currentMeter < 0)
            continue;
        if (valueCount >= kMaxValues)
            return Refusal(kMsgTooManyValues, KnxIcon::Information);
        ValueRecord& v = valueTable[static_cast<std::size_t>(valueCount)];
        v = row.value;
        v.number = static_cast<std::uint8_t>(valueCount + 1);
        v.meter = static_cast<std::uint16_t>(currentMeter + 1);
        v.next = 0;
        // The first value is linked from its meter, a later one from the value before it. Rows
        // meter, value, value, meter, value give meter 1 firstValue 1, value 1 next 2, value 2
        // previous 1 and next 0, and meter 2 firstValue 3.
        if (lastValue < 0) {
            meterTable[static_cast<std::size_t>(currentMeter)].firstValue = v.number;
            v.previous = 0;
        } else {
            v.previous = static_cast<std::uint16_t>(lastValue + 1);
            valueTable[static_cast<std::size_t>(lastValue)].next = v.number;
        }
        lastValue = valueCount++;
    }
    return {};
}

void CKnxMbusConfig::FillListFromTables()
{
    rows.clear();
    // The marks are shared by the meters, so a value that two chains reach is listed once, under
    // the earlier meter.
    std::array<bool, kMaxValues> visited {};
    for (const auto& m : meterTable) {
        if (m.number == 0)
            break;
        rows.push_back(ConfigRow::Meter(m));
        // Links come from outside input (files, device dumps): a link out of range, at an empty
        // slot or back to a value already taken ends the chain.
        unsigned link = m.firstValue;
        while (link >= 1 && link <= kMaxValues) {
            const auto slot = link - 1;
            const ValueRecord& v = valueTable[slot];
            if (visited[slot] || v.number == 0)
                break;
            visited[slot] = true;
            rows.push_back(ConfigRow::Value(v));
            link = v.next;
        }
    }
}

std::vector<std::uint16_t> CKnxMbusConfig::UsedGroupAddresses(GaExclusion exclude) const
{
    std::vector<std::uint16_t> used;
    auto add = [&used](std::uint16_t ga) {
        if (ga != 0)
            used.push_back(ga);
    };
    if (exclude.kind != GaExclusion::AliveField)
        add(gateway.aliveGa);
    if (exclude.kind != GaExclusion::MbusOkField)
        add(gateway.mbusOkGa);
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        if (exclude.kind == GaExclusion::Row && exclude.row == i)
            continue;
        const auto& r = rows[static_cast<std::size_t>(i)];
        if (r.isMeter) {
            add(r.meter.okGa);
            add(r.meter.statusGa);
            add(r.meter.readoutGa);
        } else if (MeterRowOf(i) >= 0) {
            // RebuildTables drops a value that has no meter, so its address does not count as
            // used.
            add(r.value.ga);
        }
    }
    return used;
}

bool CKnxMbusConfig::IsGroupAddressInUse(std::uint16_t ga, GaExclusion exclude) const
{
    if (ga == 0)
        return false;
    const auto used = UsedGroupAddresses(exclude);
    return std::find(used.begin(), used.end(), ga) != used.end();
}

int CKnxMbusConfig::MeterRowOf(int row) const
{
    if (row >= static_cast<int>(rows.size()))
        return -1;
    for (int i = row; i >= 0; --i)
        if (rows[static_cast<std::size_t>(i)].isMeter)
            return i;
    return -1;
}

int CKnxMbusConfig::ValueInsertPosition(int row) const
{
    const int meter = MeterRowOf(row);
    if (meter < 0)
        return -1;
    // Skipping to the next meter row puts the new value after the meter's last one: with rows
    // meter, value, value, meter, row 1 gives 3. For the last meter the result is rows.size(),
    // which means append.
    int pos = meter + 1;
    while (pos < static_cast<int>(rows.size()) && !rows[static_cast<std::size_t>(pos)].isMeter)
        ++pos;
    return pos;
}

int CKnxMbusConfig::MeterRowCount() const
{
    return static_cast<int>(
        std::count_if(rows.begin(), rows.end(), [](const ConfigRow& r) { return r.isMeter; }));
}

int CKnxMbusConfig::ValueRowCount() const
{
    return static_cast<int>(rows.size()) - MeterRowCount();
}

} // namespace ombrel::knxmbus
