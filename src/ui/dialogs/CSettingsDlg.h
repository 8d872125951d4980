#pragma once

#include <QDialog>

#include "SettingsDialogModel.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace ombrel {

class IUserPrompt;
class SettingsStore;
struct SettingsRecord;

/// "Port settings...": the connection set and the general display and send options.
///
/// What CMainFrame::OnPortSettings does with it:
/// - Command 32775 (Settings menu "Communication port / generic settings", toolbar button) opens
///   it modally; the command is enabled only while the terminal mode is stopped.
///       CSettingsDlg dialog(m_store, m_settings, m_fontSize, Prompt(), usbLister, this);
///       if (dialog.exec() == QDialog::Accepted) { m_fontSize = dialog.FontSize(); ...; }
///   The device lister adapts the USB channel's enumeration to UsbDeviceEntry (name, path).
/// - OK has written the values through SettingsStore::WriteActiveSettings (the file and the
///   frame's record); the frame then follows the record again (FollowSettings: display limit,
///   log file, hex row length, line break, status bar port pane, title). The font size takes
///   effect at the next start.
/// - Deleting a set writes the file at once, also when the dialog is cancelled afterwards.
class CSettingsDlg : public QDialog {
    Q_OBJECT
public:
    CSettingsDlg(SettingsStore& store, SettingsRecord& record, int fontSize, IUserPrompt& prompt,
        UsbDeviceLister usbDevices, QWidget* parent = nullptr, SerialPortLister serialPorts = {});
    ~CSettingsDlg() override;

    /// The font size OK stored (at least 1); the given size until then.
    int FontSize() const { return m_fontSize; }

    /// The values as the controls show them now.
    SettingsDialogValues ReadControls() const;

    void accept() override;

private slots:
    void OnSetSelected(int index);
    void OnDeleteSet();
    void UpdateControlVisibility();
    void RescanPorts();
    void UpdatePortNote();
    ConnectionRadio SelectedRadio() const;

private:
    void CreateControls();
    void ShowValues(const SettingsDialogValues& values);
    void FillConnectionControls(const ConnectionControls& c);
    void SetPortItems(const std::vector<std::string>& names, const std::vector<std::string>& notes);

    SettingsRecord& m_record;
    IUserPrompt& m_prompt;
    SettingsDialogModel m_model;
    int m_fontSize;
    std::int32_t m_portNumber = 1; ///< the shown set's port number, for a typed device path
    std::optional<LoadedValues> m_loaded; ///< what the controls were filled from

    QComboBox* m_setName = nullptr; // 1126
    QPushButton* m_deleteSet = nullptr; // 1129
    QComboBox* m_script = nullptr; // 1135
    QRadioButton* m_serial = nullptr; // 1038
    QRadioButton* m_network = nullptr; // 1039
    QRadioButton* m_usb = nullptr; // 1040
    QRadioButton* m_remoteSerial = nullptr;
    QLabel* m_comPortLabel = nullptr;
    QLabel* m_serverHint = nullptr;
    QButtonGroup* m_kind = nullptr;

    QWidget* m_serialGroup = nullptr;
    QComboBox* m_comPort = nullptr; // 1004
    QLabel* m_portNote = nullptr; // what the chosen port is (by-id name, USB product)
    QComboBox* m_baud = nullptr; // 1005, an editable list of the standard rates
    QLineEdit* m_dataBits = nullptr; // 1006
    QLineEdit* m_stopBits = nullptr; // 1007
    QComboBox* m_parity = nullptr; // 1008
    QComboBox* m_protocol = nullptr; // 1009
    QCheckBox* m_dtrOnOpen = nullptr;
    QCheckBox* m_rtsOnOpen = nullptr;
    QCheckBox* m_reconnect = nullptr;
    std::vector<SerialPortEntry> m_ports; ///< the port list as last shown

    QWidget* m_networkGroup = nullptr;
    QLineEdit* m_ipAddress = nullptr; // 1010
    QLineEdit* m_portNum = nullptr; // 1011
    QCheckBox* m_udp = nullptr; // 1053
    QCheckBox* m_multicast = nullptr; // 1130
    QLineEdit* m_ownAddress = nullptr; // 1131
    QLineEdit* m_mcAddress = nullptr; // 1134
    QLabel* m_ownAddressLabel = nullptr; // 1132
    QLabel* m_mcAddressLabel = nullptr; // 1133

    QWidget* m_usbGroup = nullptr;
    QComboBox* m_usbDevice = nullptr; // 1012
    QLabel* m_usbHint = nullptr; ///< what to check when no device is present

    QComboBox* m_charset = nullptr;
    QCheckBox* m_ansi = nullptr;

    QCheckBox* m_useLimit = nullptr; // 1034
    QLineEdit* m_limit = nullptr; // 1035
    QCheckBox* m_useLogging = nullptr; // 1036
    QLineEdit* m_logfile = nullptr; // 1037
    QLineEdit* m_lineBreakCnt = nullptr; // 1047
    QLineEdit* m_fontSizeEdit = nullptr; // 1127
    QComboBox* m_crlfMode = nullptr; // 1128
};

} // namespace ombrel
