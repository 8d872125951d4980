/*
 * Defines the engine's errors once, as rows of name, number and text, and expands that table
 * wherever a form of it is needed: here into the err constants, and in ErrorDescription into a
 * switch from number to text. A new error therefore needs one new row, with a name and a number
 * not used before. RuntimeError is the record that carries a raised error: Err.Raise and failed
 * host calls fill one and pass it to the interpreter, and ErrObject::Set copies the part that
 * scripts can read. Numbers and texts are visible to scripts, so changing a row changes what
 * running scripts see.
 */
#pragma once

#include <cstdint>
#include <string>

namespace ombrel::vbs {

// Every error number the engine raises or reports, with its text, in one table.
#define OMBREL_VBS_ERRORS(X)                                                                       \
    X(InvalidCall, 5, "Invalid procedure call or argument")                                        \
    X(Overflow, 6, "Overflow")                                                                     \
    X(OutOfMemory, 7, "Out of memory")                                                             \
    X(SubscriptOutOfRange, 9, "Subscript out of range")                                            \
    X(ArrayLocked, 10, "This array is fixed or temporarily locked")                                \
    X(DivisionByZero, 11, "Division by zero")                                                      \
    X(TypeMismatch, 13, "Type mismatch")                                                           \
    X(OutOfStringSpace, 14, "Out of string space")                                                 \
    X(CannotPerform, 17, "Can't perform requested operation")                                      \
    X(OutOfStackSpace, 28, "Out of stack space")                                                   \
    X(ProcedureNotDefined, 35, "Sub or Function not defined")                                      \
    X(DllLoad, 48, "Error in loading DLL")                                                         \
    X(InternalError, 51, "Internal error")                                                         \
    X(BadFileNameOrNumber, 52, "Bad file name or number")                                          \
    X(FileNotFound, 53, "File not found")                                                          \
    X(BadFileMode, 54, "Bad file mode")                                                            \
    X(FileAlreadyOpen, 55, "File already open")                                                    \
    X(DeviceIoError, 57, "Device I/O error")                                                       \
    X(FileAlreadyExists, 58, "File already exists")                                                \
    X(DiskFull, 61, "Disk full")                                                                   \
    X(InputPastEnd, 62, "Input past end of file")                                                  \
    X(TooManyFiles, 67, "Too many files")                                                          \
    X(DeviceUnavailable, 68, "Device unavailable")                                                 \
    X(PermissionDenied, 70, "Permission denied")                                                   \
    X(DiskNotReady, 71, "Disk not ready")                                                          \
    X(RenameAcrossDrives, 74, "Can't rename with different drive")                                 \
    X(PathFileAccess, 75, "Path/File access error")                                                \
    X(PathNotFound, 76, "Path not found")                                                          \
    X(ObjectNotSet, 91, "Object variable not set")                                                 \
    X(ForNotInitialized, 92, "For loop not initialized")                                           \
    X(InvalidUseOfNull, 94, "Invalid use of Null")                                                 \
    X(TempFile, 322, "Can't create necessary temporary file")                                      \
    X(ObjectRequired, 424, "Object required")                                                      \
    X(CannotCreateObject, 429, "ActiveX component can't create object")                            \
    X(NoAutomation, 430, "Class doesn't support Automation")                                       \
    X(AutomationNameNotFound, 432,                                                                 \
        "File name or class name not found during Automation operation")                           \
    X(NoSuchMember, 438, "Object doesn't support this property or method")                         \
    X(AutomationError, 440, "Automation error")                                                    \
    X(ActionNotSupported, 445, "Object doesn't support this action")                               \
    X(NamedArgsNotSupported, 446, "Object doesn't support named arguments")                        \
    X(LocaleNotSupported, 447, "Object doesn't support current locale setting")                    \
    X(NamedArgNotFound, 448, "Named argument not found")                                           \
    X(ArgumentNotOptional, 449, "Argument not optional")                                           \
    X(WrongArgumentCount, 450, "Wrong number of arguments or invalid property assignment")         \
    X(NotACollection, 451, "Object not a collection")                                              \
    X(DllFunctionNotFound, 453, "Specified DLL function not found")                                \
    X(DuplicateKey, 457, "This key is already associated with an element of this collection")      \
    X(UnsupportedAutomationType, 458,                                                              \
        "Variable uses an Automation type not supported in VBScript")                              \
    X(RemoteServerUnavailable, 462, "The remote server machine does not exist or is unavailable")  \
    X(VariableUndefined, 500, "Variable is undefined")                                             \
    X(IllegalAssignment, 501, "Illegal assignment")                                                \
    X(NotSafeForScripting, 502, "Object not safe for scripting")                                   \
    X(NotSafeForInitializing, 503, "Object not safe for initializing")                             \
    X(NotSafeForCreating, 504, "Object not safe for creating")                                     \
    X(InvalidReference, 505, "Invalid or unqualified reference")                                   \
    X(ClassNotDefined, 506, "Class not defined")                                                   \
    X(ExceptionOccurred, 507, "An exception occurred")                                             \
    X(RegExpExpected, 5016, "Regular Expression object expected")                                  \
    X(RegexSyntax, 5017, "Syntax error in regular expression")                                     \
    X(RegexQuantifier, 5018, "Unexpected quantifier")                                              \
    X(RegexBracket, 5019, "Expected ']' in regular expression")                                    \
    X(RegexParen, 5020, "Expected ')' in regular expression")                                      \
    X(RegexRange, 5021, "Invalid range in character set")                                          \
    X(ElementNotFound, 32811, "Element not found")                                                 \
    /* compile errors */                                                                           \
    X(CompileOutOfMemory, 1001, "Out of memory")                                                   \
    X(SyntaxError, 1002, "Syntax error")                                                           \
    X(ExpectedColon, 1003, "Expected ':'")                                                         \
    X(ExpectedLeftParen, 1005, "Expected '('")                                                     \
    X(ExpectedRightParen, 1006, "Expected ')'")                                                    \
    X(ExpectedRightBracket, 1007, "Expected ']'")                                                  \
    X(ExpectedIdentifier, 1010, "Expected identifier")                                             \
    X(ExpectedEqual, 1011, "Expected '='")                                                         \
    X(ExpectedIf, 1012, "Expected 'If'")                                                           \
    X(ExpectedTo, 1013, "Expected 'To'")                                                           \
    X(ExpectedEnd, 1014, "Expected 'End'")                                                         \
    X(ExpectedFunction, 1015, "Expected 'Function'")                                               \
    X(ExpectedSub, 1016, "Expected 'Sub'")                                                         \
    X(ExpectedThen, 1017, "Expected 'Then'")                                                       \
    X(ExpectedWend, 1018, "Expected 'Wend'")                                                       \
    X(ExpectedLoop, 1019, "Expected 'Loop'")                                                       \
    X(ExpectedNext, 1020, "Expected 'Next'")                                                       \
    X(ExpectedCase, 1021, "Expected 'Case'")                                                       \
    X(ExpectedSelect, 1022, "Expected 'Select'")                                                   \
    X(ExpectedExpression, 1023, "Expected expression")                                             \
    X(ExpectedStatement, 1024, "Expected statement")                                               \
    X(ExpectedEndOfStatement, 1025, "Expected end of statement")                                   \
    X(ExpectedIntegerConstant, 1026, "Expected integer constant")                                  \
    X(ExpectedWhileOrUntil, 1027, "Expected 'While' or 'Until'")                                   \
    X(ExpectedWhileUntilOrEnd, 1028, "Expected 'While,' 'Until,' or end of statement")             \
    X(ExpectedWith, 1029, "Expected 'With'")                                                       \
    X(IdentifierTooLong, 1030, "Identifier too long")                                              \
    X(InvalidNumber, 1031, "Invalid number")                                                       \
    X(InvalidCharacter, 1032, "Invalid character")                                                 \
    X(UnterminatedString, 1033, "Unterminated string constant")                                    \
    X(UnterminatedComment, 1034, "Unterminated comment")                                           \
    X(InvalidMe, 1037, "Invalid use of 'Me' keyword")                                              \
    X(LoopWithoutDo, 1038, "'loop' without 'do'")                                                  \
    X(InvalidExit, 1039, "Invalid 'exit' statement")                                               \
    X(InvalidForVariable, 1040, "Invalid 'for' loop control variable")                             \
    X(NameRedefined, 1041, "Name redefined")                                                       \
    X(MustBeFirstStatement, 1042, "Must be first statement on the line")                           \
    X(AssignToNonByVal, 1043, "Cannot assign to non-ByVal argument")                               \
    X(ParenthesesOnSubCall, 1044, "Cannot use parentheses when calling a Sub")                     \
    X(ExpectedLiteralConstant, 1045, "Expected literal constant")                                  \
    X(ExpectedIn, 1046, "Expected 'In'")                                                           \
    X(ExpectedClass, 1047, "Expected 'Class'")                                                     \
    X(OutsideClass, 1048, "Must be defined inside a Class")                                        \
    X(ExpectedLetSetGet, 1049, "Expected Let or Set or Get in property declaration")               \
    X(ExpectedProperty, 1050, "Expected 'Property'")                                               \
    X(InconsistentPropertyArgs, 1051,                                                              \
        "Number of arguments must be consistent across properties specification")                  \
    X(MultipleDefaults, 1052, "Cannot have multiple default property/method in a Class")           \
    X(InitTerminateArgs, 1053, "Class initialize or terminate do not have arguments")              \
    X(PropertyNeedsArgument, 1054, "Property set or let must have at least one argument")          \
    X(UnexpectedNext, 1055, "Unexpected 'Next'")                                                   \
    X(DefaultPlacement, 1056,                                                                      \
        "'Default' can be specified only on 'Property' or 'Function' or 'Sub'")                    \
    X(DefaultNeedsPublic, 1057, "'Default' specification must also specify 'Public'")              \
    X(DefaultOnlyOnGet, 1058, "'Default' specification can only be on Property Get")               \
    /* our own: the parser's and evaluator's nesting limit */                                      \
    X(NestingTooDeep, 1059, "Nesting too deep")

/// The error numbers by name: `Raise(err::TypeMismatch)`.
namespace err {
// A plain enum, not an enum class, so the constants convert to int by themselves: MapRaisedNumber
// returns them as int and ErrorDescription takes them without a cast. The surrounding namespace
// does the scoping that a plain enum lacks, and keeps short names such as Overflow or SyntaxError
// from clashing with others in ombrel::vbs. The fixed int base has room for the largest number in
// the table, 32811, which would not fit a signed 16-bit type.
enum : int {
// Keeps the name and number of a row and drops the text: the row for TypeMismatch becomes
// "TypeMismatch = 13,". The text parameter must still be there, because each row passes three
// arguments. Commas inside a quoted text, as in the row for ExpectedWhileUntilOrEnd, do not split
// the arguments. The macro is undefined right after use, so it does not leak into the files that
// include this header.
#define OMBREL_VBS_ERROR_ENUM(name, number, text) name = number,
    // The order of rows does not matter to the enum or to the switch, which is why 32811 can stand
    // before 1001. Inside the table only block comments work: the backslashes join all rows into
    // one line before comments are removed, so a // comment would swallow every row after it. Each
    // row but the last needs its backslash, or the table ends there.
    OMBREL_VBS_ERRORS(OMBREL_VBS_ERROR_ENUM)
#undef OMBREL_VBS_ERROR_ENUM
};
} // namespace err

/// The text of an error number ("" when unknown).
const char* ErrorDescription(int number);
// True for 1001 to 1099, both ends included. The table uses 1001 to 1059 so far, so new compile
// errors have room up to 1099; one numbered higher would not be recognized, and a run-time error
// must not be given a number in this range. The number is what tells the two kinds apart, not the
// text: OutOfMemory (7) and CompileOutOfMemory (1001) read the same. Regular expression errors
// from 5016 on count as run-time errors.
bool IsCompileErrorNumber(int number);
/// The error number Err.Raise makes of `number`: the engine's own HRESULTs (0x800A....) give
/// their low word, well-known system HRESULTs the matching error; anything else stays.
int MapRaisedNumber(std::int32_t number);

// The source an error gets when nobody names one: Err.Raise falls back on it when Err holds no
// source, and HostObject::Invoke when the host leaves the source blank. Scripts can read it
// through Err.Source, so its wording is part of the behavior. As an inline constant it can sit in
// a header that many source files include without breaking the one-definition rule.
inline constexpr const char* kRuntimeSource = "VBScript runtime error";
// A separate text for compile errors, so that the source alone tells them from run-time errors.
inline constexpr const char* kCompileSource = "VBScript compilation error";
// The last resort for a description. ErrorDescription gives "" for a number outside the table, and
// Err.Raise then uses this text: Err.Raise 1000 with no description given or held reports "Unknown
// runtime error".
inline constexpr const char* kUnknownError = "Unknown runtime error";

/// A raised run-time error on its way out of the evaluator.
struct RuntimeError {
    // The plain number, such as 13, not the full code 0x800A000D; Err.Raise reduces its argument
    // with MapRaisedNumber before storing it here. A system code that the mapping does not list
    // stays as it is and shows up as a negative number. Zero is the state before an error is
    // filled in, and Err.Raise refuses it as a number.
    int number = 0;
    // The record does not fill this in from the number by itself. Whoever builds the error chooses
    // the text, normally from ErrorDescription when nothing more specific was supplied.
    std::string description;
    // Starts empty, not as kRuntimeSource; the code that builds the error sets the default.
    std::string source;
    // Help file and context travel with the error unchanged. Err.Raise takes them from its
    // arguments or from what Err holds; a failed host call leaves them at their defaults.
    std::string helpFile;
    int helpContext = 0;
    // Position in the script. Err.Raise and HostObject::Invoke leave line and column at 0, as
    // neither knows where the script is. ScriptObjectForHost::Invoke passes the line on to the
    // host.
    int line = 0;
    int column = 0;
    // Errors from Err.Raise and from host calls leave this false, so a script can catch them.
    bool fatal = false; ///< step, depth or time limit: On Error Resume Next does not catch it
    // With 0 here, number 13 stands for 0x800A000D. A separate field is needed because the number
    // cannot always give back the original code: MapRaisedNumber turns both 0x80070005 and
    // 0x80070020 into 70.
    std::uint32_t scode = 0; ///< 0: 0x800A0000 | number
};

} // namespace ombrel::vbs
