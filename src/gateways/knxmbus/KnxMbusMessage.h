#pragma once

#include <string>

namespace ombrel::knxmbus {

/// Message numbers of the gateway tool's string table.
enum MessageId : int {
    kMsgNone = 0,
    kMsgDeleteChannel = 1019,
    kMsgExitUnsaved = 1022,
    kMsgDeleteMeter = 1023,
    kMsgMeterExists = 1024,
    kMsgInvalidGa = 1025,
    kMsgInvalidDataIndex = 1026,
    kMsgInvalidMbusAddress = 1027,
    kMsgMeterOkGaNeeded = 1034,
    kMsgValueExists = 1043,
    kMsgSaveTitle = 1045,
    kMsgLoadTitle = 1046,
    kMsgInvalidFile = 1047,
    kMsgInvalidPhysical = 1048,
    kMsgGaInUse = 1049,
    kMsgNothingDefined = 1050,
    kMsgPositiveValue = 1051,
    kMsgReadUnsaved = 1052,
    kMsgOperationFailed = 1053,
    kMsgConfigSuccessful = 1054,
    kMsgOperationSuccessful = 1055,
    kMsgTooManyMeters = 1060,
    kMsgTooManyValues = 1061,
};

enum class KnxIcon { None, Information, Warning, Error, Question };

/// A message for the user as a number plus its argument: the text shown is `prefix` followed by
/// the (translated) text of `id`. The logic never renders text itself.
struct KnxMessage {
    int id = kMsgNone;
    KnxIcon icon = KnxIcon::None;
    std::string prefix;

    /// True when there is something to show, i.e. the operation was refused.
    explicit operator bool() const { return id != kMsgNone; }
    bool operator==(const KnxMessage&) const = default;
};

inline KnxMessage Refusal(int id, KnxIcon icon, std::string prefix = {})
{
    return KnxMessage { id, icon, std::move(prefix) };
}

} // namespace ombrel::knxmbus
