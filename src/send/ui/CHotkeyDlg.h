#pragma once

#include <array>
#include <string>

#include <QDialog>

class QCheckBox;
class QLineEdit;

namespace ombrel {

class CHotkeys;

/// "Hotkey configuration": one row per hotkey F1..F12 with its text, "+CRLF", "Hex-Data" and
/// the auto-reply receive text. Filled from the settings file and CHotkeys' auto-reply state
/// when created; OK writes both back, Cancel writes nothing.
///
/// CMainFrame::OnHotkeyConfig runs it (command 32793, the hotkey configuration, and a configured
/// hotkey pressed while the terminal mode is stopped), then refreshes the hotkey bar captions
/// from CHotkeys::Caption and calls CHotkeys::BuildAutoReplyPatterns, whatever the result.
class CHotkeyDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int Rows = 12;

    CHotkeyDlg(std::string settingsPath, CHotkeys& hotkeys, QWidget* parent = nullptr);

    QLineEdit* TextEdit(int i) const { return m_rows[Index(i)].text; }
    QCheckBox* CrlfCheck(int i) const { return m_rows[Index(i)].crlf; }
    QCheckBox* HexCheck(int i) const { return m_rows[Index(i)].hex; }
    QCheckBox* ReceiveCheck(int i) const { return m_rows[Index(i)].receiveOn; }
    QLineEdit* ReceiveEdit(int i) const { return m_rows[Index(i)].receive; }

    void accept() override;

private:
    struct Row {
        QLineEdit* text = nullptr;
        QCheckBox* crlf = nullptr;
        QCheckBox* hex = nullptr;
        QCheckBox* receiveOn = nullptr;
        QLineEdit* receive = nullptr;
    };
    static std::size_t Index(int i) { return static_cast<std::size_t>(i); }
    void UpdateReceiveEnabling();

    std::string m_settingsPath;
    CHotkeys& m_hotkeys;
    std::array<Row, Rows> m_rows {};
};

} // namespace ombrel
