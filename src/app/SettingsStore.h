#pragma once

#include "SettingsRecord.h"
#include "platform/ProfileFile.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace ombrel {

/// Reading and writing the settings file the way the rest of the program relies on: the key
/// names, the defaults and the order of the writes.
class SettingsStore {
public:
    explicit SettingsStore(ProfileFile& file)
        : m_file(file)
    { }

    /// Reads the file into `record`; fills `hotkeyCaptions` with "F%d: %s"; calls
    /// `rebuildAutoReply` between the hotkey texts and "AutoReply" (the patterns depend on the
    /// texts just read). Returns "Display"/"UseKeyBar".
    bool LoadSettings(SettingsRecord& record, std::array<std::string, 12>& hotkeyCaptions,
        const std::function<void()>& rebuildAutoReply = {});

    /// The settings dialog's OK: every value to its key and, for the set's keys, to the set's
    /// section as well. The record takes the same values.
    void WriteActiveSettings(
        const std::string& setName, const ActiveSettings& values, SettingsRecord& record);

    ConnectionSet ReadConnectionSet(const std::string& setName) const;
    /// Removes the set's section and empties "Com"/"Sets"; false for the unnamed set.
    bool DeleteConnectionSet(const std::string& setName);
    /// Names of all sets in file order (sections starting with "SETS_", case-sensitive).
    std::vector<std::string> ListConnectionSets() const;

    /// "Display"/"Charset" and "Display"/"Ansi", changed from the View menu: written as the
    /// active values and under the active set.
    void WriteDisplayDecoding(const std::string& charset, bool ansi, SettingsRecord& record);

    /// The plot's settings changed in its panel: written as the active values and under the
    /// active set.
    void WritePlotSettings(const PlotSettings& plot, SettingsRecord& record);

    /// The two values written when the main window closes.
    void WriteWindowState(bool hotkeyBarVisible, bool minimizeInTray);

    /// "Display"/"FontSize" as the start-up reads it: 12 when missing, and also for a size below
    /// 1, which no font can take.
    int StartupFontSize() const;

    /// "Com"/"Sets" and "Com"/"ScriptLanguage" as Start reads them.
    std::string ActiveSetName() const;
    /// Whether the active set has a section of its own to keep its copies in.
    bool ActiveSetHasSection() const;
    std::string ActiveScriptLanguage() const;

    static std::string SetSection(const std::string& setName) { return "SETS_" + setName; }

private:
    PlotSettings ReadPlotSettings(const std::string& section, const std::string& prefix) const;

    ProfileFile& m_file;
};

} // namespace ombrel
