/*
 * Builds a modal dialog that edits gateway options, a physical address and a table of group
 * addresses, and sends, saves or loads them. m_rows is the master copy of the table: handlers
 * change it first and then call ShowRows, which rebuilds the list view, so a row number in the
 * view is also an index into m_rows. The selection flows back through OnSelectionChanged into the
 * edits. Options and physical address live in their widgets until they are sent or saved. The
 * controls must exist before the settings are loaded, and done writes everything back before the
 * dialog closes.
 */
#include "CVarionConfigDlg.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "gateways/varion/IVarionHost.h"
#include "gateways/varion/VarionAddressFile.h"
#include "gateways/varion/VarionCommands.h"
#include "gateways/varion/VarionSettingsStore.h"
#include "platform/ProfileFile.h"
#include "platform/SettingsPath.h"
#include "platform/UserPrompt.h"

namespace ombrel {

namespace {

QString Id(int id)
{
    return QStringLiteral("ctl%1").arg(id);
}

// Latin-1 maps each byte to one character, so no input can fail to decode.
QString Ansi(const std::string& text)
{
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

// The file functions take paths as std::string in the locale's 8-bit encoding. The start
// directories travel the other way through fromLocal8Bit, so both sides must keep the same
// encoding.
std::string ToLocal(const QString& path)
{
    return path.toLocal8Bit().toStdString();
}

// QDialog makes its push buttons auto-default, and Enter in an edit would then press one of them.
// Switching that off leaves the decision to keyPressEvent. The button has no parent until a layout
// adopts it.
QPushButton* MakeButton(const QString& text, int id)
{
    auto* button = new QPushButton(text);
    button->setObjectName(Id(id));
    button->setAutoDefault(false);
    return button;
}

// The pattern admits digits only, so no sign can be typed, and an empty edit is valid too. The
// edit owns its validator.
QLineEdit* MakeNumberEdit(int id)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(Id(id));
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    edit->setMaximumWidth(48);
    return edit;
}

} // namespace

CVarionConfigDlg::CVarionConfigDlg(IVarionHost& host, IUserPrompt& prompt, QWidget* parent)
    : QDialog(parent)
    , m_host(host)
    , m_prompt(prompt)
{
    setObjectName(QStringLiteral("dlg135"));
    setWindowTitle(tr("Varion Gateway Configuration"));
    setModal(true);
    // Has to come first, because everything below uses the widgets created here.
    BuildControls();
    // Sending needs a running terminal at the moment of opening; starting it later does not help.
    if (!m_host.IsTerminalRunning()) {
        m_sendOptions->setEnabled(false);
        m_sendPhysical->setEnabled(false);
        m_sendTable->setEnabled(false);
    }
    // LoadState ends in ShowRows(-1, false), which finds no selection before or after and so
    // leaves the edit area alone. The combo boxes therefore get their starting values here.
    m_format->setCurrentIndex(0);
    m_receive->setCurrentIndex(0);
    LoadState();
    // The window frame shows the title whole: room for it beside the frame's icon and buttons.
    layout()->addItem(new QSpacerItem(fontMetrics().horizontalAdvance(windowTitle()) + 160, 0,
        QSizePolicy::Minimum, QSizePolicy::Fixed));
}

// Does not save. The state is written in done, so a dialog destroyed without being closed stores
// nothing.
CVarionConfigDlg::~CVarionConfigDlg() = default;

// Creates the widgets, nests the layouts and connects the signals last. Widgets start without a
// parent; the layouts pass them to their group boxes, and the top layout passes those to the
// dialog, which then deletes them all.
void CVarionConfigDlg::BuildControls()
{
    auto* options = new QGroupBox(tr("Options"));
    auto* optionsLayout = new QVBoxLayout(options);
    for (int i = 0; i < kVarionOptionCount; ++i) {
        auto* box = new QCheckBox(tr(kVarionOptions[static_cast<std::size_t>(i)].text));
        // Names count up from ctl1013 in option order. Index 11 would reach ctl1024, the name of
        // the first physical address edit.
        box->setObjectName(Id(1013 + i));
        m_options[static_cast<std::size_t>(i)] = box;
        optionsLayout->addWidget(box);
    }
    m_sendOptions = MakeButton(tr("Send"), 5);
    optionsLayout->addWidget(m_sendOptions);

    auto* physical = new QGroupBox(tr("Physical address"));
    auto* physicalLayout = new QHBoxLayout(physical);
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            physicalLayout->addWidget(new QLabel(QStringLiteral(".")));
        m_physical[static_cast<std::size_t>(i)] = MakeNumberEdit(1024 + i);
        physicalLayout->addWidget(m_physical[static_cast<std::size_t>(i)]);
    }
    physicalLayout->addStretch();
    m_sendPhysical = MakeButton(tr("Send"), 6);
    physicalLayout->addWidget(m_sendPhysical);

    auto* groups = new QGroupBox(tr("Group addresses"));
    auto* groupsLayout = new QGridLayout(groups);
    auto* gaRow = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            gaRow->addWidget(new QLabel(QStringLiteral("/")));
        m_group[static_cast<std::size_t>(i)] = MakeNumberEdit(1028 + i);
        gaRow->addWidget(m_group[static_cast<std::size_t>(i)]);
    }
    gaRow->addStretch();
    groupsLayout->addLayout(gaRow, 0, 0, 1, 2);

    m_format = new QComboBox;
    m_format->setObjectName(Id(1031));
    // Formats count from 1 and combo box entries from 0, so format 3 sits at index 2.
    // FormatColumnText, OnSelectionChanged and OnAdd all rely on this shift.
    for (int f = 1; f <= kVarionFormatCount; ++f)
        m_format->addItem(tr(VarionFormatText(f)));
    groupsLayout->addWidget(new QLabel(tr("Format:")), 1, 0);
    groupsLayout->addWidget(m_format, 1, 1);

    m_receive = new QComboBox;
    m_receive->setObjectName(Id(1032));
    // The index doubles as the receive byte: OnAdd stores it, and OnSelectionChanged picks 1 for a
    // disabled row. The order of these texts must therefore stay as it is.
    for (const char* text : kVarionReceiveTexts)
        m_receive->addItem(tr(text));
    groupsLayout->addWidget(new QLabel(tr("Receive:")), 2, 0);
    groupsLayout->addWidget(m_receive, 2, 1);

    auto* editButtons = new QHBoxLayout;
    auto* add = MakeButton(tr("Add"), 3);
    auto* remove = MakeButton(tr("Remove"), 4);
    auto* removeAll = MakeButton(tr("Remove all"), 11);
    editButtons->addWidget(add);
    editButtons->addWidget(remove);
    editButtons->addWidget(removeAll);
    groupsLayout->addLayout(editButtons, 3, 0, 1, 2);

    groupsLayout->addWidget(new QLabel(tr("GA list:")), 4, 0, 1, 2);
    // Sorting stays off, as is the default for a QTreeWidget. A view that sorted itself would
    // break the match between its row numbers and the indexes of m_rows.
    m_list = new QTreeWidget;
    m_list->setObjectName(Id(1027));
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setAllColumnsShowFocus(true);
    m_list->setHeaderLabels({ tr("GA"), tr("Receive"), tr("Format") });
    m_list->header()->setSectionsClickable(false);
    m_list->header()->setSectionsMovable(false);
    FitColumns();
    groupsLayout->addWidget(m_list, 5, 0, 1, 2);

    auto* tableButtons = new QHBoxLayout;
    m_sendTable = MakeButton(tr("Send"), 7);
    auto* save = MakeButton(tr("Save"), 8);
    auto* load = MakeButton(tr("Load"), 9);
    auto* import = MakeButton(tr("Import"), 10);
    tableButtons->addWidget(m_sendTable);
    tableButtons->addStretch();
    tableButtons->addWidget(save);
    tableButtons->addWidget(load);
    tableButtons->addWidget(import);
    groupsLayout->addLayout(tableButtons, 6, 0, 1, 2);

    auto* left = new QVBoxLayout;
    left->addWidget(options);
    left->addWidget(physical);
    left->addStretch();
    auto* top = new QHBoxLayout(this);
    top->addLayout(left);
    top->addWidget(groups, 1);

    connect(m_sendOptions, &QPushButton::clicked, this, &CVarionConfigDlg::OnSendOptions);
    connect(m_sendPhysical, &QPushButton::clicked, this, &CVarionConfigDlg::OnSendPhysicalAddress);
    connect(m_sendTable, &QPushButton::clicked, this, &CVarionConfigDlg::OnSendAddressTable);
    connect(add, &QPushButton::clicked, this, &CVarionConfigDlg::OnAdd);
    connect(remove, &QPushButton::clicked, this, &CVarionConfigDlg::OnRemove);
    connect(removeAll, &QPushButton::clicked, this, &CVarionConfigDlg::OnRemoveAll);
    connect(save, &QPushButton::clicked, this, &CVarionConfigDlg::SaveAddressTextFile);
    connect(load, &QPushButton::clicked, this, &CVarionConfigDlg::LoadAddressTextFile);
    connect(import, &QPushButton::clicked, this, &CVarionConfigDlg::ImportGaFile);
    connect(
        m_list, &QTreeWidget::itemSelectionChanged, this, &CVarionConfigDlg::OnSelectionChanged);
}

void CVarionConfigDlg::LoadState()
{
    const ProfileFile file(m_host.SettingsFilePath());
    VarionSettings settings = LoadVarionSettings(file);
    // Only the rows are moved out; the options and the physical address in `settings` are still
    // read below.
    m_rows = std::move(settings.rows);
    for (std::size_t i = 0; i < m_options.size(); ++i)
        m_options[i]->setChecked(settings.options[i]);
    const std::uint16_t pa = settings.physicalAddress;
    // Four bits, four bits and eight bits: 0x12FF shows as 1, 2 and 255.
    m_physical[0]->setText(QString::number((pa >> 12) & 0x0F));
    m_physical[1]->setText(QString::number((pa >> 8) & 0x0F));
    m_physical[2]->setText(QString::number(pa & 0xFF));
    ShowRows(-1, false);
}

// Takes the widgets as they stand, whether or not their values were sent. Rows are copied, so
// m_rows stays usable afterwards.
void CVarionConfigDlg::SaveState()
{
    VarionSettings settings;
    settings.rows = m_rows;
    settings.options = Options();
    settings.physicalAddress = PhysicalAddressFromParts(
        ReadEditInt(m_physical[0]), ReadEditInt(m_physical[1]), ReadEditInt(m_physical[2]));
    ProfileFile file(m_host.SettingsFilePath());
    SaveVarionSettings(file, settings);
}

// QDialog routes both accept and reject through here. Saving comes before the base call, which
// hides the dialog and emits the finished signal, so a listener finds the settings already
// written. The flag is set before the save, so a second call just passes its result on.
void CVarionConfigDlg::done(int result)
{
    if (!m_saved) {
        m_saved = true;
        SaveState();
    }
    QDialog::done(result);
}

void CVarionConfigDlg::keyPressEvent(QKeyEvent* event)
{
    // Enter is the dialog's OK path unless a button has the focus, which it then presses.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && event->modifiers() == Qt::NoModifier) {
        // With auto-default off, a focused button passes Enter on to the dialog, so the click is
        // made here. Without the return after it, the same key press would also close the dialog.
        if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
            button->click();
            return;
        }
        // Leads to done, so Enter in an edit saves and closes.
        accept();
        return;
    }
    // The base class turns Escape into reject, which also ends in done.
    QDialog::keyPressEvent(event);
}

// A typed 0 and an unreadable text give the same result, so callers cannot tell them apart.
int CVarionConfigDlg::ReadEditInt(const QLineEdit* edit)
{
    // An empty edit or a number out of range reads as 0.
    bool ok = false;
    const int value = edit->text().trimmed().toInt(&ok);
    return ok ? value : 0;
}

std::array<bool, kVarionOptionCount> CVarionConfigDlg::Options() const
{
    std::array<bool, kVarionOptionCount> options {};
    for (std::size_t i = 0; i < options.size(); ++i)
        options[i] = m_options[i]->isChecked();
    return options;
}

QString CVarionConfigDlg::FormatColumnText(int format) const
{
    // A stored format outside the combo box's range shows its number.
    if (format < 1 || format > m_format->count())
        return QString::number(format);
    return m_format->itemText(format - 1);
}

// The result is valid for m_rows only while view and list agree, that is, after ShowRows has
// followed a change.
int CVarionConfigDlg::SelectedIndex() const
{
    const auto selected = m_list->selectedItems();
    if (selected.isEmpty())
        return -1;
    return m_list->indexOfTopLevelItem(selected.front());
}

// Shrinks or grows each column to its contents first, then applies the minimum: in the first
// column, contents of 40 pixels give 64 and contents of 90 stay 90.
void CVarionConfigDlg::FitColumns()
{
    // The customary widths, widened where a header or a format name needs more.
    const int widths[3] = { 64, 64, 128 };
    for (int c = 0; c < 3; ++c) {
        m_list->resizeColumnToContents(c); // the header's and the values' widths
        m_list->setColumnWidth(c, std::max(widths[c], m_list->columnWidth(c)));
    }
}

void CVarionConfigDlg::ShowRows(int selectIndex, bool rowChanged)
{
    // Must be read before the view is cleared, since clearing drops the selection.
    const int before = SelectedIndex();
    {
        // Keeps OnSelectionChanged from running on a half-built list. The block ends with this
        // scope, and the comparison below then makes at most one call in place of the suppressed
        // signals.
        const QSignalBlocker block(m_list);
        m_list->clear();
        QList<QTreeWidgetItem*> items;
        items.reserve(qsizetype(m_rows.Size()));
        for (const auto& row : m_rows.Rows()) {
            auto* item = new QTreeWidgetItem({ Ansi(row.GroupText()),
                QString::fromLatin1(row.ReceiveText()), FormatColumnText(row.Format()) });
            item->setData(0, Qt::UserRole, QVariant::fromValue(row.packed));
            items.append(item);
        }
        m_list->addTopLevelItems(items);
        FitColumns();
        // The index may lie one past the end: removing the last of three rows passes 2 while two
        // rows remain. Nothing is selected then.
        if (selectIndex >= 0 && selectIndex < m_list->topLevelItemCount()) {
            auto* item = m_list->topLevelItem(selectIndex);
            m_list->setCurrentItem(item);
            item->setSelected(true);
            m_list->scrollToItem(item);
        }
    }
    // Comparing positions misses a row that was swapped under the same index. After row 1 of
    // several is removed, its successor moves up to index 1, and only `rowChanged` gets the edits
    // refreshed.
    const int after = SelectedIndex();
    if (after != before || rowChanged)
        OnSelectionChanged();
}

void CVarionConfigDlg::OnSelectionChanged()
{
    const int index = SelectedIndex();
    // Without a selection the edit area goes back to its empty state, so no values of a vanished
    // row stay behind.
    if (index < 0) {
        for (auto* edit : m_group)
            edit->clear();
        m_format->setCurrentIndex(0);
        m_receive->setCurrentIndex(0);
        return;
    }
    const auto entry = m_rows.Rows()[static_cast<std::size_t>(index)];
    const int format = entry.Format();
    // A format with no combo box entry falls back to the first one, while the list column still
    // shows its number.
    m_format->setCurrentIndex(format >= 1 && format <= m_format->count() ? format - 1 : 0);
    // Any non-zero receive byte means disabled.
    m_receive->setCurrentIndex(entry.ReceiveDisabled() ? 1 : 0);
    // The group address fills the upper 16 bits of the packed entry. For 0x0A030001 the shifts
    // give 1, 2 and 3, shown as 1/2/3.
    m_group[0]->setText(QString::number((entry.packed >> 27) & 0x0F));
    m_group[1]->setText(QString::number((entry.packed >> 24) & 0x07));
    m_group[2]->setText(QString::number((entry.packed >> 16) & 0xFF));
}

void CVarionConfigDlg::OnAdd()
{
    const std::uint16_t group = GroupAddressFromParts(
        ReadEditInt(m_group[0]), ReadEditInt(m_group[1]), ReadEditInt(m_group[2]));
    // A combo box without a current entry reports -1; the lower bound turns that into receive byte
    // 0 and format 1.
    const auto entry = VarionAddressEntry::Make(group,
        static_cast<std::uint8_t>(std::max(0, m_receive->currentIndex())),
        static_cast<std::uint8_t>(std::max(0, m_format->currentIndex()) + 1));
    // Both values must be taken before the list changes. A new row can land exactly where the
    // selection was, say at index 2, pushing the old row to 3. The index then looks unchanged, and
    // only `existed` reveals that another row is selected.
    const int selectedBefore = SelectedIndex();
    const bool existed = m_rows.Find(entry.GroupText()) >= 0;
    const int index = m_rows.AddOrReplace(entry);
    if (index < 0)
        return;
    // A new row becomes the selection and fills the edits; re-selecting the same row does not.
    ShowRows(index, !existed && index == selectedBefore);
}

// The edits, not the selection, name the row to delete, so typing an address removes that row even
// when another one is selected.
void CVarionConfigDlg::OnRemove()
{
    const std::string text = GroupTextFromParts(
        ReadEditInt(m_group[0]), ReadEditInt(m_group[1]), ReadEditInt(m_group[2]));
    const int index = m_rows.Remove(text);
    if (index < 0)
        return;
    // The freed index now belongs to the next row, which is selected and loaded into the edits.
    // Pressing Remove repeatedly thus deletes one row after another.
    ShowRows(index, true);
}

void CVarionConfigDlg::OnRemoveAll()
{
    const MsgResult answer = m_prompt.MessageBox(
        tr("Remove all address definitions?"), QString(), MsgButtons::YesNo, MsgIcon::Question);
    if (answer == MsgResult::No)
        return;
    m_rows.Clear();
    // The edits are cleared if a row was selected; otherwise typed values stay.
    ShowRows(-1, false);
}

void CVarionConfigDlg::OnSendOptions()
{
    (void)SendVarionOptions(m_host, Options());
}

void CVarionConfigDlg::OnSendPhysicalAddress()
{
    (void)SendVarionPhysicalAddress(m_host,
        PhysicalAddressFromParts(
            ReadEditInt(m_physical[0]), ReadEditInt(m_physical[1]), ReadEditInt(m_physical[2])));
}

// Sends m_rows and not the edits, so an address that was typed but not added is left out.
void CVarionConfigDlg::OnSendAddressTable()
{
    (void)SendVarionAddressTable(m_host, m_rows.Rows());
}

// Shared by save, load and import. An empty result covers both cancelling and an empty choice, and
// the callers then leave everything as it was.
QString CVarionConfigDlg::ChooseFile(const FileRequest& request)
{
    QFileDialog dialog(this, request.title, request.directory, request.filter);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // Appended by the dialog when the typed name has no extension.
    dialog.setDefaultSuffix(request.defaultSuffix);
    // Qt's own dialog matches the filter patterns without regard to case, so "*.TXT" also
    // shows files ending in ".txt" (native dialogs may not).
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}

void CVarionConfigDlg::SaveAddressTextFile()
{
    // With no rows the dialog does not even open, so an existing file cannot be replaced by an
    // empty one.
    if (m_rows.Empty())
        return;
    // With settings in conf/site.ini the dialog starts in conf and proposes site.txt.
    const AddressFileStart start
        = AddressTextSaveStart(m_host.SettingsFilePath(), ProgramDirectory());
    FileRequest request;
    request.save = true;
    request.title = tr("Save Varion addresses");
    request.filter = tr("Varion-Textfile (*.txt)") + QStringLiteral(";;") + tr("All Files (*)");
    request.directory = QString::fromLocal8Bit(start.directory);
    request.fileName = QString::fromLocal8Bit(start.fileName);
    request.defaultSuffix = QStringLiteral("TXT");
    const QString path = ChooseFile(request);
    if (path.isEmpty())
        return;
    // A file that cannot be created is not reported.
    (void)WriteAddressTextFile(ToLocal(path), m_rows);
}

void CVarionConfigDlg::LoadAddressTextFile()
{
    FileRequest request;
    request.title = tr("Load Varion addresses");
    request.filter = tr("Varion-Text files (*.TXT)") + QStringLiteral(";;") + tr("All Files (*)");
    request.directory = QString::fromLocal8Bit(ProgramDirectory());
    request.defaultSuffix = QStringLiteral("TXT");
    const QString path = ChooseFile(request);
    if (path.isEmpty())
        return;
    // The qualifier is needed: inside the class the plain name finds this member function. On
    // failure the rows are unchanged, so the view still matches them and needs no rebuild.
    if (!ombrel::LoadAddressTextFile(ToLocal(path), m_rows))
        return;
    ShowRows(-1, false);
}

void CVarionConfigDlg::ImportGaFile()
{
    FileRequest request;
    request.title = tr("Import group addresses from a project tool export");
    request.filter = tr("GA files (*.GA)") + QStringLiteral(";;") + tr("All Files (*)");
    request.directory = QString::fromLocal8Bit(ProgramDirectory());
    request.defaultSuffix = QStringLiteral("TXT");
    const QString path = ChooseFile(request);
    if (path.isEmpty())
        return;
    // A foreign file leaves the list empty; nothing is reported.
    (void)ombrel::ImportGaFile(ToLocal(path), m_rows);
    // Rebuilding is right for every outcome, whether rows were imported, left empty or left
    // unchanged. The selection is dropped in each case.
    ShowRows(-1, false);
}

} // namespace ombrel
