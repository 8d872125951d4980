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
/// The main frame opens it modally from the Settings command 32780 ("Character ma&pping...",
/// always enabled), passing its own table and the settings file:
///     CCharMapDlg dlg(m_charTexts, profile, this);
///     dlg.SetAfterClose([this] { RebuildCharMapper(); BuildAutoReplyPatterns(); });
///     dlg.exec();
/// OK copies the working table and the check box into the frame's table and writes section
/// "CharTexts" ("Active", then all 256 keys); Cancel leaves both untouched. After the dialog has
/// closed, whatever the result, the after-close callback runs: the frame rebuilds its CharMapper
/// (when the table changed) and the twelve auto-reply patterns.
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
