/*
 * Tests the undo journal of a run. RunJournal copies each label's bytes before it is saved and
 * records its new hash after, appending one JSON line per step to records.jsonl in the run folder.
 * readManifest rebuilds a RunManifest from that log, from the earlier per-label record files, or
 * from the manifest left by finish. A run must call keep before each save, saved after it, and
 * finish at the end. listRuns, lockRun and pruneRuns handle the run folders under the root, and
 * sizeText formats their sizes.
 */
#include "journal_fixture.h"

#include "journal/runs_list.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

using namespace strovex;
using namespace strovex::test;

namespace {

// A simulated label whose Save fault returns false with an error text, so a save is attempted but
// refused and the file keeps its bytes.
const QByteArray kSaveRefused =
    R"({"SimulatedLabel": 1, "PrinterName": "Old", "Faults": {"Save": {"Return": false, "ErrorText": "Disk full"}}})";

} // namespace

TEST_F(JournalTest, KeepsEachLabelsBytesBeforeTheSaveAndItsNewHashAfter)
{
    const QString changed = label(QStringLiteral("a.lbl"));
    const QString refused = labels.write(QStringLiteral("refused.lbl"), kSaveRefused);
    // The missing label is never opened, so it never reaches the save hook and gets no record;
    // this is why two saves and two entries are expected from three labels.
    const QString missing = labels.file(QStringLiteral("missing.lbl"));
    const QByteArray before = readAll(changed);

    RunJournal journal(root(), QStringLiteral("set-printer"), {QStringLiteral("New"), changed});
    RunHooks hooks = journalled({}, journal);
    int saves = 0;
    // The hook runs at the moment of each save, before it happens, so it sees exactly what the
    // journal has already put on disk.
    hooks.save = [&](const IQuillmark &opened) {
        // What a kill here would leave: the label's bytes and its record on disk.
        const RunManifest onDisk = readManifest(journal.folder());
        // The record for this label must already be there: one entry at the first save, two at the
        // second.
        EXPECT_EQ(onDisk.labels.size(), std::size_t(saves + 1));
        const JournalEntry &entry = onDisk.labels.back();
        // No new hash yet, because the save has not run; an empty newSha marks a label that was
        // kept but not saved.
        EXPECT_TRUE(entry.newSha.isEmpty());
        EXPECT_EQ(readAll(journal.folder() + QLatin1Char('/') + entry.bytesFile), readAll(entry.target));
        ++saves;
        return opened.Save();
    };
    LinesReport report;
    runSetPrinter({changed, missing, refused}, app, QStringLiteral("New"), report, hooks);
    journal.finish();

    EXPECT_EQ(saves, 2);
    const RunManifest manifest = readManifest(journal.folder());
    EXPECT_TRUE(manifest.finished);
    EXPECT_EQ(manifest.command, QStringLiteral("set-printer"));
    EXPECT_EQ(manifest.arguments, (QStringList{QStringLiteral("New"), changed}));
    ASSERT_EQ(manifest.labels.size(), 2u);
    const JournalEntry &first = manifest.labels[0];
    EXPECT_EQ(first.path, QFileInfo(changed).absoluteFilePath());
    EXPECT_EQ(first.size, before.size());
    EXPECT_EQ(first.oldSha, sha256Hex(before));
    EXPECT_EQ(first.newSha, sha256Hex(readAll(changed)));
    EXPECT_NE(first.newSha, first.oldSha);
    // The outcome is the report line for the label, stored by saved() after the save.
    EXPECT_EQ(first.outcome, changed + QStringLiteral(" - Done."));
    EXPECT_EQ(readAll(journal.folder() + QLatin1Char('/') + first.bytesFile), before);
    // A refused save leaves the label as it was, and the journal says so.
    EXPECT_EQ(manifest.labels[1].newSha, manifest.labels[1].oldSha);
    EXPECT_TRUE(manifest.labels[1].outcome.startsWith(refused + QStringLiteral(" - Error: Printer \"New\" cannot be set!")));
    // Only the first entry's new hash differs from its old one, so one label counts as changed.
    EXPECT_EQ(manifest.labelsChanged(), 1);
}

// A run killed while appending a record leaves a line cut short at the end of
// its log: the whole lines before it still give every label kept.
TEST_F(JournalTest, ARecordCutShortIsIgnoredAndTheWholeOnesRead)
{
    const QString a = label(QStringLiteral("a.lbl")), b = label(QStringLiteral("b.lbl"));
    RunJournal journal(root(), QStringLiteral("set-printer"), {QStringLiteral("New")});
    // keep returns false when the copy was kept; a true result would mean the label must not be
    // saved.
    ASSERT_FALSE(journal.keep(a));
    // saved completes the most recent keep, adding its outcome and the hash of the file as it now
    // is.
    journal.saved(QStringLiteral("a - Done."));
    ASSERT_FALSE(journal.keep(b));
    QFile log(journal.folder() + QStringLiteral("/records.jsonl"));
    ASSERT_TRUE(log.open(QIODevice::Append));
    // Appends the start of a third record with no closing brace, as a run killed in mid-write
    // would leave it.
    log.write(R"({"n": 3, "path": ")" + QFile::encodeName(a) + R"(", "bytes": "3.bytes", "size": 0)");
    log.close();

    // Read before finish, so the manifest is unfinished and built from the log alone; the cut line
    // is dropped and the two whole records remain.
    const RunManifest onDisk = readManifest(journal.folder());
    EXPECT_FALSE(onDisk.finished);
    ASSERT_EQ(onDisk.labels.size(), 2u);
    EXPECT_EQ(onDisk.labels[0].outcome, QStringLiteral("a - Done."));
    EXPECT_EQ(onDisk.labels[0].newSha, sha256Hex(readAll(a)));
    EXPECT_EQ(onDisk.labels[1].path, QFileInfo(b).absoluteFilePath());
    EXPECT_TRUE(onDisk.labels[1].newSha.isEmpty());

    journal.finish();
    // finish folds the log into the manifest and deletes records.jsonl; the labels are still read
    // from the manifest.
    EXPECT_FALSE(QFile::exists(journal.folder() + QStringLiteral("/records.jsonl")));
    EXPECT_EQ(readManifest(journal.folder()).labels.size(), 2u);
}

// A run killed under the earlier layout (a record file per label, another per
// save) still gives every label it kept.
TEST_F(JournalTest, ARunKilledUnderTheEarlierLayoutIsStillRead)
{
    const QString a = label(QStringLiteral("a.lbl")), b = label(QStringLiteral("b.lbl"));
    RunJournal journal(root(), QStringLiteral("set-printer"), {QStringLiteral("New")});
    ASSERT_FALSE(journal.keep(a));
    journal.saved(QStringLiteral("a - Done."));
    ASSERT_FALSE(journal.keep(b));
    const QString log = journal.folder() + QStringLiteral("/records.jsonl");
    // The log's first three lines are keep(a), saved(a) and keep(b), in call order; the test
    // relies on that order.
    const QList<QByteArray> lines = readAll(log).split('\n');
    ASSERT_GE(lines.size(), 3);
    const QJsonObject saved = QJsonDocument::fromJson(lines[1]).object();
    ASSERT_TRUE(saved.contains(QStringLiteral("saved")));
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile f(journal.folder() + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    // Rebuilds the earlier layout from those lines: one record file per kept label and one per
    // save, numbered by label.
    write(QStringLiteral("1.json"), lines[0]);
    write(QStringLiteral("1.saved.json"), QJsonDocument(saved).toJson());
    write(QStringLiteral("2.json"), lines[2]);
    // Without the log, readManifest can only use the earlier files.
    ASSERT_TRUE(QFile::remove(log));

    const RunManifest onDisk = readManifest(journal.folder());
    EXPECT_FALSE(onDisk.finished);
    ASSERT_EQ(onDisk.labels.size(), 2u);
    EXPECT_EQ(onDisk.labels[0].outcome, QStringLiteral("a - Done."));
    EXPECT_EQ(onDisk.labels[0].newSha, sha256Hex(readAll(a)));
    EXPECT_EQ(onDisk.labels[1].path, QFileInfo(b).absoluteFilePath());
    EXPECT_TRUE(onDisk.labels[1].newSha.isEmpty());
}

TEST_F(JournalTest, ALabelWhoseCopyCannotBeKeptIsNotSavedAndTheLogSaysWhy)
{
    const QString first = labels.write(QStringLiteral("first.lbl"),
                                       R"({"SimulatedLabel": 1, "Variables": [{"Name": "Lot", "Length": 5}]})");
    const QString second = labels.write(QStringLiteral("second.lbl"),
                                        R"({"SimulatedLabel": 1, "Variables": [{"Name": "Lot", "Length": 5}]})");
    const QByteArray firstBefore = readAll(first);

    RunJournal journal(root(), QStringLiteral("set-variable-length"), {});
    // A folder where the first copy would go: the copy cannot be written.
    ASSERT_TRUE(QDir().mkdir(journal.folder() + QStringLiteral("/1.bytes")));
    LinesReport report;
    runSetVariableLength({first, second}, app, {QStringLiteral("Lot"), 9}, report, journalled({}, journal));
    journal.finish();

    // Because the copy could not be kept, the first label is never saved and its bytes stay the
    // same.
    EXPECT_EQ(readAll(first), firstBefore);
    const QStringList lines = report.lines();
    ASSERT_GE(lines.size(), 5);
    // The error for the first label is expected as the fifth report line; it names both the label
    // and the copy path that failed.
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral("Error: Label \"%1\" was not saved: its copy for undo cannot be "
                                                   "kept. The copy \"%2/1.bytes\" cannot be written.")
                                        .arg(first, journal.folder())))
        << lines[4].toStdString();
    // The next label is kept and saved as usual.
    EXPECT_EQ(lines.mid(lines.size() - 2), (QStringList{QStringLiteral("Done"), QStringLiteral(" ")}));
    const RunManifest manifest = readManifest(journal.folder());
    ASSERT_EQ(manifest.labels.size(), 1u);
    // Only the second label got a record; the refused first one left nothing in the manifest.
    EXPECT_EQ(manifest.labels[0].path, second);
}

TEST_F(JournalTest, ARunThatSavedNothingLeavesNoFolder)
{
    const QString missing = labels.file(QStringLiteral("missing.lbl"));
    // journalledRun returns the run's id; since nothing was saved, its folder is never made and
    // listRuns finds no run.
    const QString id = journalledRun({missing});
    EXPECT_FALSE(QFileInfo::exists(root() + QLatin1Char('/') + id));
    EXPECT_TRUE(listRuns(root()).empty());
}

TEST_F(JournalTest, RunsAreListedWithTheirSpaceAndOldOnesPruned)
{
    const QString a = label(QStringLiteral("a.lbl"));
    const QString b = label(QStringLiteral("b.lbl"));
    const QString first = journalledRun({a, b});
    // A second run over one label, to the printer "Newer"; its id must differ from the first even
    // when both are made in the same second.
    const QString second = journalledRun({a}, QStringLiteral("Newer"));
    ASSERT_NE(first, second);
    // A run whose manifest was damaged is listed all the same, and says so.
    QDir().mkpath(root() + QStringLiteral("/20000101-000000"));
    // A truncated JSON manifest: the run is still listed, with a problem text instead of its
    // details.
    data.write(QStringLiteral("runs/20000101-000000/manifest.json"), "{");
    // Not runs: a link and a name no run has.
    QFile::link(root() + QLatin1Char('/') + first, root() + QStringLiteral("/linked"));
    QDir().mkpath(root() + QStringLiteral("/not a run"));

    std::vector<RunSummary> runs = listRuns(root());
    // Three runs: the two real ones and the damaged one, while the link and the odd folder are
    // left out.
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].id, first);
    EXPECT_EQ(runs[0].command, QStringLiteral("set-printer"));
    EXPECT_EQ(runs[0].labels, 2);
    EXPECT_TRUE(runs[0].finished);
    // The run folder holds both label copies plus its manifest, so its size is more than the two
    // labels together.
    EXPECT_GT(runs[0].bytes, readAll(a).size() + readAll(b).size());
    EXPECT_EQ(runs[1].id, second);
    EXPECT_EQ(runs[1].labels, 1);
    // Dated by its folder, which was made last.
    EXPECT_EQ(runs[2].id, QStringLiteral("20000101-000000"));
    EXPECT_TRUE(runs[2].problem.contains(QStringLiteral("is damaged"))) << runs[2].problem.toStdString();

    // The run a run or undo holds stays.
    const std::unique_ptr<QLockFile> held = lockRun(root() + QLatin1Char('/') + second);
    ASSERT_TRUE(held);
    // With a date two days ahead, the two runs not held are removed and the locked one is reported
    // as in use and kept.
    const PruneResult pruned = pruneRuns(root(), 1, QDateTime::currentDateTimeUtc().addDays(2));
    EXPECT_EQ(pruned.removed, 2);
    EXPECT_EQ(pruned.inUse, QStringList{second});
    // Pruning only touches folders that listRuns counts as runs.
    EXPECT_TRUE(QFileInfo::exists(root() + QStringLiteral("/not a run")));
    runs = listRuns(root());
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].id, second);
    // The lock is still held, so a second prune removes nothing.
    EXPECT_EQ(pruneRuns(root(), 1, QDateTime::currentDateTimeUtc()).removed, 0);
}

TEST(SizeText, BytesThenBinaryUnitsWithOneDecimal)
{
    // Under 1024 a size is given in bytes; from 1024 up it is divided by 1024 per unit with one
    // decimal, so 1536 / 1024 gives 1.5 KB and 3 << 30 gives 3.0 GB.
    const std::pair<qint64, const char *> cases[] = {
        {0, "0 bytes"}, {1023, "1023 bytes"}, {1024, "1.0 KB"}, {1536, "1.5 KB"},
        {5 * 1024 * 1024, "5.0 MB"}, {qint64(3) << 30, "3.0 GB"},
    };
    for (const auto &[bytes, text] : cases)
        EXPECT_EQ(sizeText(bytes), QString::fromLatin1(text)) << bytes;
}
