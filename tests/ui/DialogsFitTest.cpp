// Small dialogs show their whole title and texts, in English and in German: the message boxes
// of the prompt and the XMODEM protocol choice and progress.
#include "UiPty.h"
#include "send/xmodem/ui/CXmodemDlg.h"
#include "support/CutOffTexts.h"
#include "ui/CMainFrame.h"
#include "ui/CommandIds.h"
#include "ui/FrameXmodem.h"
#include "ui/QtUserPrompt.h"

#include <QDialog>
#include <QFile>
#include <QInputDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <QtTest>

#include <functional>

using namespace ombrel;

namespace {

/// Runs `check` on the next modal dialog once it shows, then closes it.
void WhenModal(const std::function<void(QWidget&)>& check)
{
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, check] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        check(*modal);
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
    });
    poll->start();
}

} // namespace

class DialogsFitTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_ui.load(QStringLiteral(":/i18n/ui_de.qm")));
        QVERIFY(m_xmodem.load(QStringLiteral(":/i18n/xmodem_de.qm")));
    }

    void nothingIsCutOff_data()
    {
        QTest::addColumn<bool>("german");
        QTest::newRow("english") << false;
        QTest::newRow("german") << true;
    }

    void nothingIsCutOff()
    {
        QFETCH(bool, german);
        if (german) {
            QCoreApplication::installTranslator(&m_ui);
            QCoreApplication::installTranslator(&m_xmodem);
        }
        QStringList cut;
        auto collect = [&cut](QWidget& w) {
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            cut << test::CutOffTexts(w);
        };

        // A short message under the program's name as its caption.
        QtUserPrompt prompt(nullptr);
        WhenModal(collect);
        prompt.MessageBox(QStringLiteral("OK"), {}, MsgButtons::Ok, MsgIcon::None);

        // The protocol choice of Send and Receive, and a transfer's progress.
        QFile ini(m_dir.filePath(QStringLiteral("Ombrel.INI")));
        QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(QStringLiteral("[Com]\r\nUseSerial=1\r\nPortName=%1\r\nProtocol=0\r\n")
                      .arg(m_pty.path)
                      .toUtf8());
        ini.close();
        CMainFrame frame(ini.fileName().toStdString(), 12);
        frame.RunCommand(ID_TERMINAL_START);
        QVERIFY(frame.IsRunning());
        for (int id : { ID_XMODEM_SEND, ID_XMODEM_RECEIVE }) {
            WhenModal(collect);
            frame.RunCommand(id);
        }
        frame.Xmodem().StartReceive(
            xmodem::Protocol::Ymodem, m_dir.path()); // waits for a sender that never comes
        QVERIFY(frame.Xmodem().Dialog());
        collect(*frame.Xmodem().Dialog());
        frame.RunCommand(ID_TERMINAL_STOP);

        QCoreApplication::removeTranslator(&m_ui);
        QCoreApplication::removeTranslator(&m_xmodem);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1String(" | "))));
    }

private:
    QTemporaryDir m_dir;
    test::UiPty m_pty;
    QTranslator m_ui;
    QTranslator m_xmodem;
};

QTEST_MAIN(DialogsFitTest)
#include "DialogsFitTest.moc"
