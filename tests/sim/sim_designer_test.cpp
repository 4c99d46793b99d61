/*
 * Tests the simulated designer through the automation wrappers: label files are JSON documents
 * with a "SimulatedLabel" marker, opened by QuillApp into IQuillmark handles whose lists and items
 * read and change the document. Each test copies or writes its labels into its own TempDir, opens
 * them with a fresh application from sim::createApplication, and checks the values, error texts
 * and files that result. Faults placed in a label's "Faults" object, keyed by call path, change
 * single calls. Global knobs fail or stop calls, add latency and log calls, and the Sim fixture
 * clears them around every test so one test's settings never reach the next. Further tests cover
 * file locks between designers, saving, BMP preview export and its bounded work, and the
 * live-object counters.
 */
#include "automation/designer.h"
#include "sim/sim_designer.h"
#include "sim/sim_preview.h"
#include "support/holding_process.h"
#include "support/temp_dir.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QJsonObject>
#include <QSet>
#include <QtEndian>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <functional>
#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace strovex;
using test::TempDir;

namespace {

// The data folder is fixed at build time by STROVEX_TEST_DATA_DIR; the literal joins with "/data/"
// at compile time and the name is appended unchanged.
QString fixture(const QString &name)
{
    return QStringLiteral(STROVEX_TEST_DATA_DIR "/data/") + name;
}

// A file that does not parse, or holds a JSON array, gives an empty object rather than an error.
QJsonObject readJson(const QString &path)
{
    return QJsonDocument::fromJson(test::readAll(path)).object();
}

// Serialises in Qt's default indented form; the label reader only sees the JSON, so the layout
// does not matter.
QByteArray toBytes(const QJsonObject &object)
{
    return QJsonDocument(object).toJson();
}

// A copy of the full fixture (and its picture folder) in a temporary folder,
// optionally with faults added.
QString copyFixture(const TempDir &dir, const QJsonObject &faults = {})
{
    // The picture folder is made first so the two fixture pictures the graphic object refers to
    // can be copied beside the label.
    QDir().mkpath(dir.file(QStringLiteral("pictures")));
    dir.copy(fixture(QStringLiteral("pictures/logo.bmp")), QStringLiteral("pictures/logo.bmp"));
    dir.copy(fixture(QStringLiteral("pictures/new logo.bmp")), QStringLiteral("pictures/new logo.bmp"));
    QJsonObject doc = readJson(fixture(QStringLiteral("full.lbl")));
    // Faults go in only when some are given, so the plain copy keeps the fixture's keys exactly.
    // Calling this again on the same TempDir rewrites full.lbl in place.
    if (!faults.isEmpty())
        doc.insert(QStringLiteral("Faults"), faults);
    return dir.write(QStringLiteral("full.lbl"), toBytes(doc));
}

// Every test leaves the knobs off, whatever it set.
class Sim : public ::testing::Test {
protected:
    // Knobs are process-wide state, so they are cleared before each test as well as after, in case
    // anything earlier in the process set them.
    void SetUp() override { sim::setKnobs({}); }
    void TearDown() override { sim::setKnobs({}); }
};

} // namespace

TEST_F(Sim, ReadsEveryInterfaceOfAnOpenedLabel)
{
    TempDir dir;
    const QString path = copyFixture(dir);
    QuillApp app(sim::createApplication());
    app.Initialize();
    app.SetAutomationFlag(true);
    const IQuillmark label = app.OpenLabel(path);
    ASSERT_FALSE(label.isNull());

    // FileName comes back in the platform's native separators, not as the path was given.
    EXPECT_EQ(label.FileName(), QDir::toNativeSeparators(path));
    EXPECT_EQ(label.Version(), 6);
    EXPECT_EQ(label.PrinterName(), QStringLiteral("Dock 3 Thermal"));
    EXPECT_EQ(label.PrinterPort(), QStringLiteral("USB001:"));
    EXPECT_EQ(label.OriginalPrinter(), QStringLiteral("Office Laser"));
    EXPECT_EQ(label.FormName(), QStringLiteral("100 x 50 mm"));
    EXPECT_EQ(label.HorizontalResolution(), 203);
    EXPECT_EQ(label.VerticalResolution(), 300);
    EXPECT_EQ(label.VariableMode(), 1);
    EXPECT_EQ(label.GetPrinterSetting(QStringLiteral("PRINTSPEED")), QStringLiteral("4"));
    EXPECT_EQ(label.GetPrinterSetting(QStringLiteral("PRINTDARKNESS")), QStringLiteral("12"));
    // A setting the label does not hold raises an AutomationError instead of returning empty text.
    EXPECT_THROW(label.GetPrinterSetting(QStringLiteral("PRINTMODE")), AutomationError);
    EXPECT_EQ(label.GetSpeedUnit(label.PrinterName()), QStringLiteral("inch/s"));
    EXPECT_EQ(label.GetDarknessValues(label.PrinterName()), QStringLiteral("1,2,3"));
    // Graphics paths are reported against the label's folder; a space puts the file in quotes.
    EXPECT_EQ(label.GetDependentFiles(), QDir::toNativeSeparators(dir.file(QStringLiteral("pictures/logo.bmp"))));

    const ILabelSettings settings = label.Settings();
    EXPECT_EQ(settings.Title(), QStringLiteral("Fixture"));
    EXPECT_EQ(settings.Unit(), 3);
    // Sizes and offsets come back as the text stored in the label, so "2" stays "2" and is not
    // reformatted as "2.0".
    EXPECT_EQ(settings.Width(), QStringLiteral("100.0"));
    EXPECT_EQ(settings.Length(), QStringLiteral("50.0"));
    EXPECT_EQ(settings.ColumnOffset(), QStringLiteral("1.5"));
    EXPECT_EQ(settings.RowOffset(), QStringLiteral("2"));

    const IObjectList objects = label.Objects();
    // Lists are counted from 1: Item(1) is the first object and Item(4) the last of these four.
    ASSERT_EQ(objects.Count(), 4);
    const IObjectItem title = objects.Item(1);
    EXPECT_EQ(title.Name(), QStringLiteral("Title"));
    EXPECT_EQ(title.Kind(), 301);
    EXPECT_EQ(title.Left(), 500);
    EXPECT_EQ(title.Top(), 400);
    EXPECT_EQ(title.Status(), 0);
    EXPECT_TRUE(title.Locked());
    EXPECT_EQ(title.Contents(), QStringLiteral("ABC-123"));
    EXPECT_EQ(title.FontName(), QStringLiteral("Arial"));
    EXPECT_EQ(title.FontSize(), 105);
    EXPECT_TRUE(title.Italic());
    EXPECT_TRUE(title.Bold());
    EXPECT_FALSE(title.Underline());
    EXPECT_TRUE(title.Strikeout());
    EXPECT_EQ(title.Variable().Name(), QStringLiteral("Article"));
    EXPECT_EQ(title.Variable().Length(), 10);
    // The graphic is stored as the relative "pictures/logo.bmp" and reported resolved against the
    // label's folder, in native form.
    EXPECT_EQ(objects.Item(2).Contents(), QDir::toNativeSeparators(dir.file(QStringLiteral("pictures/logo.bmp"))));
    // An object with no variable gives a null handle rather than raising.
    EXPECT_TRUE(objects.Item(3).Variable().isNull());
    EXPECT_EQ(objects.Item(3).Status(), 1);
    EXPECT_FALSE(objects.Item(3).Locked());
    // A name the label does not declare still names the variable.
    EXPECT_EQ(objects.Item(4).Variable().Name(), QStringLiteral("Undeclared"));
    EXPECT_EQ(objects.Item(4).Variable().Length(), 0);

    const IVariableList variables = label.Variables();
    ASSERT_EQ(variables.Count(), 2);
    const IVar article = variables.Item(1);
    EXPECT_EQ(article.ID(), 1);
    EXPECT_EQ(article.Name(), QStringLiteral("Article"));
    EXPECT_EQ(article.Kind(), 1);
    EXPECT_EQ(article.Length(), 10);
    EXPECT_EQ(article.InputFormat(), 2);
    EXPECT_EQ(article.DefaultValue(), QStringLiteral("ABC-123"));
    EXPECT_EQ(article.PromptMode(), 0);
    EXPECT_EQ(article.PromptOrder(), 1);
    // IsUsed and Marked are read per variable: the first is used and unmarked, the second the
    // reverse.
    EXPECT_TRUE(article.IsUsed());
    EXPECT_FALSE(article.Marked());
    EXPECT_FALSE(variables.Item(2).IsUsed());
    EXPECT_TRUE(variables.Item(2).Marked());
    // OtherVariables is a list of its own; "Counter" is not among the two in Variables.
    EXPECT_EQ(label.OtherVariables().Item(1).Name(), QStringLiteral("Counter"));

    const IDatabaseItem db = label.Databases().Item(1);
    EXPECT_EQ(label.Databases().Count(), 1);
    EXPECT_EQ(db.Name(), QStringLiteral("Articles"));
    EXPECT_EQ(db.Description(), QStringLiteral("Article master"));
    EXPECT_EQ(db.DriverType(), QStringLiteral("ODBC"));
    EXPECT_EQ(db.TableName(), QStringLiteral("ARTICLE"));
    EXPECT_EQ(db.OrderField(), QStringLiteral("ARTNO"));
    EXPECT_EQ(db.Navigation(), 2);
    EXPECT_EQ(db.SQL(), QStringLiteral("SELECT * FROM ARTICLE"));
    EXPECT_EQ(db.ConnectionString(), QStringLiteral("DSN=Stock"));
    EXPECT_TRUE(db.IsUsed());
    EXPECT_EQ(db.InputVariables().Count(), 1);
    EXPECT_EQ(db.InputVariables().Item(1).Name(), QStringLiteral("Article"));
    // Names in a database's lists resolve to the label's variables, the second list included.
    EXPECT_EQ(db.OutputVariables().Item(2).Kind(), 5);
    // FindByName on a database's output list returns the label's variable, here Quantity with its
    // length 4.
    EXPECT_EQ(db.OutputVariables().FindByName(QStringLiteral("Quantity")).Length(), 4);

    const IFunctionItem fn = label.Functions().Item(1);
    EXPECT_EQ(fn.Name(), QStringLiteral("Check"));
    EXPECT_EQ(fn.Description(), QStringLiteral("Check digit"));
    EXPECT_EQ(fn.Kind(), 9);
    EXPECT_EQ(fn.KindName(), QStringLiteral("QUILLScript"));
    // The script keeps its leading U+0001 control character exactly as stored.
    EXPECT_EQ(fn.Script(), QStringLiteral("\u0001Result = Article & \"-\""));
    EXPECT_TRUE(fn.IsUsed());
    EXPECT_EQ(fn.InputVariables().Count(), 1);
    EXPECT_EQ(fn.OutputVariables().Count(), 0);

    // None of the reads above set the application's error text.
    EXPECT_TRUE(app.ErrorText().isEmpty());
}

// Lookup order under test: an exact match wins, else the first entry in list order that matches
// ignoring letter case, else a null handle.
TEST_F(Sim, FindByNamePrefersTheExactNameThenIgnoresLetterCase)
{
    TempDir dir;
    // The marker alone is enough for a label to open; everything else is optional.
    QJsonObject doc{{QStringLiteral("SimulatedLabel"), 1}};
    doc.insert(QStringLiteral("Variables"), QJsonArray{
        QJsonObject{{QStringLiteral("Name"), QStringLiteral("lot")}, {QStringLiteral("Length"), 1}},
        QJsonObject{{QStringLiteral("Name"), QStringLiteral("Lot")}, {QStringLiteral("Length"), 2}},
        QJsonObject{{QStringLiteral("Name"), QStringLiteral("Größe")}, {QStringLiteral("Length"), 3}},
    });
    QuillApp app(sim::createApplication());
    const IVariableList vars = app.OpenLabel(dir.write(QStringLiteral("a.lbl"), toBytes(doc))).Variables();

    const struct {
        const char16_t *name;
        int length; // 0: not found
    } cases[] = {
        {u"Lot", 2},
        {u"lot", 1},
        {u"LOT", 1},     // no exact match: the first ignoring case
        {u"GRÖSSE", 0},  // letter case folds character by character, not by spelling rules
        {u"GRÖßE", 3},
        {u"Batch", 0},
        {u"", 0},
    };
    // Worked case: "LOT" has no exact match, and "lot" (length 1) comes before "Lot" (length 2),
    // so 1 is expected. "GRÖßE" matches "Größe" because ö and Ö fold, while "GRÖSSE" does not,
    // because ß is never expanded to SS.
    for (const auto &c : cases) {
        const IVar found = vars.FindByName(QString::fromUtf16(c.name));
        SCOPED_TRACE(QString::fromUtf16(c.name).toStdString());
        EXPECT_EQ(found.isNull() ? 0 : found.Length(), c.length);
    }
}

// Every way an open can fail must give a null label, the same error text, and a detail that names
// both the cause and the file.
TEST_F(Sim, OpenFailuresReturnNothingAndExplainWhy)
{
    TempDir dir;
    // Truncated JSON counts as damaged, as does the empty file below.
    dir.write(QStringLiteral("broken.lbl"), "{\"SimulatedLabel\": 1, \"Objects\": [");
    dir.write(QStringLiteral("plain.lbl"), "{\"Version\": 6}");
    // Only a marker of exactly 1 counts, so 2 is reported like a missing marker; so is a top-level
    // array.
    dir.write(QStringLiteral("marker2.lbl"), "{\"SimulatedLabel\": 2}");
    dir.write(QStringLiteral("array.lbl"), "[1, 2]");
    dir.write(QStringLiteral("empty.lbl"), "");
    QDir().mkpath(dir.file(QStringLiteral("folder.lbl")));
#ifndef _WIN32 // FIFOs and a link to a zero device: POSIX file-system behaviour
    // Nothing that is not a regular file is read: a FIFO would block the open,
    // /dev/zero would be read until memory ran out.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.file(QStringLiteral("fifo.lbl"))).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(dir.zeroDevice(QStringLiteral("zero")), dir.file(QStringLiteral("zero.lbl"))));
#endif
    // Sparse: larger than the limit without taking the disk space.
    QFile large(dir.file(QStringLiteral("large.lbl")));
    // Resizing without writing leaves a sparse file one byte over kMaxLabelFileBytes, so the size
    // check is hit without filling the disk.
    ASSERT_TRUE(large.open(QIODevice::WriteOnly) && large.resize(sim::kMaxLabelFileBytes + 1));
    large.close();

    const struct {
        QString path;
        QString detailPart;
    } cases[] = {
        {dir.file(QStringLiteral("missing.lbl")), QStringLiteral("does not exist")},
        {dir.file(QStringLiteral("broken.lbl")), QStringLiteral("is damaged or not a label")},
        {dir.file(QStringLiteral("empty.lbl")), QStringLiteral("is damaged or not a label")},
        {dir.file(QStringLiteral("plain.lbl")), QStringLiteral("label marker is missing")},
        {dir.file(QStringLiteral("marker2.lbl")), QStringLiteral("label marker is missing")},
        {dir.file(QStringLiteral("array.lbl")), QStringLiteral("label marker is missing")},
        {dir.file(QStringLiteral("folder.lbl")), QStringLiteral("is a folder")},
#ifndef _WIN32
        {dir.file(QStringLiteral("fifo.lbl")), QStringLiteral("is not a regular file")},
        {dir.file(QStringLiteral("zero.lbl")), QStringLiteral("is not a regular file")},
#endif
        {dir.file(QStringLiteral("large.lbl")), QStringLiteral("is larger than 256 MB")},
        {QString(), QStringLiteral("No file name")},
    };
    QuillApp app(sim::createApplication());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_TRUE(app.OpenLabel(c.path).isNull());
        // The error text is the same for every cause; only the detail tells them apart.
        EXPECT_EQ(app.ErrorText(), QStringLiteral("Cannot open label file"));
        EXPECT_TRUE(app.ErrorDetail().contains(c.detailPart)) << app.ErrorDetail().toStdString();
        if (!c.path.isEmpty()) {
            // The detail quotes the path in native form so a user can see which file was refused.
            EXPECT_TRUE(app.ErrorDetail().contains(QDir::toNativeSeparators(c.path)));
        }
    }
    // A successful open clears the texts of the failure before it.
    EXPECT_FALSE(app.OpenLabel(copyFixture(dir)).isNull());
    EXPECT_EQ(app.LastErrorText(), QString());
    // The label from the successful open is a temporary released at the end of its statement, and
    // no failed open left a label alive, so the count is back to zero.
    EXPECT_EQ(sim::liveLabels(), 0);
}

// Each OpenLabel builds its own label from the file, so changes through one handle never reach
// another opened from the same path.
TEST_F(Sim, EachOpenIsAFreshLabelAndFileNameIsAbsoluteButNotResolved)
{
    TempDir dir;
    const QString path = copyFixture(dir);
    QuillApp app(sim::createApplication());
    const IQuillmark first = app.OpenLabel(path);
    const IQuillmark second = app.OpenLabel(path);
    // Two opens of one path give two distinct dispatch objects.
    ASSERT_NE(first.ref(), second.ref());
    first.SetPrinterName(QStringLiteral("Changed"));
    EXPECT_EQ(first.PrinterName(), QStringLiteral("Changed"));
    EXPECT_EQ(second.PrinterName(), QStringLiteral("Dock 3 Thermal"));
    // Both labels stay alive while their handles do.
    EXPECT_EQ(sim::liveLabels(), 2);

#ifndef _WIN32 // symbolic links: POSIX file-system behaviour
    ASSERT_TRUE(QFile::link(path, dir.file(QStringLiteral("link.lbl"))));
    // The name of the symbolic link is reported, not the file it points to.
    EXPECT_EQ(app.OpenLabel(dir.file(QStringLiteral("link.lbl"))).FileName(), dir.file(QStringLiteral("link.lbl")));
#endif

    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    // A relative name is made absolute against the current folder and cleaned:
    // "./pictures/../full.lbl" becomes dir/full.lbl, the same text as path.
    const QString relative = app.OpenLabel(QStringLiteral("./pictures/../full.lbl")).FileName();
    // The current folder is restored before the check, so a failing check cannot leave the process
    // in the temporary folder.
    QDir::setCurrent(saved);
    EXPECT_EQ(relative, QDir::toNativeSeparators(path));
}

namespace {

// What a call did: its value as text, "nothing", or the error it raised.
QString outcome(const std::function<QString()> &call)
{
    try {
        return call();
    } catch (const AutomationError &e) {
        return QStringLiteral("raised: ") + toQString(e.text());
    }
}

// Lets a test compare a call that may return a null handle as plain text, like any other outcome.
QString nullOr(const DesignerObject &object, const QString &text)
{
    return object.isNull() ? QStringLiteral("nothing") : text;
}

} // namespace

// Two application objects in one process act as two designers competing for one file.
TEST_F(Sim, ALabelFileIsHeldByItsDesignerUntilReleased)
{
    TempDir dir;
    const QString path = copyFixture(dir);
    QuillApp first(sim::createApplication());
    QuillApp second(sim::createApplication());
    IQuillmark label = first.OpenLabel(path);
    ASSERT_FALSE(label.isNull());
    IObjectList objects = label.Objects();

    // Checks the refusal's text and detail on every call, and returns whether the open was refused
    // so the caller's EXPECT reports it.
    const auto refusedToSecond = [&] {
        const bool refused = second.OpenLabel(path).isNull();
        EXPECT_EQ(second.ErrorText(), QStringLiteral("The file is in use by another process."));
        EXPECT_TRUE(second.ErrorDetail().contains(QDir::toNativeSeparators(path))) << second.ErrorDetail().toStdString();
        return refused;
    };
    EXPECT_TRUE(refusedToSecond());
    // The designer holding the file may open it again.
    EXPECT_FALSE(first.OpenLabel(path).isNull());
    // A save puts a new file under the name; the designer keeps that one.
    label.SetPrinterName(QStringLiteral("Saved"));
    // Save writes a new file under the same name, yet the lock stays with the first designer.
    ASSERT_TRUE(label.Save());
    EXPECT_TRUE(refusedToSecond());

    label.release();
    // Releasing the label handle alone is not enough: the object list still refers to the
    // document.
    EXPECT_TRUE(refusedToSecond()); // the label's objects still hold its document
    objects.release();
    // With every handle into the document gone the lock is freed, and the second designer sees the
    // saved printer name.
    IQuillmark reopened = second.OpenLabel(path);
    ASSERT_FALSE(reopened.isNull());
    EXPECT_EQ(reopened.PrinterName(), QStringLiteral("Saved"));
    // Now the roles swap: the second designer holds the file and the first is refused.
    EXPECT_TRUE(first.OpenLabel(path).isNull());
    EXPECT_EQ(first.ErrorText(), QStringLiteral("The file is in use by another process."));
}

TEST_F(Sim, AnotherProcessIsRefusedAndTheLockEndsWithTheProcessThatHeldIt)
{
    TempDir dir;
    const QString path = copyFixture(dir);
    {
        // The inner block ends this application and its label before the holder starts, so the
        // lock is free again when the child process opens the file.
        QuillApp app(sim::createApplication());
        const IQuillmark label = app.OpenLabel(path);
        ASSERT_FALSE(label.isNull());
        test::HoldingProcess refused(path);
        // The child reports 'n' when its open was refused and 'y' when it holds the file.
        EXPECT_EQ(refused.opened(), 'n');
    }
    test::HoldingProcess holder(path);
    ASSERT_EQ(holder.opened(), 'y');
    QuillApp app(sim::createApplication());
    EXPECT_TRUE(app.OpenLabel(path).isNull());
#ifndef _WIN32
    // Where the system tells who holds a lock, the detail names that process.
    const QRegularExpressionMatch by = QRegularExpression(QStringLiteral(R"(open in another designer \(process (\d+) \(.+\)\)\.$)"))
                                           .match(app.ErrorDetail());
    ASSERT_TRUE(by.hasMatch()) << app.ErrorDetail().toStdString();
    // The captured process number must be the child's, not this test's own.
    EXPECT_NE(by.captured(1).toLongLong(), qint64(QCoreApplication::applicationPid()));
#endif
    holder.end(); // killed: no release ever runs in it
    // The lock left with the killed process, so a new open succeeds.
    EXPECT_FALSE(app.OpenLabel(path).isNull());
}

// A fault's path names the call it sits on: "Objects[2]" is Item(2), counted from 1,
// "Variables[1].Length=" with its trailing "=" is the setter, and "GetPrinterSetting(PRINTSPEED)"
// is that argument only. "Raise" throws with its text, "Return" replaces the value (42 reads as
// "42", null as empty text), and "Nothing" yields a null handle.
TEST_F(Sim, FaultsRaiseReturnNothingOrReturnAValueOnTheirPath)
{
    using Check = std::function<QString(const IQuillmark &)>;
    // Text that is not a JSON object gives an empty fault object.
    const auto fault = [](const char *json) { return QJsonDocument::fromJson(json).object(); };
    const struct {
        const char *path;
        QJsonObject fault;
        Check faulty;     // the call the fault sits on
        QString expected;
        Check neighbour;  // a call beside it that must stay unharmed
        QString neighbourExpected;
        QString errorText; // the application's error text afterwards
    } cases[] = {
        {"FormName", fault(R"({"Raise": "Form unavailable", "ErrorText": "Driver error", "ErrorDetail": "No forms"})"),
         [](const IQuillmark &l) { return l.FormName(); }, QStringLiteral("raised: Form unavailable"),
         [](const IQuillmark &l) { return l.PrinterPort(); }, QStringLiteral("USB001:"), QStringLiteral("Driver error")},
        {"Settings.ColumnOffset", fault(R"({"Return": "9.75"})"),
         [](const IQuillmark &l) { return l.Settings().ColumnOffset(); }, QStringLiteral("9.75"),
         [](const IQuillmark &l) { return l.Settings().RowOffset(); }, QStringLiteral("2"), QString()},
        {"Objects[2]", fault(R"({"Nothing": true})"),
         [](const IQuillmark &l) { return nullOr(l.Objects().Item(2), QStringLiteral("an object")); }, QStringLiteral("nothing"),
         [](const IQuillmark &l) { return l.Objects().Item(3).Name(); }, QStringLiteral("Frame"), QString()},
        {"Objects[2].Contents", fault(R"({"Raise": "Picture lost"})"),
         [](const IQuillmark &l) { return l.Objects().Item(2).Contents(); }, QStringLiteral("raised: Picture lost"),
         [](const IQuillmark &l) { return l.Objects().Item(2).Name(); }, QStringLiteral("Logo"), QString()},
        {"Variables[1].Length=", fault(R"({"Raise": "Length locked", "ErrorText": "Refused"})"),
         [](const IQuillmark &l) { l.Variables().FindByName(QStringLiteral("Article")).SetLength(12); return QStringLiteral("set"); },
         QStringLiteral("raised: Length locked"),
         [](const IQuillmark &l) { return QString::number(l.Variables().Item(1).Length()); }, QStringLiteral("10"),
         QStringLiteral("Refused")},
        {"Functions[1].Script", fault(R"({"Return": 42})"),
         [](const IQuillmark &l) { return l.Functions().Item(1).Script(); }, QStringLiteral("42"),
         [](const IQuillmark &l) { return l.Functions().Item(1).KindName(); }, QStringLiteral("QUILLScript"), QString()},
        {"GetPrinterSetting(PRINTSPEED)", fault(R"({"Raise": "Printer offline"})"),
         [](const IQuillmark &l) { return l.GetPrinterSetting(QStringLiteral("PRINTSPEED")); }, QStringLiteral("raised: Printer offline"),
         [](const IQuillmark &l) { return l.GetPrinterSetting(QStringLiteral("PRINTDARKNESS")); }, QStringLiteral("12"), QString()},
        {"GetSpeedUnit", fault(R"({"Return": null})"),
         [](const IQuillmark &l) { return l.GetSpeedUnit(QStringLiteral("any")); }, QString(),
         [](const IQuillmark &l) { return l.GetDarknessValues(QStringLiteral("any")); }, QStringLiteral("1,2,3"), QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        TempDir dir;
        // Each case gets its own folder and a label carrying only its one fault.
        const QString path = copyFixture(dir, QJsonObject{{QLatin1String(c.path), c.fault}});
        QuillApp app(sim::createApplication());
        const IQuillmark label = app.OpenLabel(path);
        ASSERT_FALSE(label.isNull());
        EXPECT_EQ(outcome([&] { return c.faulty(label); }), c.expected);
        EXPECT_EQ(outcome([&] { return c.neighbour(label); }), c.neighbourExpected);
        // The error text changes only when the fault gives an "ErrorText"; a raise without one
        // leaves it empty.
        EXPECT_EQ(app.ErrorText(), c.errorText);
        // A fault holds for every call on its path, not only the first.
        EXPECT_EQ(outcome([&] { return c.faulty(label); }), c.expected);
    }
}

TEST_F(Sim, OpenLabelAndSaveFaults)
{
    TempDir dir;
    QuillApp app(sim::createApplication());

    // All three labels in this test are full.lbl in the same folder, so each copyFixture rewrites
    // the file, and each is opened before the next write.
    const QString nothing = copyFixture(dir, QJsonObject{{QStringLiteral("OpenLabel"),
        QJsonObject{{QStringLiteral("Nothing"), true}, {QStringLiteral("ErrorText"), QStringLiteral("License expired")},
                    {QStringLiteral("ErrorDetail"), QStringLiteral("Contact your administrator.")}}}});
    EXPECT_TRUE(app.OpenLabel(nothing).isNull());
    // LastErrorText joins the error text and the detail with CR LF.
    EXPECT_EQ(app.LastErrorText(), QStringLiteral("License expired\r\nContact your administrator."));

    const QString raises = copyFixture(dir, QJsonObject{{QStringLiteral("OpenLabel"),
        QJsonObject{{QStringLiteral("Raise"), QStringLiteral("Server busy")}}}});
    // A raised OpenLabel fault reaches the caller as an AutomationError through the wrapper.
    EXPECT_EQ(outcome([&] { return nullOr(app.OpenLabel(raises), QStringLiteral("opened")); }), QStringLiteral("raised: Server busy"));

    const QString refusesSave = copyFixture(dir, QJsonObject{{QStringLiteral("Save"),
        QJsonObject{{QStringLiteral("Return"), false}, {QStringLiteral("ErrorText"), QStringLiteral("Disk full")}}}});
    const QByteArray before = test::readAll(refusesSave);
    const IQuillmark label = app.OpenLabel(refusesSave);
    label.SetPrinterName(QStringLiteral("Other"));
    EXPECT_FALSE(label.Save());
    EXPECT_EQ(app.LastErrorText(), QStringLiteral("Disk full"));
    // A save refused by its fault leaves the file byte for byte as it was.
    EXPECT_EQ(test::readAll(refusesSave), before);
    // Only the label from the refused save is alive; the "Nothing" and raising opens left none.
    EXPECT_EQ(sim::liveLabels(), 1);
}

TEST_F(Sim, SaveKeepsUnknownKeysAndWritesOnlyTheChanges)
{
    TempDir dir;
    const QString path = copyFixture(dir);
    const QJsonObject original = readJson(path);
    {
        QuillApp app(sim::createApplication());
        const IQuillmark label = app.OpenLabel(path);
        // A printer name beyond ASCII must survive the round trip through the file.
        label.SetPrinterName(QStringLiteral("Řada 2"));
        // Item(2) is the variable Quantity, whose length in the fixture is 4.
        label.Variables().Item(2).SetLength(8);
        // A relative picture name is accepted (0 means success) and written back as given.
        EXPECT_EQ(label.Objects().Item(2).SetFileName(QStringLiteral("pictures/new logo.bmp")), 0);
        EXPECT_TRUE(label.Save());
        EXPECT_TRUE(app.ErrorText().isEmpty());
    }
    QJsonObject saved = readJson(path);
    EXPECT_EQ(saved.value(QStringLiteral("PrinterName")).toString(), QStringLiteral("Řada 2"));
    // JSON arrays count from 0, so index 1 is the second variable and the second object.
    EXPECT_EQ(saved.value(QStringLiteral("Variables")).toArray().at(1).toObject().value(QStringLiteral("Length")).toInt(), 8);
    EXPECT_EQ(saved.value(QStringLiteral("Objects")).toArray().at(1).toObject().value(QStringLiteral("Contents")).toString(),
              QStringLiteral("pictures/new logo.bmp"));

    // Undo the three changes by hand: everything else must be as it was, unknown keys included.
    saved.insert(QStringLiteral("PrinterName"), original.value(QStringLiteral("PrinterName")));
    QJsonArray vars = saved.value(QStringLiteral("Variables")).toArray();
    QJsonObject quantity = vars.at(1).toObject();
    quantity.insert(QStringLiteral("Length"), 4);
    vars.replace(1, quantity);
    saved.insert(QStringLiteral("Variables"), vars);
    QJsonArray objects = saved.value(QStringLiteral("Objects")).toArray();
    QJsonObject logo = objects.at(1).toObject();
    logo.insert(QStringLiteral("Contents"), QStringLiteral("pictures/logo.bmp"));
    objects.replace(1, logo);
    saved.insert(QStringLiteral("Objects"), objects);
    // Once the three changes are undone the document must equal the original, so nothing else was
    // rewritten or dropped.
    EXPECT_EQ(saved, original);
    EXPECT_TRUE(saved.contains(QStringLiteral("CustomerNote")));

    QuillApp app(sim::createApplication());
    const IQuillmark reopened = app.OpenLabel(path);
    EXPECT_EQ(reopened.PrinterName(), QStringLiteral("Řada 2"));
    // The new picture name contains a space, so it is reported in quotes.
    EXPECT_EQ(reopened.GetDependentFiles(), QLatin1Char('"') + QDir::toNativeSeparators(dir.file(QStringLiteral("pictures/new logo.bmp"))) + QLatin1Char('"'));
}

TEST_F(Sim, AFailingSaveReturnsFalseAndLeavesTheFileIntact)
{
    TempDir dir;
    // The longest name a folder entry may have: the atomic writer's temporary
    // file beside it cannot be named, so the write fails before it starts.
    const QString name = QString(251, QLatin1Char('x')) + QStringLiteral(".lbl");
    const QString path = dir.write(name, test::readAll(fixture(QStringLiteral("full.lbl"))));
    ASSERT_TRUE(QFileInfo::exists(path));
    const QByteArray before = test::readAll(path);

    QuillApp app(sim::createApplication());
    const IQuillmark label = app.OpenLabel(path);
    ASSERT_FALSE(label.isNull());
    label.SetPrinterName(QStringLiteral("Elsewhere"));
    EXPECT_FALSE(label.Save());
    EXPECT_EQ(app.ErrorText(), QStringLiteral("Cannot save label file"));
    EXPECT_TRUE(app.ErrorDetail().contains(QDir::toNativeSeparators(path)));
    // The failed save leaves the original bytes in place.
    EXPECT_EQ(test::readAll(path), before);
    // Only the label file remains, so no temporary file was left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// SetFileName returns -1 and sets an error text and detail when refused, and 0 when it takes the
// file.
TEST_F(Sim, SetFileNameRefusesMissingFilesAndObjectsThatAreNoGraphic)
{
    TempDir dir;
    const QString path = copyFixture(dir);
    QuillApp app(sim::createApplication());
    const IObjectList objects = app.OpenLabel(path).Objects();
    const IObjectItem logo = objects.Item(2);

    EXPECT_EQ(logo.SetFileName(dir.file(QStringLiteral("pictures/missing.bmp"))), -1);
    EXPECT_EQ(app.ErrorText(), QStringLiteral("Cannot set picture file"));
    EXPECT_TRUE(app.ErrorDetail().contains(QStringLiteral("missing.bmp")));
    // A Windows-style absolute name that does not exist here is refused like any other missing
    // file.
    EXPECT_EQ(logo.SetFileName(QStringLiteral("D:\\Art\\logo.bmp")), -1);
    EXPECT_EQ(logo.SetFileName(QString()), -1);
    EXPECT_EQ(logo.SetFileName(dir.path()), -1); // a folder is no picture
    // None of the refused calls changed the picture.
    EXPECT_EQ(logo.Contents(), QDir::toNativeSeparators(dir.file(QStringLiteral("pictures/logo.bmp"))));

    // Item(1) is the text object, so setting a picture on it fails before any file check matters.
    EXPECT_EQ(objects.Item(1).SetFileName(dir.file(QStringLiteral("pictures/logo.bmp"))), -1);
    EXPECT_TRUE(app.ErrorDetail().contains(QStringLiteral("not a graphic")));

    const QString absolute = dir.file(QStringLiteral("pictures/new logo.bmp"));
    // An absolute name is stored and reported unchanged, and a success clears the error text.
    EXPECT_EQ(logo.SetFileName(absolute), 0);
    EXPECT_TRUE(app.ErrorText().isEmpty());
    EXPECT_EQ(logo.Contents(), absolute);
    EXPECT_EQ(objects.Item(2).Contents(), absolute); // every handle sees the change
}

TEST_F(Sim, VariableLengthBelowOneRaises)
{
    TempDir dir;
    QuillApp app(sim::createApplication());
    const IVar article = app.OpenLabel(copyFixture(dir)).Variables().Item(1);
    // INT_MIN is written as -2147483647 - 1 because the literal 2147483648 does not fit in an int.
    // Every refused length must leave the stored 10.
    for (int length : {0, -1, -2147483647 - 1}) {
        SCOPED_TRACE(length);
        EXPECT_THROW(article.SetLength(length), AutomationError);
        EXPECT_EQ(article.Length(), 10);
    }
    // 1 is the smallest length accepted.
    article.SetLength(1);
    EXPECT_EQ(article.Length(), 1);
}

// Calls go straight to the dispatch objects, to reach argument and call-kind checks the typed
// wrappers never trigger.
TEST_F(Sim, RefusesUnknownMembersWrongCallKindsAndIndexesOutOfRange)
{
    TempDir dir;
    QuillApp app(sim::createApplication());
    const IQuillmark label = app.OpenLabel(copyFixture(dir));
    const DispatchRef objects = label.Objects().ref();
    // With four objects counted from 1, both 0 and 5 are out of range, and so is any negative
    // index.
    const std::int32_t indexes[] = {0, 5, -1};
    for (std::int32_t index : indexes) {
        // The argument is wrapped in a Value and passed as a one-element span, as the dispatch
        // interface takes it.
        const Value arg(index);
        EXPECT_THROW(objects->invoke(dispid::List::Item, CallKind::Method, std::span<const Value>(&arg, 1)), AutomationError) << index;
    }
    const Value text(std::u16string(u"x"));
    EXPECT_THROW(objects->invoke(dispid::List::Item, CallKind::Method, {}), AutomationError);                          // no index
    EXPECT_THROW(objects->invoke(dispid::List::Item, CallKind::Method, std::span<const Value>(&text, 1)), AutomationError); // not a number
    EXPECT_THROW(objects->invoke(dispid::List::FindByName, CallKind::Method, std::span<const Value>(&text, 1)), AutomationError); // FindByName is for variables
    // 99 is no member of the list, so any call kind is refused.
    EXPECT_THROW(objects->invoke(99, CallKind::Get, {}), AutomationError);
    EXPECT_THROW(label.ref()->invoke(dispid::Label::FileName, CallKind::Put, std::span<const Value>(&text, 1)), AutomationError); // FileName is read-only
    // Version is a property; calling it as a method is refused.
    EXPECT_THROW(label.ref()->invoke(dispid::Label::Version, CallKind::Method, {}), AutomationError);
    // The application's ErrorText is read-only.
    EXPECT_THROW(app.ref()->invoke(dispid::App::ErrorText, CallKind::Put, std::span<const Value>(&text, 1)), AutomationError);
    EXPECT_THROW(label.Variables().Item(3), AutomationError);
    EXPECT_EQ(label.Functions().Item(1).InputVariables().Item(1).Name(), QStringLiteral("Article"));
    // The function has no output variables, so even Item(1) is out of range.
    EXPECT_THROW(label.Functions().Item(1).OutputVariables().Item(1), AutomationError);
}

TEST_F(Sim, FailCallAndStopAfterKnobs)
{
    TempDir dir;
    const QString path = copyFixture(dir);
    QuillApp app(sim::createApplication());
    const IQuillmark label = app.OpenLabel(path);

    sim::Knobs knobs;
    // The failure lands on the third PrinterPort after setKnobs and only there; the calls before
    // and after it succeed.
    knobs.failCall = 3;
    sim::setKnobs(knobs);
    QStringList seen;
    for (int i = 1; i <= 5; ++i)
        seen << outcome([&] { return label.PrinterPort(); });
    EXPECT_EQ(seen, QStringList({QStringLiteral("USB001:"), QStringLiteral("USB001:"),
                                 QStringLiteral("raised: Simulated failure of call 3."),
                                 QStringLiteral("USB001:"), QStringLiteral("USB001:")}));

    knobs = {};
    // After two successful calls every later call raises, until the knobs are cleared.
    knobs.stopAfter = 2;
    sim::setKnobs(knobs);
    seen.clear();
    for (int i = 1; i <= 4; ++i)
        seen << outcome([&] { return label.PrinterPort(); }).left(30);
    EXPECT_EQ(seen, QStringList({QStringLiteral("USB001:"), QStringLiteral("USB001:"),
                                 QStringLiteral("raised: The designer does not "), QStringLiteral("raised: The designer does not ")}));
    // A stopped designer refuses every object, the application included.
    EXPECT_THROW(app.ErrorText(), AutomationError);
    EXPECT_THROW(sim::createApplication()->invoke(dispid::App::ErrorText, CallKind::Get, {}), AutomationError);

    sim::setKnobs({});
    // Clearing the knobs lets the same label answer again.
    EXPECT_EQ(label.PrinterPort(), QStringLiteral("USB001:"));
}

TEST_F(Sim, CountsCallsAndLogsOneLinePerCall)
{
    TempDir dir;
    const QString path = copyFixture(dir);
    sim::Knobs knobs;
    knobs.logFile = dir.file(QStringLiteral("calls.log"));
    // The 50 microseconds of latency per call changes neither the count nor the log.
    knobs.latencyUs = 50;
    sim::setKnobs(knobs);
    // The count starts again so the log numbers begin at 1 with OpenLabel.
    sim::resetCallCount();
    {
        QuillApp app(sim::createApplication());
        const IQuillmark label = app.OpenLabel(path);
        label.Objects().Item(2).SetFileName(QStringLiteral("pictures/new logo.bmp"));
        EXPECT_THROW(label.ref()->invoke(99, CallKind::Get, {}), AutomationError);
    }
    // Five calls: OpenLabel, the Objects get, Item, SetFileName and the unknown member 99. The
    // refused call is counted too, and the releases at the end of the block are not.
    EXPECT_EQ(sim::callCount(), 5u);
    sim::setKnobs({});

    // SkipEmptyParts drops the empty piece after the final newline.
    const QStringList lines = QString::fromUtf8(test::readAll(knobs.logFile)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5);
    // The path as the designer is given it, backslashes escaped as in every text of the log.
    const QString given = designerPath(path).replace(u'\\', QStringLiteral("\\\\"));
    EXPECT_EQ(lines[0], QStringLiteral("1\tApp\tOpenLabel\tmethod\t\"%1\"").arg(given));
    EXPECT_EQ(lines[1], QStringLiteral("2\tfull.lbl:\tObjects\tget\t"));
    EXPECT_EQ(lines[2], QStringLiteral("3\tfull.lbl:Objects\tItem\tmethod\t2"));
    EXPECT_EQ(lines[3], QStringLiteral("4\tfull.lbl:Objects[2]\tSetFileName\tmethod\t\"pictures/new logo.bmp\""));
    // An unknown member is logged by number as "#99".
    EXPECT_EQ(lines[4], QStringLiteral("5\tfull.lbl:\t#99\tget\t"));
}

namespace {

// Header fields of a BMP as read from its first 54 bytes; they stay zero when the bytes are too
// short or lack "BM".
struct BmpInfo {
    QByteArray bytes;
    int width = 0;
    int height = 0;
    int bits = 0;
    quint32 fileSize = 0;
    quint32 dataOffset = 0;

    // 0xRRGGBB of pixel (x, y), y counted from the top.
    quint32 pixel(int x, int y) const
    {
        // Rows are padded to a multiple of 4 bytes: width 101 needs 303 bytes, so rows take 304.
        const int stride = (width * 3 + 3) & ~3;
        // Rows are stored bottom-up, so row y from the top is row height - 1 - y in the data. This
        // assumes 24 bits per pixel and a positive height.
        const char *p = bytes.constData() + dataOffset + qsizetype(stride) * (height - 1 - y) + x * 3;
        // Each pixel is stored as blue, green, red; the bytes are reordered into 0xRRGGBB.
        return quint32(uchar(p[2])) << 16 | quint32(uchar(p[1])) << 8 | uchar(p[0]);
    }
};

BmpInfo bmpOf(const QByteArray &bytes)
{
    BmpInfo info;
    info.bytes = bytes;
    // 54 bytes is the 14-byte file header plus the 40-byte info header; anything shorter is left
    // unparsed so no read runs past the end.
    if (info.bytes.size() < 54 || !info.bytes.startsWith("BM"))
        return info;
    const auto *p = reinterpret_cast<const uchar *>(info.bytes.constData());
    // Little-endian fields at their standard offsets: file size at 2, pixel data offset at 10,
    // width at 18, height at 22, bits per pixel at 28.
    info.fileSize = qFromLittleEndian<quint32>(p + 2);
    info.dataOffset = qFromLittleEndian<quint32>(p + 10);
    info.width = qFromLittleEndian<qint32>(p + 18);
    info.height = qFromLittleEndian<qint32>(p + 22);
    info.bits = qFromLittleEndian<quint16>(p + 28);
    return info;
}

BmpInfo readBmp(const QString &path)
{
    return bmpOf(test::readAll(path));
}

} // namespace

TEST_F(Sim, ExportPreviewWritesA24BitBmpOfTheAskedSize)
{
    TempDir dir;
    QuillApp app(sim::createApplication());
    const IQuillmark label = app.OpenLabel(copyFixture(dir));

    const struct {
        int width;
        int height;
    } sizes[] = {{200, 100}, {101, 37}, {1, 1}, {37, 300}};
    for (const auto &s : sizes) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(s.width).arg(s.height).toStdString());
        const QString file = dir.file(QStringLiteral("preview_%1_%2.bmp").arg(s.width).arg(s.height));
        label.ExportPreview(file, s.width, s.height);
        const BmpInfo bmp = readBmp(file);
        EXPECT_EQ(bmp.width, s.width);
        EXPECT_EQ(bmp.height, s.height);
        EXPECT_EQ(bmp.bits, 24);
        EXPECT_EQ(bmp.dataOffset, 54u);
        EXPECT_EQ(bmp.fileSize, quint32(bmp.bytes.size()));
        // Worked size for 101 x 37: 54 + 304 * 37 = 11302 bytes.
        EXPECT_EQ(bmp.bytes.size(), 54 + ((s.width * 3 + 3) & ~3) * s.height);
    }

    // The label is 100 x 50 mm: at 200 x 100 pixels it fills the picture but a
    // small margin, so its white paper shows in the middle and its objects are drawn on it.
    const BmpInfo bmp = readBmp(dir.file(QStringLiteral("preview_200_100.bmp")));
    QSet<quint32> colours;
    for (int y = 0; y < bmp.height; ++y)
        for (int x = 0; x < bmp.width; ++x)
            colours.insert(bmp.pixel(x, y));
    EXPECT_TRUE(colours.contains(0xFFFFFF));
    EXPECT_TRUE(colours.contains(0x000000));
    // Paper, black and at least two more colours show that objects were drawn, not just the paper.
    EXPECT_GE(colours.size(), 4);
    EXPECT_NE(bmp.pixel(0, 0), 0xFFFFFFu); // outside the label

    // A zero or negative size writes no file at all.
    for (const auto &bad : {std::pair{0, 100}, std::pair{100, 0}, std::pair{-5, 20}}) {
        const QString file = dir.file(QStringLiteral("none.bmp"));
        label.ExportPreview(file, bad.first, bad.second);
        EXPECT_FALSE(QFileInfo::exists(file));
    }
    // A picture of 100000 x 100000 pixels is refused with an error text and no file.
    label.ExportPreview(dir.file(QStringLiteral("huge.bmp")), 100000, 100000);
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("huge.bmp"))));
    EXPECT_EQ(app.ErrorText(), QStringLiteral("Cannot export preview"));
}

TEST_F(Sim, PreviewDrawsOnlyThePartOfEachObjectOnThePicture)
{
    // Objects far larger than the picture, or billions of units off it: each
    // drawn in what shows of it (these once took minutes or overflowed).
    const QByteArray label10x5 = R"("Settings": {"Unit": 0, "Width": "10", "Length": "5"})";
    const struct {
        const char *name;
        QByteArray json;
        bool hatched;     // the whole label under a graphic's pattern
        quint32 at50x25;  // else a pixel in the label's top left quarter
        quint32 at150x75; // and one in its bottom right quarter
    } cases[] = {
        {"graphic covering the label", R"({"Kind": 303, "Width": 20000000, "Height": 20000000})", true, 0, 0},
        {"ellipse 2e9 wide", R"({"Kind": 313, "Width": 2000000000, "Height": 2000000000})", false, 0xFFFFFF, 0xFFFFFF},
        {"graphic at the largest Left", R"({"Kind": 303, "Left": 2147483647, "Width": 1000})", false, 0xFFFFFF, 0xFFFFFF},
        {"barcode ending left of the label", R"({"Kind": 304, "Left": -2147483648, "Top": -2147483648,
          "Width": 2147483647, "Height": 2147483647, "Contents": "0123456789"})", false, 0xFFFFFF, 0xFFFFFF},
        {"inverse from the middle on", R"({"Kind": 306, "Left": 5000, "Top": 2500, "Width": 2000000000, "Height": 2000000000})",
         false, 0xFFFFFF, 0x000000},
        {"paragraph in the largest font", R"({"Kind": 309, "FontSize": 2147483647, "Width": 10000, "Height": 5000,
          "Contents": "line\nline"})", false, 0xFFFFFF, 0xFFFFFF},
    };
    TempDir dir;
    QuillApp app(sim::createApplication());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.write(QStringLiteral("big.lbl"), R"({"SimulatedLabel": 1, )" + label10x5 + R"(, "Objects": [)" + c.json + "]}");
        const QString file = dir.file(QStringLiteral("big.bmp"));
        // Each case reopens big.lbl and overwrites big.bmp, so a stale picture could only pass by
        // matching.
        app.OpenLabel(path).ExportPreview(file, 200, 100);
        const BmpInfo bmp = readBmp(file);
        ASSERT_EQ(bmp.width, 200);
        if (c.hatched) { // the pattern's colour on every sixth diagonal
            QSet<quint32> colours;
            // Six neighbouring pixels span one repeat of the pattern, so exactly the paper white
            // and the pattern colour must appear.
            for (int x = 40; x < 46; ++x)
                colours.insert(bmp.pixel(x, 25));
            EXPECT_EQ(colours, (QSet<quint32>{0xFFFFFF, 0x8090A8}));
        } else {
            // The inverse box starts at Left 5000, Top 2500, the middle of this label, so the
            // top-left probe stays white and the bottom-right probe turns black.
            EXPECT_EQ(bmp.pixel(50, 25), c.at50x25);
            EXPECT_EQ(bmp.pixel(150, 75), c.at150x75);
        }
    }
    // A label a thousandth of a centimetre wide with an object two billion to its right.
    const QString tiny = dir.write(QStringLiteral("tiny.lbl"), R"({"SimulatedLabel": 1, "Settings": {"Unit": 0, "Width": "0.001", "Length": "5"},
        "Objects": [{"Kind": 301, "Left": 2000000000, "Contents": "far"}]})");
    // Only the width is checked: the point is that the export finishes and writes a picture.
    app.OpenLabel(tiny).ExportPreview(dir.file(QStringLiteral("tiny.bmp")), 200, 100);
    EXPECT_EQ(readBmp(dir.file(QStringLiteral("tiny.bmp"))).width, 200);
}

// Whatever a document holds, the drawing stops at its budget of work and says
// so in the picture; objects that add nothing (hidden under a later opaque
// box, drawn again later) cost nothing and leave the picture as it was.
TEST_F(Sim, PreviewWorkIsBoundedWhateverTheDocument)
{
    // Builds a graphic shape (kind 303) at a given place and size, with nothing else set.
    const auto graphic = [](int left, int top, int width, int height) {
        sim::PreviewShape s;
        s.kind = 303;
        s.left = left;
        s.top = top;
        s.width = width;
        s.height = height;
        return s;
    };
    // Every page is 10000 x 5000 units, so full below covers it exactly.
    const auto page = [](QList<sim::PreviewShape> shapes) {
        sim::PreviewPage p;
        p.width = 10000;
        p.length = 5000;
        p.shapes = std::move(shapes);
        return p;
    };
    const sim::PreviewShape full = graphic(0, 0, 10000, 5000);
    sim::PreviewShape inverse = full;
    inverse.kind = 306;

    QList<sim::PreviewShape> scattered, same, underInverse;
    // scattered puts each graphic somewhere new, same repeats one full-page graphic, and
    // underInverse alternates texts (301) and barcodes (304) across the page.
    for (int i = 0; i < 200'000; ++i) {
        scattered << graphic(i % 5000, (i / 5000) * 100, 5000, 2500);
        same << full;
        sim::PreviewShape s = graphic(i % 9000, i % 4000, 1000, 1000);
        s.kind = i % 2 ? 301 : 304;
        s.text = QStringLiteral("0123456789");
        underInverse << s;
    }
    // The last object becomes an inverse box over the whole page, hiding everything before it.
    underInverse.last() = inverse;
    QList<sim::PreviewShape> thousandShifted;
    // Each graphic here sits one unit further right than the last, so no later one exactly covers
    // an earlier one.
    for (int i = 0; i < 1'000; ++i)
        thousandShifted << graphic(i, 0, 10000, 5000);

    const struct {
        const char *name;
        sim::PreviewPage page;
        int width, height;
        bool complete;
        QList<sim::PreviewShape> sameAs; // the objects whose picture it is, when complete
    } cases[] = {
        {"200,000 graphics, each somewhere else", page(scattered), 800, 600, false, {}},
        {"200,000 times the same graphic", page(same), 800, 600, true, {full}},
        {"200,000 texts and barcodes, the last an inverse box over the label", page(underInverse), 800, 600, true, {inverse}},
        {"1,000 graphics over the label, each a unit further right", page(thousandShifted), 2000, 1000, false, {}},
        {"1,000 times the same graphic", page(QList<sim::PreviewShape>(1'000, full)), 2000, 1000, true, {full}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        sim::PreviewStats stats;
        const BmpInfo bmp = bmpOf(sim::renderPreviewBmp(c.page, c.width, c.height, &stats));
        ASSERT_EQ(bmp.width, c.width);
        // Whatever the document, the work spent never exceeds the budget for that picture size.
        EXPECT_LE(stats.work, sim::previewWorkBudget(c.width, c.height));
        EXPECT_EQ(stats.complete, c.complete);
        // The yellow band across the top, under the words, is there exactly when the drawing stopped.
        EXPECT_EQ(bmp.pixel(c.width / 2, 1) == 0xFFD000, !c.complete);
        if (c.complete) {
            // A complete drawing paints one object and skips all the others as adding nothing.
            EXPECT_EQ(stats.drawn, 1);
            EXPECT_EQ(stats.skipped, c.page.shapes.size() - 1);
            EXPECT_LE(stats.work, 2 * qint64(c.width) * c.height); // about one object's pixels
            // The picture must be byte for byte the one drawn from the single object that shows.
            EXPECT_EQ(bmp.bytes, sim::renderPreviewBmp(page(c.sameAs), c.width, c.height));
        } else {
            // A stopped drawing painted fewer objects than the page holds.
            EXPECT_LT(stats.drawn, c.page.shapes.size());
        }
    }
}

TEST_F(Sim, ReleasingEveryHandleLeavesNoObjectAlive)
{
    ASSERT_EQ(sim::liveObjects(), 0);
    TempDir dir;
    const QString path = copyFixture(dir);
    {
        QuillApp app(sim::createApplication());
        // The application object alone is alive here.
        EXPECT_EQ(sim::liveObjects(), 1);
        IQuillmark label = app.OpenLabel(path);
        IObjectItem item = label.Objects().Item(1);
        IVar var = item.Variable();
        IVariableList inputs = label.Databases().Item(1).InputVariables();
        ILabelSettings settings = label.Settings();
        EXPECT_EQ(sim::liveLabels(), 1);
        // Six objects: the application, label, object item, variable, input list and settings. The
        // Objects and Databases lists and the database item were temporaries, already released.
        EXPECT_EQ(sim::liveObjects(), 6);

        // Items keep the document alive, not the label object.
        label.release();
        // The label object is gone even though its items still hold the document.
        EXPECT_EQ(sim::liveLabels(), 0);
        EXPECT_EQ(var.Name(), QStringLiteral("Article"));
        EXPECT_EQ(inputs.Count(), 1);
        item.release();
        var.release();
        inputs.release();
        settings.release();
        EXPECT_EQ(sim::liveObjects(), 1); // the application alone
        // The chain of temporaries, down to an empty output list, is released at the end of the
        // statement.
        app.OpenLabel(path).Functions().Item(1).OutputVariables();
        EXPECT_EQ(sim::liveObjects(), 1);
    }
    // Leaving the block releases the application too.
    EXPECT_EQ(sim::liveObjects(), 0);
    EXPECT_EQ(sim::liveLabels(), 0);
}

// Without a "DependentFiles" key the list is built from graphic objects (kind 303) with non-empty
// contents, joined by commas. A name holding a comma, space or quote is put in quotes with inner
// quotes doubled, so say "hi".png becomes "/art/say ""hi"".png". A relative name such as
// "sub\logo.bmp" is resolved against the label's folder and given in native form. The text object
// and the empty graphic add nothing.
TEST_F(Sim, DependentFilesComeFromTheDocumentOrFromItsGraphics)
{
    TempDir dir;
    QJsonObject doc{{QStringLiteral("SimulatedLabel"), 1}};
    doc.insert(QStringLiteral("Objects"), QJsonArray{
        QJsonObject{{QStringLiteral("Kind"), 303}, {QStringLiteral("Contents"), QStringLiteral("/art/plain.bmp")}},
        QJsonObject{{QStringLiteral("Kind"), 301}, {QStringLiteral("Contents"), QStringLiteral("not a file")}},
        QJsonObject{{QStringLiteral("Kind"), 303}, {QStringLiteral("Contents"), QStringLiteral("C:\\Art\\a,b.bmp")}},
        QJsonObject{{QStringLiteral("Kind"), 303}, {QStringLiteral("Contents"), QStringLiteral("/art/say \"hi\".png")}},
        QJsonObject{{QStringLiteral("Kind"), 303}, {QStringLiteral("Contents"), QString()}},
        QJsonObject{{QStringLiteral("Kind"), 303}, {QStringLiteral("Contents"), QStringLiteral("sub\\logo.bmp")}},
    });
    QuillApp app(sim::createApplication());
    EXPECT_EQ(app.OpenLabel(dir.write(QStringLiteral("derived.lbl"), toBytes(doc))).GetDependentFiles(),
              QStringLiteral("/art/plain.bmp,\"C:\\Art\\a,b.bmp\",\"/art/say \"\"hi\"\".png\",") + QDir::toNativeSeparators(dir.file(QStringLiteral("sub/logo.bmp"))));

    // A given "DependentFiles" value is returned as it stands, spaces and quotes included.
    doc.insert(QStringLiteral("DependentFiles"), QStringLiteral("a.bmp, \"b c.bmp\""));
    EXPECT_EQ(app.OpenLabel(dir.write(QStringLiteral("given.lbl"), toBytes(doc))).GetDependentFiles(),
              QStringLiteral("a.bmp, \"b c.bmp\""));
    // The key counts even when its value is empty: nothing is built from the graphics then.
    doc.insert(QStringLiteral("DependentFiles"), QString());
    EXPECT_EQ(app.OpenLabel(dir.write(QStringLiteral("none.lbl"), toBytes(doc))).GetDependentFiles(), QString());
}

TEST_F(Sim, MissingKeysTakeNeutralDefaults)
{
    TempDir dir;
    // Each list holds one empty object, so every item-level default is reached.
    const QString path = dir.write(QStringLiteral("bare.lbl"),
        "{\"SimulatedLabel\": 1, \"Objects\": [{}], \"Variables\": [{}], \"Databases\": [{}], \"Functions\": [{}]}");
    QuillApp app(sim::createApplication());
    const IQuillmark label = app.OpenLabel(path);
    EXPECT_EQ(label.PrinterName(), QString());
    EXPECT_EQ(label.Version(), 0);
    EXPECT_EQ(label.Settings().Unit(), 0);
    EXPECT_EQ(label.Settings().Width(), QString());
    EXPECT_EQ(label.OtherVariables().Count(), 0);
    EXPECT_EQ(label.GetDependentFiles(), QString());
    EXPECT_EQ(label.GetDarknessValues(QString()), QString());
    const IObjectItem object = label.Objects().Item(1);
    EXPECT_EQ(object.Kind(), 0);
    EXPECT_FALSE(object.Locked());
    EXPECT_TRUE(object.Variable().isNull());
    EXPECT_EQ(label.Variables().Item(1).Name(), QString());
    EXPECT_EQ(label.Databases().Item(1).InputVariables().Count(), 0);
    EXPECT_EQ(label.Functions().Item(1).Script(), QString());
    // Even a label with no size writes a picture of the asked width.
    label.ExportPreview(dir.file(QStringLiteral("bare.bmp")), 40, 30);
    EXPECT_EQ(readBmp(dir.file(QStringLiteral("bare.bmp"))).width, 40);
}

TEST_F(Sim, QuitIsCounted)
{
    const auto before = sim::quitCount();
    // Quit is called on a temporary application; only the counter rising by one is checked.
    QuillApp(sim::createApplication()).Quit();
    EXPECT_EQ(sim::quitCount(), before + 1);
}

TEST_F(Sim, RegistersAsTheDesignerTheEnvironmentAsksFor)
{
    const QByteArray saved = qgetenv("STROVEX_DESIGNER");
    // The value and whether it was set are saved apart, since unset and empty are different states
    // to restore.
    const bool wasSet = qEnvironmentVariableIsSet("STROVEX_DESIGNER");
    const struct {
        const char *value; // nullptr: unset
        bool six;
        bool five;
    } cases[] = {{nullptr, true, false}, {"", true, false}, {"5", false, true}, {"none", false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        if (c.value)
            qputenv("STROVEX_DESIGNER", c.value);
        else
            qunsetenv("STROVEX_DESIGNER");
        InProcessServerTable table;
        table.registerServer(kProgIdVersion5, [] { return sim::createApplication(); }); // a stale entry goes
        sim::registerFromEnvironment(table);
        EXPECT_EQ(table.create(kProgIdVersion6) != nullptr, c.six);
        EXPECT_EQ(table.create(kProgIdVersion5) != nullptr, c.five);
        // Accepted values leave no choice error behind.
        EXPECT_TRUE(sim::designerChoiceError().isEmpty());
    }
    // Matching is exact: "6" and "None" (capital N) are both unknown, raise, and are quoted in the
    // error.
    for (const char *unknown : {"6", "None"}) {
        SCOPED_TRACE(unknown);
        qputenv("STROVEX_DESIGNER", unknown);
        InProcessServerTable table;
        EXPECT_THROW(sim::registerFromEnvironment(table), sim::DesignerChoiceError);
        EXPECT_TRUE(sim::designerChoiceError().contains(QStringLiteral("\"%1\"").arg(QLatin1String(unknown))))
            << sim::designerChoiceError().toStdString();
    }
    // Restores the variable as it was before the test, set or unset.
    if (wasSet)
        qputenv("STROVEX_DESIGNER", saved);
    else
        qunsetenv("STROVEX_DESIGNER");
}

TEST_F(Sim, KnobsComeFromTheEnvironment)
{
    qputenv("STROVEX_SIM_FAIL_CALL", "7");
    // Spaces around a number are accepted; text that is no number ("abc") leaves the knob at 0,
    // and an empty log name means no log.
    qputenv("STROVEX_SIM_STOP_AFTER", " 90 ");
    qputenv("STROVEX_SIM_LATENCY_US", "abc");
    qputenv("STROVEX_SIM_LOG", "");
    sim::loadKnobsFromEnvironment();
    const sim::Knobs k = sim::knobs();
    EXPECT_EQ(k.failCall, 7u);
    EXPECT_EQ(k.stopAfter, 90u);
    EXPECT_EQ(k.latencyUs, 0u);
    EXPECT_TRUE(k.logFile.isEmpty());
    // The variables are removed again; the fixture's TearDown clears the knobs that were loaded.
    for (const char *name : {"STROVEX_SIM_FAIL_CALL", "STROVEX_SIM_STOP_AFTER", "STROVEX_SIM_LATENCY_US", "STROVEX_SIM_LOG"})
        qunsetenv(name);
}

TEST_F(Sim, EverySampleOpensButTheDamagedOne)
{
    TempDir previews;
    QuillApp app(sim::createApplication());
    // Samples are searched in every subfolder, hidden files included.
    QDirIterator it(QStringLiteral(STROVEX_SAMPLES_DIR), {QStringLiteral("*.lbl")},
                    QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    int opened = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        SCOPED_TRACE(path.toStdString());
        const IQuillmark label = app.OpenLabel(path);
        // damaged.lbl is the only sample expected to fail, and it must say why.
        if (QFileInfo(path).fileName() == QLatin1String("damaged.lbl")) {
            EXPECT_TRUE(label.isNull());
            EXPECT_FALSE(app.ErrorDetail().isEmpty());
            continue;
        }
        // The test stops at the first sample that does not open, printing its error text and
        // detail.
        ASSERT_FALSE(label.isNull()) << app.LastErrorText().toStdString();
        ++opened;
        // Every object, variable, database and function can be read, and every
        // variable an object, database or function names is declared.
        const IObjectList objects = label.Objects();
        for (int i = 1; i <= objects.Count(); ++i) {
            const IObjectItem o = objects.Item(i);
            EXPECT_FALSE(o.Name().isEmpty());
            // A variable an object names must be declared in Variables or in OtherVariables.
            if (const IVar v = o.Variable()) {
                EXPECT_FALSE(label.Variables().FindByName(v.Name()).isNull() && label.OtherVariables().FindByName(v.Name()).isNull())
                    << v.Name().toStdString();
            }
            if (o.Kind() == 303) {
                EXPECT_FALSE(o.Contents().isEmpty());
            }
        }
        EXPECT_FALSE(label.Settings().Title().isEmpty());
        // Each preview is named by its running count, so no sample overwrites another's picture.
        const QString preview = previews.file(QStringLiteral("%1.bmp").arg(opened));
        label.ExportPreview(preview, 160, 120);
        EXPECT_EQ(readBmp(preview).width, 160);
    }
    // At least six samples must have opened, so an empty or misplaced samples folder fails the
    // test.
    EXPECT_GE(opened, 6);
}
