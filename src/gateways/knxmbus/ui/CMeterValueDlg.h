/*
 * Declares a dialog that shows one value record in its widgets and, on OK, passes their contents
 * as ValueFields to the gateway.
 */
#pragma once

#include <QDialog>

#include "gateways/knxmbus/CKnxMbusGateway.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace ombrel::knxmbus {

/// "M-Bus metered value...": edits one value record; OK runs the value record check.
class CMeterValueDlg : public QDialog {
    Q_OBJECT
public:
    CMeterValueDlg(
        CKnxMbusGateway& gateway, ValueRecord& record, int editingRow, QWidget* parent = nullptr);

    [[nodiscard]] ValueFields Fields() const;

public slots:
    void accept() override;

private:
    void OnScalingClicked(bool checked);
    void OnFormatOptionsClicked(bool checked);
    void OnFormatChanged(int index);

    // The gateway and the record are held by reference, so both must outlive the dialog.
    CKnxMbusGateway& m_gateway;
    ValueRecord& m_record;
    int m_editingRow;
    // The widgets are children of the dialog, which deletes them; these pointers do not own them.
    QLineEdit* m_description;
    QLineEdit* m_dataIndex;
    QComboBox* m_format;
    QLineEdit* m_ga;
    QCheckBox* m_sendAfter;
    QCheckBox* m_sendOnChange;
    QCheckBox* m_scaling;
    QComboBox* m_scalingList;
    QCheckBox* m_formatOptions;
    QComboBox* m_formatOptionList;
};

} // namespace ombrel::knxmbus
