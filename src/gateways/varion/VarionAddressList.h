#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "gateways/varion/VarionAddressEntry.h"

namespace ombrel {

/// The rows of the group-address list, always sorted ascending by their group-address text
/// (for the fixed-width text form that is the order of main, middle and sub group).
///
/// The list holds at most kMaxRows rows; further insertions fail. The bound keeps a hostile
/// *.GA or text file, or a settings file with a huge table, from growing the dialog and the
/// settings file (rewritten once per row on close) without limit.
class VarionAddressList {
public:
    static constexpr std::size_t kMaxRows = 4096;

    const std::vector<VarionAddressEntry>& Rows() const { return m_rows; }
    std::size_t Size() const { return m_rows.size(); }
    bool Empty() const { return m_rows.empty(); }
    bool Full() const { return m_rows.size() >= kMaxRows; }

    /// Adds a row at its sorted place, after rows with the same text (files may hold the same
    /// address twice; both rows are kept). Returns the row index, -1 when the list is full.
    int Insert(VarionAddressEntry entry);

    /// The Add button: replaces the entry of the row whose text equals the entry's text, or
    /// inserts a new row. Returns the row index, -1 when a new row does not fit.
    int AddOrReplace(VarionAddressEntry entry);

    /// Index of the first row whose group-address text is exactly `text`, -1 if none.
    int Find(std::string_view text) const;

    /// The Remove button: deletes the row whose text is exactly `text`. Returns its former index
    /// (the index to select afterwards), -1 when no row has that text.
    int Remove(std::string_view text);

    void Clear() { m_rows.clear(); }

private:
    std::vector<VarionAddressEntry> m_rows;
};

} // namespace ombrel
