/*
 * Counts how each label of a run ended and turns the counts into the summary line. It also turns
 * log lines into the bytes of a saved log. count adds one outcome at a time to a RunTally; notDone
 * and runSummary read the totals.
 */
#include "tools/run_summary.h"

#include <algorithm>

namespace strovex {

void RunTally::count(LabelOutcome outcome)
{
    switch (outcome) {
    case LabelOutcome::Changed:
        ++changed;
        break;
    case LabelOutcome::Unchanged:
        ++unchanged;
        break;
    case LabelOutcome::Error:
        ++errors;
        break;
    }
}

int RunTally::notDone() const
{
    // With 10 labels listed and 4, 1 and 2 counted, 3 are not done. The clamp keeps a tally with
    // more outcomes than labels listed at 0 rather than negative.
    return std::max(0, listed - changed - unchanged - errors);
}

QString runSummary(const RunTally &tally, qint64 elapsedMs)
{
    QString text = QStringLiteral("%1 changed, %2 unchanged, %3 %4")
                       .arg(tally.changed)
                       .arg(tally.unchanged)
                       .arg(tally.errors)
                       .arg(tally.errors == 1 ? QStringLiteral("error") : QStringLiteral("errors"));
    if (tally.notDone() > 0)
        text += QStringLiteral(", %1 not done").arg(tally.notDone());
    // Rounds half up and treats a negative time as 0: 2499 ms gives 2 s and 2500 ms gives 3 s.
    const qint64 seconds = (std::max<qint64>(elapsedMs, 0) + 500) / 1000;
    const qint64 hours = seconds / 3600;
    const QString minutesAndSeconds = QStringLiteral("%1:%2")
                                          .arg(hours > 0 ? QStringLiteral("%1").arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                                                         : QString::number(seconds / 60))
                                          .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    text += QStringLiteral("; ") + (hours > 0 ? QString::number(hours) + QLatin1Char(':') : QString()) + minutesAndSeconds;
    return text;
}

QByteArray logFileBytes(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}

} // namespace strovex
