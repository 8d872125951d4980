#pragma once

#include <cstdint>
#include <string>

namespace ombrel::vbs {

/// The usual description of a run-time or compile error number ("" when unknown).
const char* ErrorDescription(int number);
bool IsCompileErrorNumber(int number);

inline constexpr const char* kRuntimeSource = "VBScript runtime error";
inline constexpr const char* kCompileSource = "VBScript compilation error";

/// A raised run-time error on its way out of the evaluator.
struct RuntimeError {
    int number = 0;
    std::string description;
    std::string source;
    int line = 0;
    int column = 0;
    bool fatal = false; ///< step, depth or time limit: On Error Resume Next does not catch it
    std::uint32_t scode = 0; ///< 0: 0x800A0000 | number
};

} // namespace ombrel::vbs
