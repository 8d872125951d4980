/*
 * Builds and runs the Qt window in which a gateway's meters and values are edited, while the
 * configuration and its rules stay in m_gateway. The entry slots ask m_gateway whether the action
 * is allowed, let a sub-dialog fill a separate record, hand that record back and refill the list.
 * In the other direction m_gateway works on the header fields, counters, list and timer through
 * the callbacks implemented here. List items stand in the same order as the configuration rows, so
 * a selected index is also a row index. A transfer or read-out advances by timer ticks and
 * received text, both passed on to the protocol object.
 */
#include "CKnxMbusGatewayDlg.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "CMeterDlg.h"
#include "CMeterValueDlg.h"
#include "gateways/knxmbus/KnxMbusTexts.h"

namespace ombrel::knxmbus {

namespace {

// Minimum widths in pixels, one per list column; FitColumns widens a column beyond them but does
// not go below. They add up to 588.
constexpr int kColumnWidths[7] = { 40, 90, 123, 103, 90, 92, 50 };

QPushButton* Button(QWidget* parent, const QString& text, const char* name)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // Push buttons in a QDialog are auto-default unless told otherwise, so Enter in a header field
    // would click one of them.
    b->setAutoDefault(false);
    return b;
}

QLineEdit* Edit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

QString FileFilter()
{
    // A free function has no tr() of its own; calling the dialog's puts the text in that class's
    // translation context.
    return CKnxMbusGatewayDlg::tr("KNX M-Bus GW Files (*.KMG);;All Files (*)");
}

} // namespace

CKnxMbusGatewayDlg::CKnxMbusGatewayDlg(IKnxMbusHost& host, QWidget* parent)
    : QDialog(parent)
    , m_gateway(host, *this)
{
    setWindowTitle(tr("KNX M-Bus Gateway configuration"));
    m_physical = Edit(this, "physicalAddress");
    m_alive = Edit(this, "aliveGa");
    m_mbusOk = Edit(this, "mbusOkGa");
    m_interval = Edit(this, "sendInterval");
    // Limits typing to digits and also accepts an empty field. It sets no upper bound, and
    // setText() from the program bypasses it.
    m_interval->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_interval));
    m_autoAck = new QCheckBox(tr("Auto ACK"), this);
    m_autoAck->setObjectName(QStringLiteral("autoAck"));
    // Focus-out events of these four fields reach eventFilter(). HeaderFocusOut() relies on the
    // set: whatever is not one of the first three is taken to be the interval.
    for (QLineEdit* e : { m_physical, m_alive, m_mbusOk, m_interval })
        e->installEventFilter(this);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("list"));
    m_list->setColumnCount(7);
    m_list->setHeaderLabels(ColumnHeaders());
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->header()->setSectionsClickable(false);
    m_list->header()->setSectionsMovable(false);
    // Needs the header labels set above, and must run before the column widths are summed for the
    // window size below.
    FitColumns();

    m_newMeter = Button(this, tr("New meter..."), "newMeter");
    m_deleteMeter = Button(this, tr("Delete meter"), "deleteMeter");
    m_changeMeter = Button(this, tr("Change meter"), "changeMeter");
    m_newValue = Button(this, tr("New value..."), "newValue");
    m_deleteValue = Button(this, tr("Delete value"), "deleteValue");
    m_changeValue = Button(this, tr("Change value"), "changeValue");
    m_load = Button(this, tr("Load from file..."), "load");
    m_save = Button(this, tr("Save to file..."), "save");
    m_read = Button(this, tr("Read from GW"), "read");
    m_transfer = Button(this, tr("Transfer to GW"), "transfer");
    m_close = Button(this, tr("Close"), "close");
    m_meterCounter = new QLabel(QStringLiteral("0 / 25"), this);
    m_meterCounter->setObjectName(QStringLiteral("meterCounter"));
    m_valueCounter = new QLabel(QStringLiteral("0 / 200"), this);
    m_valueCounter->setObjectName(QStringLiteral("valueCounter"));

    auto* header = new QGridLayout;
    header->addWidget(new QLabel(tr("Physical address:"), this), 0, 0);
    header->addWidget(m_physical, 0, 1);
    header->addWidget(new QLabel(tr("Alive GA:"), this), 0, 2);
    header->addWidget(m_alive, 0, 3);
    header->addWidget(new QLabel(tr("M-Bus OK GA:"), this), 0, 4);
    header->addWidget(m_mbusOk, 0, 5);
    header->addWidget(new QLabel(tr("Send interval:"), this), 1, 0);
    header->addWidget(m_interval, 1, 1);
    header->addWidget(new QLabel(tr("[min]"), this), 1, 2);
    header->addWidget(m_autoAck, 1, 3);

    auto* entries = new QHBoxLayout;
    for (QPushButton* b :
        { m_newMeter, m_deleteMeter, m_changeMeter, m_newValue, m_deleteValue, m_changeValue })
        entries->addWidget(b);
    auto* usage = new QHBoxLayout;
    usage->addWidget(new QLabel(tr("KNX M-Bus Gateway usage:"), this));
    usage->addWidget(new QLabel(tr("M-Bus meters:"), this));
    usage->addWidget(m_meterCounter);
    usage->addWidget(new QLabel(tr("M-Bus values:"), this));
    usage->addWidget(m_valueCounter);
    usage->addStretch();
    auto* actions = new QHBoxLayout;
    for (QPushButton* b : { m_load, m_save, m_read, m_transfer })
        actions->addWidget(b);
    actions->addStretch();
    actions->addWidget(m_close);
    auto* top = new QVBoxLayout(this);
    top->addLayout(header);
    top->addWidget(m_list, 1);
    top->addLayout(entries);
    top->addLayout(usage);
    top->addLayout(actions);
    // Wide enough for every column and for the title in the window's frame.
    int columns = 0;
    for (int c = 0; c < 7; ++c)
        columns += m_list->columnWidth(c);
    // With all columns at their minimum this compares 640 with 588 + 40 = 628, so 640 wins until a
    // wider column or a long title exceeds it.
    resize(std::max({ 640, columns + 40, TitleWidth() }), 480);

    connect(m_newMeter, &QPushButton::clicked, this, &CKnxMbusGatewayDlg::OnNewMeter);
    connect(m_deleteMeter, &QPushButton::clicked, this, &CKnxMbusGatewayDlg::OnDeleteMeter);
    connect(m_changeMeter, &QPushButton::clicked, this, &CKnxMbusGatewayDlg::OnChangeMeter);
    connect(m_newValue, &QPushButton::clicked, this, &CKnxMbusGatewayDlg::OnNewValue);
    connect(m_deleteValue, &QPushButton::clicked, this, &CKnxMbusGatewayDlg::OnDeleteValue);
    connect(m_changeValue, &QPushButton::clicked, this, &CKnxMbusGatewayDlg::OnChangeValue);
    connect(m_load, &QPushButton::clicked, this, &CKnxMbusGatewayDlg::OnLoad);
    connect(m_save, &QPushButton::clicked, this, &CKnxMbusGatewayDlg::OnSave);
    connect(m_read, &QPushButton::clicked, this, &CKnxMbusGatewayDlg::OnRead);
    connect(m_transfer, &QPushButton::clicked, this, &CKnxMbusGatewayDlg::OnTransfer);
    connect(m_close, &QPushButton::clicked, this, &CKnxMbusGatewayDlg::reject);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &CKnxMbusGatewayDlg::RefreshButtons);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &CKnxMbusGatewayDlg::OnDoubleClick);

    m_timer.setInterval(kTransferTimerPeriodMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { m_gateway.Protocol().OnTimerTick(); });

    // Without a running terminal there is no channel: the device buttons stay off until the
    // dialog is opened again.
    const bool online = host.IsTerminalRunning();
    // RefreshButtons() does not touch these two buttons, so the state set here survives later
    // selection changes.
    m_read->setEnabled(online);
    m_transfer->setEnabled(online);
    // Comes after all widgets have been created, because the callbacks of this class dereference
    // them.
    m_gateway.Reset();
    RefreshButtons();
}

CKnxMbusGatewayDlg::~CKnxMbusGatewayDlg() = default;

void CKnxMbusGatewayDlg::ProcessGatewayText(const char* data, std::size_t length)
{
    m_gateway.Protocol().ProcessGatewayText(data, length);
}

// The order of the initializers must match the members of HeaderFieldTexts. Exchanging two of the
// texts would still compile and put them into the wrong settings.
HeaderFieldTexts CKnxMbusGatewayDlg::HeaderFields() const
{
    return { ToCp1252(m_physical->text()), ToCp1252(m_alive->text()), ToCp1252(m_mbusOk->text()),
        ToCp1252(m_interval->text()), m_autoAck->isChecked() };
}

// Setting the texts from the program causes no focus-out event, so the field checks do not run on
// them.
void CKnxMbusGatewayDlg::SetHeaderFields(const HeaderFieldTexts& f)
{
    m_physical->setText(FromCp1252(f.physical));
    m_alive->setText(FromCp1252(f.alive));
    m_mbusOk->setText(FromCp1252(f.mbusOk));
    m_interval->setText(FromCp1252(f.interval));
    m_autoAck->setChecked(f.autoAck);
}

// Selects nothing, since an index from the earlier rows may now belong to a different entry.
void CKnxMbusGatewayDlg::RowsReplaced()
{
    RefillList(-1);
}

void CKnxMbusGatewayDlg::CountersChanged(int meters, int values)
{
    m_meterCounter->setText(QStringLiteral("%1 / %2").arg(meters).arg(kMaxMeters));
    m_valueCounter->setText(QStringLiteral("%1 / %2").arg(values).arg(kMaxValues));
}

// The sequence owner interface defines 0 as a failed start, so the fixed non-zero id reports
// success. Starting a QTimer that already runs restarts its interval.
int CKnxMbusGatewayDlg::StartTimer()
{
    m_timer.start();
    return TRANSFER_TIMER_ID;
}

// The id can be ignored because the dialog has a single timer.
void CKnxMbusGatewayDlg::StopTimer(int)
{
    m_timer.stop();
}

// Returns -1 without a selection. The top-level index equals the index in Config().rows because
// RefillList() adds one flat item per row, in order; sorting or nesting the items would break
// every caller.
int CKnxMbusGatewayDlg::SelectedRow() const
{
    const auto items = m_list->selectedItems();
    return items.isEmpty() ? -1 : m_list->indexOfTopLevelItem(items.front());
}

// An index without an item, such as -1, only clears the selection.
void CKnxMbusGatewayDlg::SelectRow(int row)
{
    m_list->clearSelection();
    if (QTreeWidgetItem* item = m_list->topLevelItem(row)) {
        item->setSelected(true);
        m_list->setCurrentItem(item);
        m_list->scrollToItem(item);
    }
    // Needed besides the selection signal: on a freshly refilled list there is nothing to
    // deselect, so for row -1 no signal would come and the buttons would keep their earlier state.
    RefreshButtons();
}

void CKnxMbusGatewayDlg::RefillList(int selectRow)
{
    m_list->clear();
    for (const auto& row : m_gateway.Config().rows)
        m_list->addTopLevelItem(new QTreeWidgetItem(RowColumns(row)));
    FitColumns();
    SelectRow(selectRow);
}

void CKnxMbusGatewayDlg::FitColumns()
{
    // The customary widths, widened where a header or a value ("16 Bit KNX Float", a German
    // header) needs more, so no text is cut.
    for (int c = 0; c < 7; ++c) {
        // The content width is measured anew each time, so a column can shrink again once a long
        // text has gone. For the second column, contents of 110 give 110, while contents of 60
        // give its minimum of 90.
        m_list->resizeColumnToContents(c); // the header's and the values' widths
        m_list->setColumnWidth(c, std::max(kColumnWidths[c], m_list->columnWidth(c)));
    }
}

int CKnxMbusGatewayDlg::TitleWidth() const
{
    // An estimate: it measures with the dialog's font and adds 160 pixels for what the window
    // frame places beside the title. Only the constructor uses it, so a later caption does not
    // resize the window.
    return fontMetrics().horizontalAdvance(windowTitle()) + 160;
}

// Passes -1 on when nothing is selected. New meter, the file buttons and the device buttons are
// not managed here.
void CKnxMbusGatewayDlg::RefreshButtons()
{
    const EntryButtons b = m_gateway.ButtonStates(SelectedRow());
    m_deleteMeter->setEnabled(b.deleteMeter);
    m_changeMeter->setEnabled(b.changeMeter);
    m_newValue->setEnabled(b.newValue);
    m_deleteValue->setEnabled(b.deleteValue);
    m_changeValue->setEnabled(b.changeValue);
}

// The sub-dialog works on `record` directly, so callers pass a local record and drop it when this
// returns false. `editingRow` is the row being changed, or -1 for a new entry.
bool CKnxMbusGatewayDlg::RunMeterDialog(MeterRecord& record, int editingRow)
{
    CMeterDlg dlg(m_gateway, record, editingRow, this);
    return dlg.exec() == QDialog::Accepted;
}

bool CKnxMbusGatewayDlg::RunValueDialog(ValueRecord& record, int editingRow)
{
    CMeterValueDlg dlg(m_gateway, record, editingRow, this);
    return dlg.exec() == QDialog::Accepted;
}

void CKnxMbusGatewayDlg::OnNewMeter()
{
    if (!m_gateway.CanAddMeter())
        return;
    MeterRecord record;
    if (!RunMeterDialog(record, -1))
        return;
    const int row = m_gateway.AddMeter(record);
    // A negative row means nothing was added. SelectedRow() is evaluated before RefillList()
    // clears the list, so the earlier selection is restored.
    RefillList(row >= 0 ? row : SelectedRow());
}

void CKnxMbusGatewayDlg::OnChangeMeter()
{
    const int row = SelectedRow();
    // The test for -1 must come first: cast to size_t it would become a huge index. CanEdit()
    // comes last, so it is asked only for a row that fits.
    if (row < 0 || !m_gateway.Config().rows[static_cast<std::size_t>(row)].isMeter
        || !m_gateway.CanEdit())
        return;
    // Editing a copy leaves the configuration unchanged when the dialog is cancelled.
    MeterRecord copy = m_gateway.Config().rows[static_cast<std::size_t>(row)].meter;
    if (!RunMeterDialog(copy, row))
        return;
    m_gateway.ChangeMeter(row, copy);
    RefillList(row);
}

// The selection is passed on even when it is -1. On false the list and its selection stay as they
// are.
void CKnxMbusGatewayDlg::OnDeleteMeter()
{
    if (m_gateway.DeleteMeter(SelectedRow()))
        RefillList(-1);
}

// A selection is required because a value belongs to the nearest meter above it; the selected row
// may be that meter or one of its values.
void CKnxMbusGatewayDlg::OnNewValue()
{
    const int selected = SelectedRow();
    if (selected < 0 || !m_gateway.CanAddValue())
        return;
    ValueRecord record;
    if (!RunValueDialog(record, -1))
        return;
    const int row = m_gateway.AddValue(selected, record);
    RefillList(row >= 0 ? row : selected);
}

void CKnxMbusGatewayDlg::OnChangeValue()
{
    const int row = SelectedRow();
    // The mirror of the test in OnChangeMeter(): here a meter row ends the action.
    if (row < 0 || m_gateway.Config().rows[static_cast<std::size_t>(row)].isMeter
        || !m_gateway.CanEdit())
        return;
    ValueRecord copy = m_gateway.Config().rows[static_cast<std::size_t>(row)].value;
    if (!RunValueDialog(copy, row))
        return;
    m_gateway.ChangeValue(row, copy);
    RefillList(row);
}

void CKnxMbusGatewayDlg::OnDeleteValue()
{
    if (m_gateway.DeleteValue(SelectedRow()))
        RefillList(-1);
}

// The button states decide which editor opens, so they are first brought up to date with the
// current selection.
void CKnxMbusGatewayDlg::OnDoubleClick()
{
    RefreshButtons();
    if (m_changeMeter->isEnabled())
        OnChangeMeter();
    else if (m_changeValue->isEnabled())
        OnChangeValue();
}

QString CKnxMbusGatewayDlg::AskSaveFileName()
{
    QFileDialog dlg(this, StringText(kMsgSaveTitle), QString(), FileFilter());
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    // Completes a name typed without an extension: "plant" becomes "plant.KMG".
    dlg.setDefaultSuffix(QStringLiteral("KMG"));
    dlg.selectFile(QStringLiteral("*.KMG"));
    // An empty string stands for a cancelled dialog; OnSave() then stops without touching the
    // caption or a file.
    return dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty()
        ? dlg.selectedFiles().front()
        : QString();
}

QString CKnxMbusGatewayDlg::AskOpenFileName()
{
    QFileDialog dlg(this, StringText(kMsgLoadTitle), QString(), FileFilter());
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setDefaultSuffix(QStringLiteral("KMG"));
    return dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty()
        ? dlg.selectedFiles().front()
        : QString();
}

void CKnxMbusGatewayDlg::SetCaptionFile(const QString& path)
{
    // Shows the file name without its directory: "/data/plant.KMG" gives "<plant.KMG>".
    setWindowTitle(tr("KNX M-Bus Gateway <%1>").arg(QFileInfo(path).fileName()));
}

void CKnxMbusGatewayDlg::OnSave()
{
    // Runs before the file dialog, so a refusal comes before the user has to choose a name.
    if (!m_gateway.PrepareSave())
        return;
    const QString path = AskSaveFileName();
    if (path.isEmpty())
        return;
    SetCaptionFile(path);
    m_gateway.SaveTo(path.toStdString());
}

void CKnxMbusGatewayDlg::OnLoad()
{
    // Loading replaces the configuration, so it needs the same permission as changing an entry.
    if (!m_gateway.CanEdit())
        return;
    const QString path = AskOpenFileName();
    if (path.isEmpty())
        return;
    SetCaptionFile(path);
    m_gateway.LoadFrom(path.toStdString());
}

void CKnxMbusGatewayDlg::OnTransfer()
{
    // Only starts the sequence; its steps follow later from timer ticks and from the answers
    // arriving in ProcessGatewayText().
    m_gateway.Protocol().StartTransfer();
}

void CKnxMbusGatewayDlg::OnRead()
{
    m_gateway.Protocol().StartReadout();
}

// The Close button and the Escape key both arrive here, so neither gets past CanClose().
void CKnxMbusGatewayDlg::reject()
{
    if (m_gateway.CanClose())
        QDialog::reject();
}

// A close event counts as accepted by default, so a refusal must ignore it explicitly to keep the
// window open.
void CKnxMbusGatewayDlg::closeEvent(QCloseEvent* event)
{
    if (m_gateway.CanClose())
        QDialog::closeEvent(event);
    else
        event->ignore();
}

void CKnxMbusGatewayDlg::HeaderFocusOut(QLineEdit* edit)
{
    std::string text = ToCp1252(edit->text());
    if (edit == m_physical)
        m_gateway.PhysicalAddressFocusOut(text);
    else if (edit == m_alive)
        m_gateway.HeaderGaFocusOut(text, true);
    else if (edit == m_mbusOk)
        m_gateway.HeaderGaFocusOut(text, false);
    else
        m_gateway.SendIntervalFocusOut(text);
    // The check receives the text by reference and may rewrite it, so the field is updated with
    // whatever it left there.
    edit->setText(FromCp1252(text));
}

bool CKnxMbusGatewayDlg::eventFilter(QObject* watched, QEvent* event)
{
    // A message box of the check takes the focus again; the guard keeps that from re-checking.
    if (event->type() == QEvent::FocusOut && !m_inFocusCheck) {
        if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
            // The check runs synchronously, including the event loop of a message box it opens.
            // Until it returns, focus-outs of the other header fields are skipped too.
            m_inFocusCheck = true;
            HeaderFocusOut(edit);
            m_inFocusCheck = false;
        }
    }
    // The event is passed on rather than consumed, so the line edit still does its own focus-out
    // handling.
    return QDialog::eventFilter(watched, event);
}

} // namespace ombrel::knxmbus
