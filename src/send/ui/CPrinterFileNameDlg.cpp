/*
 * Builds a dialog with one text field and lets OK close it only once the name passes two checks.
 * Both buttons are wired to the dialog's slots, and accept() copies the field to m_name only after
 * the checks, so Name() still gives the constructor's name after Cancel or a refusal.
 */
#include "CPrinterFileNameDlg.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace ombrel {

CPrinterFileNameDlg::CPrinterFileNameDlg(const QString& name, QWidget* parent)
    : QDialog(parent)
    , m_name(name)
    , m_beep([] { QApplication::beep(); })
{
    setWindowTitle(tr("Haldor Printer file name"));
    m_edit = new QLineEdit(m_name, this);
    auto* label = new QLabel(tr("Haldor Printer file name:"), this);
    label->setBuddy(m_edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CPrinterFileNameDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CPrinterFileNameDlg::reject);
    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("problem"));
    m_problem->setWordWrap(true);
    // A hidden widget takes no room in the layout, so the dialog grows only when a name is
    // refused.
    m_problem->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_edit);
    layout->addWidget(m_problem);
    layout->addWidget(buttons);
    // Wide enough that the window manager does not cut the title (longer in German).
    setMinimumWidth(fontMetrics().horizontalAdvance(windowTitle()) + 160);
}

void CPrinterFileNameDlg::accept()
{
    const QString text = m_edit->text();
    if (text.isEmpty()) {
        // SetBeep may have stored an empty function, and calling one would throw.
        if (m_beep)
            m_beep();
        return;
    }
    if (text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('*'))) {
        if (m_beep)
            m_beep();
        m_problem->setText(tr("The name must not hold \",\" or \"*\": the printer reads them as "
                              "the end of the name and would drop the file."));
        m_problem->show();
        m_edit->setFocus();
        return;
    }
    // Stored before the dialog closes, so a caller finds the new name as soon as exec() returns.
    m_name = m_edit->text();
    QDialog::accept();
}

} // namespace ombrel
