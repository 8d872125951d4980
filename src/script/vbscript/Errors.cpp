/*
 * Turns error numbers into texts and system result codes into error numbers. The texts come from
 * the table in the header; the code mapping is written out by hand here. Err.Raise uses both in
 * turn, mapping the number first and then looking up its text.
 */
#include "Errors.h"

namespace ombrel::vbs {

const char* ErrorDescription(int number)
{
    switch (number) {
#define OMBREL_VBS_ERROR_CASE(name, value, text)                                                   \
    case value:                                                                                    \
        return text;
        // Each table row becomes one case, so two rows with the same number do not compile. The
        // returned pointers are string literals and stay valid for the whole run.
        OMBREL_VBS_ERRORS(OMBREL_VBS_ERROR_CASE)
#undef OMBREL_VBS_ERROR_CASE
    default:
        return "";
    }
}

bool IsCompileErrorNumber(int number)
{
    // Both ends are included; regular expression errors such as 5017 fall outside.
    return number >= 1001 && number <= 1099;
}

int MapRaisedNumber(std::int32_t number)
{
    // Unsigned, so that codes with the top bit set compare correctly with the constants below.
    const auto code = static_cast<std::uint32_t>(number);
    // 0x800A01B6 has the low word 0x01B6 and gives 438.
    if ((code & 0xFFFF0000u) == 0x800A0000u)
        return static_cast<int>(code & 0xFFFFu);
    switch (code) {
    case 0x8007000Eu:
        return err::OutOfMemory; // E_OUTOFMEMORY
    case 0x80070057u:
        return err::InvalidCall; // E_INVALIDARG
    case 0x80070002u:
        return err::FileNotFound;
    case 0x80070003u:
        return err::PathNotFound;
    case 0x80070005u:
        return err::PermissionDenied; // access denied
    case 0x80070020u:
        return err::PermissionDenied; // sharing violation
    case 0x80070050u:
        return err::FileAlreadyExists;
    case 0x80070070u:
        return err::DiskFull;
    case 0x80004001u:
        return err::ActionNotSupported; // E_NOTIMPL
    case 0x80004002u:
        return err::NoAutomation; // E_NOINTERFACE
    case 0x80020003u:
        return err::NoSuchMember; // member not found
    case 0x80020005u:
        return err::TypeMismatch;
    case 0x80020006u:
        return err::NoSuchMember; // unknown name
    case 0x80020007u:
        return err::NamedArgsNotSupported;
    case 0x80020008u:
        return err::UnsupportedAutomationType; // bad variable type
    case 0x8002000Au:
        return err::Overflow;
    case 0x8002000Bu:
        return err::SubscriptOutOfRange;
    case 0x8002000Cu:
        return err::LocaleNotSupported;
    case 0x8002000Du:
        return err::ArrayLocked;
    case 0x8002000Eu:
        return err::WrongArgumentCount;
    case 0x8002000Fu:
        return err::ArgumentNotOptional;
    case 0x80020011u:
        return err::NotACollection;
    case 0x80020012u:
        return err::DivisionByZero;
    case 0x80040154u:
        return err::CannotCreateObject; // class not registered
    default:
        // Plain numbers such as 1000 and unlisted codes pass through, the latter still negative.
        return number;
    }
}

} // namespace ombrel::vbs
