/*
 * Drives the small auxiliary dialogs with clicks and key presses and checks the images used by the
 * toolbar, the indicators, the tray and the repeat list. The dialogs are built directly and shown
 * without exec(), so a test sends its input and then reads result(), the visibility or the chosen
 * entry from the dialog. Controls are found by their object names, which makes those names part of
 * what the dialogs must keep. The tests share no state and can run alone or in any order.
 */
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

#include "ui/CommandIds.h"
#include "ui/dialogs/CAboutDlg.h"
#include "ui/dialogs/CRepeatListDlg.h"
#include "ui/dialogs/CWaitConnectDlg.h"
#include "ui/dialogs/ToolbarIcons.h"

using namespace ombrel;

class AuxDialogsTest : public QObject {
    Q_OBJECT
private slots:
    void aboutShowsProductAndCloses()
    {
        CAboutDlg dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("About Ombrel"));
        auto* product = dlg.findChild<QLabel*>(QStringLiteral("product"));
        QVERIFY(product);
        QVERIFY(product->text().startsWith(QStringLiteral("Ombrel")));
        QVERIFY(!dlg.findChild<QLabel*>(QStringLiteral("icon"))->pixmap().isNull());
        dlg.show();
        dlg.findChild<QPushButton*>(QStringLiteral("ok"))->click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY(!dlg.isVisible());
    }

    void waitDialogTexts_data()
    {
        // Names and types of the columns must match the QFETCH calls in waitDialogTexts, which
        // QtTest runs once for each row.
        QTest::addColumn<int>("socketType");
        QTest::addColumn<QString>("text");
        QTest::newRow("tcp") << 1 << QStringLiteral("Waiting for incoming connection...");
        QTest::newRow("udp") << 2 << QStringLiteral("Waiting for incoming UDP data...");
        // Socket type 1 alone means TCP; 0 stands here for a value that is neither and gets the
        // UDP text.
        QTest::newRow("udp-any-other") << 0 << QStringLiteral("Waiting for incoming UDP data...");
    }
    void waitDialogTexts()
    {
        QFETCH(int, socketType);
        QFETCH(QString, text);
        CWaitConnectDlg dlg(socketType);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Opening connection..."));
        QCOMPARE(dlg.Text(), text);
        QVERIFY(!dlg.isModal());
        // Without a port number the label does not exist at all, rather than being empty.
        QVERIFY(!dlg.findChild<QLabel*>(QStringLiteral("port")));
        // Named with its port; never narrower than its title.
        CWaitConnectDlg named(socketType, nullptr, 9100);
        const QLabel* port = named.findChild<QLabel*>(QStringLiteral("port"));
        QVERIFY(port);
        QVERIFY(port->text().endsWith(QStringLiteral(" port 9100")));
        // For type 1 the title is "Waiting for a client on TCP port 9100"; types 0 and 2 give UDP.
        QCOMPARE(named.windowTitle(),
            QStringLiteral("Waiting for a client on %1 port 9100")
                .arg(socketType == 1 ? QStringLiteral("TCP") : QStringLiteral("UDP")));
        QVERIFY(named.minimumWidth() > named.fontMetrics().horizontalAdvance(named.windowTitle()));
    }

    void waitDialogCancelOnlyReports()
    {
        // The frame disables its main window during the wait; the dialog must stay usable.
        QWidget frame;
        frame.show();
        frame.setEnabled(false);
        // The dialog gets no parent, so disabling the frame does not spread to it.
        CWaitConnectDlg dlg(1);
        std::int32_t flag = 0;
        // The dialog writes 1 through this pointer on a cancel. Code that waits can poll the flag
        // without handling the signal.
        dlg.SetCancelFlag(&flag);
        QSignalSpy cancelled(&dlg, &CWaitConnectDlg::Cancelled);
        dlg.show();
        QVERIFY(dlg.isEnabled());

        QTest::keyClick(&dlg, Qt::Key_Escape);
        QCOMPARE(flag, 1);
        QCOMPARE(cancelled.count(), 1);
        // Cancelling is a request: the dialog stays on screen after Escape, the button and close()
        // alike, and taking it down is left to its owner.
        QVERIFY(dlg.isVisible());

        // Just the flag is cleared, not the dialog's own state. The second cancel sets the flag
        // again but emits no second signal.
        flag = 0;
        dlg.findChild<QPushButton*>(QStringLiteral("cancel"))->click();
        QCOMPARE(flag, 1);
        dlg.close();
        QVERIFY(dlg.isVisible());
        QVERIFY(dlg.IsCancelled());
        QCOMPARE(cancelled.count(), 1); // one report per wait
    }

    void pumpHandlesPendingEvents()
    {
        bool ran = false;
        // A queued call waits in the event queue, so ran can become true only if the pump below
        // processes events. A direct call would prove nothing.
        QMetaObject::invokeMethod(
            this, [&ran] { ran = true; }, Qt::QueuedConnection);
        CWaitConnectDlg::PumpWaitDialogMessages();
        QVERIFY(ran);
    }

    void repeatListSortedWithImages()
    {
        // Unsorted on purpose, with one empty text. The list drops the empty entry, which leaves
        // three of four, and orders the rest as 01 02, alpha, zeta.
        const std::vector<RepeatListEntry> history
            = { { "zeta", false }, { "", true }, { "01 02", true }, { "alpha", false } };
        CRepeatListDlg dlg(history);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Transferred data..."));
        auto* list = dlg.findChild<QTreeWidget*>(QStringLiteral("list"));
        QVERIFY(list && list->isHeaderHidden());
        QCOMPARE(list->topLevelItemCount(), 3);
        QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("01 02"));
        QCOMPARE(list->topLevelItem(1)->text(0), QStringLiteral("alpha"));
        QCOMPARE(list->topLevelItem(2)->text(0), QStringLiteral("zeta"));
        const QImage hexImage = list->topLevelItem(0)->icon(0).pixmap(16, 16).toImage();
        const QImage textImage = list->topLevelItem(1)->icon(0).pixmap(16, 16).toImage();
        QVERIFY(!hexImage.isNull() && !textImage.isNull());
        QVERIFY(hexImage != textImage);
        // The image depends on the kind of entry: the two text entries share one, the hex entry
        // has another.
        QCOMPARE(textImage, list->topLevelItem(2)->icon(0).pixmap(16, 16).toImage());
    }

    void repeatListEnterPicksTheSelection()
    {
        // Sorting puts A1 B2 in row 0 although it was given second, so the row number is no index
        // into the history. Text and hex mark must both come from the chosen entry.
        CRepeatListDlg dlg({ { "b-text", false }, { "A1 B2", true } });
        dlg.show();
        auto* list = dlg.findChild<QTreeWidget*>(QStringLiteral("list"));
        QTest::keyClick(list, Qt::Key_Return);
        QVERIFY(dlg.isVisible()); // nothing selected yet

        list->setCurrentItem(list->topLevelItem(0));
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.ChosenText(), std::string("A1 B2"));
        QVERIFY(dlg.ChosenIsHex());
    }

    void repeatListDoubleClickPicks()
    {
        // The byte E4 is shown as U+00E4. That code is above the one of x, so the entry is in row
        // 1; a sort by language rules would put it first.
        CRepeatListDlg dlg({ { "\xe4nderung", false }, { "x", true } });
        dlg.show();
        auto* list = dlg.findChild<QTreeWidget*>(QStringLiteral("list"));
        QTreeWidgetItem* item = list->topLevelItem(1);
        QCOMPARE(item->text(0), QStringLiteral("\u00e4nderung"));
        // The column is far wider than the window: aim near the left edge of the row.
        const QPoint at(20, list->visualItemRect(item).center().y());
        // An item view reports a double click only on the row that was pressed before, so a plain
        // click goes first.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.ChosenText(), std::string("\xe4nderung")); // the bytes as they were sent
        QVERIFY(!dlg.ChosenIsHex());
    }

    void repeatListEmptyEnterStaysEscapeCloses()
    {
        CRepeatListDlg dlg({});
        dlg.show();
        auto* list = dlg.findChild<QTreeWidget*>(QStringLiteral("list"));
        QCOMPARE(list->topLevelItemCount(), 0);
        // With no entry to pick, Return must not accept the dialog; Escape still rejects it.
        QTest::keyClick(list, Qt::Key_Return);
        QVERIFY(dlg.isVisible());
        QTest::keyClick(list, Qt::Key_Escape);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QVERIFY(dlg.ChosenText().empty());
    }

    void everyToolbarButtonHasItsImage()
    {
        const int commands[] = { ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_PORT_SETTINGS,
            ID_TERMINAL_START, ID_TERMINAL_STOP, ID_SEND_FILE, ID_SEND_INPUT_TEXT, ID_REPEAT_INPUT,
            ID_STEP_BACK, ID_STEP_FORWARD, ID_EDIT_COPY, ID_FILE_PRINT, ID_CLEAR_INPUT,
            ID_AUTO_SCROLL, ID_LOCAL_ECHO, ID_HEX_MODE, ID_PRINTER_SEND_FILE,
            ID_PRINTER_RECEIVE_FILE, ID_APP_ABOUT };
        QSet<qint64> distinct;
        for (int id : commands) {
            const QImage image = ToolbarIcon(id).pixmap(32, 32).toImage();
            QVERIFY2(!image.isNull(), qPrintable(QString::number(id)));
            QCOMPARE(image.size(), QSize(32, 32));
            // The hash covers the raw pixels, so two commands with the same picture fall together
            // in the set and the size below drops under the 20 commands.
            distinct.insert(qHash(
                QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes())));
        }
        QCOMPARE(distinct.size(), int(std::size(commands)));
        // A command outside the toolbar list gives a null icon rather than some default picture.
        QVERIFY(ToolbarIcon(ID_APP_EXIT).isNull());

        QCOMPARE(IndicatorPixmap(IndicatorImage::Send).size(), QSize(16, 16));
        QCOMPARE(IndicatorPixmap(IndicatorImage::Receive).size(), QSize(16, 16));
        QVERIFY(IndicatorPixmap(IndicatorImage::Send).toImage()
            != IndicatorPixmap(IndicatorImage::Receive).toImage());
        QVERIFY(!TrayIcon().pixmap(32, 32).isNull());
        QVERIFY(!DeleteSetIcon().isNull());
        QCOMPARE(RepeatListImage(true).size(), QSize(16, 16));
    }
};

QTEST_MAIN(AuxDialogsTest)
#include "AuxDialogsTest.moc"
