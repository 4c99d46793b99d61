/*
 * Tests the label comparison and its line diff. Each case opens the simulated base fixture with
 * some top-level keys replaced, reads it as the view reads it, and checks that
 * compareLabelContents lists exactly the expected differences, in order. A file test checks
 * compareLabelFiles on same, different and missing files, and that it holds no simulated objects
 * afterwards. The line-diff tests check exact unified hunks and, on random texts, that the hunks
 * turn the left text into the right with a minimal number of edits.
 */
#include "inspect/label_diff.h"
#include "inspect/line_diff.h"

#include "locale_scope.h"
#include "sim_label.h"

#include <QJsonArray>
#include <QRandomGenerator>
#include <QStringList>
#include <gtest/gtest.h>

#include <ostream>

using namespace strovex;
using namespace strovex::test;

namespace strovex {
// It sits in the strovex namespace so gtest finds it by argument-dependent lookup. A failed
// expectation then prints each difference as its fields separated by bars.
void PrintTo(const LabelDifference &d, std::ostream *os)
{
    *os << labelPartName(d.part).toStdString() << " | " << kindName(d.kind).toStdString() << " | "
        << d.name.toStdString() << " | " << d.field.toStdString() << " | " << d.left.toStdString() << " | "
        << d.right.toStdString() << " | " << d.lineDiff.toStdString();
}
} // namespace strovex

namespace {

// Text that is not a JSON object yields an empty object, which opens the base fixture unchanged.
QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

class LabelDiff : public ::testing::Test {
protected:
    // The base fixture with `changes` applied, read as the view reads it.
    LabelContents contents(const QJsonObject &changes = {})
    {
        const IQuillmark label = labels.open("diff_base.lbl", changes);
        LabelContents c = readLabelContents(LabelHandles::fromLabel(label));
        // Without clearing, two reads of the same base could still differ by their paths. The file
        // test below instead keeps the name and counts it as a difference.
        c.info.Name.clear(); // the file's path: each document has its own
        return c;
    }

    // A fixed locale keeps the formatted numbers in the expectations, such as "5.00 cm", the same
    // on every machine.
    LocaleScope locale{QLocale::English, QLocale::UnitedStates};
    SimLabels labels;
};

LabelDifference changed(LabelPart part, const char *name, const char *field, const char *left, const char *right)
{
    return {part, DifferenceKind::Changed, QString::fromUtf8(name), QString::fromUtf8(field), QString::fromUtf8(left),
            QString::fromUtf8(right), {}};
}

// Builds a difference that names only the part and item, for items present on one side alone.
LabelDifference only(DifferenceKind kind, LabelPart part, const char *name)
{
    return {part, kind, QString::fromUtf8(name), {}, {}, {}, {}};
}

} // namespace

// The smallest change of each part against the base, and what the comparison names.
TEST_F(LabelDiff, EachPartIsComparedByItsKey)
{
    using enum LabelPart;
    using enum DifferenceKind;
    struct Case {
        const char *what;
        const char *changes; // top-level keys replacing the base's
        std::vector<LabelDifference> expected;
    };
    // The expected vectors are compared in order, so each case also fixes the order of the report;
    // in the rename case Batch comes before Lot. A duplicate Frame is reported as one more Frame
    // on the right, so same-named items are matched one to one. A changed font name gives three
    // differences: the object's field and both sides of the font set.
    const Case cases[] = {
        {"a Label Info field", R"({"PrinterName": "Dock 9"})", {changed(LabelInfo, "", "Printer", "Dock 3", "Dock 9")}},
        {"a field with its unit",
         R"({"Settings": {"Title": "Box", "Unit": 0, "Width": "10.00", "Length": "6.00"}})",
         {changed(LabelInfo, "", "Length", "5.00 cm", "6.00 cm")}},
        {"an object's field, matched by name",
         R"({"Objects": [{"Name": "Frame", "Kind": 302, "Left": 0, "Top": 0},
                         {"Name": "Article", "Kind": 301, "Left": 1000, "Top": 500, "Contents": "ABD", "FontName": "Arial"}]})",
         {changed(Objects, "Article", "Contents", "ABC", "ABD")}},
        {"an object removed",
         R"({"Objects": [{"Name": "Article", "Kind": 301, "Left": 1000, "Top": 500, "Contents": "ABC", "FontName": "Arial"}]})",
         {only(OnlyLeft, Objects, "Frame")}},
        {"a second object of one name added",
         R"({"Objects": [{"Name": "Article", "Kind": 301, "Left": 1000, "Top": 500, "Contents": "ABC", "FontName": "Arial"},
                         {"Name": "Frame", "Kind": 302, "Left": 0, "Top": 0},
                         {"Name": "Frame", "Kind": 302, "Left": 0, "Top": 0}]})",
         {only(OnlyRight, Objects, "Frame")}},
        {"a variable's length", R"({"Variables": [{"ID": 1, "Name": "Lot", "Kind": 1, "Length": 8, "PromptOrder": 1}]})",
         {changed(Variables, "Lot", "Length", "5", "8")}},
        {"a variable renamed",
         R"({"Variables": [{"ID": 1, "Name": "Batch", "Kind": 1, "Length": 5, "PromptOrder": 1}]})",
         {only(OnlyRight, Variables, "Batch"), only(OnlyLeft, Variables, "Lot")}},
        {"a database's SQL, which no grid column shows",
         R"({"Databases": [{"Name": "Articles", "TableName": "ART", "SQL": "SELECT 1"}]})",
         {changed(Databases, "Articles", "SQL", "SELECT * FROM ART", "SELECT 1")}},
        {"a function added",
         R"({"Functions": [{"Name": "Check", "Kind": 9, "KindName": "QUILLScript", "Script": "1a = 1\r\nb = 2\r\nc = 3\r\n"},
                           {"Name": "Add", "Kind": 1}]})",
         {only(OnlyRight, Functions, "Add")}},
        {"a font, as a set",
         R"({"Objects": [{"Name": "Article", "Kind": 301, "Left": 1000, "Top": 500, "Contents": "ABC", "FontName": "Courier"},
                         {"Name": "Frame", "Kind": 302, "Left": 0, "Top": 0}]})",
         {changed(Objects, "Article", "Additional Info", "Arial; 0 pt", "Courier; 0 pt"), only(OnlyLeft, Fonts, "Arial"),
          only(OnlyRight, Fonts, "Courier")}},
        {"a dependent file, as a set", R"({"DependentFiles": ["/pictures/logo.bmp", "/pictures/mark.bmp"]})",
         {only(OnlyRight, DependentFiles, "/pictures/mark.bmp")}},
    };
    // The base is read once. Every case then opens a fresh label, so the cases do not affect one
    // another.
    const LabelContents base = contents();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<LabelDifference> found = compareLabelContents(base, contents(object(c.changes)));
        EXPECT_EQ(found, c.expected);
    }
}

TEST_F(LabelDiff, IdenticalLabelsHaveNoDifferences)
{
    EXPECT_TRUE(compareLabelContents(contents(), contents()).empty());
    // Default-built contents on both sides must compare equal too, so empty lists give no
    // differences.
    EXPECT_TRUE(compareLabelContents(LabelContents{}, LabelContents{}).empty());
}

TEST_F(LabelDiff, AScriptChangeCarriesItsHunks)
{
    const std::vector<LabelDifference> found = compareLabelContents(
        contents(),
        contents(object(R"({"Functions": [{"Name": "Check", "Kind": 9, "KindName": "QUILLScript",
                                           "Script": "1a = 1\r\nb = 20\r\nc = 3\r\n"}]})")));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].field, QStringLiteral("Script"));
    EXPECT_EQ(found[0].left, QStringLiteral("a = 1\r\nb = 2\r\nc = 3\r\n")); // without the designer's marker
    EXPECT_EQ(found[0].lineDiff, QStringLiteral("@@ -1,3 +1,3 @@\n a = 1\n-b = 2\n+b = 20\n c = 3\n"));
}

TEST_F(LabelDiff, TwoFilesOpenTogetherAndNothingStaysHeld)
{
    const QuillApp app(sim::createApplication());
    TempDir dir;
    const QString a = dir.write(QStringLiteral("a.lbl"), R"({"SimulatedLabel": 1, "PrinterName": "P1"})");
    const QString b = dir.write(QStringLiteral("b.lbl"), R"({"SimulatedLabel": 1, "PrinterName": "P2"})");
    // The count is taken after the application is created, so every object opened by the
    // comparisons below must be released by the time each returns.
    const long before = sim::liveObjects();

    // The same file on both sides is opened twice and must give neither a failure nor any
    // difference.
    const LabelComparison same = compareLabelFiles(app, a, a);
    EXPECT_TRUE(same.failure.isEmpty());
    EXPECT_TRUE(same.differences.empty());
    const LabelComparison other = compareLabelFiles(app, a, b);
    // Index 0 is the name, which differs because the paths differ; index 1 is the printer.
    ASSERT_EQ(other.differences.size(), 2u); // the name (the file's path) and the printer
    EXPECT_EQ(other.differences[1], changed(LabelPart::LabelInfo, "", "Printer", "P1", "P2"));
    EXPECT_EQ(sim::liveObjects(), before);

    // A missing right file ends the comparison with a failure text and no differences, and must
    // release what the left side opened.
    const LabelComparison missing = compareLabelFiles(app, a, dir.file(QStringLiteral("none.lbl")));
    EXPECT_TRUE(missing.failure.startsWith(QStringLiteral("File \"%1\" cannot be opened!").arg(dir.file(QStringLiteral("none.lbl")))))
        << missing.failure.toStdString();
    EXPECT_TRUE(missing.differences.empty());
    EXPECT_EQ(sim::liveObjects(), before);
}

// Hunks of the line diff: context, merging, edges, line ends.
TEST(LineDiff, Hunks)
{
    const QString ten = QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n");
    struct Case {
        const char *what;
        QString left, right, expected;
    };
    const Case cases[] = {
        {"equal", ten, ten, {}},
        {"one line changed, three lines of context", ten, QString(ten).replace(QStringLiteral("5\n"), QStringLiteral("five\n")),
         QStringLiteral("@@ -2,7 +2,7 @@\n 2\n 3\n 4\n-5\n+five\n 6\n 7\n 8\n")},
        {"changes six lines apart share a hunk", ten,
         QStringLiteral("1\nB\n3\n4\n5\n6\n7\n8\nI\n10\n"),
         QStringLiteral("@@ -1,10 +1,10 @@\n 1\n-2\n+B\n 3\n 4\n 5\n 6\n 7\n 8\n-9\n+I\n 10\n")},
        {"changes seven lines apart do not",
         QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n"), QStringLiteral("A\n2\n3\n4\n5\n6\n7\n8\nI\n10\n11\n"),
         QStringLiteral("@@ -1,4 +1,4 @@\n-1\n+A\n 2\n 3\n 4\n@@ -6,6 +6,6 @@\n 6\n 7\n 8\n-9\n+I\n 10\n 11\n")},
        {"from nothing", {}, QStringLiteral("a\nb\n"), QStringLiteral("@@ -0,0 +1,2 @@\n+a\n+b\n")},
        {"to nothing", QStringLiteral("a\n"), {}, QStringLiteral("@@ -1,1 +0,0 @@\n-a\n")},
        {"lines added after the last", QStringLiteral("a\nb\n"), QStringLiteral("a\nb\nc\n"),
         QStringLiteral("@@ -1,2 +1,3 @@\n a\n b\n+c\n")},
        {"a last line without its break", QStringLiteral("a\nb"), QStringLiteral("a\nb\n"),
         QStringLiteral("@@ -1,2 +1,2 @@\n a\n-b\n\\ No newline at end of file\n+b\n")},
        {"CR LF, lone CR and LF are all line ends", QStringLiteral("a\r\nb\rc\n"), QStringLiteral("a\r\nB\rc\n"),
         QStringLiteral("@@ -1,3 +1,3 @@\n a\n-b\n+B\n c\n")},
        {"a change of line end is a change", QStringLiteral("a\r\nb\r\n"), QStringLiteral("a\nb\r\n"),
         QStringLiteral("@@ -1,2 +1,2 @@\n-a\n+a\n b\n")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(unifiedLineDiff(c.left, c.right), c.expected) << c.what;
}

namespace {

// Applies unified hunks to `text` (lines ending in "\n"); empty on a hunk that does not fit.
std::optional<QStringList> patched(const QStringList &text, const QString &hunks)
{
    // Lines outside every hunk are copied unchanged. Context and removed lines must match the text
    // at the current place, and added lines are inserted.
    QStringList out;
    qsizetype at = 0;
    for (const QString &line : hunks.split(u'\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(QStringLiteral("@@"))) {
            // "@@ -" is four characters, so the left start is read from there up to the comma; "@@
            // -6,6 +6,6 @@" gives 6.
            const qsizetype start = line.mid(4).section(u',', 0, 0).toLongLong();
            // A start of 0, used for an empty left side, still maps to index 0 rather than -1.
            const qsizetype first = std::max<qsizetype>(0, start - 1);
            // A hunk starting before the current place overlaps the previous one, so the patch is
            // rejected.
            if (first < at)
                return std::nullopt;
            while (at < first && at < text.size())
                out << text[at++];
            // An empty range names the line before it.
            if (line.mid(4).section(u' ', 0, 0).endsWith(QStringLiteral(",0")) && start > 0)
                out << text[at++];
            continue;
        }
        // The first character is the mark and the rest is the line itself.
        const QString body = line.mid(1);
        if (line[0] == u'+') {
            out << body;
        } else {
            // A line that is not an addition must equal the text at this place. A context line is
            // kept and a removed one is dropped.
            if (at >= text.size() || text[at] != body)
                return std::nullopt;
            if (line[0] == u' ')
                out << body;
            ++at;
        }
    }
    // Lines after the last hunk are copied unchanged.
    while (at < text.size())
        out << text[at++];
    return out;
}

} // namespace

// Random texts over few distinct lines: the hunks turn the left into the right,
// and a minimal script never keeps a line both texts could share at its place.
TEST(LineDiff, HunksTurnTheLeftTextIntoTheRight)
{
    // The fixed seed makes every round repeatable when a failure is reported.
    QRandomGenerator random(20261211);
    const auto text = [&] {
        QStringList lines;
        // Up to 29 lines drawn from four letters, so lines repeat often and there are many
        // possible alignments to choose from.
        const int count = int(random.bounded(0, 30));
        for (int i = 0; i < count; ++i)
            lines << QString(QChar(u'a' + random.bounded(0, 4)));
        return lines;
    };
    for (int round = 0; round < 500; ++round) {
        const QStringList a = text(), b = text();
        // The third argument draws a context size from 0 to 3. An empty list becomes empty text
        // rather than a lone line break, which would count as one empty line.
        const QString hunks = unifiedLineDiff(a.isEmpty() ? QString() : a.join(u'\n') + u'\n',
                                              b.isEmpty() ? QString() : b.join(u'\n') + u'\n', int(random.bounded(0, 4)));
        const std::optional<QStringList> result = patched(a, hunks);
        ASSERT_TRUE(result.has_value()) << a.join(u' ').toStdString() << " / " << b.join(u' ').toStdString() << "\n"
                                        << hunks.toStdString();
        ASSERT_EQ(*result, b) << hunks.toStdString();
        // Minimal: removed plus added lines equal |a| + |b| - 2 * LCS.
        std::vector<std::vector<int>> lcs(std::size_t(a.size() + 1), std::vector<int>(std::size_t(b.size() + 1), 0));
        // Filled from the ends backwards: lcs[i][j] is the longest common subsequence of a from i
        // and b from j. For a = "a b" and b = "b a" it is 1.
        for (qsizetype i = a.size() - 1; i >= 0; --i)
            for (qsizetype j = b.size() - 1; j >= 0; --j)
                lcs[i][j] = a[i] == b[j] ? lcs[i + 1][j + 1] + 1 : std::max(lcs[i + 1][j], lcs[i][j + 1]);
        // Each hunk opens with its header line, so every removed or added line follows a newline
        // and is counted exactly once.
        const auto edits = hunks.count(QStringLiteral("\n-")) + hunks.count(QStringLiteral("\n+"));
        // For a = "a b c" and b = "a c d" the LCS is 2, so a minimal script has 3 + 3 - 4 = 2
        // edits.
        EXPECT_EQ(edits, a.size() + b.size() - 2 * lcs[0][0]) << hunks.toStdString();
    }
}
