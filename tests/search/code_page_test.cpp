// The code-page layer: UTF-8 and code page 936 both ways, with the
// Windows contracts for counts, sizes and invalid input.

#include <string>

#include <gtest/gtest.h>

#include <platform/code_page.h>

namespace {

// Converts in two calls: the first, with no buffer and size 0, returns the number of UTF-16 units
// needed, and the second must write exactly that many. A count of 0 or less returns the marker
// "<failed>" so that a comparison fails visibly.
std::u16string ToWide(UINT codePage, DWORD flags, const std::string& bytes, int* result = nullptr)
{
    const int needed = MultiByteToWideChar(codePage, flags, bytes.data(), int(bytes.size()), nullptr, 0);
    if (result)
        *result = needed;
    if (needed <= 0)
        return u"<failed>";
    std::u16string text(needed, u'\0');
    EXPECT_EQ(MultiByteToWideChar(codePage, flags, bytes.data(), int(bytes.size()), text.data(), needed), needed);
    return text;
}

// Uses the same two-call pattern in the other direction; usedDefault is passed to both calls, so
// it reflects the second.
std::string ToBytes(UINT codePage, DWORD flags, const std::u16string& text, BOOL* usedDefault = nullptr)
{
    const int needed =
        WideCharToMultiByte(codePage, flags, text.data(), int(text.size()), nullptr, 0, nullptr, usedDefault);
    if (needed <= 0)
        return "<failed>";
    std::string bytes(needed, '\0');
    EXPECT_EQ(WideCharToMultiByte(codePage, flags, text.data(), int(text.size()), bytes.data(), needed, nullptr,
                                  usedDefault),
              needed);
    return bytes;
}

// Each row must convert to the other side and back unchanged, for UTF-8 and for CP_GBK, with and
// without bytes above 0x7F.
TEST(CodePage, ConvertsBothWays)
{
    struct Case
    {
        UINT codePage;
        std::string bytes;
        std::u16string text;
    } const cases[] = {
        {CP_UTF8, "x^2 \xC3\xA9\xE6\x95\xB0\xF0\x9D\x84\x9E", u"x^2 \u00E9\u6570\U0001D11E"},
        {CP_GBK, "x^2 \xCA\xFD\xD1\xA7", u"x^2 \u6570\u5B66"},
        {CP_GBK, "plain ASCII", u"plain ASCII"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(ToWide(c.codePage, 0, c.bytes), c.text) << c.bytes;
        EXPECT_EQ(ToBytes(c.codePage, 0, c.text), c.bytes) << c.bytes;
    }
}

TEST(CodePage, MinusOneCountsTheTerminatingNul)
{
    char16_t wide[8] = {};
    // A length of -1 also converts and counts the terminating NUL: the two-byte sequence gives one
    // unit, then 'a' and the NUL, 3 in all.
    EXPECT_EQ(MultiByteToWideChar(CP_GBK, 0, "\xCA\xFD" "a", -1, wide, 8), 3);
    EXPECT_EQ(std::u16string(wide, 3), std::u16string(u"\u6570a\0", 3));

    char bytes[8] = {};
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u00E9", -1, bytes, 8, nullptr, nullptr), 3);
    EXPECT_EQ(std::string(bytes, 3), std::string("\xC3\xA9\0", 3));
}

TEST(CodePage, TooSmallAnOutputFails)
{
    char16_t wide[2] = {};
    // A buffer short by even one unit gives 0, not a partial count: "abc" needs 3 units and gets
    // 2.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", 3, wide, 2), 0);
    char bytes[2] = {};
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u00E9", 1, bytes, 1, nullptr, nullptr), 0);
}

TEST(CodePage, InvalidBytesAreReplacedOrRefused)
{
    // Without flags, each invalid byte becomes U+FFFD, including a lead byte left at the end with
    // nothing after it.
    EXPECT_EQ(ToWide(CP_UTF8, 0, "a\xFF" "b\xC3"), u"a\uFFFDb\uFFFD");
    EXPECT_EQ(ToWide(CP_GBK, 0, "a\xFF" "b"), u"a\uFFFDb");

    int result = -1;
    // MB_ERR_INVALID_CHARS turns the same kind of input into a failure with count 0.
    ToWide(CP_UTF8, MB_ERR_INVALID_CHARS, "a\xFF", &result);
    EXPECT_EQ(result, 0);
    ToWide(CP_UTF8, MB_ERR_INVALID_CHARS, "\xCA\xFD", &result); // code page 936, not UTF-8
    EXPECT_EQ(result, 0);
    ToWide(CP_GBK, MB_ERR_INVALID_CHARS, "a\xFF", &result);
    EXPECT_EQ(result, 0);
}

TEST(CodePage, CharactersOutsideCodePage936BecomeTheDefaultCharacter)
{
    BOOL usedDefault = FALSE;
    // Each character outside the code page becomes one '?', a surrogate pair included, so four
    // units give four bytes; usedDefault reports the substitution.
    EXPECT_EQ(ToBytes(CP_GBK, 0, u"x\u00B2\U0001D11Ey", &usedDefault), "x??y");
    EXPECT_TRUE(usedDefault);

    // Preset to TRUE so the check shows that the call clears it when every character fits.
    usedDefault = TRUE;
    EXPECT_EQ(ToBytes(CP_GBK, 0, u"x2", &usedDefault), "x2");
    EXPECT_FALSE(usedDefault);
}

TEST(CodePage, UnpairedSurrogatesInUtf8)
{
    const std::u16string text = {u'a', char16_t(0xD800), u'b'};
    // A lone high surrogate is written as the three UTF-8 bytes of U+FFFD; with
    // WC_ERR_INVALID_CHARS the same text fails.
    EXPECT_EQ(ToBytes(CP_UTF8, 0, text), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), 3, nullptr, 0, nullptr, nullptr), 0);
}

TEST(CodePage, BadArgumentsFail)
{
    char16_t wide[4];
    char bytes[4];
    BOOL usedDefault;
    // Each call fails with 0: an unsupported code page, a zero length, a null input, and, for
    // CP_UTF8, a non-null usedDefault pointer.
    EXPECT_EQ(MultiByteToWideChar(1252, 0, "a", 1, wide, 4), 0);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "a", 0, wide, 4), 0);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, nullptr, 1, wide, 4), 0);
    EXPECT_EQ(WideCharToMultiByte(1252, 0, u"a", 1, bytes, 4, nullptr, nullptr), 0);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"a", 1, bytes, 4, nullptr, &usedDefault), 0);
}

} // namespace
