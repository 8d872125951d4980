// The settings dialog as a keyboard user meets it, on a real X server: Alt+S opens the Settings
// menu, Return (or P) opens "Communication port settings...", Return presses OK, and the file
// is byte for byte what it was.
#include "app/SettingsStore.h"
#include "platform/ProfileFile.h"
#include "support/TempDir.h"
#include "ui/CMainFrame.h"
#include "ui/CommandIds.h"
#include "ui/dialogs/CSettingsDlg.h"

#include <QAction>
#include <QMenu>
#include <QTimer>
#include <QtTest>

using namespace ombrel;

class SettingsKeysXcbTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb")); }

    void settingsDialogByKeyboardKeepsTheFile_data()
    {
        QTest::addColumn<int>("menuKey");
        QTest::newRow("alt-s-return") << int(Qt::Key_Return);
        QTest::newRow("alt-s-p") << int(Qt::Key_P);
    }

    void settingsDialogByKeyboardKeepsTheFile()
    {
        QFETCH(int, menuKey);
        const test::TempDir dir;
        const std::string ini = dir.File("Ombrel.INI");
        {
            // A serial set whose network part is UDP, as the dialog stores it.
            ProfileFile file(ini);
            SettingsStore store(file);
            ActiveSettings values;
            values.set.SocketType = 2;
            values.set.IPAdr = "10.0.0.9";
            SettingsRecord record;
            store.WriteActiveSettings("Bench", values, record);
        }
        const std::string before = test::ReadBytes(ini);

        CMainFrame frame(ini, 12);
        frame.show();
        frame.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&frame));

        // The dialog is modal: once it shows, Return goes to it.
        bool sawSettingsDialog = false;
        QTimer poll;
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, this, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isActiveWindow())
                return;
            sawSettingsDialog = qobject_cast<CSettingsDlg*>(modal) != nullptr;
            poll.stop();
            QTest::keyClick(modal, Qt::Key_Return);
        });
        poll.start();

        QTest::keyClick(&frame, Qt::Key_S, Qt::AltModifier);
        QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key(menuKey));
        QTRY_VERIFY(!poll.isActive());
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QVERIFY(sawSettingsDialog);
        QCOMPARE(test::ReadBytes(ini), before);
    }
};

QTEST_MAIN(SettingsKeysXcbTest)
#include "SettingsKeysXcbTest.moc"
