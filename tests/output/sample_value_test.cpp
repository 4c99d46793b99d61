// Sample values: the default value wins; random samples obey their format.

#include "output/sample_value.h"
#include "support/recording_dispatch.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace strovex;

namespace {

// A designer variable that answers Length, DefaultValue and InputFormat.
IVar variableWith(int length, const QString &defaultValue, int inputFormat)
{
    // The fake variable answers only Length, DefaultValue and InputFormat, chosen by dispatch id.
    // Any other member throws, so these tests also fail if MakeSampleValue reads anything else.
    auto dispatch = std::make_shared<test::RecordingDispatch>([=](const test::RecordedCall &call) -> Value {
        switch (call.dispId) {
        case dispid::Var::Length: return std::int32_t(length);
        case dispid::Var::DefaultValue: return toU16(defaultValue);
        case dispid::Var::InputFormat: return std::int32_t(inputFormat);
        default: throw AutomationError(u"unexpected member");
        }
    });
    return IVar(dispatch);
}

// Arguments come in the order length, format, default, which differs from variableWith.
QString sample(int length, int inputFormat, const QString &defaultValue = {})
{
    return MakeSampleValue(variableWith(length, defaultValue, inputFormat));
}

} // namespace

// A non-empty default is returned whatever the length or format and is never cut to length; only
// CR and LF are turned into \r and \n.
TEST(MakeSampleValue, DefaultValueWinsUnchangedButForLineBreaks)
{
    EXPECT_EQ(sample(3, 1, QStringLiteral("ABCDEFG")), QStringLiteral("ABCDEFG"));
    EXPECT_EQ(sample(20, 1, QStringLiteral("x")), QStringLiteral("x"));
    EXPECT_EQ(sample(5, 0, QStringLiteral("\r\n")), QStringLiteral("\\r\\n"));
    EXPECT_EQ(sample(5, 0, QStringLiteral("a\"b\\c")), QStringLiteral("a\"b\\c"));
    EXPECT_EQ(sample(0, 9, QStringLiteral("kept")), QStringLiteral("kept"));
}

// Format 6 always gives Date and 7 always gives Time, even at length 0. Formats 4, 5, 8 and
// out-of-range values give an empty string, and so do formats 0 to 3 when the length is zero or
// below.
TEST(MakeSampleValue, FixedWordsAndEmptyValues)
{
    EXPECT_EQ(sample(3, 6), QStringLiteral("Date"));
    EXPECT_EQ(sample(0, 6), QStringLiteral("Date"));
    EXPECT_EQ(sample(0, 7), QStringLiteral("Time"));
    EXPECT_EQ(sample(40, 7), QStringLiteral("Time"));
    for (int format : {4, 5, 8, -1, 100})
        EXPECT_EQ(sample(10, format), QString()) << format;
    for (int format : {0, 1, 2, 3}) {
        EXPECT_EQ(sample(0, format), QString()) << format;
        EXPECT_EQ(sample(-5, format), QString()) << format;
    }
}

// Each random format draws from its own set: 0 is printable ASCII from 32 to 125 without the
// quote, 1 is the digits 0 to 8, 2 is the listed letters and digits, and 3 is the same letters
// without digits.
TEST(MakeSampleValue, RandomSamplesKeepToTheirCharacterSets)
{
    const QString alphanumeric = QStringLiteral("1234567890ABCDEFGHIJKLMNOPQRSTUVWXZYabcdefghijklmnopqrstuvwxzy");
    struct Case { int format; std::function<bool(QChar)> allowed; QString name; };
    const Case cases[] = {
        {0, [](QChar c) { return c.unicode() >= 32 && c.unicode() <= 125 && c != u'"'; }, QStringLiteral("all")},
        {1, [](QChar c) { return c >= u'0' && c <= u'8'; }, QStringLiteral("numeric")},
        {2, [&](QChar c) { return alphanumeric.contains(c); }, QStringLiteral("alphanumeric")},
        {3, [&](QChar c) { return alphanumeric.mid(10).contains(c); }, QStringLiteral("letters")},
    };
    for (const Case &c : cases) {
        QSet<QChar> seen;
        for (int round = 0; round < 40; ++round) {
            const QString value = sample(100, c.format);
            // A random sample is exactly as long as Length.
            ASSERT_EQ(value.size(), 100) << c.name.toStdString();
            for (QChar ch : value) {
                ASSERT_TRUE(c.allowed(ch)) << c.name.toStdString() << " gave U+" << std::hex << int(ch.unicode());
                seen.insert(ch);
            }
        }
        // 4,000 draws reach every character of the set, so no character is
        // left out by an off-by-one in the draw.
        int setSize = 0;
        // Counting over ASCII 0 to 127 covers each set, since every set is ASCII.
        for (int u = 0; u < 0x80; ++u)
            setSize += c.allowed(QChar(u)) ? 1 : 0;
        EXPECT_EQ(seen.size(), setSize) << c.name.toStdString();
    }
}

TEST(MakeSampleValue, ConsecutiveSamplesDiffer)
{
    // Reseeding per sample from the clock must not hand two variables the same text.
    QSet<QString> values;
    // Draws twenty 32-character alphanumeric samples; requiring more than 15 distinct values
    // allows a few collisions.
    for (int i = 0; i < 20; ++i)
        values.insert(sample(32, 2));
    EXPECT_GT(values.size(), 15);
}

// An AutomationError from DefaultValue reaches the caller; every other member answers 5.
TEST(MakeSampleValue, DesignerErrorPassesOn)
{
    auto dispatch = std::make_shared<test::RecordingDispatch>([](const test::RecordedCall &call) -> Value {
        if (call.dispId == dispid::Var::DefaultValue)
            throw AutomationError(u"Default value unavailable");
        return std::int32_t(5);
    });
    EXPECT_THROW(MakeSampleValue(IVar(dispatch)), AutomationError);
}

TEST(EscapeLineBreaks, EscapesOnlyCarriageReturnAndLineFeed)
{
    EXPECT_EQ(EscapeLineBreaks(QStringLiteral("\r\n")), QStringLiteral("\\r\\n"));
    EXPECT_EQ(EscapeLineBreaks(QStringLiteral("a\nb\rc")), QStringLiteral("a\\nb\\rc"));
    // Quotes, backslashes and tabs pass through unchanged.
    EXPECT_EQ(EscapeLineBreaks(QStringLiteral("say \"hi\" \\ \t end")), QStringLiteral("say \"hi\" \\ \t end"));
    EXPECT_EQ(EscapeLineBreaks(QString()), QString());
}
