/*
 * Lists sent texts for the user to pick one. The constructor turns each history entry into a row
 * that carries its original bytes and hex flag; accept() copies these from the selected row into
 * the members the caller reads after exec(). Enter and a double click both go through accept(), so
 * the rule that something must be selected holds for both.
 */
#include "CRepeatListDlg.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ToolbarIcons.h"
#include "platform/Windows1252.h"

namespace ombrel {

namespace {
// Item data roles for what the row does not show as text: the hex flag and the original bytes.
constexpr int kHexRole = Qt::UserRole + 1;
constexpr int kBytesRole = Qt::UserRole + 2;
} // namespace

CRepeatListDlg::CRepeatListDlg(const std::vector<RepeatListEntry>& history, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Transferred data..."));
    auto* hint = new QLabel(tr("To put a selected entry back into the input field, please "
                               "double-click or press the Enter key."),
        this);
    hint->setWordWrap(true);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("list"));
    m_list->setColumnCount(1);
    m_list->setHeaderHidden(true);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setIconSize(QSize(16, 16));
    m_list->header()->setStretchLastSection(false);
    // With stretching off, the wide column lets long texts scroll sideways instead of being cut at
    // the window's edge.
    m_list->setColumnWidth(0, 1500);

    const QIcon textImage(RepeatListImage(false));
    const QIcon hexImage(RepeatListImage(true));
    for (const RepeatListEntry& entry : history) {
        if (entry.text.empty())
            continue;
        auto* item = new QTreeWidgetItem(m_list);
        item->setText(0, QString::fromStdU16String(Windows1252ToUtf16(entry.text)));
        item->setIcon(0, entry.hex ? hexImage : textImage);
        item->setData(0, kHexRole, entry.hex);
        // The choice is returned from these bytes, so it does not depend on converting the
        // displayed text back.
        item->setData(0, kBytesRole, QByteArray::fromStdString(entry.text));
    }
    // Sorting goes by the displayed text, so a row number says nothing about the place in the
    // history; hence the data kept on each item.
    m_list->sortItems(0, Qt::AscendingOrder);
    // The first entry takes the keyboard focus without being selected: Enter picks nothing
    // until the user has chosen an entry.
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0), 0, QItemSelectionModel::NoUpdate);

    // The first press of the double click has already selected the row that accept() reads.
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { accept(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addWidget(m_list);
    resize(420, 300);
}

void CRepeatListDlg::accept()
{
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    // Returning without the base call keeps the dialog open and the chosen members unchanged.
    if (selected.isEmpty())
        return;
    const QTreeWidgetItem* item = selected.constFirst();
    m_chosenText = item->data(0, kBytesRole).toByteArray().toStdString();
    m_chosenIsHex = item->data(0, kHexRole).toBool();
    QDialog::accept();
}

void CRepeatListDlg::keyPressEvent(QKeyEvent* event)
{
    // The OK and Cancel buttons of this dialog are not shown: Enter and Escape stand for them.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    // Escape is handled by the base class, which rejects the dialog without touching the chosen
    // members.
    QDialog::keyPressEvent(event);
}

} // namespace ombrel
