/*
 * Builds the strings the gateway dialogs display from numeric ids, message structs and
 * configuration rows. Fixed texts come from StringText, which finds an id in one constant table
 * and translates it when called; the naming functions turn a code into an id by adding it to a
 * base, so runs of neighbouring ids must keep their order. RowColumns joins these names with
 * formatted addresses and numbers into one list row, in the column order of ColumnHeaders.
 * Description bytes cross into and out of QString through the two Windows-1252 functions at the
 * end.
 */
#include "KnxMbusTexts.h"

#include <QCoreApplication>

#include <array>
#include <utility>

#include "KnxMbusChecks.h"
#include "gateways/common/BusAddress.h"
#include "platform/SystemText.h"
#include "platform/Windows1252Text.h"

namespace ombrel::knxmbus {

namespace {

// The English text is also the lookup key for its translation. Rewording an entry therefore needs
// the same change in the translation file, or the English text is shown.
struct TableText {
    int id;
    const char* text;
};

// The English string table; the German one comes from the translation file.
constexpr TableText kTexts[] = {
    { 1012, QT_TRANSLATE_NOOP("KnxMbus", "Type") },
    { 1013, QT_TRANSLATE_NOOP("KnxMbus", "Address / Index") },
    { 1014, QT_TRANSLATE_NOOP("KnxMbus", "Description") },
    { 1015, QT_TRANSLATE_NOOP("KnxMbus", "GA OK / Format") },
    { 1016, QT_TRANSLATE_NOOP("KnxMbus", "GA Status / GA") },
    { 1017, QT_TRANSLATE_NOOP("KnxMbus", "GA Readout") },
    { 1018, QT_TRANSLATE_NOOP("KnxMbus", "Interval") },
    { 1019, QT_TRANSLATE_NOOP("KnxMbus", "Do you want to delete the selected channel?") },
    { 1022,
        QT_TRANSLATE_NOOP("KnxMbus",
            "Your changes have not yet been saved. Do you really want to exit without saving?") },
    { 1023,
        QT_TRANSLATE_NOOP(
            "KnxMbus", "Do you really want to delete the selected meter and all of its values?") },
    { 1024, QT_TRANSLATE_NOOP("KnxMbus", "You can not add this meter because it already exists!") },
    { 1025, QT_TRANSLATE_NOOP("KnxMbus", "Please insert a valid groupaddress!") },
    { 1026, QT_TRANSLATE_NOOP("KnxMbus", "Please insert a valid M-Bus dataindex!") },
    { 1027, QT_TRANSLATE_NOOP("KnxMbus", "Please insert a valid M-Bus address!") },
    { 1028, QT_TRANSLATE_NOOP("KnxMbus", "M-Bus Raw data") },
    { 1029, QT_TRANSLATE_NOOP("KnxMbus", "16 Bit Binary") },
    { 1030, QT_TRANSLATE_NOOP("KnxMbus", "32 Bit Binary") },
    { 1031, QT_TRANSLATE_NOOP("KnxMbus", "32 Bit IEEE Float") },
    { 1032, QT_TRANSLATE_NOOP("KnxMbus", "16 Bit KNX Float") },
    { 1033, QT_TRANSLATE_NOOP("KnxMbus", "14 Byte Text") },
    { 1034,
        QT_TRANSLATE_NOOP(
            "KnxMbus", "Please enter a valid groupaddress in the \"Meter OK GA\" field!") },
    { 1040, QT_TRANSLATE_NOOP("KnxMbus", "right align text") },
    { 1041, QT_TRANSLATE_NOOP("KnxMbus", "center text") },
    { 1043,
        QT_TRANSLATE_NOOP(
            "KnxMbus", "You can not add this metered values because it already exists!") },
    { 1045, QT_TRANSLATE_NOOP("KnxMbus", "Save KNX M-Bus Gateway configuration...") },
    { 1046, QT_TRANSLATE_NOOP("KnxMbus", "Load KNX M-Bus Gateway configuration...") },
    { 1047, QT_TRANSLATE_NOOP("KnxMbus", "No valid KNX M-Bus Gateway file!") },
    { 1048, QT_TRANSLATE_NOOP("KnxMbus", "Please insert a valid physical address!") },
    { 1049,
        QT_TRANSLATE_NOOP("KnxMbus",
            "This groupaddress is already in use in your configuration! Please choose another "
            "groupaddress.") },
    { 1050, QT_TRANSLATE_NOOP("KnxMbus", "No meter/value defined!") },
    { 1051, QT_TRANSLATE_NOOP("KnxMbus", "Please insert a positive value!") },
    { 1052,
        QT_TRANSLATE_NOOP(
            "KnxMbus", "Your changes have not yet been saved! Do you really want to continue?") },
    { 1053, QT_TRANSLATE_NOOP("KnxMbus", "Operation failed!") },
    { 1054, QT_TRANSLATE_NOOP("KnxMbus", "Configuration successful!") },
    { 1055, QT_TRANSLATE_NOOP("KnxMbus", "Operation successful!") },
    { 1056, QT_TRANSLATE_NOOP("KnxMbus", "R") },
    { 1057, QT_TRANSLATE_NOOP("KnxMbus", "C") },
    { 1058, QT_TRANSLATE_NOOP("KnxMbus", "R C") },
    { 1060,
        QT_TRANSLATE_NOOP(
            "KnxMbus", "You can not define more than 25 M-Bus meters for one KNX M-Bus Gateway!") },
    { 1061,
        QT_TRANSLATE_NOOP("KnxMbus",
            "You can not define more than 200 M-Bus metered values for one KNX M-Bus Gateway!") },
    { 1062, QT_TRANSLATE_NOOP("KnxMbus", "*1") },
    { 1063, QT_TRANSLATE_NOOP("KnxMbus", "*10") },
    { 1064, QT_TRANSLATE_NOOP("KnxMbus", "*100") },
    { 1065, QT_TRANSLATE_NOOP("KnxMbus", "*1000") },
    { 1066, QT_TRANSLATE_NOOP("KnxMbus", "*10 000") },
    { 1067, QT_TRANSLATE_NOOP("KnxMbus", "*100 000") },
    { 1068, QT_TRANSLATE_NOOP("KnxMbus", "*1 000 000") },
    { 1069, QT_TRANSLATE_NOOP("KnxMbus", "*10 000 000") },
    { 1070, QT_TRANSLATE_NOOP("KnxMbus", "/1") },
    { 1071, QT_TRANSLATE_NOOP("KnxMbus", "/10") },
    { 1072, QT_TRANSLATE_NOOP("KnxMbus", "/100") },
    { 1073, QT_TRANSLATE_NOOP("KnxMbus", "/1000") },
    { 1074, QT_TRANSLATE_NOOP("KnxMbus", "/10 000") },
    { 1075, QT_TRANSLATE_NOOP("KnxMbus", "/100 000") },
    { 1076, QT_TRANSLATE_NOOP("KnxMbus", "/1 000 000") },
    { 1077, QT_TRANSLATE_NOOP("KnxMbus", "/10 000 000") },
};

// For formatter output such as addresses. Descriptions go through FromCp1252 instead, because the
// two encodings differ between 0x80 and 0x9F.
QString Latin(const std::string& s)
{
    return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

// Address 0 stands for "not set" in a meter row and shows as dashes. Value rows format their
// address directly and do not get this substitution.
QString MeterGaText(std::uint16_t ga)
{
    return ga == 0 ? QStringLiteral("-----") : Latin(FormatGroupAddressFull(ga));
}

} // namespace

// The ids have gaps, for instance 1020 and 1035 to 1039, so an id cannot serve as an index and the
// table is scanned.
QString StringText(int id)
{
    for (const auto& t : kTexts)
        if (t.id == id)
            return QCoreApplication::translate(kTextContext, t.text);
    return {};
}

// With an id that is not in the table, only the prefix remains.
QString MessageText(const KnxMessage& msg)
{
    return SystemText(msg.prefix) + StringText(msg.id);
}

MsgIcon ToMsgIcon(KnxIcon icon)
{
    switch (icon) {
    case KnxIcon::None:
        return MsgIcon::None;
    case KnxIcon::Information:
        return MsgIcon::Information;
    case KnxIcon::Warning:
        return MsgIcon::Warning;
    case KnxIcon::Error:
        return MsgIcon::Error;
    case KnxIcon::Question:
        return MsgIcon::Question;
    }
    // Reached only by a value outside the enumerators. With no default in the switch, compilers
    // can still warn when a new enumerator is left out.
    return MsgIcon::None;
}

// The beep depends on the message's own icon, so callers need not sound it themselves.
MsgResult ShowKnxMessage(IUserPrompt& prompt, const KnxMessage& msg, MsgButtons buttons)
{
    if (msg.icon == KnxIcon::Error)
        prompt.Beep();
    return prompt.MessageBox(MessageText(msg), QString(), buttons, ToMsgIcon(msg.icon));
}

// Code 0 is id 1028 and the others follow in order: code 4 gives 1032, "16 Bit KNX Float". Without
// the range check, code 6 would fetch 1034, which is an error message.
QString DataFormatName(int code)
{
    return code >= 0 && code < kDataFormatCount ? StringText(1028 + code) : QString();
}

// Items 0 to 7 are the multipliers from id 1062 on, and the divisors start at item 8. Item 3 gives
// 1065, "*1000"; item 11 gives 1073, "/1000".
QString ScalingItemText(int item)
{
    return item >= 0 && item < kScalingItemCount ? StringText(1062 + item) : QString();
}

// Item 0 is right alignment and item 1 is centring; other items give an empty string.
QString FormatOptionText(int item)
{
    return item == 0 || item == 1 ? StringText(1040 + item) : QString();
}

// The mask drops other bits before the comparison, so 0x06 counts as 0x02 and gives "C", while
// 0x03 gives "R C". With neither bit set the column stays empty.
QString SendFlagLetters(std::uint8_t flags)
{
    switch (flags & (kSendAfterReadout | kSendOnChange)) {
    case kSendAfterReadout:
        return StringText(1056);
    case kSendOnChange:
        return StringText(1057);
    case kSendAfterReadout | kSendOnChange:
        return StringText(1058);
    default:
        return {};
    }
}

// Relies on ids 1012 to 1018 being contiguous and in column order. The seven entries must match
// the cells of RowColumns and the column count set in the dialog.
QStringList ColumnHeaders()
{
    QStringList h;
    for (int id = 1012; id <= 1018; ++id)
        h << StringText(id);
    return h;
}

// Meters and values share the columns, which is why some headers carry two names, such as "GA OK /
// Format". Both branches must return seven cells in the same order.
QStringList RowColumns(const ConfigRow& row)
{
    if (row.isMeter) {
        const auto& m = row.meter;
        return { m.IsSecondary() ? QStringLiteral("S") : QStringLiteral("P"),
            Latin(MbusAddressText(m)), FromCp1252(m.description.Text()), MeterGaText(m.okGa),
            MeterGaText(m.statusGa), MeterGaText(m.readoutGa), QString::number(m.pollInterval) };
    }
    // The empty first cell sets a value row apart from a meter's "S" or "P". The readout column
    // has no meaning here, and the interval column carries the send letters instead.
    const auto& v = row.value;
    return { QString(), QString::number(v.dataIndex), FromCp1252(v.description.Text()),
        DataFormatName(v.dataFormat), Latin(FormatGroupAddressFull(v.ga)), QString(),
        SendFlagLetters(v.sendFlags) };
}

// Byte 0x80 becomes the euro sign here, where Latin-1 would give a control character.
QString FromCp1252(const std::string& bytes)
{
    return Windows1252ToQString(bytes);
}

// The counterpart of FromCp1252, used on edit field texts before they reach the gateway logic.
std::string ToCp1252(const QString& text)
{
    return QStringToWindows1252(text);
}

} // namespace ombrel::knxmbus
