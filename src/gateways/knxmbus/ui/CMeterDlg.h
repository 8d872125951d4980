#pragma once

#include <QDialog>

#include <vector>

#include "gateways/knxmbus/CKnxMbusGateway.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace ombrel::knxmbus {

/// "M-Bus meter...": edits one meter record; OK runs the meter record check.
class CMeterDlg : public QDialog {
    Q_OBJECT
public:
    /// `editingRow` is the list row of the meter being changed, -1 for a new meter.
    CMeterDlg(
        CKnxMbusGateway& gateway, MeterRecord& record, int editingRow, QWidget* parent = nullptr);

    [[nodiscard]] MeterFields Fields() const;
    [[nodiscard]] bool AdvancedShown() const { return m_advancedShown; }

public slots:
    void accept() override;
    void ToggleAdvanced();

private:
    void ShowAdvanced(bool show);

    CKnxMbusGateway& m_gateway;
    MeterRecord& m_record;
    int m_editingRow;
    bool m_advancedShown = false;
    QLineEdit* m_description;
    QLineEdit* m_address;
    QCheckBox* m_primary;
    QLineEdit* m_okGa;
    QLineEdit* m_statusGa;
    QLineEdit* m_readoutGa;
    QLineEdit* m_poll;
    QLineEdit* m_pause;
    QLineEdit* m_timeout;
    QCheckBox* m_sndNke;
    QPushButton* m_advanced;
    std::vector<QWidget*> m_advancedWidgets;
};

} // namespace ombrel::knxmbus
