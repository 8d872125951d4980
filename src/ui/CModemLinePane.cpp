/*
 * Shows a channel's modem lines in the status bar and lets the user switch DTR and RTS and send a
 * BREAK. The callback in m_lines is asked for the channel at each use, so no channel pointer is
 * kept between calls. A 100 ms timer runs Refresh, which copies the line state into labels and
 * actions; clicks on DTR and RTS go the other way, write to the channel and then call Refresh. The
 * tool buttons mirror the DTR and RTS actions, so a menu holding the same actions stays in step.
 */
#include "CModemLinePane.h"

#include "channels/IModemLines.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QToolButton>

namespace ombrel {

namespace {
// Bits, names and m_inputs share one index: entry 2 is kModemDcd, "DCD" and the third label.
// Reorder or extend them together.
constexpr int kInputBits[4] = { kModemCts, kModemDsr, kModemDcd, kModemRi };
const char* const kInputNames[4] = { "CTS", "DSR", "DCD", "RI" };

void ShowLine(QLabel* label, bool available, bool on)
{
    label->setEnabled(available);
    // On: a strong green; off: the usual text colour. Unavailable lines are greyed by Qt.
    label->setStyleSheet(
        available && on ? QStringLiteral("color: #008000; font-weight: bold;") : QString());
}
} // namespace

CModemLinePane::CModemLinePane(std::function<IModemLines*()> lines, QWidget* parent)
    : QWidget(parent)
    , m_lines(std::move(lines))
{
    setObjectName(QStringLiteral("modemLines"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    m_state = new QLabel(this);
    m_state->setObjectName(QStringLiteral("connectionState"));
    m_state->setStyleSheet(QStringLiteral("color: #b00000;"));
    m_state->hide();
    layout->addWidget(m_state);

    m_dtr = new QAction(tr("&DTR"), this);
    m_dtr->setObjectName(QStringLiteral("lineDtr"));
    m_rts = new QAction(tr("&RTS"), this);
    m_rts->setObjectName(QStringLiteral("lineRts"));
    for (QAction* a : { m_dtr, m_rts }) {
        a->setCheckable(true);
        a->setEnabled(false);
    }
    m_break = new QAction(tr("Send &BREAK"), this);
    m_break->setObjectName(QStringLiteral("sendBreak"));
    m_break->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    m_break->setEnabled(false);

    m_dtrButton = new QToolButton(this);
    m_dtrButton->setObjectName(QStringLiteral("dtrButton"));
    m_dtrButton->setDefaultAction(m_dtr);
    m_dtrButton->setAutoRaise(true);
    m_rtsButton = new QToolButton(this);
    m_rtsButton->setObjectName(QStringLiteral("rtsButton"));
    m_rtsButton->setDefaultAction(m_rts);
    m_rtsButton->setAutoRaise(true);
    layout->addWidget(m_dtrButton);
    layout->addWidget(m_rtsButton);
    for (int i = 0; i < 4; ++i) {
        m_inputs[i] = new QLabel(QString::fromLatin1(kInputNames[i]), this);
        m_inputs[i]->setObjectName(QStringLiteral("line%1").arg(QLatin1String(kInputNames[i])));
        layout->addWidget(m_inputs[i]);
    }

    // A click is what the user asks for; the next poll shows what the line really is.
    connect(m_dtr, &QAction::triggered, this, [this](bool on) {
        // The channel can be gone by the time of the click, so the pointer is fetched and tested
        // here.
        if (IModemLines* l = m_lines())
            l->SetDtr(on);
        Refresh();
    });
    connect(m_rts, &QAction::triggered, this, [this](bool on) {
        if (IModemLines* l = m_lines())
            l->SetRts(on);
        Refresh();
    });
    connect(m_break, &QAction::triggered, this, [this] {
        if (IModemLines* l = m_lines())
            l->SendBreak(kBreakMilliseconds);
    });

    m_poll.setInterval(100);
    connect(&m_poll, &QTimer::timeout, this, &CModemLinePane::Refresh);
    m_poll.start();
    // Fills the pane now; otherwise the labels would stay plain until the first tick, 100 ms
    // later.
    Refresh();
}

CModemLinePane::~CModemLinePane() = default;

void CModemLinePane::SetConnectionState(const QString& lostText)
{
    m_state->setText(lostText);
    m_state->setVisible(!lostText.isEmpty());
}

void CModemLinePane::Refresh()
{
    IModemLines* lines = m_lines ? m_lines() : nullptr;
    // Without a channel the state is a default ModemLineState. The && tests below rely on its
    // available being false, as lines is null then.
    const ModemLineState state = lines ? lines->ReadModemLines() : ModemLineState {};
    const bool available = state.available;
    const int mask = state.ScriptMask();
    // Labels change only with the mask, which spares restyling them ten times a second. m_shown
    // starts at -2, so the first call gets past this test.
    if (mask != m_shown) {
        m_shown = mask;
        for (int i = 0; i < 4; ++i)
            ShowLine(m_inputs[i], available, (state.inputs & kInputBits[i]) != 0);
        const QString tip = available ? QString() : tr("No modem lines on this connection");
        for (QLabel* l : m_inputs)
            l->setToolTip(tip);
    }
    // setChecked here reports the line's state, not a user's wish. The blockers hold back signals
    // until the method returns, and the constructor's handlers listen to triggered, which
    // setChecked does not emit, so a poll does not write to a line.
    const QSignalBlocker blockDtr(m_dtr);
    const QSignalBlocker blockRts(m_rts);
    m_dtr->setChecked(available && state.dtr);
    m_rts->setChecked(available && state.rts);
    m_dtr->setEnabled(available && !lines->DtrUsedByFlowControl());
    m_rts->setEnabled(available && !lines->RtsUsedByFlowControl());
    // BREAK needs only a channel, even one whose modem lines are unavailable.
    m_break->setEnabled(lines != nullptr);
    const QString locked = tr("Driven by the flow control");
    m_dtr->setToolTip(
        available && lines->DtrUsedByFlowControl() ? locked : tr("Data Terminal Ready"));
    m_rts->setToolTip(available && lines->RtsUsedByFlowControl() ? locked : tr("Request To Send"));
}

} // namespace ombrel
