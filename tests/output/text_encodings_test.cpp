/*
 * Checks the byte layout of the two line encoders, utf16LeWithBom and utf8Lines, each of which
 * ends every line with CR LF.
 */
#include "output/text_encodings.h"

#include <gtest/gtest.h>

using namespace strovex;

TEST(TextEncodings, EncodesLinesWithCrLf)
{
    const QByteArray utf16 = utf16LeWithBom({QStringLiteral("Ab"), QStringLiteral("č")});
    // The 16 bytes are 2 for the byte-order mark, 8 for "Ab" plus CR LF, and 6 for "č" plus CR LF.
    // An empty list still gets the mark, and an empty line still gets its CR LF.
    EXPECT_EQ(utf16, QByteArray("\xFF\xFE" "A\0b\0\r\0\n\0" "\x0D\x01\r\0\n\0", 16));
    EXPECT_EQ(utf16LeWithBom({}), QByteArray("\xFF\xFE", 2));
    EXPECT_EQ(utf8Lines({QStringLiteral("č"), QString()}), QByteArray("\xC4\x8D\r\n\r\n"));
}
