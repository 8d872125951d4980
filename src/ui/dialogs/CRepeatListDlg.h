#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace ombrel {

/// One text of the send history as the repeat list shows it.
struct RepeatListEntry {
    std::string text; ///< Windows-1252 bytes
    bool hex = false; ///< a hex history text
};

/// "Transferred data...": the recently sent texts, sorted, to put one back into the input line.
///
/// CMainFrame::OnRepeatList opens it modally for command 32827 (Repeat input list, Shift+Ctrl+W)
/// with the history in history order (entries 0 ... 15 of CInputLine::History(), empty ones may
/// be passed, they are skipped). On OK the choice goes back into the input of its form:
/// CInputLine::SetLastSent({ ChosenText(), ChosenIsHex() }), then RecallLastSent().
/// Enter and a double click pick the selected entry; Escape closes without a choice.
class CRepeatListDlg : public QDialog {
    Q_OBJECT
public:
    explicit CRepeatListDlg(const std::vector<RepeatListEntry>& history, QWidget* parent = nullptr);

    const std::string& ChosenText() const { return m_chosenText; }
    bool ChosenIsHex() const { return m_chosenIsHex; }

    /// Enter: picks the first selected entry and closes; stays open when none is selected.
    void accept() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QTreeWidget* m_list = nullptr;
    std::string m_chosenText;
    bool m_chosenIsHex = false;
};

} // namespace ombrel
