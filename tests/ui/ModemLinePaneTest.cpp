// The status bar's line pane over a stand-in for a channel's modem lines.
#include "channels/IModemLines.h"
#include "ui/CModemLinePane.h"

#include <QAction>
#include <QLabel>
#include <QToolButton>
#include <QtTest>

using namespace ombrel;

namespace {

// Keeps the line state in memory and notes each request in calls. Setting DTR or RTS also changes
// state, so the pane reads back what it has just set, as with a real port.
struct FakeLines : IModemLines {
    // Starts with the lines available, no input set, and DTR and RTS both on.
    ModemLineState state { true, 0, true, true };
    // Tests set these two flags to pretend that flow control drives the line.
    bool dtrLocked = false;
    bool rtsLocked = false;
    std::vector<std::string> calls;

    ModemLineState ReadModemLines() override { return state; }
    bool SetDtr(bool on) override
    {
        calls.push_back(on ? "dtr on" : "dtr off");
        state.dtr = on;
        return true;
    }
    bool SetRts(bool on) override
    {
        calls.push_back(on ? "rts on" : "rts off");
        state.rts = on;
        return true;
    }
    bool SendBreak(int ms) override
    {
        calls.push_back("break " + std::to_string(ms));
        return true;
    }
    bool DtrUsedByFlowControl() const override { return dtrLocked; }
    bool RtsUsedByFlowControl() const override { return rtsLocked; }
};

} // namespace

// Drives the pane alone, without a main frame or a channel.
class ModemLinePaneTest : public QObject {
    Q_OBJECT
private slots:
    // One pane goes through all its states in turn: inputs changing, switching, a locked line, no
    // lines, and no channel. Each block starts from the state the previous one left.
    void indicatorsFollowTheLinesAndSwitchesSetThem()
    {
        FakeLines lines;
        IModemLines* current = &lines;
        // The pane gets a function and not a pointer, so it asks for the current lines each time.
        // Setting current to null later is enough to act as a stopped channel.
        CModemLinePane pane([&] { return current; });
        auto* cts = pane.findChild<QLabel*>(QStringLiteral("lineCTS"));
        auto* dcd = pane.findChild<QLabel*>(QStringLiteral("lineDCD"));
        QVERIFY(cts && dcd);
        QVERIFY(cts->isEnabled());
        QVERIFY(cts->styleSheet().isEmpty()); // off

        lines.state.inputs = kModemCts | kModemRi;
        QTRY_VERIFY(!cts->styleSheet().isEmpty()); // the 100 ms poll shows it
        // Only CTS and RI were set, so DCD must stay off while CTS lights up.
        QVERIFY(dcd->styleSheet().isEmpty());

        QVERIFY(pane.DtrAction()->isChecked());
        pane.findChild<QToolButton*>(QStringLiteral("dtrButton"))->click();
        // DTR was on, so the click asks for off. The list has just this entry, which also shows
        // that polling alone never sets a line.
        QCOMPARE(lines.calls, (std::vector<std::string> { "dtr off" }));
        QVERIFY(!pane.DtrAction()->isChecked());
        pane.BreakAction()->trigger();
        QCOMPARE(lines.calls.back(), std::string("break 250"));
        QCOMPARE(pane.BreakAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_B));

        // A line the flow control drives is shown but cannot be switched.
        lines.rtsLocked = true;
        pane.Refresh();
        QVERIFY(!pane.RtsAction()->isEnabled());
        // The lock takes away the switch but not the display: RTS is still on and stays checked.
        QVERIFY(pane.RtsAction()->isChecked());
        QVERIFY(pane.DtrAction()->isEnabled());

        // No modem lines (a pty, the network): unavailable, nothing to switch.
        lines.state.available = false;
        pane.Refresh();
        QVERIFY(!cts->isEnabled());
        QVERIFY(!pane.DtrAction()->isEnabled());
        // A break needs only a channel, not modem lines, so it stays enabled here and is disabled
        // below when there is no channel.
        QVERIFY(pane.BreakAction()->isEnabled());
        current = nullptr; // stopped
        pane.Refresh();
        QVERIFY(!pane.BreakAction()->isEnabled());
        QVERIFY(!cts->isEnabled());
    }

    // The label for the connection state takes up room only while there is something to say: a
    // text shows it, an empty one hides it again.
    void theLossIsShownInWords()
    {
        CModemLinePane pane([] { return nullptr; });
        // A child of a hidden widget never counts as visible, so without this the isVisible checks
        // below could not succeed.
        pane.show();
        auto* state = pane.findChild<QLabel*>(QStringLiteral("connectionState"));
        QVERIFY(state && !state->isVisible());
        pane.SetConnectionState(QStringLiteral("/dev/ttyUSB0 disappeared"));
        QVERIFY(state->isVisible());
        QCOMPARE(state->text(), QStringLiteral("/dev/ttyUSB0 disappeared"));
        pane.SetConnectionState({});
        QVERIFY(!state->isVisible());
    }
};

QTEST_MAIN(ModemLinePaneTest)
#include "ModemLinePaneTest.moc"
