// The language libraries hold strings 104-109 and 113-115, each in its
// own language only, as the host's resource bundle reads them.

#include <gtest/gtest.h>

#include "fixtures.h"
#include "platform/resource_file.h"

namespace {

using platform::ResourceFile;

// One language library under test, and the language its strings are stored under.
struct Library
{
    const char* file;
    WORD language;
    const char16_t* hostMenu;  // string 109: the host menu that receives ours
};

// gtest prints a failing parameter by its file name instead of its raw bytes.
void PrintTo(const Library& library, std::ostream* out)
{
    *out << library.file;
}

const Library kLibraries[] = {
    {"TarvenixRes_CHS.dll", 2052, u"工具"},
    {"MargrelRes_CHT.dll", 1028, u"工具"},
    {"MargrelRes_ENU.dll", 1033, u"Tools"},
    {"MargrelRes_JPN.dll", 1041, u"ツール"},
};

// Ids checked in every library. A string block holds 16 ids, with block = id / 16 + 1, so these
// ids fall into blocks 7 and 8.
const UINT kStringIds[] = {104, 105, 106, 107, 108, 109, 113, 114, 115};

class LanguageLibrary : public testing::TestWithParam<Library>
{
protected:
    // A failed open is reported with the error text as a non-fatal failure, and the empty optional
    // is returned so callers can ASSERT on it.
    std::optional<ResourceFile> open()
    {
        std::string error;
        auto file = ResourceFile::open(fixtures::pluginFile(GetParam().file), &error);
        EXPECT_TRUE(file) << error;
        return file;
    }
};

TEST_P(LanguageLibrary, HoldsEveryStringInItsLanguage)
{
    const auto file = open();
    ASSERT_TRUE(file);
    const WORD language = GetParam().language;
    for (UINT id : kStringIds)
    {
        const auto text = file->string(id, language);
        ASSERT_TRUE(text) << "string " << id;
        EXPECT_FALSE(text->empty());
    }
    EXPECT_EQ(file->string(109, language), std::u16string(GetParam().hostMenu));
    // Blocks 7 and 8 hold ids 96-111 and 112-127.
    EXPECT_EQ(file->languages(platform::RT_STRING, 7), std::vector<WORD>{language});
    // Vector equality also fails when either block has a copy in a second language.
    EXPECT_EQ(file->languages(platform::RT_STRING, 8), std::vector<WORD>{language});
}

TEST_P(LanguageLibrary, MissingIdOrLanguageGivesNothing)
{
    const auto file = open();
    ASSERT_TRUE(file);
    const WORD language = GetParam().language;
    // Ids just outside the held ranges (103, 110, 112 and 116) and two extremes must all be
    // absent.
    for (UINT id : {0u, 103u, 110u, 112u, 116u, 0x10000u})
        EXPECT_FALSE(file->string(id, language)) << "string " << id;
    // A library answers only in its own language; another library's language gets nothing.
    for (const Library& other : kLibraries)
    {
        if (other.language != language)
        {
            EXPECT_FALSE(file->string(104, other.language)) << "language " << other.language;
        }
    }
    // Language 0 gets nothing either, so string() does not fall back to another language.
    EXPECT_FALSE(file->string(104, 0));
}

INSTANTIATE_TEST_SUITE_P(AllLanguages, LanguageLibrary, testing::ValuesIn(kLibraries), [](const auto& info) {
    std::string name = info.param.file;
    // The three letters after the underscore name each case: "MargrelRes_ENU.dll" gives ENU.
    return name.substr(name.find('_') + 1, 3);
});

TEST(LanguageLibraries, TextsDifferBetweenLanguages)
{
    std::vector<std::u16string> captions;
    for (const Library& library : kLibraries)
    {
        const auto file = ResourceFile::open(fixtures::pluginFile(library.file));
        ASSERT_TRUE(file) << library.file;
        // A missing caption becomes an empty string so the comparison still runs;
        // HoldsEveryStringInItsLanguage reports the missing string itself.
        captions.push_back(file->string(104, library.language).value_or(u""));
    }
    // Each pair is compared once.
    for (size_t i = 0; i < captions.size(); ++i)
        for (size_t j = i + 1; j < captions.size(); ++j)
            EXPECT_NE(captions[i], captions[j]) << kLibraries[i].file << " " << kLibraries[j].file;
}

}  // namespace
