/*
 * Checks the batch runs (set printer, set paths, set variable length, extract scripts) against the
 * simulated designer, using JSON label files written into a temporary folder. Each fixture test
 * gets its own BatchRun: a TempDir, an application from sim::createApplication, and a LinesReport
 * that collects the lines and reasons a run emits. A label's "Faults" entry makes the simulator
 * refuse or raise on a named call. After the run, the tests compare the report and reread the
 * files to see which labels were saved and which kept their exact bytes. Knobs set through
 * sim::setKnobs apply to the whole simulator, so tests that set them clear them again, and
 * TearDown clears them once more and checks that no label stayed open.
 */
#include "tools/batch_runs.h"
#include "tools/extract_scripts.h"

#include "sim/sim_designer.h"
#include "support/keyed_calls.h"
#include "support/temp_dir.h"
#include "print_qt.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace strovex {
// Lets gtest print a Reason as line, path and text when a comparison of reason vectors fails. It
// sits in namespace strovex so argument-dependent lookup finds it for LinesReport::Reason.
void PrintTo(const LinesReport::Reason &reason, std::ostream *os)
{
    *os << reason.line << ' ' << reason.path.toStdString() << ": " << reason.text.toStdString();
}
} // namespace strovex

using namespace strovex;
using strovex::test::readAll;
using strovex::test::TempDir;

namespace {

// Every run goes to the simulated designer over label documents in a fresh folder.
class BatchRun : public ::testing::Test {
protected:
    // Knobs are cleared before the application is released, so a stop count left by a test does
    // not carry into the release. After the release, the simulator's open-label count must be
    // zero, which catches a run that opened a label and never let it go.
    void TearDown() override
    {
        sim::setKnobs({});
        app.release();
        EXPECT_EQ(sim::liveLabels(), 0) << "a run left a label open";
    }
    // Writes the JSON under the given name inside the fresh folder and returns the full path,
    // which is the form every run takes in its file list.
    QString label(const QString &name, const QByteArray &json) { return dir.write(name, json); }
    // Parses the saved file again. Text that does not parse yields an empty object, so later value
    // lookups then give empty or undefined values rather than failing here.
    static QJsonObject reread(const QString &path) { return QJsonDocument::fromJson(readAll(path)).object(); }
    // A path inside the folder that no test ever writes, used for the cannot-open case.
    QString missing() const { return dir.file(QStringLiteral("missing.lbl")); }
    // The leading space joins this to "Error: Cannot open label." on the same log line, and \r\n
    // separates the designer's error text from its detail, as in the other Details suffixes.
    QString cannotOpenDetails(const QString &path) const
    {
        // The designer names the file as the system does.
        return QStringLiteral(" Details: Cannot open label file\r\nThe file \"%1\" does not exist.")
            .arg(QDir::toNativeSeparators(path));
    }

    // A new folder per test, so labels written by one test never reach another.
    TempDir dir;
    // Declared after dir, so it is built once the folder exists and destroyed before it.
    QuillApp app{sim::createApplication()};
    // Each run replaces what the report held before, as the empty-list and run-again tests show.
    LinesReport report;
};

// Spliced into a label's "Faults" object so that Save returns false. The reported Details then
// join the text and the detail with \r\n: "Disk full\r\nNo space left".
const QByteArray kSaveRefused = R"("Save": {"Return": false, "ErrorText": "Disk full", "ErrorDetail": "No space left"})";

} // namespace

// ---------------------------------------------------------------- Set printer

TEST_F(BatchRun, SetPrinterAnnotatesEveryLineAndSavesWhatItCan)
{
    // The extra array is checked after saving, to show that the save keeps keys the run never
    // touches.
    const QString ok = label(QStringLiteral("ok.lbl"), R"({"SimulatedLabel": 1, "PrinterName": "Old", "Extra": [1, 2]})");
    const QString refused = label(QStringLiteral("refused.lbl"),
                                  R"({"SimulatedLabel": 1, "PrinterName": "Old", "Faults": {)" + kSaveRefused + "}}");
    // Kept so the refused label can be shown byte for byte unchanged after its save fails.
    const QByteArray refusedBefore = readAll(refused);
    // A typed name holding a place marker is sent and quoted as typed.
    const QString printer = QStringLiteral("Zebra %1 on \\\\srv");

    // ok appears twice. Paths are handled in list order and a repeat is run again, giving two
    // "Done." lines. The missing label's line names no reason.
    runSetPrinter({ok, missing(), refused, ok}, app, printer, report);

    // Every line is the path, " - ", then the outcome. The %1 in the quoted printer name survives,
    // so the name reaches the message exactly as typed.
    EXPECT_EQ(report.lines(), (QStringList{
                                  ok + QStringLiteral(" - Done."),
                                  missing() + QStringLiteral(" - Error: Cannot open label."),
                                  refused + QStringLiteral(" - Error: Printer \"Zebra %1 on \\\\srv\" cannot be set! "
                                                           "Details: Disk full\r\nNo space left"),
                                  ok + QStringLiteral(" - Done."),
                              }));
    // The saved printer name must equal the typed one, and the untouched "Extra" array must still
    // hold its two elements.
    const QJsonObject saved = reread(ok);
    EXPECT_EQ(saved.value(QLatin1String("PrinterName")).toString(), printer);
    EXPECT_EQ(saved.value(QLatin1String("Extra")).toArray().size(), 2);
    EXPECT_EQ(readAll(refused), refusedBefore);
}

// The second run is given the same plain path list. Its report must hold a single line, and the
// empty name must have been written rather than skipped.
TEST_F(BatchRun, SetPrinterRunsAgainFromThePlainNamesAndSendsAnEmptyName)
{
    const QString ok = label(QStringLiteral("ok.lbl"), R"({"SimulatedLabel": 1, "PrinterName": "Old"})");
    runSetPrinter({ok}, app, QStringLiteral("First"), report);
    runSetPrinter({ok}, app, QString(), report);
    EXPECT_EQ(report.lines(), QStringList{ok + QStringLiteral(" - Done.")});
    EXPECT_EQ(reread(ok).value(QLatin1String("PrinterName")).toString(), QString());
}

TEST_F(BatchRun, SetPrinterLeavesALabelAnotherDesignerHoldsAsItWas)
{
    const QString held = label(QStringLiteral("held.lbl"), R"({"SimulatedLabel": 1, "PrinterName": "Old"})");
    const QString free = label(QStringLiteral("free.lbl"), R"({"SimulatedLabel": 1, "PrinterName": "Old"})");
    const QByteArray before = readAll(held);
    // A second application opens the label first, so the run's own open of it fails while the free
    // label goes through.
    QuillApp other(sim::createApplication());
    IQuillmark holding = other.OpenLabel(held);
    ASSERT_FALSE(holding.isNull());

    runSetPrinter({held, free}, app, QStringLiteral("New"), report);

    // The held label gets the plain refusal line, and the run carries on to the next label.
    EXPECT_EQ(report.lines(), (QStringList{held + QStringLiteral(" - Error: Cannot open label."), free + QStringLiteral(" - Done.")}));
    EXPECT_EQ(readAll(held), before);
    EXPECT_EQ(reread(free).value(QStringLiteral("PrinterName")), QStringLiteral("New"));
    // Released before TearDown so the open-label count can reach zero.
    holding.release();
}

TEST_F(BatchRun, SetPrinterEmptyListReportsNothing)
{
    // Preloading a line shows that even an empty run clears what the report held.
    report.reset({QStringLiteral("earlier")});
    runSetPrinter({}, app, QStringLiteral("P"), report);
    EXPECT_TRUE(report.lines().isEmpty());
}

TEST_F(BatchRun, SetPrinterFailingCallEndsTheRunKeepingEarlierLines)
{
    const QString a = label(QStringLiteral("a.lbl"), R"({"SimulatedLabel": 1})");
    // Setting PrinterName on b raises, so the run throws AutomationError from inside b.
    const QString b = label(QStringLiteral("b.lbl"),
                            R"({"SimulatedLabel": 1, "Faults": {"PrinterName=": {"Raise": "Printer rejected"}}})");
    const QString c = label(QStringLiteral("c.lbl"), R"({"SimulatedLabel": 1})");
    const QByteArray cBefore = readAll(c);
    EXPECT_THROW(runSetPrinter({a, b, c}, app, QStringLiteral("P"), report), AutomationError);
    // The report starts as the bare path list and lines are annotated in place. a was finished,
    // while b and c keep their bare paths, and c's file is never touched.
    EXPECT_EQ(report.lines(), (QStringList{a + QStringLiteral(" - Done."), b, c}));
    EXPECT_EQ(readAll(c), cBefore);
}

// ---------------------------------------------------------------- Set paths

TEST(SetPathsText, TrimAndFirstOccurrenceWithOnlyAsciiLettersFolded)
{
    // Tab, space, \x01 and CR LF at both ends are stripped.
    EXPECT_EQ(trimControls(QStringLiteral("\t \x01 C:\\Pics \r\n")), QStringLiteral("C:\\Pics"));
    // The non-breaking space is kept, so only ASCII controls and spaces count as trimmable.
    EXPECT_EQ(trimControls(QStringLiteral("\u00A0x\u00A0")), QStringLiteral("\u00A0x\u00A0"));
    // A string made only of a space and a control character trims to empty.
    EXPECT_EQ(trimControls(QStringLiteral(" \x1F ")), QString());

    // Each row is a haystack, a needle and the expected index of the needle's first match. In
    // "C:\old\old.bmp" the first "old" starts at 3 (C=0, :=1, \=2). "C:\Pics" matches "c:\pics" at
    // 0. "été" misses "ÉTÉ" because only ASCII letters fold. An empty needle gives -1, a needle
    // longer than the haystack gives -1, and "ab" in "aab" is found at 1 after a false start at 0.
    const struct {
        const char16_t *haystack;
        const char16_t *needle;
        qsizetype at;
    } cases[] = {
        {u"C:\\old\\old.bmp", u"old", 3},  {u"c:\\pics\\logo.bmp", u"C:\\Pics", 0},
        {u"X\\ÉTÉ\\a.bmp", u"été", -1},    {u"X\\ÉTÉ\\a.bmp", u"ÉTÉ", 2},
        {u"abc", u"", -1},                 {u"ab", u"abc", -1},
        {u"aab", u"ab", 1},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(indexOfAsciiFolded(QString::fromUtf16(c.haystack), QString::fromUtf16(c.needle)), c.at)
            << QString::fromUtf16(c.haystack).toStdString();
    }
}

TEST_F(BatchRun, SetPathsLogsChangesRefusalsAndSavesOnlyChangedLabels)
{
    // Art holds logo.bmp and exists.bmp but no stamp.bmp, so one change is accepted and one is
    // refused for a missing file.
    const QString pics = dir.path() + QStringLiteral("/Pics");
    const QString art = dir.path() + QStringLiteral("/Art");
    dir.write(QStringLiteral("Art/logo.bmp"), "BM");
    dir.write(QStringLiteral("Art/exists.bmp"), "BM");
    // Logo's "PICS" matches the typed "Pics" by ASCII folding. Caption's path matches too, but its
    // Kind 300 object is left alone. Stamp's target does not exist, and Other does not match at
    // all.
    const QByteArray graphics = QStringLiteral(R"({"SimulatedLabel": 1, "Objects": [
        {"Name": "Logo", "Kind": 303, "Contents": "%1/PICS/logo.bmp"},
        {"Name": "Caption", "Kind": 300, "Contents": "%1/Pics/text.bmp"},
        {"Name": "Stamp", "Kind": 303, "Contents": "%1/Pics/stamp.bmp"},
        {"Name": "Other", "Kind": 303, "Contents": "/elsewhere/x.bmp"}]})")
                                    .arg(dir.path())
                                    .toUtf8();
    const QString changed = label(QStringLiteral("changed.lbl"), graphics);
    const QString none = label(QStringLiteral("none.lbl"),
                               R"({"SimulatedLabel": 1, "Objects": [{"Name": "T", "Kind": 300, "Contents": "x"}]})");
    const QString noMatch = label(QStringLiteral("nomatch.lbl"),
                                  R"({"SimulatedLabel": 1, "Objects": [{"Kind": 303, "Contents": "/else/a.bmp"}]})");
    // The target file exists, but the fault makes SetFileName return -1. Fault keys count objects
    // from 1, so Objects[1] is the only object. The empty ErrorDetail gives "Details: Locked" with
    // no \r\n.
    const QString refusedExisting = label(
        QStringLiteral("refused.lbl"),
        QStringLiteral(R"({"SimulatedLabel": 1, "Objects": [{"Kind": 303, "Contents": "%1/Pics/exists.bmp"}],
            "Faults": {"Objects[1].SetFileName": {"Return": -1, "ErrorText": "Locked", "ErrorDetail": ""}}})")
            .arg(dir.path())
            .toUtf8());
    const QByteArray noneBefore = readAll(none), noMatchBefore = readAll(noMatch), refusedBefore = readAll(refusedExisting);
    // The new path is typed with surrounding whitespace. Change lines use the trimmed value, while
    // error lines quote it as typed.
    const QString newTyped = QStringLiteral("  ") + art + QStringLiteral("\t");

    // The old path also carries a leading space and a trailing newline, which are trimmed before
    // matching.
    runSetPaths({changed, missing(), none, noMatch, refusedExisting}, app, QStringLiteral(" ") + pics + QStringLiteral("\n"),
                newTyped, report);

    const QString p = dir.path();
    // Per label the log gives a header, one line per change, and then "Done" only when something
    // was set, followed by a " " separator. The missing label gets only its error with details,
    // and no header. A label without graphics gets "No graphics files found.". A label with
    // graphics but no match gets only the header and separator.
    EXPECT_EQ(report.lines(), (QStringList{
        QStringLiteral("Changing paths for graphics in \"%1\"").arg(changed),
        QStringLiteral("Changing path from \"%1/PICS/logo.bmp\" to \"%1/Art/logo.bmp\"").arg(p),
        QStringLiteral("Changing path from \"%1/Pics/stamp.bmp\" to \"%1/Art/stamp.bmp\"").arg(p),
        QStringLiteral("Error: Path \"%1\" cannot be set because file \"%2/Art/stamp.bmp\" does not exist! "
                       "Details: Cannot set picture file\r\nThe file \"%2/Art/stamp.bmp\" does not exist.")
            .arg(newTyped, p),
        QStringLiteral("Done"),
        QStringLiteral(" "),
        QStringLiteral("Error: Cannot open label.") + cannotOpenDetails(missing()),
        QStringLiteral("Changing paths for graphics in \"%1\"").arg(none),
        QStringLiteral("No graphics files found."),
        QStringLiteral(" "),
        QStringLiteral("Changing paths for graphics in \"%1\"").arg(noMatch),
        QStringLiteral(" "),
        QStringLiteral("Changing paths for graphics in \"%1\"").arg(refusedExisting),
        QStringLiteral("Changing path from \"%1/Pics/exists.bmp\" to \"%1/Art/exists.bmp\"").arg(p),
        QStringLiteral("Error: Path \"%1\" cannot be set! Details: Locked").arg(newTyped),
        QStringLiteral(" "),
    }));

    // Only Logo changed. Caption kept its matching path, and Stamp kept its old path after the
    // refusal, yet the label was still saved.
    const QJsonArray objects = reread(changed).value(QLatin1String("Objects")).toArray();
    EXPECT_EQ(objects[0].toObject().value(QLatin1String("Contents")).toString(), art + QStringLiteral("/logo.bmp"));
    EXPECT_EQ(objects[1].toObject().value(QLatin1String("Contents")).toString(), p + QStringLiteral("/Pics/text.bmp"));
    EXPECT_EQ(objects[2].toObject().value(QLatin1String("Contents")).toString(), p + QStringLiteral("/Pics/stamp.bmp"));
    // Labels with no accepted change keep their exact bytes, including the one whose only change
    // was refused.
    EXPECT_EQ(readAll(none), noneBefore);
    EXPECT_EQ(readAll(noMatch), noMatchBefore);
    EXPECT_EQ(readAll(refusedExisting), refusedBefore);
}

TEST_F(BatchRun, SetPathsReplacesOnlyTheFirstOccurrenceWithoutAdjustingSeparators)
{
    // Drive paths are kept as they are by the designer; none exists here, so each
    // change is refused and the log shows the path that was asked for.
    const QString l = label(QStringLiteral("l.lbl"), R"({"SimulatedLabel": 1, "Objects": [
        {"Kind": 303, "Contents": "C:\\old\\old.bmp"}, {"Kind": 303, "Contents": "C:\\Pics\\logo.bmp"}]})");
    // An empty expected string means that graphic must not appear in any change line.
    const struct {
        QString oldPath, newPath, first, second;
    } cases[] = {
        {QStringLiteral("old"), QStringLiteral("new"), QStringLiteral("C:\\new\\old.bmp"), QString()},
        {QStringLiteral("C:\\Pics\\"), QStringLiteral("D:\\Art"), QString(), QStringLiteral("D:\\Artlogo.bmp")},
        {QStringLiteral("\\Pics"), QString(), QString(), QStringLiteral("C:\\logo.bmp")},
    };
    for (const auto &c : cases) {
        // The report is replaced by each run, so the filtered lines below hold only this case's
        // changes.
        runSetPaths({l}, app, c.oldPath, c.newPath, report);
        QStringList changes;
        for (const QString &line : report.lines()) {
            if (line.startsWith(QStringLiteral("Changing path from")))
                changes << line;
        }
        QStringList expected;
        if (!c.first.isEmpty())
            expected << QStringLiteral("Changing path from \"C:\\old\\old.bmp\" to \"%1\"").arg(c.first);
        if (!c.second.isEmpty())
            expected << QStringLiteral("Changing path from \"C:\\Pics\\logo.bmp\" to \"%1\"").arg(c.second);
        EXPECT_EQ(changes, expected) << c.oldPath.toStdString();
    }
}

TEST_F(BatchRun, SetPathsEmptyOldPathChangesNothing)
{
    const QString l = label(QStringLiteral("l.lbl"), R"({"SimulatedLabel": 1, "Objects": [{"Kind": 303, "Contents": "/a.bmp"}]})");
    const QString n = label(QStringLiteral("n.lbl"), R"({"SimulatedLabel": 1})");
    // The old path is only whitespace and trims to empty. The label with a graphic gets its header
    // and separator but no change, while the one without graphics still reports that none were
    // found.
    runSetPaths({l, n}, app, QStringLiteral(" \t"), QStringLiteral("/x"), report);
    EXPECT_EQ(report.lines(), (QStringList{
                                  QStringLiteral("Changing paths for graphics in \"%1\"").arg(l),
                                  QStringLiteral(" "),
                                  QStringLiteral("Changing paths for graphics in \"%1\"").arg(n),
                                  QStringLiteral("No graphics files found."),
                                  QStringLiteral(" "),
                              }));
}

TEST_F(BatchRun, SetPathsSaveRefusedAndFailingCall)
{
    // new/a.bmp exists, so the change of a.bmp is accepted. b.bmp has no target here.
    dir.write(QStringLiteral("new/a.bmp"), "BM");
    const QString refused = label(QStringLiteral("r.lbl"),
                                  QStringLiteral(R"({"SimulatedLabel": 1, "Objects": [{"Kind": 303, "Contents": "%1/old/a.bmp"}],
                                      "Faults": {%2}})").arg(dir.path(), QString::fromUtf8(kSaveRefused)).toUtf8());
    const QString failing = label(QStringLiteral("f.lbl"),
                                  QStringLiteral(R"({"SimulatedLabel": 1, "Objects": [{"Kind": 303, "Contents": "%1/old/a.bmp"},
                                      {"Kind": 303, "Contents": "%1/old/b.bmp"}],
                                      "Faults": {"Objects[2].Contents": {"Raise": "Object gone"}}})").arg(dir.path()).toUtf8());
    const QByteArray failingBefore = readAll(failing);
    const QString oldPath = dir.path() + QStringLiteral("/old"), newPath = dir.path() + QStringLiteral("/new");
    // refused is listed again after failing, but the exception ends the run before it is reached.
    EXPECT_THROW(runSetPaths({refused, failing, refused}, app, oldPath, newPath, report), AutomationError);
    // The refused label logs its change, then "Label ... cannot be saved!" in place of "Done". The
    // failing label stops right after its first change line.
    EXPECT_EQ(report.lines(), (QStringList{
        QStringLiteral("Changing paths for graphics in \"%1\"").arg(refused),
        QStringLiteral("Changing path from \"%1/a.bmp\" to \"%2/a.bmp\"").arg(oldPath, newPath),
        QStringLiteral("Error: Label \"%1\" cannot be saved! Details: Disk full\r\nNo space left").arg(refused),
        QStringLiteral(" "),
        QStringLiteral("Changing paths for graphics in \"%1\"").arg(failing),
        QStringLiteral("Changing path from \"%1/a.bmp\" to \"%2/a.bmp\"").arg(oldPath, newPath),
    }));
    // The first graphic of the failing label was pointed elsewhere but the label was never saved.
    EXPECT_EQ(readAll(failing), failingBefore);
}

// ---------------------------------------------------------------- Set variable length

TEST(SetVariableRequestCheck, EmptyNameOrNoWholeNumberMeansNoRun)
{
    // An empty name, an empty length and a length that is not a number each give no request.
    EXPECT_FALSE(setVariableRequest(QString(), QStringLiteral("5")));
    EXPECT_FALSE(setVariableRequest(QStringLiteral("Batch"), QString()));
    EXPECT_FALSE(setVariableRequest(QStringLiteral("Batch"), QStringLiteral("ten")));
    // The name is kept as typed, while the length text skips its leading spaces. "$" marks hex, so
    // "$1A" is 0x1A = 26.
    const auto request = setVariableRequest(QStringLiteral(" Batch "), QStringLiteral("  $1A"));
    ASSERT_TRUE(request);
    EXPECT_EQ(request->name, QStringLiteral(" Batch ")); // used exactly as typed
    EXPECT_EQ(request->newLength, 26);
}

TEST_F(BatchRun, SetVariableLengthLog)
{
    const QString other = label(QStringLiteral("other.lbl"),
                                R"({"SimulatedLabel": 1, "Variables": [{"Name": "Batch", "Length": 10}, {"Name": "Lot", "Length": 4}]})");
    const QString same = label(QStringLiteral("same.lbl"), R"({"SimulatedLabel": 1, "Variables": [{"Name": "Batch", "Length": 20}]})");
    const QString without = label(QStringLiteral("without.lbl"),
                                  R"({"SimulatedLabel": 1, "Variables": [{"Name": "Lot", "Length": 4}],
                                      "OtherVariables": [{"Name": "Batch", "Length": 4}]})");
    const QString refused = label(QStringLiteral("refused.lbl"),
                                  R"({"SimulatedLabel": 1, "Variables": [{"Name": "Batch", "Length": 1}], "Faults": {)" + kSaveRefused + "}}");
    const QByteArray sameBefore = readAll(same), withoutBefore = readAll(without);

    // The request is the variable name and the new length, here Batch set to 20.
    runSetVariableLength({other, missing(), same, without, refused}, app, {QStringLiteral("Batch"), 20}, report);

    // Each label starts with "Opening". A label that cannot be opened ends at its error, with no
    // "Done" and no separator. A length already at 20 gives "Done" with no change or save. A
    // variable found only under "OtherVariables" is not found, because only "Variables" is
    // searched. A refused save replaces "Done" with the save error.
    EXPECT_EQ(report.lines(), (QStringList{
        QStringLiteral("Opening \"%1\"").arg(other),
        QStringLiteral("Changing variable length for variable \"Batch\" in \"%1\"").arg(other),
        QStringLiteral("Old length: 10; New length: 20"),
        QStringLiteral("Saving \"%1\"").arg(other),
        QStringLiteral("Done"),
        QStringLiteral(" "),
        QStringLiteral("Opening \"%1\"").arg(missing()),
        QStringLiteral("Error: Cannot open label."),
        QStringLiteral("Opening \"%1\"").arg(same),
        QStringLiteral("Done"),
        QStringLiteral(" "),
        QStringLiteral("Opening \"%1\"").arg(without),
        QStringLiteral("Variable \"Batch\" does not exist\""),
        QStringLiteral("Done"),
        QStringLiteral(" "),
        QStringLiteral("Opening \"%1\"").arg(refused),
        QStringLiteral("Changing variable length for variable \"Batch\" in \"%1\"").arg(refused),
        QStringLiteral("Old length: 1; New length: 20"),
        QStringLiteral("Saving \"%1\"").arg(refused),
        QStringLiteral("Error: Label \"%1\" cannot be saved! Details: Disk full\r\nNo space left").arg(refused),
        QStringLiteral(" "),
    }));
    // Only Batch changed, and Lot keeps its length of 4.
    const QJsonArray vars = reread(other).value(QLatin1String("Variables")).toArray();
    EXPECT_EQ(vars[0].toObject().value(QLatin1String("Length")).toInt(), 20);
    EXPECT_EQ(vars[1].toObject().value(QLatin1String("Length")).toInt(), 4);
    // Labels that needed no change keep their exact bytes.
    EXPECT_EQ(readAll(same), sameBefore);
    EXPECT_EQ(readAll(without), withoutBefore);
}

TEST_F(BatchRun, SetVariableLengthRejectedByTheDesignerEndsTheRun)
{
    // The designer refuses a length below 1 by raising.
    const QString a = label(QStringLiteral("a.lbl"), R"({"SimulatedLabel": 1, "Variables": [{"Name": "Batch", "Length": 10}]})");
    const QString b = label(QStringLiteral("b.lbl"), R"({"SimulatedLabel": 1, "Variables": [{"Name": "Batch", "Length": 10}]})");
    const QByteArray aBefore = readAll(a), bBefore = readAll(b);
    // The throw comes after the old and new lengths are logged and before any "Saving" line, so
    // neither label is saved and b is never opened.
    EXPECT_THROW(runSetVariableLength({a, b}, app, {QStringLiteral("Batch"), -3}, report), AutomationError);
    EXPECT_EQ(report.lines(), (QStringList{
                                  QStringLiteral("Opening \"%1\"").arg(a),
                                  QStringLiteral("Changing variable length for variable \"Batch\" in \"%1\"").arg(a),
                                  QStringLiteral("Old length: 10; New length: -3"),
                              }));
    EXPECT_EQ(readAll(a), aBefore);
    EXPECT_EQ(readAll(b), bBefore);
}

TEST_F(BatchRun, DesignerThatStopsMidRunLeavesNoLabelHalfChanged)
{
    // Every call after the Nth fails, for every N a run can reach: the report
    // keeps its lines, and each label file is either untouched or fully saved.
    const QString a = label(QStringLiteral("a.lbl"), R"({"SimulatedLabel": 1, "Variables": [{"Name": "V", "Length": 1}]})");
    const QString b = label(QStringLiteral("b.lbl"), R"({"SimulatedLabel": 1, "Variables": [{"Name": "V", "Length": 1}]})");
    const QByteArray aBefore = readAll(a), bBefore = readAll(b);
    // Reads the length of the first variable straight from the file, not through the designer.
    const auto lengthOf = [](const QString &path) {
        return reread(path).value(QLatin1String("Variables")).toArray()[0].toObject().value(QLatin1String("Length")).toInt();
    };
    // n grows until the run needs no more than n calls, which is when it first finishes without
    // throwing.
    for (std::uint64_t n = 1;; ++n) {
        // Both labels are put back to their starting bytes, since an earlier n may have saved one
        // of them.
        QFile::remove(a);
        QFile::remove(b);
        dir.write(QStringLiteral("a.lbl"), aBefore);
        dir.write(QStringLiteral("b.lbl"), bBefore);
        sim::Knobs knobs;
        // Every designer call after the n-th fails from here on.
        knobs.stopAfter = n;
        sim::setKnobs(knobs);
        LinesReport lines;
        bool failed = false;
        try {
            runSetVariableLength({a, b}, app, {QStringLiteral("V"), 7}, lines);
        } catch (const AutomationError &) {
            failed = true;
        }
        // Cleared at once, so a throwing run leaves no stop count behind for the next attempt or
        // for TearDown.
        sim::setKnobs({});
        for (const QString &path : {a, b}) {
            const int length = lengthOf(path);
            // Each label is either untouched at length 1 or fully saved at 7. A length of 1 must
            // also mean identical bytes, not a partial rewrite.
            EXPECT_TRUE(length == 1 || length == 7) << n;
            if (length == 1) {
                EXPECT_EQ(readAll(path), path == a ? aBefore : bBefore) << n;
            }
        }
        // A run that did not throw must have saved both labels, and that ends the search.
        if (!failed) {
            EXPECT_EQ(lengthOf(a), 7);
            EXPECT_EQ(lengthOf(b), 7);
            break;
        }
        // Caps the search at 100 attempts, so a run that never completes fails instead of looping
        // forever.
        ASSERT_LT(n, 100u) << "the run never completed";
    }
}

// ---------------------------------------------------------------- Why a label did not open

// The runs whose refusal line names no reason keep that line exactly and hand
// the designer's reason to the sink beside it, for a label another designer
// holds, a damaged one and a missing one.
TEST_F(BatchRun, CannotOpenLabelLinesCarryTheDesignersReason)
{
    using Run = std::function<void(const QStringList &, const QuillApp &, ReportSink &)>;
    // Describes one run under test: its name, how to call it, how many report lines it writes per
    // unopened label, and the exact refusal line it must keep.
    struct Case {
        const char *name;
        Run run;
        int linesPerLabel; // the refusal is the last of them
        QString refusal;   // "@" for the label's path
    };
    // Set variable length writes "Opening" before its refusal, so it has two lines per label. The
    // other runs write one line each, with the path in front.
    const Case cases[] = {
        {"set printer", [](const QStringList &f, const QuillApp &a, ReportSink &r) { runSetPrinter(f, a, QStringLiteral("P"), r); },
         1, QStringLiteral("@ - Error: Cannot open label.")},
        {"set variable length",
         [](const QStringList &f, const QuillApp &a, ReportSink &r) { runSetVariableLength(f, a, {QStringLiteral("V"), 3}, r); },
         2, QStringLiteral("Error: Cannot open label.")},
        {"extract scripts", [](const QStringList &f, const QuillApp &a, ReportSink &r) { runExtractScripts(f, a, QString(), r); },
         1, QStringLiteral("@ - Error: Cannot open label.")},
    };
    const QString held = label(QStringLiteral("held.lbl"), R"({"SimulatedLabel": 1})");
    // Truncated JSON, whose reported offset 21 is the length of that text, that is, its end.
    const QString damaged = label(QStringLiteral("damaged.lbl"), R"({"SimulatedLabel": 1,)");
    QuillApp other(sim::createApplication());
    // The held label is opened by another application so that this run's open is refused as in
    // use.
    IQuillmark holding = other.OpenLabel(held);
    ASSERT_FALSE(holding.isNull());
    // line starts as the label's position in the list and is turned into a report line number
    // below.
    const std::vector<LinesReport::Reason> expected{
        {0, held, QStringLiteral("The file is in use by another process.\r\nThe file \"%1\" is open in another designer.")
                      .arg(QDir::toNativeSeparators(held))},
        {1, damaged, QStringLiteral("Cannot open label file\r\nThe file \"%1\" is damaged or not a label: "
                                    "unterminated object at offset 21.").arg(QDir::toNativeSeparators(damaged))},
        {2, missing(), QStringLiteral("Cannot open label file\r\nThe file \"%1\" does not exist.")
                           .arg(QDir::toNativeSeparators(missing()))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LinesReport lines;
        c.run({held, damaged, missing()}, app, lines);
        // Three labels, each producing only its refusal lines.
        ASSERT_EQ(lines.lines().size(), 3 * c.linesPerLabel);
        std::vector<LinesReport::Reason> reasons = expected;
        for (LinesReport::Reason &reason : reasons) {
            // Maps a label's position to its last line. For two lines per label, the damaged label
            // at 1 gives (1 + 1) * 2 - 1 = 3, the line after its "Opening" at 2. For one line per
            // label, the position is kept as is.
            reason.line = (reason.line + 1) * c.linesPerLabel - 1;
            EXPECT_EQ(lines.lines()[reason.line], QString(c.refusal).replace(u'@', reason.path));
        }
        // The holder's name follows where the system can tell it (a process
        // id and name on Linux): only the designer's own words are compared.
        std::vector<LinesReport::Reason> got = lines.reasons();
        ASSERT_EQ(got.size(), reasons.size());
        // The held label's text may be followed by the holder's details, so only its start and its
        // final "." are checked.
        const QString holderText = reasons[0].text.chopped(1); // without the final "."
        EXPECT_TRUE(got[0].text.startsWith(holderText)) << got[0].text.toStdString();
        EXPECT_TRUE(got[0].text.endsWith(u'.'));
        // With the variable part overwritten, the whole comparison checks every line number and
        // path, and the other two texts exactly.
        got[0].text = reasons[0].text;
        EXPECT_EQ(got, reasons);
    }
    // Released so the open-label count can reach zero in TearDown.
    holding.release();
}

// ---------------------------------------------------------------- Stop

// Stop asked while label 4 of 10 is about to start: labels 1 to 3 are done
// and saved, 4 to 10 untouched and not in the report, whose last line says so.
TEST_F(BatchRun, StopEndsTheRunBetweenLabels)
{
    // annotate marks a run whose report begins with the bare file list and annotates those lines
    // in place.
    struct Case {
        const char *name;
        QByteArray json;
        bool annotate;
        std::function<void(const QStringList &, const QuillApp &, ReportSink &, const RunHooks &)> run;
    };
    const Case cases[] = {
        {"set printer", R"({"SimulatedLabel": 1, "PrinterName": "Old"})", true,
         [](const QStringList &files, const QuillApp &app, ReportSink &report, const RunHooks &hooks) {
             runSetPrinter(files, app, QStringLiteral("New"), report, hooks);
         }},
        {"set variable length", R"({"SimulatedLabel": 1, "Variables": [{"Name": "Batch", "Length": 10}]})", false,
         [](const QStringList &files, const QuillApp &app, ReportSink &report, const RunHooks &hooks) {
             runSetVariableLength(files, app, {QStringLiteral("Batch"), 20}, report, hooks);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList files;
        for (int i = 1; i <= 10; ++i)
            files << label(QStringLiteral("%1-%2.lbl").arg(QLatin1String(c.name)).arg(i), c.json);
        RunHooks hooks;
        QList<int> started;
        // Records each index announced; indices start at 0 and total is the full list size.
        hooks.fileStarted = [&started](int index, int total, const QString &) {
            EXPECT_EQ(total, 10);
            started << index;
        };
        // Stop is asked once the fourth label (index 3) has been announced. The started list shows
        // it is announced but then not processed.
        hooks.stopRequested = [&started] { return started.last() == 3; };
        LinesReport stopped;
        c.run(files, app, stopped, hooks);

        EXPECT_EQ(started, (QList<int>{0, 1, 2, 3}));
        const QStringList &lines = stopped.lines();
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.last(), QStringLiteral("Stopped by the user after 3 of 10 labels."));
        for (int i = 0; i < 10; ++i) {
            SCOPED_TRACE(i);
            // Exactly the first three labels differ from their starting bytes.
            EXPECT_EQ(readAll(files[i]) != c.json, i < 3) << "saved exactly when done";
            // The final stopped line is left out. For set printer, the bare path lines of the
            // initial list do not count, only annotated ones.
            const bool named = std::any_of(lines.begin(), lines.end() - 1, [&](const QString &line) {
                return line.contains(files[i]) && !(c.annotate && line == files[i]);
            });
            EXPECT_EQ(named, i < 3) << "reported exactly when done";
        }
        if (c.annotate) {
            // Ten list lines plus the stopped line show that annotation replaces lines rather than
            // adding them.
            EXPECT_EQ(lines.size(), 11); // the file list, then the stopped line
        }
    }
}

// Each run reads each member of each designer object once per label.
TEST_F(BatchRun, RunsReadEachMemberOnce)
{
    // The label carries every member the four runs read, including two of each kind, so a repeated
    // read would show.
    const QString path = label(QStringLiteral("once.lbl"), R"({"SimulatedLabel": 1, "PrinterName": "Old",
        "Variables": [{"Name": "Batch", "Length": 10}, {"Name": "Lot", "Length": 4}],
        "Objects": [{"Name": "T", "Kind": 301, "Contents": "x"}, {"Name": "P1", "Kind": 303, "Contents": "a.bmp"},
                    {"Name": "P2", "Kind": 303, "Contents": "b.bmp"}],
        "Functions": [{"Name": "F", "Kind": 9, "KindName": "QUILLScript", "Script": "#x"},
                      {"Name": "G", "Kind": 9, "KindName": "QUILLScript", "Script": "#y"}]})");
    // Shared with the wrapper, which counts each designer call by key.
    auto calls = std::make_shared<test::KeyedCalls>();
    // The runs below go through this counting wrapper around the fixture's application.
    const QuillApp counted(test::keyedCalls(app.ref(), calls));
    int dry = 0;
    const RunHooks hooks = dryRunHooks(dry);
    const std::pair<const char *, std::function<void()>> runs[] = {
        {"set printer", [&] { runSetPrinter({path}, counted, QStringLiteral("New"), report, hooks); }},
        {"set paths", [&] { runSetPaths({path}, counted, QStringLiteral("nowhere"), QStringLiteral("x"), report, hooks); }},
        {"set variable length", [&] { runSetVariableLength({path}, counted, {QStringLiteral("Lot"), 8}, report, hooks); }},
        {"extract scripts", [&] { runExtractScripts({path}, counted, dir.file(QString()), report, hooks); }},
    };
    for (const auto &[name, run] : runs) {
        SCOPED_TRACE(name);
        // Counts start over for each run, so a repeat is charged to the run that made it.
        calls->reset();
        run();
        // More than one call proves the wrapper saw traffic, so an empty repeated list is not
        // vacuous.
        EXPECT_GT(calls->total, 1);
        for (const std::string &repeated : calls->repeated())
            ADD_FAILURE() << "read again: " << repeated;
    }
}

// ------------------------------------------------------- outcomes per label

// What the summary under a dialog's log counts: one outcome per label
// the run finished, from the run itself. A label with any error is an error,
// also where part of it was changed and saved.
TEST_F(BatchRun, EveryRunTellsHowEachLabelEnded)
{
    const QString p = dir.path();
    const QString paths = label(QStringLiteral("paths.lbl"),
                                QStringLiteral(R"({"SimulatedLabel": 1, "PrinterName": "Old",
        "Variables": [{"Name": "Batch", "Length": 10}],
        "Objects": [{"Kind": 303, "Contents": "%1/Pics/a.bmp"}]})").arg(p).toUtf8());
    // Batch is already 20. Of its two graphics, the second one's SetFileName returns -1, so one
    // path is set and one is refused.
    const QString halfDone = label(QStringLiteral("half.lbl"),
                                   QStringLiteral(R"({"SimulatedLabel": 1, "Variables": [{"Name": "Batch", "Length": 20}],
        "Objects": [{"Kind": 303, "Contents": "%1/Pics/a.bmp"}, {"Kind": 303, "Contents": "%1/Pics/b.bmp"}],
        "Faults": {"Objects[2].SetFileName": {"Return": -1, "ErrorText": "Locked", "ErrorDetail": ""}}})").arg(p).toUtf8());
    const QString plain = label(QStringLiteral("plain.lbl"), R"({"SimulatedLabel": 1})");
    const QString refused = label(QStringLiteral("refused.lbl"),
                                  QStringLiteral(R"({"SimulatedLabel": 1, "Variables": [{"Name": "Batch", "Length": 1}],
        "Objects": [{"Kind": 303, "Contents": "%1/Pics/a.bmp"}], "Faults": {)").arg(p).toUtf8()
                                      + kSaveRefused + "}}");
    // Both Art targets exist, so only the fault refuses a change.
    QDir().mkpath(p + QStringLiteral("/Art"));
    for (const char *name : {"a.bmp", "b.bmp"})
        dir.write(QStringLiteral("Art/") + QLatin1String(name), "BM");
    // The runs below share these files in turn, so each later run sees what the earlier ones
    // saved.
    const QStringList files{paths, halfDone, plain, refused, missing()};

    using O = LabelOutcome;
    std::vector<O> told;
    RunHooks hooks;
    // Called once per label a run finishes, in list order.
    hooks.labelDone = [&told](O outcome) { told.push_back(outcome); };

    runSetVariableLength(files, app, {QStringLiteral("Batch"), 20}, report, hooks);
    // changed; already 20; no such variable; save refused; cannot open
    EXPECT_EQ(told, (std::vector<O>{O::Changed, O::Unchanged, O::Unchanged, O::Error, O::Error}));

    told.clear();
    // The paths label still holds its graphic under Pics, so the change goes through. The half
    // label is an error even though its first path was set.
    runSetPaths(files, app, p + QStringLiteral("/Pics"), p + QStringLiteral("/Art"), report, hooks);
    // changed; one path set, one refused; no graphics; save refused; cannot open
    EXPECT_EQ(told, (std::vector<O>{O::Changed, O::Error, O::Unchanged, O::Error, O::Error}));

    told.clear();
    runSetPrinter(files, app, QStringLiteral("New"), report, hooks);
    // Set printer saves every label it opens.
    EXPECT_EQ(told, (std::vector<O>{O::Changed, O::Changed, O::Changed, O::Error, O::Error}));

    // A stopped run tells nothing about the labels it did not reach.
    told.clear();
    // Stops once two labels have been reported, so the remaining three are never told.
    hooks.stopRequested = [&told] { return told.size() == 2; };
    runSetPrinter(files, app, QStringLiteral("New"), report, hooks);
    EXPECT_EQ(told.size(), 2u);
}
