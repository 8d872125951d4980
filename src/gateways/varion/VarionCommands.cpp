/*
 * Turns options, a physical address and table rows into the gateway's text commands and hands them
 * to the host. The Build functions only assemble text; the Send functions pass that text to
 * SendVarionText, which picks between a real write and a mere echo by the channel kind. The table
 * transfer alone depends on order: erase, pause, then the rows.
 */
#include "VarionCommands.h"

#include "gateways/common/BusAddress.h"

namespace ombrel {

std::string BuildVarionOptionsText(const std::array<bool, kVarionOptionCount>& options)
{
    std::string text;
    for (std::size_t i = 0; i < options.size(); ++i) {
        text += kVarionOptions[i].code;
        text += options[i] ? "+\r\n" : "-\r\n";
    }
    return text;
}

std::string BuildVarionPhysicalAddressText(std::uint16_t physicalAddress)
{
    return "P:" + FormatPhysicalAddress(physicalAddress) + "\r\n";
}

std::string BuildVarionTableText(const std::vector<VarionAddressEntry>& rows)
{
    std::string text;
    // Sixteen bytes a row is an estimate; longer lines just make the string grow.
    text.reserve(rows.size() * 16);
    for (const auto& row : rows)
        text += row.TransferLine();
    return text;
}

int SendVarionText(IVarionHost& host, const std::string& text)
{
    int chunks = 0;
    const ConnectionKind kind = host.ChannelKind();
    // Only serial and network (exactly 0) carry the gateway, and the write shows what goes out;
    // USB and unknown kinds get the echo alone.
    if (kind == ConnectionKind::Serial || kind == ConnectionKind::Network)
        chunks = host.Write(text);
    else
        host.EchoSent(text);
    return chunks;
}

int SendVarionOptions(IVarionHost& host, const std::array<bool, kVarionOptionCount>& options)
{
    return SendVarionText(host, BuildVarionOptionsText(options));
}

int SendVarionPhysicalAddress(IVarionHost& host, std::uint16_t physicalAddress)
{
    return SendVarionText(host, BuildVarionPhysicalAddressText(physicalAddress));
}

int SendVarionAddressTable(IVarionHost& host, const std::vector<VarionAddressEntry>& rows)
{
    (void)SendVarionText(host, "ERASE!\r\n");
    host.WaitKeepingUiPainted(kVarionEraseWaitMs);
    if (rows.empty())
        return 0;
    // A single write gives one chunk count for the whole table, which the progress display starts
    // from.
    const int chunks = SendVarionText(host, BuildVarionTableText(rows));
    if (chunks != 0)
        host.StartSendProgress(chunks);
    return chunks;
}

} // namespace ombrel
