/*
 * Shows the mapping as a list with two input fields and edits it in a private copy of the frame's
 * table. Add and Remove change the copy and then rebuild the list from it, so the list never holds
 * state of its own. Selecting a row copies it back into the fields. Only accept writes to the
 * frame's table and the profile, and both ways of closing end in done, which runs the callback.
 */
#include "CCharMapDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "charmap/ParseHexCode.h"
#include "platform/ProfileFile.h"
#include "platform/Windows1252.h"

namespace ombrel {

namespace {
constexpr int kCodeLimit = 2;
constexpr int kTextLimit = 31; // one more than a slot keeps: Add cuts to 30

// Slots hold Windows-1252 bytes while the widgets hold UTF-16, so text passes through this pair of
// helpers at the boundary.
QString FromBytes(const std::string& bytes)
{
    return QString::fromStdU16String(Windows1252ToUtf16(bytes));
}

std::string ToBytes(const QString& text)
{
    return Utf16ToWindows1252(text.toStdU16String());
}
} // namespace

// The table and the profile are kept as references and must outlive the dialog. The widgets are
// children of the dialog and are deleted with it.
CCharMapDlg::CCharMapDlg(CharTextTable& frameTable, ProfileFile& profile, QWidget* parent)
    : QDialog(parent)
    , m_frameTable(frameTable)
    , m_profile(profile)
    , m_working(frameTable)
{
    setWindowTitle(tr("Definition character code - text"));

    m_active = new QCheckBox(tr("Activate the character mapping"), this);
    m_active->setObjectName(QStringLiteral("active"));
    m_active->setChecked(frameTable.Active());

    m_code = new QLineEdit(this);
    m_code->setObjectName(QStringLiteral("code"));
    m_code->setMaxLength(kCodeLimit);
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("text"));
    m_text->setMaxLength(kTextLimit);
    auto* codeLabel = new QLabel(tr("Character code (hex):"), this);
    codeLabel->setBuddy(m_code);
    auto* textLabel = new QLabel(tr("Display text:"), this);
    textLabel->setBuddy(m_text);

    m_add = new QPushButton(tr("Add"), this);
    m_add->setObjectName(QStringLiteral("add"));
    // Without this, Enter could press Add or Remove instead of OK, because buttons in a QDialog
    // are auto-default.
    m_add->setAutoDefault(false);
    m_remove = new QPushButton(tr("Remove"), this);
    m_remove->setObjectName(QStringLiteral("remove"));
    m_remove->setAutoDefault(false);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("list"));
    m_list->setRootIsDecorated(false);
    // The handlers rely on this when they use only the first selected item.
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setHeaderLabels({ tr("Code"), tr("Text") });
    m_list->header()->setSectionsClickable(false);
    m_list->header()->setSectionsMovable(false);
    m_list->setColumnWidth(0, 42);
    m_list->setColumnWidth(1, 150);
    m_list->setMinimumHeight(180);

    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);

    auto* fields = new QGridLayout;
    fields->addWidget(codeLabel, 0, 0);
    fields->addWidget(m_code, 0, 1);
    fields->addWidget(m_add, 0, 2);
    fields->addWidget(textLabel, 1, 0);
    fields->addWidget(m_text, 1, 1);
    fields->addWidget(m_remove, 1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_active);
    layout->addLayout(fields);
    layout->addWidget(m_list);
    layout->addWidget(buttons);

    connect(m_add, &QPushButton::clicked, this, &CCharMapDlg::OnAdd);
    connect(m_remove, &QPushButton::clicked, this, &CCharMapDlg::OnRemove);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &CCharMapDlg::OnSelectionChanged);
    connect(buttons, &QDialogButtonBox::accepted, this, &CCharMapDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CCharMapDlg::reject);

    FillList();
}

CCharMapDlg::~CCharMapDlg() = default;

void CCharMapDlg::FillList()
{
    // Clearing the list drops the selection. Unblocked, that signal would run OnSelectionChanged
    // and empty the input fields after each Add.
    const QSignalBlocker blocker(m_list);
    m_list->clear();
    for (std::size_t i = 0; i < CharTextTable::kSlots; ++i) {
        const auto value = static_cast<unsigned char>(i);
        if (!m_working.IsMapped(value))
            continue;
        // The item adds itself to the list, which owns it and deletes it on the next clear.
        auto* item = new QTreeWidgetItem(m_list);
        // Two upper-case digits, so 10 appears as "0A". OnRemove parses this column to find the
        // slot again.
        item->setText(
            0, QStringLiteral("%1").arg(static_cast<int>(i), 2, 16, QLatin1Char('0')).toUpper());
        item->setText(1, FromBytes(m_working.Text(value)));
    }
}

// Adding to a mapped code replaces its text, and an empty text clears the slot, so its row
// disappears. An empty code field parses as 0 and addresses slot 00.
void CCharMapDlg::OnAdd()
{
    const std::optional<unsigned char> code = ParseHexCode(ToBytes(m_code->text()));
    if (!code) {
        // Only a leading minus sign gets here: such a code addresses no slot.
        QApplication::beep();
        return;
    }
    m_working.SetText(*code, ToBytes(m_text->text()));
    FillList();
}

void CCharMapDlg::OnRemove()
{
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty())
        return;
    if (const std::optional<unsigned char> code = ParseHexCode(ToBytes(selected.front()->text(0))))
        m_working.SetText(*code, "");
    FillList();
    // FillList blocked the signal, so the fields are updated by hand. Nothing is selected after
    // the rebuild, which empties them.
    OnSelectionChanged();
}

void CCharMapDlg::OnSelectionChanged()
{
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty()) {
        m_code->clear();
        m_text->clear();
        return;
    }
    m_code->setText(selected.front()->text(0));
    m_text->setText(selected.front()->text(1));
}

void CCharMapDlg::accept()
{
    // The check box is read only here; until then the working copy keeps the flag it was opened
    // with.
    m_working.SetActive(m_active->isChecked());
    m_frameTable = m_working;
    // Write failures go unnoticed: the in-memory mapping holds either way.
    (void)StoreCharTexts(m_profile, m_frameTable);
    // The base class calls the virtual done, so the callback runs inside this call. The frame's
    // table must already hold the new mapping by then.
    QDialog::accept();
}

// Accepting and rejecting both pass through here, which makes it the one place for the callback.
// It runs after the base call, when the dialog is hidden and its result is set.
void CCharMapDlg::done(int result)
{
    QDialog::done(result);
    // The callback is optional, and calling an empty std::function would throw.
    if (m_afterClose)
        m_afterClose();
}

} // namespace ombrel
