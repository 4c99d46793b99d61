#include "app/search_label.h"

#include <QHash>
#include <QStringList>

namespace strovex {
namespace {

// The group row under `root` titled `title`, made at its grid's first match
// so that a grid without matches leaves no empty group behind.
SearchTreeRow &groupRow(SearchTreeRow &root, const QString &title, SearchTarget::Grid grid)
{
    if (root.children.empty() || root.children.back().text != title)
        root.children.push_back({title, {}, {grid, {}, -1}});
    return root.children.back();
}

// Counts the rows of one grid by Name as they are visited: which of the rows
// so named the current one is.
class NameCounter {
public:
    int next(const QString &name) { return seen_[name]++; }

private:
    QHash<QString, int> seen_;
};

// Adds the match rows `matches` gives for each of a grid's rows, under the
// grid's group row, each leading to the row it was found in.
template<class Row, class Matches>
void searchGrid(SearchTreeRow &root, const std::vector<const Row *> &rows, SearchTarget::Grid grid, const QString &title,
                Matches matches)
{
    NameCounter names;
    for (const Row *row : rows) {
        const SearchTarget target{grid, row->Name, names.next(row->Name)};
        for (const QString &line : matches(*row))
            groupRow(root, title, grid).children.push_back({line, {}, target});
    }
}

template<class Row>
int targetRow(const SearchTarget &target, const std::vector<const Row *> &rows)
{
    if (target.sameNamed < 0)
        return -1;
    int found = -1;
    int seen = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i]->Name != target.name)
            continue;
        found = int(i);
        if (seen++ == target.sameNamed)
            break;
    }
    return found;
}

} // namespace

SearchTreeRow SearchLabel(const QString &fileName, const std::vector<const TObjectRow *> &objects,
                          const std::vector<const TVariableRow *> &variables, const QString &text)
{
    using Grid = SearchTarget::Grid;
    SearchTreeRow root{fileName, {}, {}};
    searchGrid(root, objects, Grid::Objects, QStringLiteral("Objects"), [&text](const TObjectRow &row) {
        QStringList lines;
        if (row.Name == text)
            lines << QStringLiteral("Name: ") + row.Name;
        return lines;
    });
    searchGrid(root, variables, Grid::Variables, QStringLiteral("Variables"), [&text](const TVariableRow &row) {
        QStringList lines;
        if (row.Name == text)
            lines << QStringLiteral("Name: ") + row.Name;
        if (row.DefaultValue == text)
            lines << QStringLiteral("Default value: ") + row.DefaultValue;
        return lines;
    });
    return root;
}

int searchTargetRow(const SearchTarget &target, const std::vector<const TObjectRow *> &rows)
{
    return target.grid == SearchTarget::Grid::Objects ? targetRow(target, rows) : -1;
}

int searchTargetRow(const SearchTarget &target, const std::vector<const TVariableRow *> &rows)
{
    return target.grid == SearchTarget::Grid::Variables ? targetRow(target, rows) : -1;
}

} // namespace strovex
