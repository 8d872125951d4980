#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "gateways/varion/IVarionHost.h"
#include "gateways/varion/VarionAddressEntry.h"

namespace ombrel {

/// Pause between "ERASE!" and the table, so the gateway has cleared its table first.
inline constexpr int kVarionEraseWaitMs = 1500;

/// The options command: per option its code, "+" or "-", CR LF; in check box order.
std::string BuildVarionOptionsText(const std::array<bool, kVarionOptionCount>& options);
/// "P:%02d.%02d.%03d\r\n" of the physical address.
std::string BuildVarionPhysicalAddressText(std::uint16_t physicalAddress);
/// One transfer line per row, in list order.
std::string BuildVarionTableText(const std::vector<VarionAddressEntry>& rows);

/// Writes the text to the serial (kind 1) or network (kind 0) channel, nothing for any other
/// kind, and always echoes it as sent data. Returns the chunks queued.
int SendVarionText(IVarionHost& host, const std::string& text);

int SendVarionOptions(IVarionHost& host, const std::array<bool, kVarionOptionCount>& options);
int SendVarionPhysicalAddress(IVarionHost& host, std::uint16_t physicalAddress);
/// "ERASE!", the pause, then the whole table in one write with the send progress when chunks
/// were queued. An empty table sends only "ERASE!". Returns the chunks of the table write.
int SendVarionAddressTable(IVarionHost& host, const std::vector<VarionAddressEntry>& rows);

} // namespace ombrel
