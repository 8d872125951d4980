#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ombrel {

enum class UiLanguage { English, German };

/// The locale identifier of the language switch: ((sub << 10) & 0xFFFF) | (language & 0xFFFF).
/// No value when both numbers are 0 (the locale stays as the system set it).
std::optional<std::uint32_t> LocaleIdFromSwitch(std::uint32_t language, std::uint32_t subLanguage);

/// Reads "Language" and "SubLanguage" from section [CorLanguageSwitch] of
/// Corvane/CorLanguageSwitch.ini in the first directory of $XDG_CONFIG_DIRS (default /etc/xdg)
/// that has the file, and gives LocaleIdFromSwitch of them. Each value is an unsigned 32-bit
/// decimal number; no value when the file or either value is missing or not such a number, or
/// both are 0.
std::optional<std::uint32_t> ReadLanguageSwitch();

/// The UI language: German when the primary language of the switch's locale id (id & 0x3FF) is
/// 7; English for any other switch value; without a switch value the environment decides
/// (LC_ALL, LC_MESSAGES, LANG in that order, the first that is set and not empty: starting with
/// "de" means German). English when none is set.
UiLanguage SelectUiLanguage();

} // namespace ombrel
