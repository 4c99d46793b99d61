/*
 * Tests the lists a label inspection builds from a simulated designer: the font names gathered
 * while filling object rows, the dependent files, and the case-insensitive sort they share. Each
 * test opens fixtures from the test data directory through a fresh simulated application.
 */
#include "inspect/label_lists.h"
#include "inspect/label_rows.h"
#include "sim/sim_designer.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

using namespace strovex;

namespace {

IQuillmark openFixture(const QuillApp &app, const QString &name)
{
    return app.OpenLabel(QStringLiteral(STROVEX_TEST_DATA_DIR "/fixtures/") + name);
}

// Fills rows for all of the label's objects while collecting the font names met on the way, then
// lets collectFonts reduce them to the list a page shows. The rows themselves are thrown away.
QStringList fontsOf(const IQuillmark &label)
{
    std::vector<TObjectRow> rows;
    QStringList fontNames;
    FillObjectRows(label, label.Objects(), rows, &fontNames);
    return collectFonts(fontNames);
}

} // namespace

TEST(LabelLists, FontsOfTextAndParagraphObjectsOncePerNameFirstSpellingKept)
{
    const QuillApp app(sim::createApplication());
    const IQuillmark label = openFixture(app, QStringLiteral("box.lbl"));
    ASSERT_TRUE(label);
    // "Arial" and "arial" are one font; the frame's font is not a text font.
    EXPECT_EQ(fontsOf(label), (QStringList{QStringLiteral("Arial"), QStringLiteral("Courier New")}));
    EXPECT_TRUE(fontsOf(openFixture(app, QStringLiteral("blank.lbl"))).isEmpty());
}

TEST(LabelLists, DependentFilesSplitAndSortedIgnoringCase)
{
    const QuillApp app(sim::createApplication());
    const IQuillmark label = openFixture(app, QStringLiteral("box.lbl"));
    // The file list comes back as separate entries, sorted with case ignored, and the subdirectory
    // path keeps its backslash and space.
    EXPECT_EQ(collectDependentFiles(label), (QStringList{QStringLiteral("logo.bmp"), QStringLiteral("pictures\\pic one.bmp")}));
}

TEST(LabelLists, SortIgnoresCaseAndKeepsDuplicates)
{
    QStringList list{QStringLiteral("b"), QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("B")};
    // Sorting is stable across case. "A" and "a" compare equal and keep their input order, as do
    // "b" and "B", and no duplicate is dropped.
    sortIgnoringCase(list);
    EXPECT_EQ(list, (QStringList{QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("B")}));
}
