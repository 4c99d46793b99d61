/*
 * Checks the two halves of search navigation. SearchLabel builds a label row with one group per
 * grid that matched, and each match row carries a SearchTarget: the grid, the Name of the row that
 * matched, and which of the rows with that Name it was. searchTargetRow later turns such a target
 * back into a row index in the grid as it is now, so a row can still be found after the grid is
 * sorted or the label reloaded.
 */
#include "app/search_label.h"

#include <gtest/gtest.h>

using namespace strovex;
using Grid = SearchTarget::Grid;

namespace {

// The pointers refer into `rows` itself, so they stay valid only while that vector lives and is
// not resized; each test builds the vector in full before calling this.
template<class Row>
std::vector<const Row *> pointers(const std::vector<Row> &rows)
{
    std::vector<const Row *> out;
    for (const Row &row : rows)
        out.push_back(&row);
    return out;
}

TObjectRow object(const char *name)
{
    TObjectRow row;
    row.Name = QString::fromUtf8(name);
    return row;
}

TVariableRow variable(const char *name, const char *defaultValue)
{
    TVariableRow row;
    row.Name = QString::fromUtf8(name);
    row.DefaultValue = QString::fromUtf8(defaultValue);
    return row;
}

} // namespace

// A match row leads to the row that matched, named by its Name and which of
// the rows so named it was: a default value leads to its variable.
TEST(SearchTarget, EachMatchRowNamesTheRowThatMatched)
{
    // Searching "Code" in objects Code, Box, Code gives (Code, 0) and (Code, 1). In the variables
    // it gives (Code, 0) for the first row's name, then (Lot, 0) and (Lot, 1) for the default
    // values of the two Lot rows, because a default-value match is filed under its variable's
    // Name.
    const std::vector<TObjectRow> objects{object("Code"), object("Box"), object("Code")};
    const std::vector<TVariableRow> variables{variable("Code", "Box"), variable("Lot", "Code"), variable("Lot", "Code")};
    const SearchTreeRow found = SearchLabel(QStringLiteral("l.lbl"), pointers(objects), pointers(variables), QStringLiteral("Code"));
    // Box matches neither as a name nor as a default value, so only the two groups appear, and no
    // extra row is added for it.
    ASSERT_EQ(found.children.size(), 2u);
    EXPECT_EQ(found.target, SearchTarget{}) << "the label row leads to the page only";

    // A group row's target has an empty Name and occurrence -1, which searchTargetRow never
    // resolves to a row.
    const SearchTreeRow &objectGroup = found.children[0];
    EXPECT_EQ(objectGroup.target, (SearchTarget{Grid::Objects, {}, -1}));
    ASSERT_EQ(objectGroup.children.size(), 2u);
    EXPECT_EQ(objectGroup.children[0].target, (SearchTarget{Grid::Objects, QStringLiteral("Code"), 0}));
    EXPECT_EQ(objectGroup.children[1].target, (SearchTarget{Grid::Objects, QStringLiteral("Code"), 1}));

    const SearchTreeRow &variableGroup = found.children[1];
    EXPECT_EQ(variableGroup.target, (SearchTarget{Grid::Variables, {}, -1}));
    ASSERT_EQ(variableGroup.children.size(), 3u);
    EXPECT_EQ(variableGroup.children[0].target, (SearchTarget{Grid::Variables, QStringLiteral("Code"), 0}));
    EXPECT_EQ(variableGroup.children[1].target, (SearchTarget{Grid::Variables, QStringLiteral("Lot"), 0}));
    EXPECT_EQ(variableGroup.children[2].target, (SearchTarget{Grid::Variables, QStringLiteral("Lot"), 1}));
}

// The grid may have been sorted or its label reloaded since the search.
TEST(SearchTarget, LeadsToTheRowSoNamedInTheGridAsItIsNow)
{
    struct Case {
        const char *what;
        SearchTarget target;
        std::vector<const char *> namesNow;
        int row;
    };
    // Each case finds the occurrence-th row with the target's Name among the current names.
    // "sorted since" asks for (Code, 0) in Box, Code, Code and gets 1. "fewer so named" asks for
    // (Code, 1) but only index 1 is named Code, so it falls back to that last row rather than
    // failing.
    const Case cases[] = {
        {"as at the search", {Grid::Objects, QStringLiteral("Code"), 1}, {"Code", "Box", "Code"}, 2},
        {"sorted since", {Grid::Objects, QStringLiteral("Code"), 0}, {"Box", "Code", "Code"}, 1},
        {"fewer so named since a reload", {Grid::Objects, QStringLiteral("Code"), 1}, {"Box", "Code"}, 1},
        {"no row so named any more", {Grid::Objects, QStringLiteral("Code"), 0}, {"Box"}, -1},
        {"a group row names no row", {Grid::Objects, {}, -1}, {"Box", ""}, -1},
        {"another grid's target", {Grid::Variables, QStringLiteral("Box"), 0}, {"Box"}, -1},
        {"the nameless row an empty search found", {Grid::Objects, {}, 0}, {"Box", ""}, 1},
    };
    // Each case builds `rows` in full before taking pointers into it, so the pointers stay valid
    // for the call.
    for (const Case &c : cases) {
        std::vector<TObjectRow> rows;
        for (const char *name : c.namesNow)
            rows.push_back(object(name));
        EXPECT_EQ(searchTargetRow(c.target, pointers(rows)), c.row) << c.what;
    }
    // The grid is chosen by the row type passed in, so a Variables target resolves against
    // variable rows and an Objects target against them gives -1.
    const std::vector<TVariableRow> variables{variable("Lot", ""), variable("Code", "")};
    EXPECT_EQ(searchTargetRow({Grid::Variables, QStringLiteral("Code"), 0}, pointers(variables)), 1);
    EXPECT_EQ(searchTargetRow({Grid::Objects, QStringLiteral("Code"), 0}, pointers(variables)), -1);
}
