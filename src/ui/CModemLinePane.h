#pragma once

#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>

class QAction;
class QLabel;
class QToolButton;

namespace ombrel {

class IModemLines;

/// The status bar's part about the line: what happened to a lost connection, in words, the
/// indicators of CTS, DSR, DCD and RI, and the DTR and RTS switches (buttons that show and set
/// the line). It polls the lines every 100 ms. A connection without modem lines (network, USB
/// printer, a pty) shows the indicators greyed as unavailable. A line the flow control drives is
/// shown, but its switch is disabled.
///
/// The three actions (DTR, RTS, "Send BREAK") belong to the pane; CMainFrame puts them into its
/// Terminal menu.
class CModemLinePane : public QWidget {
    Q_OBJECT
public:
    /// lines() gives the running channel's modem lines, or null when there are none.
    CModemLinePane(std::function<IModemLines*()> lines, QWidget* parent = nullptr);
    ~CModemLinePane() override;

    QAction* DtrAction() const { return m_dtr; }
    QAction* RtsAction() const { return m_rts; }
    QAction* BreakAction() const { return m_break; }

    /// The loss of the connection in words; empty when it is fine.
    void SetConnectionState(const QString& lostText);

    /// Reads the lines now (the timer does so every 100 ms).
    void Refresh();

    /// The length of "Send BREAK".
    static constexpr int kBreakMilliseconds = 250;

private:
    std::function<IModemLines*()> m_lines;
    QTimer m_poll;
    QLabel* m_state = nullptr;
    QLabel* m_inputs[4] = {};
    QToolButton* m_dtrButton = nullptr;
    QToolButton* m_rtsButton = nullptr;
    QAction* m_dtr = nullptr;
    QAction* m_rts = nullptr;
    QAction* m_break = nullptr;
    int m_shown = -2; ///< the input mask last shown, -1 unavailable, -2 never shown
};

} // namespace ombrel
