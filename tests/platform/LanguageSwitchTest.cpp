/*
 * Checks how the user interface language is chosen from a switch file and, failing that, from the
 * locale variables. The fixture points XDG_CONFIG_DIRS at directories below a temp directory, and
 * PutSwitch places the file in one of them. ReadLanguageSwitch gives the locale id or nothing, and
 * SelectUiLanguage makes the final choice. Both work from the process environment, so each test
 * must start and end with these variables under control.
 */
#include "platform/LanguageSwitch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support/TempDir.h"

namespace ombrel {
namespace {

class LanguageSwitchTest : public ::testing::Test {
protected:
    // Removes the locale settings of the machine running the tests, since they would otherwise
    // decide the cases in which the switch file gives no id.
    void SetUp() override
    {
        for (const char* name : { "LC_ALL", "LC_MESSAGES", "LANG" })
            ::unsetenv(name);
        UseDirs({ "first", "second" });
    }
    // The variable would otherwise still name the temp directory after that is gone.
    void TearDown() override { ::unsetenv("XDG_CONFIG_DIRS"); }

    // Puts a directory that does not exist and an empty entry in front of the names, so each
    // lookup also has to pass over those. The named directories need not exist yet, as PutSwitch
    // creates them.
    void UseDirs(std::initializer_list<const char*> names)
    {
        std::string dirs = "/no/such/dir::";
        for (const char* name : names)
            dirs += m_dir.File(name) + ":";
        ::setenv("XDG_CONFIG_DIRS", dirs.c_str(), 1);
    }
    void PutSwitch(const char* dir, const std::string& content)
    {
        const std::string corvane = m_dir.File(dir) + "/Corvane";
        std::filesystem::create_directories(corvane);
        test::WriteBytes(corvane + "/CorLanguageSwitch.ini", content);
    }

    test::TempDir m_dir;
};

TEST_F(LanguageSwitchTest, LocaleIdFromTheSwitchFile)
{
    // The id is Language plus SubLanguage shifted left by 10, cut to 16 bits: 7 and 3 give 0x0C00
    // + 7 = 0x0C07. With 65543 and 64 both numbers reach bit 16, and 7 remains after the cut. The
    // low ten bits choose the language, so 0x0407 is German. 4294967303 would wrap to 7 in 32 bits
    // and must count as no number.
    const struct {
        const char* name;
        std::string content;
        std::optional<std::uint32_t> id;
        UiLanguage language;
    } cases[] = {
        { "english-us", "[CorLanguageSwitch]\r\nLanguage=9\r\nSubLanguage=1\r\n", 0x0409,
            UiLanguage::English },
        { "german-neutral", "[CorLanguageSwitch]\r\nLanguage=7\r\nSubLanguage=0\r\n", 0x0007,
            UiLanguage::German },
        { "german-austria", "[corlanguageswitch]\nlanguage = 7\nsublanguage = 3\n", 0x0C07,
            UiLanguage::German },
        { "masked-to-16-bits", "[CorLanguageSwitch]\nLanguage=65543\nSubLanguage=64\n", 0x0007,
            UiLanguage::German },
        { "primary-bits-only", "[CorLanguageSwitch]\nLanguage=1031\nSubLanguage=0\n", 0x0407,
            UiLanguage::German },
        { "other-language", "[CorLanguageSwitch]\nLanguage=12\nSubLanguage=1\n", 0x040C,
            UiLanguage::English },
        { "both-zero", "[CorLanguageSwitch]\r\nLanguage=0\r\nSubLanguage=0\r\n", std::nullopt,
            UiLanguage::English },
        { "sub-missing", "[CorLanguageSwitch]\r\nLanguage=7\r\n", std::nullopt,
            UiLanguage::English },
        { "language-missing", "[CorLanguageSwitch]\r\nSubLanguage=1\r\n", std::nullopt,
            UiLanguage::English },
        { "not-a-number", "[CorLanguageSwitch]\r\nLanguage=7x\r\nSubLanguage=0\r\n", std::nullopt,
            UiLanguage::English },
        { "above-32-bits", "[CorLanguageSwitch]\r\nLanguage=4294967303\r\nSubLanguage=0\r\n",
            std::nullopt, UiLanguage::English },
        { "other-section", "[Other]\r\nLanguage=7\r\nSubLanguage=0\r\n", std::nullopt,
            UiLanguage::English },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PutSwitch("first", c.content);
        EXPECT_EQ(ReadLanguageSwitch(), c.id);
        EXPECT_EQ(SelectUiLanguage(), c.language);
    }
}

TEST_F(LanguageSwitchTest, FirstDirectoryWithTheFileDecides)
{
    PutSwitch("second", "[CorLanguageSwitch]\nLanguage=7\nSubLanguage=0\n");
    EXPECT_EQ(ReadLanguageSwitch(), 0x0007u);
    // The first file now lacks its SubLanguage key. It still ends the search, so the complete file
    // in the second directory is not used instead.
    PutSwitch("first", "[CorLanguageSwitch]\nLanguage=7\n");
    EXPECT_EQ(ReadLanguageSwitch(), std::nullopt);

    UseDirs({});
    EXPECT_EQ(ReadLanguageSwitch(), std::nullopt);
}

TEST_F(LanguageSwitchTest, WithoutSwitchTheEnvironmentDecides)
{
    // A switch of 0/0 leaves the choice to the environment as well.
    PutSwitch("first", "[CorLanguageSwitch]\nLanguage=0\nSubLanguage=0\n");
    // The first variable that is set and not empty decides, in the order LC_ALL, LC_MESSAGES,
    // LANG. It decides even when it does not name German: C in LC_ALL hides de_DE in the other
    // two.
    const struct {
        const char* name;
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        UiLanguage expected;
    } cases[] = {
        { "nothing-set", nullptr, nullptr, nullptr, UiLanguage::English },
        { "lang-german", nullptr, nullptr, "de_DE.UTF-8", UiLanguage::German },
        { "lang-english", nullptr, nullptr, "en_US.UTF-8", UiLanguage::English },
        { "messages-before-lang", nullptr, "de_AT", "en_GB", UiLanguage::German },
        { "all-before-messages", "C", "de_DE", "de_DE", UiLanguage::English },
        { "empty-all-skipped", "", "de_CH", "en_US", UiLanguage::German },
        { "all-german", "de", nullptr, "fr_FR", UiLanguage::German },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::pair<const char*, const char*> vars[]
            = { { "LC_ALL", c.lcAll }, { "LC_MESSAGES", c.lcMessages }, { "LANG", c.lang } };
        for (const auto& [name, value] : vars) {
            // A null pointer means unset, which is a different case from an empty string.
            // Unsetting also clears what the previous case left behind.
            if (value)
                ::setenv(name, value, 1);
            else
                ::unsetenv(name);
        }
        EXPECT_EQ(SelectUiLanguage(), c.expected);
    }
    // Keeps the values of the last case away from other tests in the same process.
    for (const char* name : { "LC_ALL", "LC_MESSAGES", "LANG" })
        ::unsetenv(name);
}

} // namespace
} // namespace ombrel
