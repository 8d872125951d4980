#pragma once

#include <functional>

#include <QDialog>

#include "charmap/CharTextTable.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace ombrel {

class ProfileFile;

/// "Definition character code - text": edits the character mapping on a working copy.
///
/// CMainFrame::OnCharMapping opens it modally from the Settings command 32780 ("Character
/// ma&pping...", always enabled), passing the settings record's table and the settings file.
/// OK copies the working table and the check box into that table and writes section
/// "CharTexts" ("Active", then all 256 keys); Cancel leaves both untouched. The frame then
/// rebuilds its CharMapper (after OK) and, whatever the result, the twelve auto-reply patterns.
/// SetAfterClose runs a callback once the dialog has closed, whatever the result.
class CCharMapDlg : public QDialog {
    Q_OBJECT
public:
    CCharMapDlg(CharTextTable& frameTable, ProfileFile& profile, QWidget* parent = nullptr);
    ~CCharMapDlg() override;

    void SetAfterClose(std::function<void()> callback) { m_afterClose = std::move(callback); }
    const CharTextTable& WorkingCopy() const { return m_working; }

    void accept() override;
    void done(int result) override;

private slots:
    void OnAdd();
    void OnRemove();
    void OnSelectionChanged();

private:
    void FillList();

    CharTextTable& m_frameTable;
    ProfileFile& m_profile;
    CharTextTable m_working;
    std::function<void()> m_afterClose;
    QCheckBox* m_active = nullptr;
    QLineEdit* m_code = nullptr;
    QLineEdit* m_text = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_remove = nullptr;
    QTreeWidget* m_list = nullptr;
};

} // namespace ombrel
