#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTreeWidget>
#include <QWidget>

namespace ombrel::test {

/// The texts of a shown window that do not fit where they are drawn: labels and buttons
/// narrower than their text needs, combo boxes narrower than their current entry, list headers
/// and cells narrower than their text, and a window narrower than its title plus the room a
/// window frame takes for its icon and buttons. Empty when everything shows whole.
inline QStringList CutOffTexts(QWidget& window)
{
    QStringList cut;
    const QFontMetrics titleMetrics(window.font());
    if (window.width() < titleMetrics.horizontalAdvance(window.windowTitle()) + 100)
        cut << QStringLiteral("title: ") + window.windowTitle();
    for (QLabel* label : window.findChildren<QLabel*>()) {
        if (label->isVisibleTo(&window) && !label->wordWrap() && !label->text().isEmpty()
            && label->width() < label->minimumSizeHint().width())
            cut << QStringLiteral("label: ") + label->text();
    }
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (button->isVisibleTo(&window) && !button->text().isEmpty()
            && button->width() < button->sizeHint().width())
            cut << QStringLiteral("button: ") + button->text();
    }
    for (QComboBox* box : window.findChildren<QComboBox*>()) {
        if (!box->isVisibleTo(&window) || box->isEditable())
            continue;
        // The text goes into the style's edit field, beside the arrow.
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.frame = box->hasFrame();
        option.currentText = box->currentText();
        const QRect field = box->style()->subControlRect(
            QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
        if (field.width() < box->fontMetrics().horizontalAdvance(box->currentText()))
            cut << QStringLiteral("list: ") + box->currentText();
    }
    for (QTreeWidget* list : window.findChildren<QTreeWidget*>()) {
        QHeaderView* header = list->header();
        // A cell draws its text inside a margin on each side.
        const int margins
            = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
        for (int c = 0; c < list->columnCount(); ++c) {
            if (header->sectionSize(c) < header->sectionSizeHint(c))
                cut << QStringLiteral("header: ") + list->headerItem()->text(c);
            for (int row = 0; row < list->topLevelItemCount(); ++row) {
                const QString text = list->topLevelItem(row)->text(c);
                if (header->sectionSize(c) < list->fontMetrics().horizontalAdvance(text) + margins)
                    cut << QStringLiteral("cell: ") + text;
            }
        }
    }
    return cut;
}

} // namespace ombrel::test
