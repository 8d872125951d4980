/*
 * Chooses the UI language from an INI file in the system configuration directories, or from the
 * locale environment when that file gives no usable pair of numbers. The two numbers are parsed
 * strictly, packed into one locale id, and the low ten bits of that id are then compared with the
 * German value.
 */
#include "LanguageSwitch.h"

#include <cstdlib>
#include <string_view>
#include <sys/stat.h>

#include "platform/ProfileFile.h"

namespace ombrel {

namespace {
constexpr std::string_view kSection = "CorLanguageSwitch";
constexpr std::uint32_t kPrimaryGerman = 7;

/// A 32-bit registry number kept as text: decimal digits only, at most 0xFFFFFFFF.
std::optional<std::uint32_t> ParseDword(const std::optional<std::string>& text)
{
    if (!text || text->empty())
        return std::nullopt;
    // The limit is tested after each digit, so the 64-bit value cannot overflow however long the
    // text is: 4294967295 passes, 4294967296 fails at its last digit.
    std::uint64_t value = 0;
    for (char c : *text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

bool IsFile(const std::string& path)
{
    struct stat st { };
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string SwitchFile()
{
    const char* env = std::getenv("XDG_CONFIG_DIRS");
    std::string_view dirs = env && *env ? env : "/etc/xdg";
    while (!dirs.empty()) {
        std::size_t colon = dirs.find(':');
        std::string_view dir = dirs.substr(0, colon);
        // After the last entry there is no colon and the view becomes empty, which ends the loop.
        // Empty entries, as in "/a::/b", are skipped.
        dirs.remove_prefix(colon == std::string_view::npos ? dirs.size() : colon + 1);
        if (dir.empty())
            continue;
        std::string path = std::string(dir) + "/Corvane/CorLanguageSwitch.ini";
        if (IsFile(path))
            return path;
    }
    return {};
}
} // namespace

std::optional<std::uint32_t> LocaleIdFromSwitch(std::uint32_t language, std::uint32_t subLanguage)
{
    if (language == 0 && subLanguage == 0)
        return std::nullopt;
    // Language 7 with sublanguage 1 gives 1024 | 7 = 1031. The mask drops high bits, so a
    // sublanguage of 64 adds nothing.
    return ((subLanguage << 10) & 0xFFFFu) | (language & 0xFFFFu);
}

std::optional<std::uint32_t> ReadLanguageSwitch()
{
    // The first file found decides alone; if its values are unusable, later directories are not
    // tried.
    const std::string path = SwitchFile();
    if (path.empty())
        return std::nullopt;
    ProfileFile file(path);
    std::optional<std::uint32_t> language = ParseDword(file.FindString(kSection, "Language"));
    if (!language)
        return std::nullopt;
    std::optional<std::uint32_t> subLanguage = ParseDword(file.FindString(kSection, "SubLanguage"));
    if (!subLanguage)
        return std::nullopt;
    return LocaleIdFromSwitch(*language, *subLanguage);
}

UiLanguage SelectUiLanguage()
{
    // Any locale id ends the choice here, so the environment counts only without one.
    if (std::optional<std::uint32_t> localeId = ReadLanguageSwitch())
        return (*localeId & 0x3FFu) == kPrimaryGerman ? UiLanguage::German : UiLanguage::English;

    for (const char* name : { "LC_ALL", "LC_MESSAGES", "LANG" }) {
        const char* value = std::getenv(name);
        // The first variable with text decides even if it is not German: LC_ALL=C with LANG=de_DE
        // gives English.
        if (value && *value)
            return std::string_view(value).starts_with("de") ? UiLanguage::German
                                                             : UiLanguage::English;
    }
    return UiLanguage::English;
}

} // namespace ombrel
