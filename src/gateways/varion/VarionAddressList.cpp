/*
 * Keeps a bounded vector of rows sorted by group text. Insert relies on that order for its binary
 * search, and replacing or removing a row preserves it.
 */
#include "VarionAddressList.h"

#include <algorithm>
#include <string>

namespace ombrel {

int VarionAddressList::Insert(VarionAddressEntry entry)
{
    if (Full())
        return -1;
    const std::string text = entry.GroupText();
    // upper_bound stops at the first greater text: adding "01/0/001" to "01/0/001" and "01/0/005"
    // gives index 1.
    const auto pos = std::upper_bound(m_rows.begin(), m_rows.end(), text,
        [](const std::string& t, const VarionAddressEntry& row) { return t < row.GroupText(); });
    // The index is taken first because insert() invalidates pos.
    const auto index = pos - m_rows.begin();
    m_rows.insert(pos, entry);
    return static_cast<int>(index);
}

int VarionAddressList::AddOrReplace(VarionAddressEntry entry)
{
    // Looking for the text first lets a full list still replace an existing row.
    const int index = Find(entry.GroupText());
    if (index < 0)
        return Insert(entry);
    // Same text, so the row keeps its sorted place.
    m_rows[static_cast<std::size_t>(index)] = entry;
    return index;
}

int VarionAddressList::Find(std::string_view text) const
{
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].GroupText() == text)
            return static_cast<int>(i);
    }
    return -1;
}

int VarionAddressList::Remove(std::string_view text)
{
    const int index = Find(text);
    if (index >= 0)
        m_rows.erase(m_rows.begin() + index);
    return index;
}

} // namespace ombrel
