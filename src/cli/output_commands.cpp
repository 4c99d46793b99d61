// The commands that write one file from one label: the variables export,
// command files, graphs and the preview picture. Each goes through the writer
// the app uses.

#include "cli/cli_internal.h"
#include "inspect/label_rows.h"
#include "inspect/variables_export.h"
#include "output/command_files.h"
#include "output/graphs.h"
#include "output/label_handles.h"
#include "platform/files.h"
#include "platform/platform_info.h"
#include "tools/find_files.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace strovex::cli {
namespace {

// The preview size when --size is not given.
constexpr int kDefaultPreviewWidth = 800;
constexpr int kDefaultPreviewHeight = 600;

// Removes the designer's temporary picture on every way out.
struct FileRemover {
    QString path;
    // Runs on every return and during exception unwinding alike.
    ~FileRemover() { QFile::remove(path); }
};

// Matches column titles case-insensitively, and the first match wins; e.g. "name" finds a column
// titled "Name". An unknown title throws a usage error that lists every title.
int columnByTitle(const GridModel &grid, const QString &title)
{
    for (int column = 0; column < int(grid.columns().size()); ++column) {
        if (grid.columns()[std::size_t(column)].title.compare(title, Qt::CaseInsensitive) == 0)
            return column;
    }
    QStringList titles;
    for (const GridModel::ColumnInfo &info : grid.columns())
        titles << info.title;
    throw UsageError{QStringLiteral("There is no column \"%1\"; the columns are %2.")
                         .arg(title, titles.join(QStringLiteral(", ")))};
}

// Pixel sizes the designer can draw: positive whole numbers.
std::pair<int, int> previewSize(const QString &text)
{
    // The anchored pattern allows 1 to 6 digits per side, so toInt cannot overflow. A non-match
    // sets both sides to 0 and so reaches the same error as "0x600". Example: "800x600" gives
    // (800, 600), while "800X600" is refused because only a lowercase x matches.
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{1,6})x([0-9]{1,6})$"));
    const QRegularExpressionMatch match = pattern.match(text);
    const int width = match.hasMatch() ? match.captured(1).toInt() : 0;
    const int height = match.hasMatch() ? match.captured(2).toInt() : 0;
    if (width <= 0 || height <= 0)
        throw UsageError{QStringLiteral("--size must be WIDTHxHEIGHT: two whole numbers of pixels from 1 to 999999, "
                                        "such as 800x600; \"%1\" is not.")
                             .arg(text)};
    return {width, height};
}

} // namespace

// The sort column and order are resolved before the label is opened, so a bad --sort fails without
// opening anything. Without options it uses the model's own sort column, ascending. Rows from both
// variable lists are sorted as the grid sorts them and exported in display order.
int exportVariablesCommand(Context &context, const ParsedArgs &args)
{
    const QStringList values = requirePositional(args, 2, QStringLiteral("LABEL and OUT"));
    refuseLabelAsOutput({values[0]}, values[1]);
    const auto model = createVariableGridModel();
    const int column = args.has(QStringLiteral("sort")) ? columnByTitle(*model, args.value(QStringLiteral("sort")))
                                                         : model->sortColumn();
    const Qt::SortOrder order = args.has(QStringLiteral("descending")) ? Qt::DescendingOrder : Qt::AscendingOrder;

    const IQuillmark label = context.openLabel(values[0]);
    if (!label)
        return CliFileErrors;
    std::vector<TVariableRow> rows;
    FillVariableRows(label.Variables(), label.OtherVariables(), rows);
    model->setRows(std::move(rows));
    model->sort(column, order);
    ExportVariables(values[1], model->rowsInDisplayOrder());
    return CliOk;
}

int commandFileCommand(Context &context, const ParsedArgs &args)
{
    const QStringList values = requirePositional(args, 2, QStringLiteral("LABEL and OUT"));
    refuseLabelAsOutput({values[0]}, values[1]);
    const IQuillmark label = context.openLabel(values[0]);
    if (!label)
        return CliFileErrors;
    WriteCommandFile(LabelHandles::fromLabel(label, values[0]), values[1]);
    return CliOk;
}

int graphCommand(Context &context, const ParsedArgs &args)
{
    const QStringList values = requirePositional(args, 2, QStringLiteral("LABEL and OUT"));
    refuseLabelAsOutput({values[0]}, values[1]);
    const IQuillmark label = context.openLabel(values[0]);
    if (!label)
        return CliFileErrors;
    const LabelHandles handles = LabelHandles::fromLabel(label, values[0]);
    // OUT's name picks the format: a path isDotGraphPath accepts gets DOT, any other gets DGML.
    if (isDotGraphPath(values[1]))
        WriteDotGraph(handles, values[1]);
    else
        WriteDgmlGraph(handles, values[1]);
    return CliOk;
}

int previewCommand(Context &context, const ParsedArgs &args)
{
    const QStringList values = requirePositional(args, 2, QStringLiteral("LABEL and OUT"));
    refuseLabelAsOutput({values[0]}, values[1]);
    const auto [width, height] = args.has(QStringLiteral("size")) ? previewSize(args.value(QStringLiteral("size")))
                                                                  : std::pair{kDefaultPreviewWidth, kDefaultPreviewHeight};
    const IQuillmark label = context.openLabel(values[0]);
    if (!label)
        return CliFileErrors;
    // The designer draws into a fresh temporary file, as for the view's preview;
    // OUT is then written in one go, so a refused picture leaves OUT as it was.
    const FileRemover temp{uniqueTempFileName(QStringLiteral("Img"), QStringLiteral(".bmp"))};
    label.ExportPreview(temp.path, width, height);
    QFile picture(temp.path);
    // If no picture appeared, the designer's last error text is reported and OUT is left
    // untouched.
    if (!picture.exists()) {
        context.message(QStringLiteral("The designer drew no preview picture of \"%1\".\r\n\r\n").arg(values[0])
                        + context.designer().LastErrorText());
        return CliFileErrors;
    }
    if (!picture.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("The preview picture cannot be read. %1").arg(picture.errorString()));
    writeFileAtomically(values[1], picture.readAll());
    return CliOk;
}

// Lists the files under FOLDER that match the mask, "*.lbl" by default, one per line. out is
// flushed before the skipped-path messages, so the list comes first. Any skipped path makes the
// status CliFileErrors.
int findCommand(Context &context, const ParsedArgs &args)
{
    const QString folder = requirePositional(args, 1, QStringLiteral("one FOLDER"))[0];
    if (!QFileInfo(folder).isDir())
        throw UsageError{QStringLiteral("\"%1\" is not a folder.").arg(folder)};
    QStringList files;
    QStringList skipped;
    FindFilesOptions options;
    options.skipped = [&skipped](const QString &path) { skipped << skippedNameLine(path); };
    FindFiles(args.value(QStringLiteral("mask"), QStringLiteral("*.lbl")), folder, options, files);
    for (const QString &file : files)
        context.out << oneLine(file) << '\n';
    context.out.flush();
    for (const QString &line : skipped)
        context.message(line);
    return skipped.isEmpty() ? CliOk : CliFileErrors;
}

} // namespace strovex::cli
