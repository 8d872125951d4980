#pragma once

#include <functional>

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;

namespace ombrel {

/// "Haldor Printer file name": asks for the name of a file on the printer device. OK with an
/// empty name only beeps and keeps the dialog open; a name holding "," or "*" is refused with a
/// line saying why, since those characters end the name in the "#T=name,size,crc*" header and
/// the device would drop the file.
///
/// FrameSendHost uses it for ITransferUi::AskPrinterFileName: the file's name when sending
/// (command 32797, Send file to printer), an empty name when receiving (command 32801, Receive
/// file from printer).
class CPrinterFileNameDlg : public QDialog {
    Q_OBJECT
public:
    explicit CPrinterFileNameDlg(const QString& name, QWidget* parent = nullptr);

    /// The name member: set on OK.
    const QString& Name() const { return m_name; }
    QLineEdit* NameEdit() const { return m_edit; }
    /// The line that says why a name was refused (hidden while there is nothing to say).
    QLabel* Problem() const { return m_problem; }
    /// Replaces the simple beep (tests).
    void SetBeep(std::function<void()> beep) { m_beep = std::move(beep); }

    void accept() override;

private:
    QString m_name;
    QLineEdit* m_edit = nullptr;
    QLabel* m_problem = nullptr;
    std::function<void()> m_beep;
};

} // namespace ombrel
