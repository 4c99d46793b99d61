#include "app/search_label.h"

#include <QHash>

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
    NameCounter objectNames;
    for (const TObjectRow *each : objects) {
        const TObjectRow &row = *each;
        const SearchTarget target{Grid::Objects, row.Name, objectNames.next(row.Name)};
        if (row.Name == text)
            groupRow(root, QStringLiteral("Objects"), Grid::Objects)
                .children.push_back({QStringLiteral("Name: ") + row.Name, {}, target});
    }
    NameCounter variableNames;
    for (const TVariableRow *each : variables) {
        const TVariableRow &row = *each;
        const SearchTarget target{Grid::Variables, row.Name, variableNames.next(row.Name)};
        if (row.Name == text)
            groupRow(root, QStringLiteral("Variables"), Grid::Variables)
                .children.push_back({QStringLiteral("Name: ") + row.Name, {}, target});
        if (row.DefaultValue == text)
            groupRow(root, QStringLiteral("Variables"), Grid::Variables)
                .children.push_back({QStringLiteral("Default value: ") + row.DefaultValue, {}, target});
    }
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
