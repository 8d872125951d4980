#include "CMeterDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "gateways/knxmbus/KnxMbusTexts.h"

namespace ombrel::knxmbus {

namespace {

// A maxLength of 0 keeps Qt's own default limit.
QLineEdit* Edit(QWidget* parent, const char* name, int maxLength = 0)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

// An empty field also passes. The validator belongs to the edit and is deleted with it.
void DigitsOnly(QLineEdit* e)
{
    e->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
}

} // namespace

CMeterDlg::CMeterDlg(CKnxMbusGateway& gateway, MeterRecord& record, int editingRow, QWidget* parent)
    : QDialog(parent)
    , m_gateway(gateway)
    , m_record(record)
    , m_editingRow(editingRow)
{
    setWindowTitle(tr("M-Bus meter..."));
    m_description = Edit(this, "description", 30);
    m_address = Edit(this, "address", 8);
    m_primary = new QCheckBox(tr("Primary address"), this);
    m_primary->setObjectName(QStringLiteral("primary"));
    m_okGa = Edit(this, "okGa");
    m_statusGa = Edit(this, "statusGa");
    m_readoutGa = Edit(this, "readoutGa");
    m_poll = Edit(this, "pollInterval");
    m_pause = Edit(this, "mbusPause");
    DigitsOnly(m_pause);
    m_timeout = Edit(this, "extendedTimeout");
    DigitsOnly(m_timeout);
    m_sndNke = new QCheckBox(tr("Meter needs additional SND_NKE"), this);
    m_sndNke->setObjectName(QStringLiteral("sndNke"));

    auto* grid = new QGridLayout;
    int row = 0;
    auto addRow = [&](const QString& label, QWidget* field, const QString& unit = {}) {
        auto* l = new QLabel(label, this);
        grid->addWidget(l, row, 0);
        grid->addWidget(field, row, 1);
        QLabel* u = nullptr;
        if (!unit.isEmpty()) {
            u = new QLabel(unit, this);
            grid->addWidget(u, row, 2);
        }
        ++row;
        return std::pair { l, u };
    };
    addRow(tr("Description:"), m_description);
    addRow(tr("M-Bus address:"), m_address);
    grid->addWidget(m_primary, row++, 1);
    addRow(tr("Meter OK GA:"), m_okGa);
    addRow(tr("Meter status GA:"), m_statusGa);
    addRow(tr("Readout count GA:"), m_readoutGa);
    addRow(tr("Poll interval:"), m_poll, tr("[min]"));
    const auto [pauseLabel, pauseUnit] = addRow(tr("M-Bus pause:"), m_pause, tr("[sec]"));
    const auto [timeoutLabel, timeoutUnit] = addRow(tr("Extended timeout"), m_timeout, tr("[sec]"));
    grid->addWidget(m_sndNke, row++, 1);
    m_advancedWidgets
        = { m_pause, m_timeout, m_sndNke, pauseLabel, pauseUnit, timeoutLabel, timeoutUnit };

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_advanced = buttons->addButton(tr("Advanced..."), QDialogButtonBox::ActionRole);
    m_advanced->setObjectName(QStringLiteral("advanced"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CMeterDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CMeterDlg::reject);
    connect(m_advanced, &QPushButton::clicked, this, &CMeterDlg::ToggleAdvanced);
    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addWidget(buttons);

    const MeterFields f = MeterFieldsFromRecord(record);
    m_description->setText(FromCp1252(f.description));
    m_address->setText(FromCp1252(f.address));
    m_primary->setChecked(f.primary);
    m_okGa->setText(FromCp1252(f.okGa));
    m_statusGa->setText(FromCp1252(f.statusGa));
    m_readoutGa->setText(FromCp1252(f.readoutGa));
    m_poll->setText(FromCp1252(f.pollInterval));
    m_pause->setText(FromCp1252(f.mbusPause));
    m_timeout->setText(FromCp1252(f.extendedTimeout));
    m_sndNke->setChecked(f.sndNke);
    ShowAdvanced(f.ShowAdvanced());
    // The window frame shows the title whole: room for it beside the frame's icon and buttons.
    layout()->addItem(new QSpacerItem(fontMetrics().horizontalAdvance(windowTitle()) + 160, 0,
        QSizePolicy::Minimum, QSizePolicy::Fixed));
}

// The state is kept in a flag because isVisible reports false for children of a dialog that is not
// yet shown, as during construction.
void CMeterDlg::ShowAdvanced(bool show)
{
    m_advancedShown = show;
    for (QWidget* w : m_advancedWidgets)
        w->setVisible(show);
}

void CMeterDlg::ToggleAdvanced()
{
    ShowAdvanced(!m_advancedShown);
}

// Hidden advanced fields are read as well, so folding them away loses no input.
MeterFields CMeterDlg::Fields() const
{
    MeterFields f;
    f.description = ToCp1252(m_description->text());
    f.address = ToCp1252(m_address->text());
    f.primary = m_primary->isChecked();
    f.okGa = ToCp1252(m_okGa->text());
    f.statusGa = ToCp1252(m_statusGa->text());
    f.readoutGa = ToCp1252(m_readoutGa->text());
    f.pollInterval = ToCp1252(m_poll->text());
    f.mbusPause = ToCp1252(m_pause->text());
    f.extendedTimeout = ToCp1252(m_timeout->text());
    f.sndNke = m_sndNke->isChecked();
    return f;
}

// On a refusal the dialog stays open with the typed texts intact. The editing row lets the gateway
// tell a changed meter from a new one.
void CMeterDlg::accept()
{
    if (m_gateway.AcceptMeter(Fields(), m_record, m_editingRow))
        QDialog::accept();
}

} // namespace ombrel::knxmbus
