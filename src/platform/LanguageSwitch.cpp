// FIXME: placeholder until the language switch lands.
#include "LanguageSwitch.h"

namespace ombrel {

std::optional<std::uint32_t> LocaleIdFromSwitch(std::uint32_t language, std::uint32_t subLanguage)
{
    if (language == 0 && subLanguage == 0)
        return std::nullopt;
    return ((subLanguage << 10) & 0xFFFFu) | (language & 0xFFFFu);
}

std::optional<std::uint32_t> ReadLanguageSwitch() { return std::nullopt; }

UiLanguage SelectUiLanguage() { return UiLanguage::English; }

} // namespace ombrel
