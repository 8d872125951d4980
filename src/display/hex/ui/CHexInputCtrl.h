#pragma once

#include <cstdint>
#include <vector>

#include <QPoint>
#include <QWidget>

#include "display/hex/HexInputModel.h"

class QScrollBar;

namespace ombrel {

/// The hex input of the input bar: a small hex editor over a private byte buffer.
///
/// The widget only paints, routes keys, mouse and scroll-bar actions into HexInputModel and
/// talks to the clipboard; all editing rules live in the model.
///
/// Who drives it:
///  - CInputBar creates it in place of the text input line (visible only in hex mode) and calls
///    SetFontPixelSize with the application's font size, SetBytesPerRow(16),
///    SetOptions(false, true, false, false) and SetData with one byte 00 ("empty");
///  - CMainFrame connects sendHexInputRequested() to CInputLine::SendHexInput (while the terminal
///    mode runs) and pasteRefused() to a message box; the signal comes on Enter, before the
///    Enter itself is handled as a character, so a SetData from the slot takes effect first;
///  - CInputBar routes the Edit menu commands to it while it has the focus: clear 57632 ->
///    OnEditClear, copy 57634 -> OnEditCopy, cut 57635 -> OnEditCut, select all 57642 ->
///    OnEditSelectAll, paste 57637 -> OnEditPaste (also Ctrl+V); no command reaches OnEditUndo,
///    which does nothing;
///  - FrameSendHost reads the bytes with Data() (the hex send takes every one) and sets them
///    with SetData.
/// Window shortcuts (Ctrl+W, Ctrl+Up, ...) keep precedence over the control's keys, as
/// accelerators do; the Edit shortcuts then reach the control through the commands above.
/// Copy offers the selected bytes under kBinaryMimeType and the text block as text/plain.
class CHexInputCtrl : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kBinaryMimeType = "application/x-ombrel-binarydata";

    explicit CHexInputCtrl(QWidget* parent = nullptr);
    ~CHexInputCtrl() override;

    void SetData(const std::uint8_t* bytes, int count);
    void SetData(const std::vector<std::uint8_t>& bytes);
    /// Copies at most `capacity` bytes to `destination`; returns the length (0 without a buffer).
    int GetData(std::uint8_t* destination, int capacity) const;
    std::vector<std::uint8_t> Data() const { return m_model.Data(); }
    void SetOptions(bool showAddress, bool showHex, bool showCharacters, bool wideAddress);
    void SetBytesPerRow(int bytesPerRow);
    /// "Courier New" (the system fixed font when missing) at this pixel height.
    void SetFontPixelSize(int pixels);

    const HexInputModel& Model() const { return m_model; }
    QSize sizeHint() const override;

public slots:
    void OnEditClear();
    void OnEditCopy();
    void OnEditCut();
    void OnEditSelectAll();
    /// Inserts the clipboard's bytes: our own binary block, or text that reads as hex bytes
    /// ("41 42 0d 0a", "41420D0A", "0x41,0x42", "DE-AD"). Text that does not emits pasteRefused;
    /// missing clipboard data does nothing.
    void OnEditPaste();
    void OnEditUndo() { }

signals:
    void sendHexInputRequested();
    /// A paste of text that is not hex bytes; the text says what is accepted.
    void pasteRefused(const QString& text);

protected:
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void UpdateMetrics();
    void Changed();
    void CopyToClipboard(const HexInputModel::Clipboard& clip);
    void OnScrollAction(int action);

    HexInputModel m_model;
    QScrollBar* m_scrollBar = nullptr;
    QPoint m_pressPoint;
    bool m_pressed = false;
};

} // namespace ombrel
