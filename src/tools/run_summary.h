#pragma once
// The one line a batch dialog shows under its report after a run: how many
// labels the run changed, left unchanged or failed on, and how long it took.
// Counted from what the run reports per label, never read back from its log.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace strovex {

// How one label of a run ended. A label with any error counts as an error,
// also where the run changed some of it.
enum class LabelOutcome { Changed, Unchanged, Error };

struct RunTally {
    int listed = 0; // labels the run was given
    int changed = 0;
    int unchanged = 0;
    int errors = 0;

    void count(LabelOutcome outcome);
    // Labels the run did not finish: it was stopped, or a failure ended it.
    int notDone() const;
};

// "4 changed, 1 unchanged, 2 errors; 0:03", with ", 3 not done" before the
// time where the run ended early. The time is rounded to whole seconds,
// m:ss below an hour, h:mm:ss from one.
QString runSummary(const RunTally &tally, qint64 elapsedMs);

// A saved log: the lines as UTF-8, each ended by CR LF as every text file
// Strovex writes.
QByteArray logFileBytes(const QStringList &lines);

} // namespace strovex
