/*
 * Checks that platform::toUtf8 turns well-formed UTF-16, including the empty string and a
 * surrogate pair, into UTF-8, and returns std::nullopt for any lone high or low surrogate.
 */
#include <gtest/gtest.h>

#include "platform/utf8.h"

namespace {

TEST(ToUtf8, ConvertsValidUtf16AndRefusesUnpairedSurrogates)
{
    EXPECT_EQ(platform::toUtf8(u""), "");
    EXPECT_EQ(platform::toUtf8(u"/tmp/Prüfung 文件/a.api"), u8"/tmp/Prüfung 文件/a.api");
    EXPECT_EQ(platform::toUtf8(u"\U0001D465"), "\xF0\x9D\x91\xA5");  // a surrogate pair
    EXPECT_EQ(platform::toUtf8(std::u16string(1, char16_t(0xD835))), std::nullopt);
    EXPECT_EQ(platform::toUtf8(u"a\xDC65z"), std::nullopt);
    EXPECT_EQ(platform::toUtf8(std::u16string(u"\xD835") + u"b"), std::nullopt);
}

}  // namespace
