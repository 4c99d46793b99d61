/*
 * Checks how script file names are built from a destination, a label path and a function name,
 * then drives runExtractScripts over labels written as simulated-designer JSON in a temporary
 * folder. Each ExtractRun case builds labels with label() and vb(), runs the extraction into a
 * LinesReport, and compares the report's lines, the files written() finds and their bytes. The
 * cases separate failures that only skip one function, which the report tells, from failures that
 * end the whole run by throwing FileError or AutomationError.
 */
#include "tools/extract_scripts.h"

#include "platform/files.h"
#include "sim/sim_designer.h"
#include "support/temp_dir.h"
#include "print_qt.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>

using namespace strovex;
using strovex::test::readAll;
using strovex::test::TempDir;

// With an empty destination the script goes beside the label, otherwise into the destination, and
// a trailing slash there is not doubled. Only the last suffix of the label's file name is dropped:
// a.b.lbl gives a.b.Check.vbs. In /la.bels/Box the dot belongs to the folder, so the name stays
// Box and becomes /out/Box.F.vbs.
TEST(ScriptFileName, Composition)
{
    const struct {
        const char *destination, *label, *function, *expected;
    } cases[] = {
        {"", "/labels/Box.lbl", "Check", "/labels/Box.Check.vbs"},
        {"/out", "/labels/Box.lbl", "Check", "/out/Box.Check.vbs"},
        {"/out/", "/labels/Box.lbl", "Check", "/out/Box.Check.vbs"},
        {"", "/labels/a.b.lbl", "Check", "/labels/a.b.Check.vbs"},
        {"", "/labels/Box", "Check", "/labels/Box.Check.vbs"},
        {"/out", "/la.bels/Box", "F", "/out/Box.F.vbs"},
        {"", "Box.lbl", "F", "Box.F.vbs"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(scriptFileName(QString::fromUtf8(c.destination), QString::fromUtf8(c.label), QString::fromUtf8(c.function)),
                  QString::fromUtf8(c.expected))
            << c.destination << " + " << c.label;
    }
    // A lone surrogate is no character any file system stores: it becomes the
    // replacement character; a pair stays as it is.
    const QChar high(0xD800), low(0xDC00);
    // Trace: the first high surrogate is followed by x, not a low one, so it is replaced. The low
    // one after x has no high one before it, so it is replaced. The final high one ends the string
    // and is replaced too, which gives three replacement characters around x.
    EXPECT_EQ(scriptFileName(QString(), QStringLiteral("/l/Box.lbl"), QString(high) + QChar(u'x') + low + high),
              QStringLiteral("/l/Box.\uFFFDx\uFFFD\uFFFD.vbs"));
    EXPECT_EQ(scriptFileName(QString(), QStringLiteral("/l/Box.lbl"), QString(high) + low),
              QStringLiteral("/l/Box.") + high + low + QStringLiteral(".vbs"));
}

namespace {

// Each test gets a fresh folder, simulated application and report. TearDown calls release on the
// application and then requires the simulation to count no label still open, so every run must
// close what it opened, including runs that throw.
class ExtractRun : public ::testing::Test {
protected:
    void TearDown() override
    {
        app.release();
        EXPECT_EQ(sim::liveLabels(), 0) << "a run left a label open";
    }
    // The given Functions text is pasted in unchanged. The path dir.write returns is what the
    // tests pass to the run and expect to see in the report.
    QString label(const QString &name, const QByteArray &functionsJson)
    {
        return dir.write(name, R"({"SimulatedLabel": 1, "Functions": )" + functionsJson + "}");
    }
    // Every file under the temporary folder other than the labels, relative to it.
    QStringList written() const
    {
        QStringList files;
        // Hidden files and all subfolders are walked, so a script written anywhere below the
        // folder shows up; sorting makes the result independent of the iterator's order.
        QDirIterator it(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (!path.endsWith(QStringLiteral(".lbl")))
                files << QDir(dir.path()).relativeFilePath(path);
        }
        files.sort();
        return files;
    }

    TempDir dir;
    QuillApp app{sim::createApplication()};
    // Holds one line per label, in the order given. A label that saved nothing and had no error,
    // or that the run never reached, appears as its bare path.
    LinesReport report;
};

// Kind 9 named "QUILLScript" is a script function; the first character of Script is not source.
QByteArray vb(const char *name, const char *script)
{
    return QByteArray(R"({"Name": ")") + name + R"(", "Kind": 9, "KindName": "QUILLScript", "Script": ")" + script + "\"}";
}

} // namespace

TEST_F(ExtractRun, WritesOneFilePerScriptFunctionIntoTheLabelsFolder)
{
    // Six functions, two saved: Check and Prüfen. Joined has kind 1, Foreign's KindName differs
    // only in case, One's script is nothing but the dropped character and Empty has no script.
    // None of these four is reported as an error.
    const QString box = label(QStringLiteral("labels/Box.lbl"),
                              "[" + vb("Check", "#Sub A\\r\\n  x = \\\"Č日\\\"\\r\\nEnd Sub") + ","
                                  R"({"Name": "Joined", "Kind": 1, "Script": "#not a script"},)"
                                  R"({"Name": "Foreign", "Kind": 9, "KindName": "quillscript", "Script": "#lower case kind"},)"
                                  + vb("One", "#") + "," + vb("Empty", "") + "," + vb("Prüfen", "'ok") + "]");
    const QString plain = label(QStringLiteral("labels/Plain.lbl"), R"([{"Name": "Joined", "Kind": 1, "Script": "#x"}])");
    const QString single = label(QStringLiteral("labels/a.b.lbl"), "[" + vb("Check", "?x") + "]");
    // Never written: the report says the label cannot be opened, and the run goes on to a.b.lbl.
    const QString missing = dir.file(QStringLiteral("labels/missing.lbl"));

    runExtractScripts({box, plain, missing, single}, app, QString(), report);

    EXPECT_EQ(report.lines(), (QStringList{
                                  box + QStringLiteral(" - 2 scripts saved."),
                                  plain,
                                  missing + QStringLiteral(" - Error: Cannot open label."),
                                  single + QStringLiteral(" - 1 script saved."),
                              }));
    EXPECT_EQ(written(), (QStringList{QStringLiteral("labels/Box.Check.vbs"), QStringLiteral("labels/Box.Prüfen.vbs"),
                                      QStringLiteral("labels/a.b.Check.vbs")}));
#ifdef _WIN32
    // The script host reads the ANSI code page or UTF-16: a script the code
    // page cannot hold is written as UTF-16 LE with a byte-order mark there.
    const QString checkText = QStringLiteral("Sub A\r\n  x = \"Č日\"\r\nEnd Sub\r\n");
    // UTF-16 LE: after the byte-order mark, each 16-bit unit is written low byte first.
    QByteArray check("\xFF\xFE");
    for (const QChar c : checkText)
        check.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
#else
    // On other systems the same text is written as UTF-8, and every line, the last included, ends
    // with CR LF.
    const QByteArray check("Sub A\r\n  x = \"\xC4\x8C\xE6\x97\xA5\"\r\nEnd Sub\r\n");
#endif
    EXPECT_EQ(readAll(dir.file(QStringLiteral("labels/Box.Check.vbs"))), check);
    EXPECT_EQ(readAll(dir.file(QStringLiteral("labels/Box.Prüfen.vbs"))), QByteArray("ok\r\n"));
    EXPECT_EQ(readAll(dir.file(QStringLiteral("labels/a.b.Check.vbs"))), QByteArray("x\r\n"));
}

TEST_F(ExtractRun, DestinationFolderSameBaseNamesDoNotOverwriteAndRerunsDoNotAccumulate)
{
    QDir().mkpath(dir.file(QStringLiteral("out")));
    const QString first = label(QStringLiteral("one/Box.lbl"), "[" + vb("Check", "#first") + "," + vb("Only1", "#1") + "]");
    const QString second = label(QStringLiteral("two/Box.lbl"), "[" + vb("Check", "#second") + "]");
    // Both spellings of the destination give the same names. Both labels are named Box, so the
    // second label's Check maps onto out/Box.Check.vbs, which the first label already wrote, and
    // is skipped. On the second pass the first pass's files are on disk, yet no clash is reported,
    // because only files written in the same run count; the report shows only the current run's
    // two lines.
    for (const QString &destination : {dir.file(QStringLiteral("out")), dir.file(QStringLiteral("out/"))}) {
        runExtractScripts({first, second}, app, destination, report);
        EXPECT_EQ(report.lines(), (QStringList{first + QStringLiteral(" - 2 scripts saved."),
                                               second + QStringLiteral(" - Error: Function \"Check\" skipped: the file \"")
                                                   + dir.file(QStringLiteral("out/Box.Check.vbs"))
                                                   + QStringLiteral("\" was already written in this run. No script saved.")}));
    }
    EXPECT_EQ(written(), (QStringList{QStringLiteral("out/Box.Check.vbs"), QStringLiteral("out/Box.Only1.vbs")}));
    // The first label's content survives the clash.
    EXPECT_EQ(readAll(dir.file(QStringLiteral("out/Box.Check.vbs"))), QByteArray("first\r\n"));
}

TEST_F(ExtractRun, NamesThatMeetOnDiskAreWrittenOnce)
{
    // The same name twice, and two lone surrogates that both become one replacement character.
    const QString twice = label(QStringLiteral("twice.lbl"), "[" + vb("F", "#one") + "," + vb("F", "#two") + "]");
    // The JSON escapes give two lone surrogates. Both become the same replacement character in the
    // file name, so the second function meets the file the first one wrote and is skipped, and the
    // first keeps its script.
    const QString lone = label(QStringLiteral("lone.lbl"), "[" + vb("\\ud800", "#high") + "," + vb("\\udc00", "#low") + "]");
    runExtractScripts({twice, lone}, app, QString(), report);
    ASSERT_EQ(report.lines().size(), 2);
    // The clash is told on the label's own line, and the count still includes the function that
    // was written.
    EXPECT_TRUE(report.lines()[0].startsWith(twice + QStringLiteral(" - Error: Function \"F\" skipped: the file \"")));
    EXPECT_TRUE(report.lines()[0].endsWith(QStringLiteral("\" was already written in this run. 1 script saved.")));
    EXPECT_TRUE(report.lines()[1].startsWith(lone + QStringLiteral(" - Error: Function \"")));
    EXPECT_TRUE(report.lines()[1].endsWith(QStringLiteral("\" was already written in this run. 1 script saved.")));
    EXPECT_EQ(written(), (QStringList{QStringLiteral("lone.\uFFFD.vbs"), QStringLiteral("twice.F.vbs")}));
    EXPECT_EQ(readAll(dir.file(QStringLiteral("twice.F.vbs"))), QByteArray("one\r\n"));
    EXPECT_EQ(readAll(dir.file(QStringLiteral("lone.\uFFFD.vbs"))), QByteArray("high\r\n"));
}

TEST_F(ExtractRun, DistinctNamesOutsideTheCodePageAreEachWritten)
{
    // Four names that differ as text, with Č beside C among them, each get their own file holding
    // their own script.
    const QString l = label(QStringLiteral("l.lbl"), "[" + vb("日", "#a") + "," + vb("本", "#b") + "," + vb("Č", "#c") + ","
                                                      + vb("C", "#d") + "]");
    runExtractScripts({l}, app, QString(), report);
    EXPECT_EQ(report.lines(), QStringList{l + QStringLiteral(" - 4 scripts saved.")});
    EXPECT_EQ(readAll(dir.file(QStringLiteral("l.日.vbs"))), QByteArray("a\r\n"));
    EXPECT_EQ(readAll(dir.file(QStringLiteral("l.本.vbs"))), QByteArray("b\r\n"));
    EXPECT_EQ(readAll(dir.file(QStringLiteral("l.Č.vbs"))), QByteArray("c\r\n"));
    EXPECT_EQ(readAll(dir.file(QStringLiteral("l.C.vbs"))), QByteArray("d\r\n"));
}

TEST_F(ExtractRun, NeverWritesThroughASymbolicLinkOrOverALabelBeingRead)
{
#ifndef _WIN32 // symbolic links: POSIX file-system behaviour
    const QString outside = dir.write(QStringLiteral("outside/precious.txt"), "precious");
    QDir().mkpath(dir.file(QStringLiteral("dest")));
    // The script's target path already exists as a link to a file outside the destination.
    ASSERT_TRUE(QFile::link(outside, dir.file(QStringLiteral("dest/box.F.vbs"))));
    const QString box = label(QStringLiteral("box.lbl"), "[" + vb("F", "#evil") + "]");
    // The run does not follow the link: it throws FileError naming the script's path, and the
    // linked file keeps its bytes.
    try {
        runExtractScripts({box}, app, dir.file(QStringLiteral("dest")), report);
        ADD_FAILURE() << "the run should have ended";
    } catch (const FileError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Cannot create file \"%1\". ").arg(dir.file(QStringLiteral("dest/box.F.vbs")))))
            << e.what();
    }
    EXPECT_EQ(readAll(outside), QByteArray("precious"));
#endif

    // A label whose name a script file of another label would take.
    const QString a = label(QStringLiteral("a.lbl"), "[" + vb("F", "#script") + "]");
    // For a.lbl and F, scriptFileName gives a.F.vbs, which is this second label's path. The
    // function is skipped and the report names the label by its native path. The label has no
    // functions, so its own line is bare.
    const QString named = label(QStringLiteral("a.F.vbs"), "[]");
    const QByteArray labelBytes = readAll(named);
    runExtractScripts({a, named}, app, QString(), report);
    EXPECT_EQ(report.lines(), (QStringList{a + QStringLiteral(" - Error: Function \"F\" skipped: \"%1\" is one of the labels "
                                                              "being read. No script saved.").arg(QDir::toNativeSeparators(named)),
                                           named}));
    EXPECT_EQ(readAll(named), labelBytes);
}

TEST_F(ExtractRun, FailureWhileExaminingOneFunctionSkipsOnlyThatFunction)
{
    // Fault keys count functions from 1: Functions[2] is B, [3] is C, [4] is D and [5] is E.
    const QString l = dir.write(QStringLiteral("l.lbl"), QByteArray(R"({"SimulatedLabel": 1, "Functions": [)") + vb("A", "#a")
                                                             + "," + vb("B", "#b") + "," + vb("C", "#c") + "," + vb("D", "#d")
                                                             + "," + vb("E", "#e") +
                                                             R"(], "Faults": {"Functions[2].Script": {"Raise": "broken"},
                                                                 "Functions[3].Kind": {"Raise": "Simulated failure."},
                                                                 "Functions[4]": {"Nothing": true},
                                                                 "Functions[5].Name": {"Raise": "unnamed"}}})");
    // Trace: A is saved. Reading B's Script raises broken and reading C's Kind raises Simulated
    // failure, and each of these skips only its own function. D is not handed out and is passed
    // over silently. E's Name raises, so E is reported by its number, 5. A message without a final
    // period gets one, and one that already ends in a period keeps just that one.
    runExtractScripts({l}, app, QString(), report);
    // Each failure is told; a function the designer does not hand out is no failure.
    EXPECT_EQ(report.lines(), QStringList{l + QStringLiteral(" - Error: Function \"B\" skipped: broken. Function \"C\" skipped: "
                                                             "Simulated failure. Function 5 skipped: unnamed. 1 script saved.")});
    EXPECT_EQ(written(), QStringList{QStringLiteral("l.A.vbs")});
}

TEST_F(ExtractRun, WriteErrorEndsTheRunNamingTheFile)
{
    const QString a = label(QStringLiteral("a.lbl"), "[" + vb("F", "#a") + "]");
    const QString b = label(QStringLiteral("b.lbl"), "[" + vb("F", "#b") + "]");
    // A destination that does not exist.
    const QString nowhere = dir.file(QStringLiteral("nowhere"));
    try {
        // The destination does not exist, so creating the first script fails and the run ends at
        // the first label.
        runExtractScripts({a, b}, app, nowhere, report);
        FAIL() << "the run should have ended";
    } catch (const FileError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Cannot create file \"%1/a.F.vbs\". ").arg(nowhere)))
            << e.what();
        // Text follows the quoted file name, so the message says more than which file failed.
        EXPECT_GT(e.message().size(), QStringLiteral("Cannot create file \"%1/a.F.vbs\". ").arg(nowhere).size());
    }
    EXPECT_EQ(report.lines(), (QStringList{a, b}));
    EXPECT_TRUE(written().isEmpty());
}

TEST_F(ExtractRun, FunctionNamesNeverLeadOutOfTheDestination)
{
    // Folders that would let a crafted name resolve, so only the check stops it.
    QDir().mkpath(dir.file(QStringLiteral("out/inner/bad.")));
    // Trace: for /../../escape the name becomes bad./../../escape.vbs. Through the existing bad.
    // folder, that would resolve to out/escape.vbs, outside out/inner, and sub/x would land inside
    // bad.sub.
    QDir().mkpath(dir.file(QStringLiteral("out/inner/bad.sub")));
    const QString good = label(QStringLiteral("good.lbl"), "[" + vb("F", "#a") + "]");
    for (const char *name : {"/../../escape", "sub/x", "..", ".", "a\\\\b"}) {
        const QString bad = label(QStringLiteral("bad.lbl"), "[" + vb("Fine", "#ok") + "," + vb(name, "#evil") + "]");
        // The fifth name carries an escaped backslash in the JSON. Halving the doubled backslash
        // gives the name the designer hands out, so expected is the path the run tried to create.
        const QString expected = scriptFileName(dir.file(QStringLiteral("out/inner")), bad,
                                                QString::fromUtf8(QByteArray(name).replace("\\\\", "\\")));
        try {
            // The third label, good again, is never reached because the run throws on the bad
            // name, and it keeps a bare line.
            runExtractScripts({good, bad, good}, app, dir.file(QStringLiteral("out/inner")), report);
            ADD_FAILURE() << name << ": the run should have ended";
        } catch (const FileError &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Cannot create file \"%1\". ").arg(expected))) << e.what();
        }
        EXPECT_EQ(report.lines(), (QStringList{good + QStringLiteral(" - 1 script saved."), bad, good})) << name;
        // Only the well-named scripts were written, all inside the destination.
        EXPECT_EQ(written(), (QStringList{QStringLiteral("out/inner/bad.Fine.vbs"), QStringLiteral("out/inner/good.F.vbs")}))
            << name;
    }
}

TEST_F(ExtractRun, FailingCallOutsideOneFunctionEndsTheRun)
{
    const QString a = label(QStringLiteral("a.lbl"), "[" + vb("F", "#a") + "]");
    // This fault is on the whole second function entry, not on one of its properties. It does not
    // skip a function: it throws AutomationError and ends the run, so c is never read and only a's
    // script exists.
    const QString b = dir.write(QStringLiteral("b.lbl"), QByteArray(R"({"SimulatedLabel": 1, "Functions": [)") + vb("F", "#b") +
                                                             R"(], "Faults": {"Functions[1]": {"Raise": "gone"}}})");
    const QString c = label(QStringLiteral("c.lbl"), "[" + vb("F", "#c") + "]");
    EXPECT_THROW(runExtractScripts({a, b, c}, app, QString(), report), AutomationError);
    EXPECT_EQ(report.lines(), (QStringList{a + QStringLiteral(" - 1 script saved."), b, c}));
    EXPECT_EQ(written(), QStringList{QStringLiteral("a.F.vbs")});
}
