/*
 * Drives the character map dialog through its widgets and checks where the edits end up. Each test
 * builds its own fixture: a frame table with three texts, a profile in a temporary directory and a
 * dialog already on screen. Add and Remove change only the dialog's working copy. Accepting the
 * dialog carries that copy over to the frame's table and the profile, while rejecting it leaves
 * both as they were.
 */
#include "charmap/ui/CCharMapDlg.h"
#include "platform/ProfileFile.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using ombrel::CCharMapDlg;
using ombrel::CharTextTable;
using ombrel::ProfileFile;

class CCharMapDlgTest : public QObject {
    Q_OBJECT

private:
    struct Fixture {
        // Declared first because the profile path is built from it. It is also destroyed last, so
        // the directory outlives the profile and the dialog.
        QTemporaryDir dir;
        std::string path = (dir.path() + QStringLiteral("/Ombrel.INI")).toStdString();
        ProfileFile profile { path };
        CharTextTable frame;
        int closed = 0;
        // Declared last and so destroyed first, since the dialog was given the frame table and the
        // profile.
        std::unique_ptr<CCharMapDlg> dlg;

        Fixture()
        {
            // The table has to be filled before the dialog is created, because the tests expect
            // these texts in its list from the start. They are set in descending order of code, so
            // the sorted list cannot come from the order of the calls.
            frame.SetActive(true);
            frame.SetText(0x41, "<A>");
            frame.SetText(0x0D, "<CR>");
            frame.SetText(0x00, "<NUL>");
            dlg = std::make_unique<CCharMapDlg>(frame, profile);
            dlg->SetAfterClose([this] { ++closed; });
            dlg->show();
        }
        // The object names are a contract with the dialog. findChild returns null for an unknown
        // name or a different widget type, and the callers use the result at once, so a renamed
        // widget has to be renamed here too.
        template <typename T> T* Get(const char* name)
        {
            return dlg->findChild<T*>(QString::fromLatin1(name));
        }
        // Gives each row as "code=text" in the order shown, so one comparison covers content and
        // sorting.
        QStringList Rows()
        {
            QStringList rows;
            auto* list = Get<QTreeWidget>("list");
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                rows << list->topLevelItem(i)->text(0) + QLatin1Char('=')
                        + list->topLevelItem(i)->text(1);
            return rows;
        }
        void Add(const QString& code, const QString& text)
        {
            Get<QLineEdit>("code")->setText(code);
            Get<QLineEdit>("text")->setText(text);
            QTest::mouseClick(Get<QPushButton>("add"), Qt::LeftButton);
        }
        void Select(int row)
        {
            auto* list = Get<QTreeWidget>("list");
            list->setCurrentItem(list->topLevelItem(row));
        }
        // Writes a key and reads it back, so that a broken profile shows up as such and not as an
        // error of the dialog. The key goes into a section of its own and leaves the character
        // texts alone.
        static bool ProfileWorks(ProfileFile& p)
        {
            return p.WriteString("Probe", "Key", "v") && p.GetString("Probe", "Key", "") == "v";
        }
    };

private slots:
    void opensWithTheFrameStateInCodeOrder()
    {
        Fixture f;
        QVERIFY(f.Get<QCheckBox>("active")->isChecked());
        QCOMPARE(f.Rows(),
            (QStringList {
                QStringLiteral("00=<NUL>"), QStringLiteral("0D=<CR>"), QStringLiteral("41=<A>") }));
        // Two characters are enough for a hex code up to FF. The text field takes 31 characters,
        // one more than the table keeps.
        QCOMPARE(f.Get<QLineEdit>("code")->maxLength(), 2);
        QCOMPARE(f.Get<QLineEdit>("text")->maxLength(), 31);
    }

    // Qt Test runs the slot of the same name without "_data" once for each row. The rows show that
    // the code is read as hex up to the first character that does not fit: "3z" gives 3, a leading
    // blank is skipped, and "G1" has no usable digit and gives 0.
    void addParsesTheCodeField_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("slot");
        QTest::newRow("hex-lower") << QStringLiteral("1a") << 0x1A;
        QTest::newRow("empty-is-00") << QString() << 0x00;
        QTest::newRow("letter-beyond-f-is-00") << QStringLiteral("G1") << 0x00;
        QTest::newRow("leading-blank") << QStringLiteral(" 7") << 0x07;
        QTest::newRow("stops-at-non-hex") << QStringLiteral("3z") << 0x03;
    }
    void addParsesTheCodeField()
    {
        QFETCH(QString, code);
        QFETCH(int, slot);
        Fixture f;
        f.Add(code, QStringLiteral("new"));
        QCOMPARE(f.dlg->WorkingCopy().Text(static_cast<unsigned char>(slot)), std::string("new"));
        // The frame's own table must not have the new text yet, because the dialog has not been
        // accepted.
        QCOMPARE(f.frame.Text(static_cast<unsigned char>(slot)) == "new", false);
    }

    void addOutsideTheTableChangesNothing()
    {
        Fixture f;
        const CharTextTable before = f.dlg->WorkingCopy();
        // "-1" fits into the two characters of the field but names no slot. It must be ignored and
        // not wrap around to FF.
        f.Add(QStringLiteral("-1"), QStringLiteral("x"));
        QVERIFY(f.dlg->WorkingCopy() == before);
    }

    void addCutsToThirtyAndEmptyClears()
    {
        Fixture f;
        f.Get<QLineEdit>("code")->setText(QStringLiteral("7e"));
        // Two limits apply in turn: of the 35 characters typed the field keeps 31, and Add stores
        // 30 of those.
        QTest::keyClicks(f.Get<QLineEdit>("text"), QString(35, QLatin1Char('x')));
        QCOMPARE(f.Get<QLineEdit>("text")->text().size(), 31);
        QTest::mouseClick(f.Get<QPushButton>("add"), Qt::LeftButton);
        QCOMPARE(f.dlg->WorkingCopy().Text(0x7E), std::string(30, 'x'));
        QVERIFY(f.Rows().contains(QStringLiteral("7E=") + QString(30, QLatin1Char('x'))));

        // Adding an empty text removes the mapping instead of storing an empty one. The three rows
        // at the start plus 7E less 41 leave three.
        f.Add(QStringLiteral("41"), QString());
        QVERIFY(!f.dlg->WorkingCopy().IsMapped(0x41));
        QCOMPARE(f.Rows().size(), 3); // 00, 0D, 7E
    }

    void selectionFillsEditsAndRemoveClears()
    {
        Fixture f;
        // Rows go by code, so row 1 is 0D, after 00.
        f.Select(1);
        QCOMPARE(f.Get<QLineEdit>("code")->text(), QStringLiteral("0D"));
        QCOMPARE(f.Get<QLineEdit>("text")->text(), QStringLiteral("<CR>"));
        QTest::mouseClick(f.Get<QPushButton>("remove"), Qt::LeftButton);
        QVERIFY(!f.dlg->WorkingCopy().IsMapped(0x0D));
        QCOMPARE(f.Rows(), (QStringList { QStringLiteral("00=<NUL>"), QStringLiteral("41=<A>") }));
        // After a removal the fields are empty and no row is selected, which is the state that the
        // second click below relies on.
        QVERIFY(f.Get<QLineEdit>("code")->text().isEmpty());

        // Without a selection Remove does nothing.
        QTest::mouseClick(f.Get<QPushButton>("remove"), Qt::LeftButton);
        QCOMPARE(f.Rows().size(), 2);
    }

    void cancelKeepsFrameAndFile()
    {
        Fixture f;
        {
            // The inner scope closes the file, so the text is on disk before the dialog is used.
            QFile file(QString::fromStdString(f.path));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[CharTexts]\r\nActive=1\r\n65=<A>\r\n");
        }
        const CharTextTable before = f.frame;
        // An addition, a removal and a change of the flag all come before the cancel, so that an
        // edit of either kind written too early would show in the frame or the file.
        f.Add(QStringLiteral("20"), QStringLiteral("_"));
        f.Select(0);
        QTest::mouseClick(f.Get<QPushButton>("remove"), Qt::LeftButton);
        f.Get<QCheckBox>("active")->setChecked(false);
        f.dlg->reject();
        QVERIFY(f.frame == before);
        QCOMPARE(f.closed, 1);
        QFile file(QString::fromStdString(f.path));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file has to match byte for byte, line ends included. Even rewriting the same
        // settings in another layout would fail here.
        QCOMPARE(file.readAll(), QByteArray("[CharTexts]\r\nActive=1\r\n65=<A>\r\n"));
    }

    void okStoresTableFlagAndSection()
    {
        Fixture f;
        f.Add(QStringLiteral("20"), QStringLiteral("_"));
        f.Get<QCheckBox>("active")->setChecked(false);
        f.dlg->accept();
        QCOMPARE(f.closed, 1);
        QVERIFY(!f.frame.Active());
        QCOMPARE(f.frame.Text(0x20), std::string("_"));
        QCOMPARE(f.frame.Text(0x41), std::string("<A>"));

        QVERIFY(Fixture::ProfileWorks(f.profile));
        const std::vector<std::string> keys = f.profile.KeyNames("CharTexts");
        // One key for the flag and one for each of the 256 slots: slots without a text are written
        // as well.
        QCOMPARE(keys.size(), std::size_t { 257 });
        QCOMPARE(keys.front(), std::string("Active"));
        QCOMPARE(f.profile.GetString("CharTexts", "Active", "x"), std::string("0"));
        // The keys are decimal, so the slot entered as hex 20 is stored under "32".
        QCOMPARE(f.profile.GetString("CharTexts", "32", "x"), std::string("_"));
        // The default "x" tells a key with an empty value from a missing key, which would give
        // "x".
        QCOMPARE(f.profile.GetString("CharTexts", "1", "x"), std::string());
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// below as well.
QTEST_MAIN(CCharMapDlgTest)
#include "CCharMapDlgTest.moc"
