#pragma once

namespace ombrel {

/// Bits of ModemLineState::inputs (and of the script's GetModemLines()).
inline constexpr int kModemCts = 1;
inline constexpr int kModemDsr = 2;
inline constexpr int kModemDcd = 4;
inline constexpr int kModemRi = 8;

/// One look at a channel's modem lines.
struct ModemLineState {
    bool available = false; ///< the device has modem lines; the rest is meaningless without
    int inputs = 0; ///< kModemCts | kModemDsr | kModemDcd | kModemRi as they are now
    bool dtr = false;
    bool rts = false;

    /// The script's form: the input mask, or -1 without modem lines.
    [[nodiscard]] int ScriptMask() const { return available ? inputs : -1; }
};

/// The modem lines and BREAK of a channel, whatever carries them (a local serial port, a remote
/// one behind a network protocol). Channels that have such lines implement it; the others return
/// no object from CChannelBase::ModemLineControl(). Called on the UI thread while the channel is
/// open.
class IModemLines {
public:
    virtual ~IModemLines() = default;

    /// Reads the lines; cheap enough for a 100 ms poll.
    [[nodiscard]] virtual ModemLineState ReadModemLines() = 0;
    /// Sets DTR or RTS; false when the device has no such line or the flow control drives it.
    virtual bool SetDtr(bool on) = 0;
    virtual bool SetRts(bool on) = 0;
    /// Holds the line in BREAK for the given time (at least 1 ms), then releases it.
    virtual bool SendBreak(int milliseconds) = 0;
    /// The chosen flow control drives the line: it is shown, but the user cannot switch it.
    [[nodiscard]] virtual bool DtrUsedByFlowControl() const = 0;
    [[nodiscard]] virtual bool RtsUsedByFlowControl() const = 0;
};

} // namespace ombrel
