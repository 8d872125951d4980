#pragma once

#include <QDialog>
#include <QTimer>

#include <cstddef>

#include "gateways/knxmbus/CKnxMbusGateway.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace ombrel::knxmbus {

/// "KNX M-Bus Gateway configuration": the header fields, the list of meters and values, files
/// and the device sequences. CMainFrame runs it modally for command 32836 (the KNX M-Bus gateway
/// tool); while it is open the session's receive pipeline passes received data to
/// ProcessGatewayText (see IKnxMbusHost).
class CKnxMbusGatewayDlg : public QDialog, private IKnxMbusGatewayView {
    Q_OBJECT
public:
    static constexpr int kCommandId = 32836;

    explicit CKnxMbusGatewayDlg(IKnxMbusHost& host, QWidget* parent = nullptr);
    ~CKnxMbusGatewayDlg() override;

    /// Received channel data, from the session's receive pipeline (before the display).
    void ProcessGatewayText(const char* data, std::size_t length);

    [[nodiscard]] CKnxMbusGateway& Gateway() { return m_gateway; }
    [[nodiscard]] int SelectedRow() const;
    void SelectRow(int row);

public slots:
    void OnNewMeter();
    void OnChangeMeter();
    void OnDeleteMeter();
    void OnNewValue();
    void OnChangeValue();
    void OnDeleteValue();
    void OnSave();
    void OnLoad();
    void OnTransfer();
    void OnRead();
    void reject() override;

protected:
    /// The modal entry dialogs and the file dialogs; tests replace the file dialogs.
    virtual bool RunMeterDialog(MeterRecord& record, int editingRow);
    virtual bool RunValueDialog(ValueRecord& record, int editingRow);
    virtual QString AskSaveFileName();
    virtual QString AskOpenFileName();

    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // IKnxMbusGatewayView
    HeaderFieldTexts HeaderFields() const override;
    void SetHeaderFields(const HeaderFieldTexts& fields) override;
    void RowsReplaced() override;
    void CountersChanged(int meters, int values) override;
    int StartTimer() override;
    void StopTimer(int id) override;

    void RefillList(int selectRow);
    void RefreshButtons();
    void FitColumns();
    /// What the window frame needs to show the title whole (icon and buttons beside it).
    int TitleWidth() const;
    void OnDoubleClick();
    void SetCaptionFile(const QString& path);
    void HeaderFocusOut(QLineEdit* edit);

    CKnxMbusGateway m_gateway;
    QTimer m_timer;
    bool m_inFocusCheck = false;
    QLineEdit* m_physical;
    QLineEdit* m_alive;
    QLineEdit* m_mbusOk;
    QLineEdit* m_interval;
    QCheckBox* m_autoAck;
    QTreeWidget* m_list;
    QPushButton* m_newMeter;
    QPushButton* m_deleteMeter;
    QPushButton* m_changeMeter;
    QPushButton* m_newValue;
    QPushButton* m_deleteValue;
    QPushButton* m_changeValue;
    QPushButton* m_load;
    QPushButton* m_save;
    QPushButton* m_read;
    QPushButton* m_transfer;
    QPushButton* m_close;
    QLabel* m_meterCounter;
    QLabel* m_valueCounter;
};

} // namespace ombrel::knxmbus
