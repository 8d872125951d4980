#pragma once

#include <QDialog>

namespace ombrel {

/// "About Ombrel": the program icon, the product name and version, the maker's contact lines
/// and OK.
///
/// FrameDocuments::OnAbout opens it modally for command 57664 (About, in the Help menu and on
/// the toolbar), with the main window as parent.
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};

} // namespace ombrel
