/*
 * Checks how runSummary builds its text from a RunTally and an elapsed time in milliseconds:
 * counts, plural words, the "not done" remainder and rounding to whole seconds. Also checks
 * RunTally::count and notDone, and the bytes logFileBytes gives for a saved log.
 */
#include "tools/run_summary.h"

#include "print_qt.h"

#include <gtest/gtest.h>

using namespace strovex;

TEST(RunSummary, CountsAndTime)
{
    struct Case {
        RunTally tally;
        qint64 elapsedMs;
        QString text;
    };
    // The brace order is listed, changed, unchanged, errors, as the texts show: {10, 2, 1, 0}
    // leaves 10 − 2 − 1 − 0 = 7 not done. Time rounds to the nearest second with halves up: 499 ms
    // gives 0:00, 500 ms gives 0:01, and 3599499 ms gives 59:59.
    const Case cases[] = {
        {{7, 4, 1, 2}, 3400, QStringLiteral("4 changed, 1 unchanged, 2 errors; 0:03")},
        {{1, 0, 0, 1}, 499, QStringLiteral("0 changed, 0 unchanged, 1 error; 0:00")},
        {{1, 1, 0, 0}, 500, QStringLiteral("1 changed, 0 unchanged, 0 errors; 0:01")},
        // Stopped, or ended by a failure: the labels not reached are said.
        {{10, 2, 1, 0}, 61000, QStringLiteral("2 changed, 1 unchanged, 0 errors, 7 not done; 1:01")},
        {{3, 0, 0, 0}, 0, QStringLiteral("0 changed, 0 unchanged, 0 errors, 3 not done; 0:00")},
        // From an hour on, hours in front.
        {{2, 2, 0, 0}, 3599499, QStringLiteral("2 changed, 0 unchanged, 0 errors; 59:59")},
        {{2, 2, 0, 0}, 3600000 + 5 * 60000 + 9000, QStringLiteral("2 changed, 0 unchanged, 0 errors; 1:05:09")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(runSummary(c.tally, c.elapsedMs), c.text);
}

TEST(RunSummary, TallyCountsEachOutcome)
{
    RunTally tally;
    // Five listed and four counted leaves notDone at 5 − 4 = 1.
    tally.listed = 5;
    for (LabelOutcome outcome : {LabelOutcome::Changed, LabelOutcome::Error, LabelOutcome::Changed, LabelOutcome::Unchanged})
        tally.count(outcome);
    EXPECT_EQ(tally.changed, 2);
    EXPECT_EQ(tally.unchanged, 1);
    EXPECT_EQ(tally.errors, 1);
    EXPECT_EQ(tally.notDone(), 1);
}

TEST(RunSummary, SavedLogEndsEveryLineWithCrLfInUtf8)
{
    // The empty last line still gets its CRLF, and the non-ASCII letter is written as UTF-8. An
    // empty list gives no bytes at all, not a lone CRLF.
    EXPECT_EQ(logFileBytes({QStringLiteral("Opening \"/l/Ä.lbl\""), QStringLiteral(" "), QString()}),
              QByteArray("Opening \"/l/\xC3\x84.lbl\"\r\n \r\n\r\n"));
    EXPECT_EQ(logFileBytes({}), QByteArray());
}
