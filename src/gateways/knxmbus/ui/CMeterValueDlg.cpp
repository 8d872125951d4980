#include "CMeterValueDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "gateways/knxmbus/KnxMbusTexts.h"

namespace ombrel::knxmbus {

namespace {

// The parent owns the combo box and deletes it; the object name lets findChild() locate it.
QComboBox* List(QWidget* parent, const char* name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

int SelectedData(const QComboBox* c)
{
    // With nothing selected, currentData() is an invalid variant and toInt() would give 0, the
    // same as the first item, so -1 is returned explicitly.
    return c->currentIndex() < 0 ? -1 : c->currentData().toInt();
}

} // namespace

CMeterValueDlg::CMeterValueDlg(
    CKnxMbusGateway& gateway, ValueRecord& record, int editingRow, QWidget* parent)
    : QDialog(parent)
    , m_gateway(gateway)
    , m_record(record)
    , m_editingRow(editingRow)
{
    setWindowTitle(tr("M-Bus metered value..."));
    m_description = new QLineEdit(this);
    m_description->setObjectName(QStringLiteral("description"));
    m_description->setMaxLength(30);
    m_dataIndex = new QLineEdit(this);
    m_dataIndex->setObjectName(QStringLiteral("dataIndex"));
    m_dataIndex->setMaxLength(3);
    m_format = List(this, "format");
    m_ga = new QLineEdit(this);
    m_ga->setObjectName(QStringLiteral("ga"));
    m_sendAfter = new QCheckBox(tr("Send after readout"), this);
    m_sendAfter->setObjectName(QStringLiteral("sendAfter"));
    m_sendOnChange = new QCheckBox(tr("Send on value change"), this);
    m_sendOnChange->setObjectName(QStringLiteral("sendOnChange"));
    m_scaling = new QCheckBox(tr("Scaling:"), this);
    m_scaling->setObjectName(QStringLiteral("scaling"));
    m_scalingList = List(this, "scalingList");
    m_formatOptions = new QCheckBox(tr("Format options:"), this);
    m_formatOptions->setObjectName(QStringLiteral("formatOptions"));
    m_formatOptionList = List(this, "formatOptionList");

    // Every item carries its position as data; for the formats that is the format code.
    for (int i = 0; i < kDataFormatCount; ++i)
        m_format->addItem(DataFormatName(i), i);
    for (int i = 0; i < kScalingItemCount; ++i)
        m_scalingList->addItem(ScalingItemText(i), i);
    for (int i = 0; i < 2; ++i)
        m_formatOptionList->addItem(FormatOptionText(i), i);

    auto* form = new QFormLayout;
    form->addRow(tr("Description:"), m_description);
    form->addRow(tr("M-Bus data index:"), m_dataIndex);
    form->addRow(tr("KNX data format:"), m_format);
    form->addRow(tr("KNX groupaddress:"), m_ga);
    form->addRow(m_sendAfter);
    form->addRow(m_sendOnChange);
    form->addRow(m_scaling, m_scalingList);
    form->addRow(m_formatOptions, m_formatOptionList);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CMeterValueDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CMeterValueDlg::reject);
    auto* top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addWidget(buttons);

    const ValueFields f = ValueFieldsFromRecord(record);
    m_description->setText(FromCp1252(f.description));
    m_dataIndex->setText(FromCp1252(f.dataIndex));
    m_ga->setText(FromCp1252(f.ga));
    m_sendAfter->setChecked(f.sendAfterReadout);
    m_sendOnChange->setChecked(f.sendOnChange);
    m_scaling->setChecked(f.scalingChecked);
    m_scalingList->setEnabled(f.scalingChecked);
    m_scalingList->setCurrentIndex(f.scalingItem);
    m_formatOptions->setEnabled(f.formatOptionsEnabled);
    m_formatOptions->setChecked(f.formatOptionsChecked);
    m_formatOptionList->setEnabled(f.formatOptionsChecked);
    m_formatOptionList->setCurrentIndex(f.formatOptionItem);
    m_format->setCurrentIndex(f.formatItem);

    connect(m_scaling, &QCheckBox::clicked, this, &CMeterValueDlg::OnScalingClicked);
    connect(m_formatOptions, &QCheckBox::clicked, this, &CMeterValueDlg::OnFormatOptionsClicked);
    connect(m_format, &QComboBox::currentIndexChanged, this, &CMeterValueDlg::OnFormatChanged);
    // The window frame shows the title whole: room for it beside the frame's icon and buttons.
    layout()->addItem(new QSpacerItem(fontMetrics().horizontalAdvance(windowTitle()) + 160, 0,
        QSizePolicy::Minimum, QSizePolicy::Fixed));
}

// Unchecking drops the selection, so Fields() then reports scalingItem -1. With item 2 chosen,
// unchecking and checking again leaves the list enabled but empty; the 2 is not restored.
void CMeterValueDlg::OnScalingClicked(bool checked)
{
    if (!checked)
        m_scalingList->setCurrentIndex(-1);
    m_scalingList->setEnabled(checked);
}

void CMeterValueDlg::OnFormatOptionsClicked(bool checked)
{
    if (!checked)
        m_formatOptionList->setCurrentIndex(-1);
    m_formatOptionList->setEnabled(checked);
}

void CMeterValueDlg::OnFormatChanged(int index)
{
    // The index is -1 when no format is selected, which counts as not text.
    const bool text = index >= 0 && m_format->itemData(index).toInt() == kTextFormat;
    m_formatOptions->setEnabled(text);
    // Leaving the text format clears everything OnFormatOptionsClicked would clear, because
    // setChecked() does not trigger that handler. Changing to the text format only enables the
    // check box; the list stays disabled until the user ticks it.
    if (!text) {
        m_formatOptions->setChecked(false);
        m_formatOptionList->setCurrentIndex(-1);
        m_formatOptionList->setEnabled(false);
    }
}

ValueFields CMeterValueDlg::Fields() const
{
    ValueFields f;
    f.description = ToCp1252(m_description->text());
    f.dataIndex = ToCp1252(m_dataIndex->text());
    f.formatItem = SelectedData(m_format);
    f.ga = ToCp1252(m_ga->text());
    f.sendAfterReadout = m_sendAfter->isChecked();
    f.sendOnChange = m_sendOnChange->isChecked();
    f.scalingChecked = m_scaling->isChecked();
    f.scalingItem = SelectedData(m_scalingList);
    f.formatOptionsEnabled = m_formatOptions->isEnabled();
    f.formatOptionsChecked = m_formatOptions->isChecked();
    f.formatOptionItem = SelectedData(m_formatOptionList);
    return f;
}

void CMeterValueDlg::accept()
{
    // When AcceptValue() returns false the dialog stays open with the input intact. Cancel goes to
    // reject() and never gets here.
    if (m_gateway.AcceptValue(Fields(), m_record, m_editingRow))
        QDialog::accept();
}

} // namespace ombrel::knxmbus
