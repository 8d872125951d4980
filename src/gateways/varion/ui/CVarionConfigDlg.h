#pragma once

#include <array>

#include <QDialog>
#include <QString>

#include "gateways/varion/VarionAddressEntry.h"
#include "gateways/varion/VarionAddressList.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace ombrel {

class IUserPrompt;
class IVarionHost;

/// The Varion gateway configuration dialog: options, physical address and group-address table,
/// their transfer to the gateway and the address files. Modal; it has no OK or Cancel button,
/// and every way of closing it stores its state in the settings file.
class CVarionConfigDlg : public QDialog {
    Q_OBJECT
public:
    CVarionConfigDlg(IVarionHost& host, IUserPrompt& prompt, QWidget* parent = nullptr);
    ~CVarionConfigDlg() override;

    const VarionAddressList& Rows() const { return m_rows; }

    /// Closing by any path (accept, reject, Escape, the close box) runs the save step first.
    void done(int result) override;

protected:
    /// What a file dialog asks for; tests override ChooseFile to answer without a window.
    struct FileRequest {
        bool save = false;
        QString title;
        QString filter;
        QString directory;
        QString fileName;
        QString defaultSuffix;
    };
    /// The chosen path, or an empty string when the user cancelled.
    virtual QString ChooseFile(const FileRequest& request);

    void keyPressEvent(QKeyEvent* event) override;

private:
    void FitColumns();
    void BuildControls();
    void LoadState();
    void SaveState();

    void OnAdd();
    void OnRemove();
    void OnRemoveAll();
    void OnSelectionChanged();
    void OnSendOptions();
    void OnSendPhysicalAddress();
    void OnSendAddressTable();
    void SaveAddressTextFile();
    void LoadAddressTextFile();
    void ImportGaFile();

    /// Rebuilds the list view from m_rows and selects `selectIndex` (-1: none). The edits follow
    /// the selection when it moved to another row, appeared or went away, or `rowChanged` says
    /// the selected row is a new one.
    void ShowRows(int selectIndex, bool rowChanged);
    int SelectedIndex() const;
    QString FormatColumnText(int format) const;
    static int ReadEditInt(const QLineEdit* edit);
    std::array<bool, kVarionOptionCount> Options() const;

    IVarionHost& m_host;
    IUserPrompt& m_prompt;
    VarionAddressList m_rows;
    bool m_saved = false;

    std::array<QCheckBox*, kVarionOptionCount> m_options {};
    std::array<QLineEdit*, 3> m_physical {};
    std::array<QLineEdit*, 3> m_group {};
    QComboBox* m_format = nullptr;
    QComboBox* m_receive = nullptr;
    QTreeWidget* m_list = nullptr;
    QPushButton* m_sendOptions = nullptr;
    QPushButton* m_sendPhysical = nullptr;
    QPushButton* m_sendTable = nullptr;
};

} // namespace ombrel
