/*
 * Builds a read-only page of label information from a table of rows, where each cell becomes a
 * caption, a read-only line edit and, for some cells, a unit caption. Cells of the first eight
 * rows sit side by side in one horizontal line per row. The size rows share one grid below them.
 * The other methods find these widgets again through field() and label(), by the object names
 * given in the table. showTexts fills the fields, and the open-time cell stays hidden until
 * revealOpenTime shows it.
 */
#include "inspect/label_info_page.h"

#include "ui/elided_field.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <string_view>
#include <vector>

namespace strovex {
namespace {

// One captioned field. The caption's & marks a mnemonic that the caption's buddy turns into a
// shortcut to the field.
struct Cell {
    const char *caption;
    // Object name of the line edit; showTexts, setOpenTime and the other methods find the edit by
    // this name.
    const char *field;
    const char *unit; // objectName of the unit caption, or null
};

} // namespace

LabelInfoPage::LabelInfoPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ttbsLabelInfo"));
    // One line per row of the page; cells of a row stand side by side.
    const std::vector<std::vector<Cell>> rows = {
        {{"&Name:", "tedtName", nullptr}},
        {{"&Title:", "tedtTitle", nullptr}},
        {{"&Author:", "tedtAuthor", nullptr}, {"&Version:", "tedtVersion", nullptr}, {"Opened in:", "edtOpenTime", "lblMs"}},
        {{"&Printer:", "tedtPrinter", nullptr}},
        {{"&Driver:", "tedtDriver", nullptr}},
        {{"P&ort:", "tedtPrinterPort", nullptr}},
        {{"&Original printer:", "tedtOriginalPrinter", nullptr}},
        {{"&Form:", "tedtFormName", nullptr}},
        {{"&Length:", "tedtLength", "tlblLengthUnit"}, {"&Width:", "tedtWidth", "tlblWidthUnit"}},
        {{"&Speed:", "tedtSpeed", "tlblSpeedUnit"}, {"&Darkness:", "tedtDarkness", nullptr}},
        {{"&Column offset:", "tedtColumnOffset", "tlblColumOffUnit"}, {"&Row offset:", "tedtRowOffset", "tlblRowOffUnit"}},
    };

    // The rows of sizes stand in one grid: a field and its unit caption take
    // the same columns in every row, so Length, Speed and Column offset are as
    // wide as each other whatever their unit captions hold.
    constexpr std::size_t kFirstSizeRow = 8;
    // The size grid is added only after every line row, so it always sits below them, and the
    // stretch added last pushes the whole page to the top.
    auto *page = new QVBoxLayout(this);
    auto *sizes = new QGridLayout;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // Size rows get no line; their cells go into the grid and reach the continue before line
        // is ever used.
        QHBoxLayout *line = r < kFirstSizeRow ? new QHBoxLayout : nullptr;
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            const Cell &cell = rows[r][c];
            // The label's path: elided in the middle where it does not fit, whole in its tooltip.
            QLineEdit *edit = std::string_view(cell.field) == "tedtName" ? new ElidedField(this) : new QLineEdit(this);
            edit->setObjectName(QLatin1String(cell.field));
            edit->setReadOnly(true);
            // The read-only fields take the window colour as their base, so they read as plain
            // text and not as inputs.
            QPalette palette = edit->palette();
            palette.setColor(QPalette::Base, palette.color(QPalette::Window));
            edit->setPalette(palette);
            auto *caption = new QLabel(QString::fromUtf8(cell.caption), this);
            caption->setBuddy(edit);
            QLabel *unit = nullptr;
            if (cell.unit) {
                unit = new QLabel(this);
                unit->setObjectName(QLatin1String(cell.unit));
                // Keeps the unit column from collapsing while its caption is still empty, before
                // showTexts sets it.
                unit->setMinimumWidth(30);
            }
            if (r >= kFirstSizeRow) {
                // Each cell takes two grid rows and two columns. For example, Darkness is row 9,
                // cell 1, so gridRow = 2 and column = 2: its caption sits at (2,2) across two
                // columns, the edit at (3,2), and a unit caption would go to (3,3).
                const int gridRow = 2 * int(r - kFirstSizeRow);
                const int column = 2 * int(c);
                sizes->addWidget(caption, gridRow, column, 1, 2);
                sizes->addWidget(edit, gridRow + 1, column);
                if (unit)
                    sizes->addWidget(unit, gridRow + 1, column + 1);
                // Only field columns stretch; unit columns stay at their caption's width.
                sizes->setColumnStretch(column, 1);
                continue;
            }
            auto *fieldLine = new QHBoxLayout;
            fieldLine->addWidget(edit, 1);
            if (unit)
                fieldLine->addWidget(unit);
            auto *column = new QVBoxLayout;
            column->addWidget(caption);
            column->addLayout(fieldLine);
            line->addLayout(column, 1);
            // The open-time cell starts hidden. Its caption is named here because label() and
            // revealOpenTime look it up as lblOpenedIn. lblMs is found because it was created just
            // above with this page as parent.
            if (std::string_view(cell.field) == "edtOpenTime") {
                caption->setObjectName(QStringLiteral("lblOpenedIn"));
                caption->setVisible(false);
                edit->setVisible(false);
                label("lblMs")->setText(QStringLiteral("ms"));
                label("lblMs")->setVisible(false);
            }
        }
        if (line)
            page->addLayout(line);
    }
    page->addLayout(sizes);
    page->addStretch(1);
}

QLineEdit *LabelInfoPage::field(const char *name) const
{
    // Looks among direct children only. That works because every widget is created with this page
    // as parent. A name missing from the table yields null.
    return findChild<QLineEdit *>(QLatin1String(name), Qt::FindDirectChildrenOnly);
}

QLabel *LabelInfoPage::label(const char *name) const
{
    return findChild<QLabel *>(QLatin1String(name), Qt::FindDirectChildrenOnly);
}

void LabelInfoPage::showTexts(const LabelInfoTexts &t)
{
    // Each name here must match one in the table. The speed unit takes its own text, while the
    // four other unit captions all share t.Unit.
    field("tedtName")->setText(t.Name);
    field("tedtTitle")->setText(t.Title);
    field("tedtAuthor")->setText(t.Author);
    field("tedtVersion")->setText(t.Version);
    field("tedtPrinter")->setText(t.Printer);
    field("tedtDriver")->setText(t.Driver);
    field("tedtPrinterPort")->setText(t.PrinterPort);
    field("tedtOriginalPrinter")->setText(t.OriginalPrinter);
    field("tedtFormName")->setText(t.FormName);
    field("tedtLength")->setText(t.Length);
    field("tedtWidth")->setText(t.Width);
    field("tedtSpeed")->setText(t.Speed);
    label("tlblSpeedUnit")->setText(t.SpeedUnit);
    field("tedtDarkness")->setText(t.Darkness);
    field("tedtColumnOffset")->setText(t.ColumnOffset);
    field("tedtRowOffset")->setText(t.RowOffset);
    for (const char *unit : {"tlblLengthUnit", "tlblWidthUnit", "tlblColumOffUnit", "tlblRowOffUnit"})
        label(unit)->setText(t.Unit);
}

void LabelInfoPage::setOpenTime(const QString &text)
{
    field("edtOpenTime")->setText(text);
}

void LabelInfoPage::revealOpenTime()
{
    label("lblOpenedIn")->setVisible(true);
    field("edtOpenTime")->setVisible(true);
    label("lblMs")->setVisible(true);
}

bool LabelInfoPage::openTimeShown() const
{
    // isHidden reflects only an explicit hide, so this holds even while the page itself is not on
    // screen, where isVisible would be false.
    return !field("edtOpenTime")->isHidden();
}

} // namespace strovex
