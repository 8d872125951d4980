#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace ombrel {

/// The find bar over the display: the text to find (or hex bytes such as "0D 0A"), the case
/// option, the count of matches and the buttons for the next and the previous one.
/// Enter and Shift+Enter step through the matches, Escape closes the bar.
class CFindBar : public QWidget {
    Q_OBJECT
public:
    explicit CFindBar(QWidget* parent = nullptr);

    QString Text() const;
    bool MatchCase() const;
    bool HexBytes() const;
    /// Puts the focus into the text and selects it.
    void FocusText();
    /// "3 of 17", "17 matches", "No matches", with "…" while the search goes on.
    /// `capped`: the search stopped at its most matches ("1000000+ matches").
    void ShowCount(std::size_t current, std::size_t total, bool searching, bool capped = false);
    /// The text is not a list of hex bytes.
    void ShowNotHex();

    QLineEdit* Edit() const { return m_edit; }
    QLabel* CountLabel() const { return m_count; }

signals:
    void patternChanged();
    void nextRequested();
    void previousRequested();
    void closeRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_edit;
    QCheckBox* m_case;
    QCheckBox* m_hex;
    QLabel* m_count;
    QToolButton* m_previous;
    QToolButton* m_next;
    QToolButton* m_close;
};

} // namespace ombrel
