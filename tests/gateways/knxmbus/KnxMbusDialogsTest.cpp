/*
 * Drives the KNX M-Bus gateway dialog and its meter and value entry dialogs through their widgets,
 * found by object name, while a recording host takes the place of the serial channel and the
 * message boxes. The entry dialogs are modal, so the helpers first queue a step on a zero timer
 * and then call the command; the step runs while the dialog is open, fills it and presses OK. Two
 * tests run a whole transfer, one against a host that acknowledges lines from the event loop, the
 * other against the simulator process on a pty, which is then read back and compared.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <QTreeWidget>
#include <QtTest>

#include <functional>

#include "KnxMbusSimulator.h"
#include "gateways/knxmbus/ui/CKnxMbusGatewayDlg.h"
#include "gateways/knxmbus/ui/CMeterDlg.h"
#include "gateways/knxmbus/ui/CMeterValueDlg.h"
#include "support/CutOffTexts.h"

using namespace ombrel::knxmbus;
using namespace ombrel::knxmbus::test;

namespace {

// Both file questions are answered with a path the test sets beforehand, so OnSave and OnLoad run
// through without a file dialog.
class TestGatewayDlg : public CKnxMbusGatewayDlg {
public:
    using CKnxMbusGatewayDlg::CKnxMbusGatewayDlg;
    QString fileName;

protected:
    QString AskSaveFileName() override { return fileName; }
    QString AskOpenFileName() override { return fileName; }
};

/// Answers every line the dialog writes like a device would, from the event loop.
class DeviceHost : public RecordingHost {
public:
    // Set after construction, because the dialog's constructor already needs the host. It has to
    // be set before the first line is written, since the queued answer uses it.
    CKnxMbusGatewayDlg* dlg = nullptr;
    int WriteSerial(const std::string& bytes) override
    {
        RecordingHost::WriteSerial(bytes);
        // POFF is the last line of a transfer and gets no answer here. For the others the answer
        // is queued and not given inline, so the dialog has returned from its write before
        // ProcessGatewayText runs; a direct call would re-enter it in the middle of sending.
        if (bytes != "POFF\r\n")
            QTimer::singleShot(0, [this] { dlg->ProcessGatewayText("POK\r", 4); });
        return 1;
    }
};

/// Runs `fill` on the modal dialog of type D that the next step opens, then presses OK; a dialog
/// that refuses OK is cancelled so that the test cannot hang.
template <typename D> void WhenModal(std::function<void(D*)> fill, bool* refused = nullptr)
{
    // The timer cannot fire before an event loop runs, and the next one is meant to be that of the
    // modal dialog, so WhenModal must be called before the command that opens it. The closure
    // copies the pointer `refused`; the flag behind it must live until then and is written only on
    // a refusal, so the caller has to start it as false.
    QTimer::singleShot(0, [fill, refused] {
        // qobject_cast gives null for a null pointer as well as for another type, so the test
        // below covers both no dialog and a wrong one.
        auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
        if (d == nullptr) {
            // Close whatever is open instead, so that a wrong dialog fails the test and does not
            // hang it.
            if (auto* other = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                other->reject();
            QFAIL("the expected dialog did not open");
        }
        fill(d);
        d->accept();
        // accept() hides a dialog that takes its input, so one that is still visible has refused
        // it.
        if (d->isVisible()) {
            if (refused)
                *refused = true;
            d->reject();
        }
    });
}

// A failed QVERIFY returns from this function only: the test is marked as failed, but the caller
// carries on with its next step.
void Set(QWidget* d, const char* name, const QString& text)
{
    auto* e = d->findChild<QLineEdit*>(QLatin1String(name));
    QVERIFY(e != nullptr);
    e->setText(text);
}

void Check(QWidget* d, const char* name, bool on)
{
    auto* c = d->findChild<QCheckBox*>(QLatin1String(name));
    QVERIFY(c != nullptr);
    c->setChecked(on);
}

// Gives null when no child of type W has this object name, so the names used in the tests must
// match those set in the dialogs.
template <typename W = QPushButton> W* Child(QWidget* d, const char* name)
{
    return d->findChild<W*>(QLatin1String(name));
}

// Reads all seven columns, the count that OpensWithDefaults checks. The row must exist, because
// topLevelItem gives null past the end.
QStringList RowTexts(QTreeWidget* list, int row)
{
    QStringList t;
    for (int c = 0; c < 7; ++c)
        t << list->topLevelItem(row)->text(c);
    return t;
}

// The filling step is queued first; OnNewMeter then opens the dialog and returns after it has
// closed, so the list can be checked directly after this call. The meter becomes the selected row,
// which decides where a following AddValue puts its value.
void AddMeter(
    CKnxMbusGatewayDlg& dlg, const QString& address, const QString& okGa, bool* refused = nullptr)
{
    WhenModal<CMeterDlg>(
        [=](CMeterDlg* d) {
            Set(d, "address", address);
            Check(d, "primary", true);
            Set(d, "okGa", okGa);
            Set(d, "pollInterval", QStringLiteral("15"));
            Set(d, "description", QStringLiteral("Water"));
        },
        refused);
    dlg.OnNewMeter();
}

// The value goes to the meter that the selected row belongs to, so the order of the calls and any
// SelectRow between them matter. Format index 4 shows in the list as "16 Bit KNX Float".
void AddValue(
    CKnxMbusGatewayDlg& dlg, const QString& index, const QString& ga, const QString& text = {})
{
    WhenModal<CMeterValueDlg>([=](CMeterValueDlg* d) {
        Set(d, "description", text);
        Set(d, "dataIndex", index);
        Set(d, "ga", ga);
        Child<QComboBox>(d, "format")->setCurrentIndex(4);
    });
    dlg.OnNewValue();
}

} // namespace

class KnxMbusDialogsTest : public QObject {
    Q_OBJECT
private slots:
    void OpensWithDefaults()
    {
        RecordingHost host;
        // Stopped before the dialog is built, so the checks on read and transfer run without a
        // terminal; newMeter must be usable all the same.
        host.running = false;
        CKnxMbusGatewayDlg dlg(host);
        QCOMPARE(Child<QLineEdit>(&dlg, "physicalAddress")->text(), QStringLiteral("1.1.254"));
        QVERIFY(Child<QCheckBox>(&dlg, "autoAck")->isChecked());
        QCOMPARE(Child<QLabel>(&dlg, "meterCounter")->text(), QStringLiteral("0 / 25"));
        QVERIFY(Child(&dlg, "newMeter")->isEnabled());
        // The name is passed on as the failure message, which tells the button that broke the
        // loop.
        for (const char* b : { "deleteMeter", "changeMeter", "newValue", "deleteValue",
                 "changeValue", "read", "transfer" })
            QVERIFY2(!Child(&dlg, b)->isEnabled(), b);
        QCOMPARE(Child<QTreeWidget>(&dlg, "list")->columnCount(), 7);
    }

    // Builds rows 0 to 5 step by step: meter 5, its value, meter 6 and its three values. Each step
    // relies on the rows and the selection left by the one before, so steps cannot be moved on
    // their own.
    void EditsTheListThroughTheEntryDialogs()
    {
        RecordingHost host;
        CKnxMbusGatewayDlg dlg(host);
        auto* list = Child<QTreeWidget>(&dlg, "list");
        AddMeter(dlg, QStringLiteral("5"), QStringLiteral("1/0/1"));
        // The list pads group addresses, 1/0/1 becoming 01/0/001, and shows the two addresses that
        // were left empty as dashes.
        QCOMPARE(RowTexts(list, 0),
            QStringList({ QStringLiteral("P"), QStringLiteral("5"), QStringLiteral("Water"),
                QStringLiteral("01/0/001"), QStringLiteral("-----"), QStringLiteral("-----"),
                QStringLiteral("15") }));
        QCOMPARE(dlg.SelectedRow(), 0);
        QVERIFY(Child(&dlg, "changeMeter")->isEnabled() && Child(&dlg, "newValue")->isEnabled());
        QVERIFY(!Child(&dlg, "changeValue")->isEnabled());

        AddValue(dlg, QStringLiteral("3"), QStringLiteral("1/0/2"));
        // A value row uses the same columns differently: data index in column 1, format name in
        // column 3 and group address in column 4. Column 0 stays empty, where a meter has its P.
        QCOMPARE(RowTexts(list, 1),
            QStringList(
                { QString(), QStringLiteral("3"), QString(), QStringLiteral("16 Bit KNX Float"),
                    QStringLiteral("01/0/002"), QString(), QString() }));
        // The new value is now the selected row, so the two change buttons have swapped their
        // states.
        QVERIFY(
            Child(&dlg, "changeValue")->isEnabled() && !Child(&dlg, "changeMeter")->isEnabled());

        AddMeter(dlg, QStringLiteral("6"), QStringLiteral("1/0/3"));
        AddValue(dlg, QStringLiteral("1"), QStringLiteral("1/0/4"));
        AddValue(dlg, QStringLiteral("2"), QStringLiteral("1/0/5"));
        // A value added while a value of the second meter is selected goes after its last value.
        dlg.SelectRow(3);
        AddValue(dlg, QStringLiteral("3"), QStringLiteral("1/0/6"));
        QCOMPARE(list->topLevelItemCount(), 6);
        // Before this addition the second meter had its values in rows 3 and 4, with row 3
        // selected. Inserting straight after the selection would have given row 4; row 5 shows
        // that the end of the meter's block is used.
        QCOMPARE(list->topLevelItem(5)->text(4), QStringLiteral("01/0/006"));
        QCOMPARE(Child<QLabel>(&dlg, "valueCounter")->text(), QStringLiteral("4 / 200"));

        // Same data index under the same meter is refused; under another meter it is fine.
        host.prompt.boxes.clear();
        // Row 4 belongs to meter 6, whose row 3 already has index 1. That index 3 was taken under
        // both meters above is the other half of the rule.
        dlg.SelectRow(4);
        AddValue(dlg, QStringLiteral("1"), QStringLiteral("1/0/7"));
        QCOMPARE(host.prompt.Last(),
            QStringLiteral(
                "Index 1: You can not add this metered values because it already exists!"));
        QCOMPARE(list->topLevelItemCount(), 6);

        // A double click opens the dialog of the row's kind.
        bool valueOpened = false;
        // The signal is emitted by hand, and its handler returns only after the dialog has closed.
        // The flag captured by reference is therefore set by the time it is checked.
        WhenModal<CMeterValueDlg>([&](CMeterValueDlg*) { valueOpened = true; });
        dlg.SelectRow(1);
        emit list->itemDoubleClicked(list->topLevelItem(1), 0);
        QVERIFY(valueOpened);
        bool meterOpened = false;
        WhenModal<CMeterDlg>([&](CMeterDlg* d) {
            meterOpened = true;
            Set(d, "description", QStringLiteral("Gas"));
        });
        dlg.SelectRow(2);
        emit list->itemDoubleClicked(list->topLevelItem(2), 0);
        QVERIFY(meterOpened);
        QCOMPARE(list->topLevelItem(2)->text(2), QStringLiteral("Gas"));

        // Deleting the second meter takes its three values and nothing else.
        dlg.SelectRow(2);
        // A question asked during the deletion gets this reply, so it has to be set before the
        // call.
        host.prompt.answer = ombrel::MsgResult::Yes;
        dlg.OnDeleteMeter();
        // Six rows less the meter and its three values leave two. The address in row 1 proves that
        // the value left over is the first meter's.
        QCOMPARE(list->topLevelItemCount(), 2);
        QCOMPARE(list->topLevelItem(1)->text(4), QStringLiteral("01/0/002"));
        QCOMPARE(Child<QLabel>(&dlg, "meterCounter")->text(), QStringLiteral("1 / 25"));
    }

    void DuplicateMeterStillCountsAsAChange()
    {
        RecordingHost host;
        CKnxMbusGatewayDlg dlg(host);
        // The dialog must be shown, because the checks below tell from isVisible() whether
        // reject() closed it.
        dlg.show();
        AddMeter(dlg, QStringLiteral("5"), QStringLiteral("1/0/1"));
        // Clears the mark left by the first meter, so the question asked on closing can only come
        // from the refused second one.
        dlg.Gateway().SetUnsaved(false);
        // The group address differs, 1/0/9 instead of 1/0/1, and the meter is still refused: the
        // M-Bus address decides what a duplicate is.
        AddMeter(dlg, QStringLiteral("5"), QStringLiteral("1/0/9"));
        QCOMPARE(host.prompt.Last(),
            QStringLiteral("P 5: You can not add this meter because it already exists!"));
        QCOMPARE(Child<QTreeWidget>(&dlg, "list")->topLevelItemCount(), 1);
        // With No the dialog has to stay open, with Yes it closes; both replies are tried on the
        // same unsaved state.
        host.prompt.answer = ombrel::MsgResult::No;
        dlg.reject();
        QCOMPARE(host.prompt.Last(),
            QStringLiteral("Your changes have not yet been saved. Do you really want to exit "
                           "without saving?"));
        QVERIFY(dlg.isVisible());
        host.prompt.answer = ombrel::MsgResult::Yes;
        dlg.reject();
        QVERIFY(!dlg.isVisible());
    }

    void MeterDialogAdvancedAndChecks()
    {
        RecordingHost host;
        CKnxMbusGatewayDlg gw(host);
        MeterRecord record;
        CMeterDlg dlg(gw.Gateway(), record, -1);
        // Shown and not run modally, so the test can call accept() itself and look at the fields
        // in between. A child of a hidden window is never visible, so the checks on the pause
        // field need this too.
        dlg.show();
        auto* pause = Child<QLineEdit>(&dlg, "mbusPause");
        QVERIFY(!pause->isVisible());
        dlg.ToggleAdvanced();
        QVERIFY(pause->isVisible());
        dlg.ToggleAdvanced();
        QVERIFY(!pause->isVisible());
        Set(&dlg, "mbusPause", QStringLiteral("4"));
        // Zero is refused with a warning and the dialog stays open with its other fields intact,
        // so only the address is corrected before the second accept().
        Set(&dlg, "address", QStringLiteral("0"));
        Set(&dlg, "okGa", QStringLiteral("1/0/1"));
        dlg.accept();
        QCOMPARE(host.prompt.Last(), QStringLiteral("Please insert a valid M-Bus address!"));
        QCOMPARE(host.prompt.boxes.back().icon, ombrel::MsgIcon::Warning);
        QVERIFY(dlg.isVisible());
        Set(&dlg, "address", QStringLiteral("12345678"));
        dlg.accept();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(record.mbusPause, 4); // read although hidden
        // Opened on the record that accept() filled in, the new dialog starts with the advanced
        // part unfolded. The previous one was folded when it was accepted, so its last state is
        // not what is carried over.
        CMeterDlg again(gw.Gateway(), record, -1);
        QVERIFY(again.AdvancedShown());
        QCOMPARE(Child<QLineEdit>(&again, "address")->text(), QStringLiteral("12345678"));
    }

    void ValueDialogEnablingRules()
    {
        RecordingHost host;
        CKnxMbusGatewayDlg gw(host);
        ValueRecord record;
        // The format option counts from 1: option 2 selects entry 1 of the list, and 0, checked at
        // the end, means that no option is chosen.
        record.dataFormat = kTextFormat;
        record.formatOption = 2;
        record.scaling = 0x80;
        CMeterValueDlg dlg(gw.Gateway(), record, -1);
        auto* options = Child<QCheckBox>(&dlg, "formatOptions");
        auto* optionList = Child<QComboBox>(&dlg, "formatOptionList");
        auto* scalingList = Child<QComboBox>(&dlg, "scalingList");
        QCOMPARE(Child<QLineEdit>(&dlg, "dataIndex")->text(), QStringLiteral("1"));
        QVERIFY(options->isEnabled() && options->isChecked());
        QCOMPARE(optionList->currentIndex(), 1);
        QVERIFY(scalingList->isEnabled());
        QCOMPARE(scalingList->currentText(), QStringLiteral("*1"));

        // This format has no options, so the box is cleared and disabled and the list loses its
        // selection; otherwise the old option 2 could end up in the accepted record.
        Child<QComboBox>(&dlg, "format")->setCurrentIndex(2);
        QVERIFY(!options->isEnabled() && !options->isChecked());
        QVERIFY(!optionList->isEnabled());
        QCOMPARE(optionList->currentIndex(), -1);

        // click() emits clicked as well as toggled, as a user's click does, whereas setChecked()
        // emits only toggled.
        Child<QCheckBox>(&dlg, "scaling")->click();
        QVERIFY(!scalingList->isEnabled());
        QCOMPARE(scalingList->currentIndex(), -1);
        Child<QCheckBox>(&dlg, "scaling")->click();
        scalingList->setCurrentIndex(8); // "/1"
        Set(&dlg, "ga", QStringLiteral("1/0/2"));
        dlg.accept();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // "/1" is stored as 0x80, the same value that came up as "*1" at the start, so the two
        // entries cannot be told apart in a record.
        QCOMPARE(record.scaling, 0x80);
        QCOMPARE(record.dataFormat, 2);
        QCOMPARE(record.formatOption, 0);
    }

    void HeaderFieldsCheckOnFocusOut()
    {
        RecordingHost host;
        CKnxMbusGatewayDlg dlg(host);
        dlg.show();
        // Keyboard focus takes effect only in a window that is shown and active, and the checks
        // under test hang on fields losing it.
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        auto* physical = Child<QLineEdit>(&dlg, "physicalAddress");
        auto* alive = Child<QLineEdit>(&dlg, "aliveGa");
        physical->setFocus();
        // Two parts instead of three: the field is refused when it loses the focus and goes back
        // to 1.1.254.
        physical->setText(QStringLiteral("1.1"));
        alive->setFocus();
        QTRY_COMPARE(physical->text(), QStringLiteral("1.1.254"));
        QCOMPARE(host.prompt.Last(), QStringLiteral("Please insert a valid physical address!"));
        alive->setText(QStringLiteral("1/0/1"));
        physical->setFocus();
        // Group address 1/0/1 packs as main times 2048, plus middle times 256, plus sub: 0x0800 +
        // 0 + 1 = 0x0801. The value reaches the configuration when the field loses the focus, not
        // while it is typed.
        QTRY_COMPARE(dlg.Gateway().Config().gateway.aliveGa, std::uint16_t { 0x0801 });
    }

    void NothingIsCutOff()
    {
        QTranslator german;
        QVERIFY(german.load(QStringLiteral(":/i18n/knxmbus_de.qm")));
        for (const bool inGerman : { false, true }) {
            // The first pass uses the untranslated texts. The translator has to be in place before
            // the dialogs are built, so that they take up their German texts from the start.
            if (inGerman)
                QCoreApplication::installTranslator(&german);
            RecordingHost host;
            CKnxMbusGatewayDlg dlg(host);
            AddMeter(dlg, QStringLiteral("5"), QStringLiteral("1/0/1"));
            AddValue(dlg, QStringLiteral("3"), QStringLiteral("1/0/2"), QStringLiteral("Flow"));
            dlg.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dlg));
            // The findings of both dialogs are collected before the single check at the end, so
            // one run reports all the cut texts of a language.
            QStringList cut = ombrel::test::CutOffTexts(dlg);
            // The entry dialogs, with the longest format name chosen.
            ValueRecord value {};
            CMeterValueDlg valueDlg(dlg.Gateway(), value, -1);
            Child<QComboBox>(&valueDlg, "format")->setCurrentIndex(4);
            valueDlg.show();
            QVERIFY(QTest::qWaitForWindowExposed(&valueDlg));
            cut << ombrel::test::CutOffTexts(valueDlg);
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1String(" | "))));
        }
        // Tests that run later compare English texts, so the translator must not stay installed.
        QCoreApplication::removeTranslator(&german);
    }

    void SaveAndLoadSetTheCaption()
    {
        QTemporaryDir dir;
        RecordingHost host;
        TestGatewayDlg dlg(host);
        AddMeter(dlg, QStringLiteral("5"), QStringLiteral("1/0/1"));
        AddValue(dlg, QStringLiteral("3"), QStringLiteral("1/0/2"));
        dlg.fileName = dir.filePath(QStringLiteral("plant.KMG"));
        dlg.OnSave();
        QCOMPARE(dlg.windowTitle(), QStringLiteral("KNX M-Bus Gateway <plant.KMG>"));
        QVERIFY(!dlg.Gateway().IsUnsaved());
        // An exact byte count, so a change to the layout of the file shows up here.
        QCOMPARE(QFileInfo(dlg.fileName).size(), qint64 { 12825 });

        // A second dialog starts with an empty list, so the rows compared below can only come from
        // the file.
        TestGatewayDlg other(host);
        other.fileName = dlg.fileName;
        other.OnLoad();
        auto* list = Child<QTreeWidget>(&other, "list");
        QCOMPARE(list->topLevelItemCount(), 2);
        QCOMPARE(RowTexts(list, 0), RowTexts(Child<QTreeWidget>(&dlg, "list"), 0));
        QCOMPARE(RowTexts(list, 1), RowTexts(Child<QTreeWidget>(&dlg, "list"), 1));
        QCOMPARE(other.windowTitle(), QStringLiteral("KNX M-Bus Gateway <plant.KMG>"));
    }

    void TransferRunsOnTheDialogTimer()
    {
        DeviceHost host;
        CKnxMbusGatewayDlg dlg(host);
        host.dlg = &dlg;
        dlg.show();
        AddMeter(dlg, QStringLiteral("5"), QStringLiteral("1/0/1"));
        AddValue(dlg, QStringLiteral("3"), QStringLiteral("1/0/2"));
        host.prompt.boxes.clear();
        Child(&dlg, "transfer")->click();
        QVERIFY(dlg.Gateway().Protocol().IsRunning());
        dlg.reject(); // refused while the transfer runs
        QVERIFY(dlg.isVisible());
        // The check is repeated while the event loop runs, which is what lets the dialog's timer
        // and the queued POK answers move the transfer on. The 20 seconds are only an upper limit.
        QTRY_COMPARE_WITH_TIMEOUT(
            host.prompt.Last(), QStringLiteral("Configuration successful!"), 20000);
        // The numbers follow from the entries: 1.1.254 packs as 0x11FE, 1/0/1 as 0x801, 1/0/2 as
        // 0x0802, and format index 4 goes out as 0x04. The value has no description, so the
        // meter's text is the only TXT line.
        QCOMPARE(QString::fromStdString(host.written),
            QStringLiteral(
                "PON\r\nGW:0x11FE;0;100;1;0x0000;0x0000;0;0x0000\r\n"
                "DEV01:0x00;0x00;0x00;0x05;0x801;0x00;0x00;15;0;0;0x0009\r\n"
                "DEV01CH001:3;0x0802;0x04;0x00;0x00;0x00\r\nTXT:0x4501;Water\r\nSAVE\r\nPOFF\r\n"));
    }

    void ExampleTransferredAndReadBackThroughTheSimulator()
    {
        SimulatedGateway sim({});
        QVERIFY(sim.Ok());
        PtyHost host(sim.Fd());
        CKnxMbusGatewayDlg dlg(host);
        QSocketNotifier notifier(sim.Fd(), QSocketNotifier::Read);
        // The simulator's descriptor does not block, so the loop drains what has arrived and ends
        // when read() gives -1. On a blocking descriptor it would hang the event loop, and the
        // transfer with it. A chunk may end in the middle of a line and is passed on as it is.
        connect(&notifier, &QSocketNotifier::activated, &dlg, [&] {
            char buf[512];
            ssize_t n;
            while ((n = read(sim.Fd(), buf, sizeof buf)) > 0)
                dlg.ProcessGatewayText(buf, static_cast<std::size_t>(n));
        });
        dlg.show();
        AddMeter(dlg, QStringLiteral("5"), QStringLiteral("1/0/1"));
        AddValue(dlg, QStringLiteral("3"), QStringLiteral("1/0/2"), QStringLiteral("Volume"));
        // A copy, because reading back replaces the rows in the configuration.
        const auto sent = dlg.Gateway().Config().rows;
        auto* list = Child<QTreeWidget>(&dlg, "list");
        const QStringList meterRow = RowTexts(list, 0);
        const QStringList valueRow = RowTexts(list, 1);

        Child(&dlg, "transfer")->click();
        QTRY_COMPARE_WITH_TIMEOUT(
            host.prompt.Last(), QStringLiteral("Configuration successful!"), 20000);
        // One line more than the seven of TransferRunsOnTheDialogTimer, since this value has a
        // description and so a TXT line of its own.
        QCOMPARE(QString::fromStdString(host.written).count(QStringLiteral("\r\n")), 8);

        host.prompt.answer = ombrel::MsgResult::Yes; // the configuration is not saved
        Child(&dlg, "read")->click();
        // The last box is still the question when click() returns: the read has only been started
        // and goes on in the event loop below.
        QCOMPARE(host.prompt.Last(),
            QStringLiteral(
                "Your changes have not yet been saved! Do you really want to continue?"));
        QTRY_COMPARE_WITH_TIMEOUT(
            host.prompt.Last(), QStringLiteral("Operation successful!"), 20000);
        const auto& got = dlg.Gateway().Config().rows;
        QCOMPARE(got.size(), std::size_t { 2 });
        const MeterRecord& a = got[0].meter;
        const MeterRecord& b = sent[0].meter;
        QCOMPARE(a.address, b.address);
        QCOMPARE(a.flags, b.flags);
        QCOMPARE(a.okGa, b.okGa);
        QCOMPARE(a.statusGa, b.statusGa);
        QCOMPARE(a.readoutGa, b.readoutGa);
        QCOMPARE(a.pollInterval, b.pollInterval);
        QCOMPARE(a.mbusPause, b.mbusPause);
        QCOMPARE(a.extendedTimeout, b.extendedTimeout);
        QCOMPARE(a.description, b.description);
        QCOMPARE(a.descriptionLength, b.descriptionLength);
        // After a read the meter row has kind 2 and the value row kind 3. These are checked as
        // fixed numbers and not against the rows that were sent.
        QCOMPARE(a.kind, std::uint8_t { 2 });
        const ValueRecord& v = got[1].value;
        const ValueRecord& w = sent[1].value;
        QCOMPARE(v.dataIndex, w.dataIndex);
        QCOMPARE(v.ga, w.ga);
        QCOMPARE(v.dataFormat, w.dataFormat);
        QCOMPARE(v.formatOption, w.formatOption);
        QCOMPARE(v.scaling, w.scaling);
        QCOMPARE(v.sendFlags, w.sendFlags);
        QCOMPARE(v.description, w.description);
        QCOMPARE(v.kind, std::uint8_t { 3 });
        QCOMPARE(RowTexts(list, 0), meterRow);
        QCOMPARE(RowTexts(list, 1), valueRow);
        // The dialog opens with 1.1.254; the padded form shows that the field was filled again
        // from what the gateway sent.
        QCOMPARE(Child<QLineEdit>(&dlg, "physicalAddress")->text(), QStringLiteral("01.01.254"));
        // A configuration read from the gateway is in no file yet, so it counts as unsaved.
        QVERIFY(dlg.Gateway().IsUnsaved());
    }
};

// Creates the QApplication that widgets need and runs the private slots as tests. The moc file is
// included below because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(KnxMbusDialogsTest)
#include "KnxMbusDialogsTest.moc"
