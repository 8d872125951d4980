/*
 * Builds the whole dialog in its constructor: the icon beside a column of texts, with the button
 * row below. It takes no input and keeps no state of its own; OK just closes it through
 * QDialog::accept.
 */
#include "CAboutDlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ToolbarIcons.h"

namespace ombrel {

CAboutDlg::CAboutDlg(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(tr("About Ombrel"));

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("icon"));
    icon->setPixmap(TrayIcon().pixmap(32, 32));
    // OMBREL_VERSION must expand to a string literal, since QStringLiteral works at compile time.
    auto* product = new QLabel(tr("Ombrel Version %1").arg(QStringLiteral(OMBREL_VERSION)), this);
    product->setObjectName(QStringLiteral("product"));
    auto* maker = new QLabel(tr("Haldor GmbH\nTerminal for serial, network and USB links\n"
                                "Support: please contact your Haldor distributor."),
        this);
    maker->setObjectName(QStringLiteral("maker"));

    auto* buttons = new QDialogButtonBox(this);
    // The accept role makes the button box emit accepted(), which is connected below.
    QPushButton* ok = buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    // The inner layouts start without a parent and get their owner when they are added to the
    // outer one.
    auto* texts = new QVBoxLayout;
    texts->addWidget(product);
    texts->addWidget(maker);
    auto* row = new QHBoxLayout;
    // Only the texts stretch; the icon keeps its size at the top.
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addLayout(texts, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
}

} // namespace ombrel
