#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ombrel {

/// What the text display passes received data on to, and the mapping it consults. The main frame
/// implements this by forwarding to whatever is attached at the moment (the printer receiver, the
/// open gateway dialog, the script object, the auto-reply matcher); each call
/// does nothing while nothing is attached.
class IDisplayHooks {
public:
    virtual ~IDisplayHooks() = default;

    virtual bool PrinterReceiveActive() const = 0;
    virtual void ReceivePrinterData(std::string_view bytes) = 0;
    virtual bool HasGatewayReceiver() const = 0;
    virtual void ProcessGatewayText(std::string_view bytes) = 0;

    virtual bool HasScriptObject() const = 0;
    virtual void FireOnStringData(const std::string& text) = 0;
    /// Hex mode: the script's OnByteData with the count and the bytes.
    virtual void FireOnByteData(std::string_view bytes) = 0;

    virtual bool AutoReplyArmed() const = 0;
    virtual void MatchAutoReply(std::string_view bytes) = 0;

    /// Every received block, in order, after the display and its listeners above have seen it.
    virtual void ReceivedBlockShown(std::string_view /*bytes*/) { }

    virtual bool MappingActive() const = 0;
    /// The mapping text of a byte value ("" when not mapped).
    virtual std::string_view MappingText(std::uint8_t value) const = 0;
    /// The display-direction rewrite of the whole text; `timestampPrefix` is null when timestamps
    /// are off. Returns whether the text ended with a line feed (timestamps on only).
    virtual bool ApplyDisplayMapping(std::string& text, const std::string* timestampPrefix) = 0;
};

} // namespace ombrel
