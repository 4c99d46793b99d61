#pragma once
// The search in the active label: which of the Objects and Variables rows
// match a text, as the rows of the results tree. Decided here, shown by the
// main window.

#include "inspect/label_rows.h"

#include <QString>

#include <vector>

namespace strovex {

// Where a row of the results tree leads in its label's page: a grid, and in
// it the row whose Name is `name`, the `sameNamed`-th of the rows so named
// (0: the first) in the grid's display order at the search. A group row leads
// to its grid only (`sameNamed` -1); the label row to the page.
struct SearchTarget {
    enum class Grid { None, Objects, Variables };
    Grid grid = Grid::None;
    QString name;
    int sameNamed = -1;
    bool operator==(const SearchTarget &) const = default;
};

// One row of the results tree and the rows under it.
struct SearchTreeRow {
    QString text;
    std::vector<SearchTreeRow> children;
    SearchTarget target;
    bool operator==(const SearchTreeRow &) const = default;
};

// The label row (text: `fileName`) with an "Objects" group row when an object's
// Name equals `text`, then a "Variables" group row when a variable's Name or
// DefaultValue does; each group holds "Name: <name>" and "Default value:
// <value>" match rows, a variable's name line before its default-value line.
// Comparison is exact and case-sensitive over the whole value; an empty text
// matches empty values. Rows are visited in the order given: the grids'
// display order. A group without a match is not made. Never fails.
SearchTreeRow SearchLabel(const QString &fileName, const std::vector<const TObjectRow *> &objects,
                          const std::vector<const TVariableRow *> &variables, const QString &text);

// The row `target` leads to among a grid's rows in display order now (the
// grid may have been sorted or the label reloaded since the search): the
// `sameNamed`-th row named `target.name`, else the last one so named; -1 when
// no row has that name or the target names no row.
int searchTargetRow(const SearchTarget &target, const std::vector<const TObjectRow *> &rows);
int searchTargetRow(const SearchTarget &target, const std::vector<const TVariableRow *> &rows);

} // namespace strovex
