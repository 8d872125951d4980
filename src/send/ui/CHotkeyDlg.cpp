/*
 * Builds the hotkey grid and moves its values between the widgets, the settings file and the
 * shared CHotkeys object. The constructor takes text, CRLF and hex flags from the file, but the
 * auto-reply mask and receive texts from CHotkeys. On OK, accept walks the rows once, queues the
 * file entries in a batch, updates CHotkeys and commits before the dialog closes. The CHotkeys
 * object is held by reference and must outlive the dialog.
 */
#include "CHotkeyDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "platform/ProfileFile.h"
#include "send/CHotkeys.h"
#include "send/ui/AnsiText.h"

namespace ombrel {

CHotkeyDlg::CHotkeyDlg(std::string settingsPath, CHotkeys& hotkeys, QWidget* parent)
    : QDialog(parent)
    , m_settingsPath(std::move(settingsPath))
    , m_hotkeys(hotkeys)
{
    setWindowTitle(tr("Hotkey configuration"));
    auto* grid = new QGridLayout;
    const ProfileFile ini(m_settingsPath);
    for (int i = 0; i < Rows; ++i) {
        Row& row = m_rows[Index(i)];
        row.text = new QLineEdit(this);
        row.text->setMaxLength(static_cast<int>(CHotkeys::MaxTextLength));
        row.text->setObjectName(QStringLiteral("text%1").arg(i));
        row.crlf = new QCheckBox(tr("+CRLF"), this);
        row.hex = new QCheckBox(tr("Hex-Data"), this);
        row.receiveOn = new QCheckBox(tr("Activate on data receive : "), this);
        row.receive = new QLineEdit(this);
        row.receive->setMaxLength(255);
        row.receive->setObjectName(QStringLiteral("receive%1").arg(i));

        row.text->setText(AnsiToQString(ini.GetString(
            HotkeySection, CHotkeys::Key("HotKeyText", i), "", CHotkeys::TextBufferSize)));
        row.crlf->setChecked(ini.GetInt(HotkeySection, CHotkeys::Key("HotKeyCRLF", i), 0) != 0);
        row.hex->setChecked(ini.GetInt(HotkeySection, CHotkeys::Key("HotKeyHex", i), 0) != 0);
        // Bit i of the mask belongs to row i, so F1 is bit 0 and F12 is bit 11.
        row.receiveOn->setChecked((m_hotkeys.AutoReplyMask() & (1u << i)) != 0);
        row.receive->setText(AnsiToQString(m_hotkeys.ReceiveText(i)));
        // Connected after setChecked on purpose: the slot visits all rows, and the edits of later
        // rows are still null pointers during this loop.
        connect(row.receiveOn, &QCheckBox::toggled, this, &CHotkeyDlg::UpdateReceiveEnabling);

        grid->addWidget(new QLabel(tr("F%1:").arg(i + 1), this), i, 0);
        grid->addWidget(row.text, i, 1);
        grid->addWidget(row.crlf, i, 2);
        grid->addWidget(row.hex, i, 3);
        grid->addWidget(row.receiveOn, i, 4);
        grid->addWidget(row.receive, i, 5);
    }
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(5, 1);
    // Sets the initial state once every row exists, as no toggle has reached the slot yet.
    UpdateReceiveEnabling();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CHotkeyDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CHotkeyDlg::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
}

// Disabling a field only blocks editing; its text stays and is still saved by accept.
void CHotkeyDlg::UpdateReceiveEnabling()
{
    for (const Row& row : m_rows)
        row.receive->setEnabled(row.receiveOn->isChecked());
}

void CHotkeyDlg::accept()
{
    // Must be declared before the batch that works on it, so that it is destroyed after it.
    ProfileFile file(m_settingsPath);
    ProfileFile::Batch ini(file); // one save step: the file is replaced once
    std::uint32_t mask = 0;
    for (int i = 0; i < Rows; ++i) {
        const Row& row = m_rows[Index(i)];
        // Write failures are not reported: the private-profile calls this replaces report none.
        (void)ini.WriteString(
            HotkeySection, CHotkeys::Key("HotKeyText", i), QStringToAnsi(row.text->text()));
        (void)ini.WriteString(
            HotkeySection, CHotkeys::Key("HotKeyCRLF", i), row.crlf->isChecked() ? "1" : "0");
        (void)ini.WriteString(
            HotkeySection, CHotkeys::Key("HotKeyHex", i), row.hex->isChecked() ? "1" : "0");
        if (row.receiveOn->isChecked())
            mask |= 1u << i;
        // Stored whether or not the row is checked, so switching auto-reply off keeps the text.
        // The file then gets the text as CHotkeys returns it, which keeps the two in step.
        m_hotkeys.SetReceiveText(i, QStringToAnsi(row.receive->text()));
        (void)ini.WriteString(
            HotkeySection, CHotkeys::Key("HotKeyReceiveText", i), m_hotkeys.ReceiveText(i));
    }
    // With F1 and F3 checked the mask is 1 | 4 = 5, and the file gets the decimal text "5".
    m_hotkeys.SetAutoReplyMask(mask);
    (void)ini.WriteString(HotkeySection, "AutoReply", std::to_string(mask));
    (void)ini.Commit();
    QDialog::accept();
}

} // namespace ombrel
