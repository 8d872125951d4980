#pragma once

#include <QPlainTextEdit>
#include <QWidget>

#include <string>

class QLabel;
class QProgressBar;

namespace ombrel {

class CHexInputCtrl;

/// The input line: a multi-line edit that leaves Enter to the bar (Ctrl+Enter starts a new line).
class CInputLineEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CInputLineEdit(QWidget* parent = nullptr);

    /// Rows shown at most before the field scrolls.
    static constexpr int kMaxShownLines = 4;
    /// The height for the lines it holds: one line, up to kMaxShownLines.
    int WantedHeight() const;

    /// The content as Windows-1252 bytes. The field shows line breaks but does not keep their
    /// bytes: what SetBytes put in comes back unchanged until the first edit; typed line breaks
    /// are CR LF, as in an edit control.
    std::string Bytes() const;
    /// Shows the bytes (history recall, hotkeys, scripts) and keeps them until the first edit.
    void SetBytes(const std::string& bytes);

signals:
    void enterPressed();
    /// The number of lines changed.
    void heightWanted();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    std::string m_givenBytes; ///< what SetBytes put in, while m_givenBytesKept
    bool m_givenBytesKept = false;
};

/// The bar under the toolbar: input line or hex input, the send and receive indicators and the
/// file-send progress.
class CInputBar : public QWidget {
    Q_OBJECT
public:
    CInputBar(const QFont& font, int fontSize, QWidget* parent = nullptr);

    CInputLineEdit* InputLine() const { return m_inputLine; }
    CHexInputCtrl* HexInput() const { return m_hexInput; }
    QProgressBar* SendIndicator() const { return m_sendIndicator; }
    QProgressBar* ReceiveIndicator() const { return m_receiveIndicator; }
    QProgressBar* SendProgress() const { return m_sendProgress; }
    QLabel* Percentage() const { return m_percentage; }

    /// Input line in text mode, hex input in hex mode.
    void ShowInputControls(bool hexMode);
    /// Enables or disables the inputs and empties the input line.
    void EnableInputControls(bool enable);
    /// Copy, cut, clear or select all (their command numbers) on the input that has the focus;
    /// false when neither has it.
    bool EditFocusedInput(int command);
    /// Paste into the input that has the focus, else into the input of the current mode.
    void Paste(bool hexMode);

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CInputLineEdit* m_inputLine;
    CHexInputCtrl* m_hexInput;
    QLabel* m_sendImage;
    QLabel* m_receiveImage;
    QProgressBar* m_sendIndicator;
    QProgressBar* m_receiveIndicator;
    QProgressBar* m_sendProgress;
    QLabel* m_percentage;
    void FollowInputLineHeight();
    void LayOut();

    int m_baseHeight;
    int m_inputHeight;
};

} // namespace ombrel
