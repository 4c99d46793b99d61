/*
 * Tests splitCommaText and joinCommaText. Splitting honours quotes, doubled quotes and blanks as
 * the cases show. Joining quotes an item only where writing it plainly would split into something
 * else, so splitting a joined list gives the same list back.
 */
#include "inspect/comma_text.h"

#include <gtest/gtest.h>

using namespace strovex;

TEST(CommaText, SplitsAsTheDesignerWritesIt)
{
    struct Case { QString text; QStringList items; };
    // Unquoted blanks split items just as commas do. A trailing or doubled comma yields an empty
    // item. An unterminated quote keeps the rest of the text as one item. Blank or empty text
    // yields no items.
    const Case cases[] = {
        {QString(), {}},
        {QStringLiteral("   "), {}},
        {QStringLiteral("a.bmp"), {QStringLiteral("a.bmp")}},
        {QStringLiteral("a.bmp,\"C:\\My Pictures\\b.bmp\""), {QStringLiteral("a.bmp"), QStringLiteral("C:\\My Pictures\\b.bmp")}},
        // Unquoted blanks separate items.
        {QStringLiteral("a.bmp,C:\\My Pictures\\b.bmp"), {QStringLiteral("a.bmp"), QStringLiteral("C:\\My"), QStringLiteral("Pictures\\b.bmp")}},
        {QStringLiteral("\"x,y\",\"say \"\"hi\"\"\""), {QStringLiteral("x,y"), QStringLiteral("say \"hi\"")}},
        {QStringLiteral("  a ,  b"), {QStringLiteral("a"), QStringLiteral("b")}},
        {QStringLiteral("a,"), {QStringLiteral("a"), QString()}},
        {QStringLiteral("a,,b"), {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        {QStringLiteral("Not Available"), {QStringLiteral("Not"), QStringLiteral("Available")}},
        {QStringLiteral("\"Not Available\""), {QStringLiteral("Not Available")}},
        {QStringLiteral("\"unterminated"), {QStringLiteral("unterminated")}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(splitCommaText(c.text), c.items) << c.text.toStdString();
}

TEST(CommaText, JoinQuotesWhatWouldNotSplitBack)
{
    EXPECT_EQ(joinCommaText({QStringLiteral("Not Available")}), QStringLiteral("\"Not Available\""));
    EXPECT_EQ(joinCommaText({QStringLiteral("Not"), QStringLiteral("Available")}), QStringLiteral("Not,Available"));
    // A single empty item is written as a quoted pair; written bare it would be empty text, which
    // splits to no items at all.
    EXPECT_EQ(joinCommaText({QString()}), QStringLiteral("\"\""));
    EXPECT_EQ(joinCommaText({}), QString());
    EXPECT_EQ(joinCommaText({QStringLiteral("a\"b"), QStringLiteral("c,d")}), QStringLiteral("\"a\"\"b\",\"c,d\""));
    const QStringList items{QStringLiteral("x y"), QStringLiteral("q\"z"), QStringLiteral("plain")};
    // Round trip: "x y" needs quotes because of its blank and "q\"z" because of its quote, while
    // "plain" can stay bare, and all three must come back unchanged.
    EXPECT_EQ(splitCommaText(joinCommaText(items)), items);
}
