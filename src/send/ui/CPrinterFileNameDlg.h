#pragma once

#include <functional>

#include <QDialog>
#include <QString>

class QLineEdit;

namespace ombrel {

/// "Haldor Printer file name": asks for the name of a file on the printer device. OK with an
/// empty name only beeps and keeps the dialog open.
///
/// The main frame uses it for ITransferUi::AskPrinterFileName: the file's name when sending
/// (command 32797, Send file to printer), an empty name when receiving (command 32801, Receive
/// file from printer).
class CPrinterFileNameDlg : public QDialog {
    Q_OBJECT
public:
    explicit CPrinterFileNameDlg(const QString& name, QWidget* parent = nullptr);

    /// The name member: set on OK.
    const QString& Name() const { return m_name; }
    QLineEdit* NameEdit() const { return m_edit; }
    /// Replaces the simple beep (tests).
    void SetBeep(std::function<void()> beep) { m_beep = std::move(beep); }

    void accept() override;

private:
    QString m_name;
    QLineEdit* m_edit = nullptr;
    std::function<void()> m_beep;
};

} // namespace ombrel
