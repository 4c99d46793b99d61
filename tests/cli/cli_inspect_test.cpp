// info, export-variables, command-file, graph, preview and find against what
// the core produces for the app from the same labels.

#include "cli_fixture.h"

#include "inspect/label_info.h"
#include "inspect/label_lists.h"
#include "inspect/label_rows.h"
#include "inspect/variables_export.h"
#include "output/command_files.h"
#include "output/graphs.h"
#include "output/label_handles.h"
#include "tools/find_files.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>

using namespace strovex;
using namespace strovex::test;

namespace {

// Turns a field caption into its JSON key by removing every '&' and the last character. For
// example, "&Name:" becomes "Name".
QString plainCaption(QString caption)
{
    caption.remove(u'&');
    // The caller's captions all end in a colon. Any other last character would be lost here.
    caption.chop(1); // the colon
    return caption;
}

// Reads a grid model back as JSON: one object per row, keyed by column title, holding the text
// each cell shows.
template<class Row>
QJsonArray gridRows(RowGridModel<Row> &model, std::vector<Row> rows)
{
    // Rows are read back in the order the model gives after setRows, which is the order the CLI is
    // expected to print.
    model.setRows(std::move(rows));
    QJsonArray result;
    for (int row = 0; row < model.rowCount(); ++row) {
        QJsonObject cells;
        for (int column = 0; column < int(model.columns().size()); ++column)
            cells.insert(model.columns()[std::size_t(column)].title, model.cellText(row, column));
        result.append(cells);
    }
    return result;
}

// `text` as it stands inside a JSON string (backslashes doubled).
QString inJson(QString text)
{
    // Only backslashes are doubled. That is enough for native Windows paths as they appear in the
    // JSON output, but not for quotes or control characters.
    return text.replace(u'\\', QStringLiteral("\\\\"));
}

// What the label view fills for `path`, in the shape of the JSON document.
QJsonObject coreInfo(const QString &path)
{
    // Opens the label through the simulated designer and fills the same structures the label view
    // uses. This gives the reference each CLI JSON object is compared with.
    const QuillApp app{sim::createApplication()};
    const IQuillmark label = app.OpenLabel(path);
    EXPECT_FALSE(label.isNull()) << path.toStdString();
    QJsonObject result;

    LabelInfoTexts texts;
    ReadLabelInfo(label, texts);
    QJsonObject info;
    for (const LabelInfoField &field : LabelInfoFields(texts)) {
        // Text and unit are joined with a space after empty parts are dropped. "15.00" with "cm"
        // gives "15.00 cm", an empty text with "cm" gives "cm", and "12" with no unit gives "12".
        QStringList parts{field.text, field.unit};
        parts.removeAll(QString());
        info.insert(plainCaption(field.caption), parts.join(u' '));
    }
    result.insert(QStringLiteral("Label Info"), info);

    std::vector<TObjectRow> objects;
    QStringList fontNames;
    FillObjectRows(label, label.Objects(), objects, &fontNames);
    result.insert(QStringLiteral("Objects"), gridRows(*createObjectGridModel(), objects));
    std::vector<TVariableRow> variables;
    FillVariableRows(label.Variables(), label.OtherVariables(), variables);
    result.insert(QStringLiteral("Variables"), gridRows(*createVariableGridModel(), variables));
    std::vector<TDatabaseRow> databases;
    FillDatabaseRows(label.Databases(), databases);
    result.insert(QStringLiteral("Databases"), gridRows(*createDatabaseGridModel(), databases));
    std::vector<TFunctionRow> functions;
    FillFunctionRows(label.Functions(), functions);
    result.insert(QStringLiteral("Functions"), gridRows(*createFunctionGridModel(), functions));
    result.insert(QStringLiteral("Fonts"), QJsonArray::fromStringList(collectFonts(fontNames)));
    result.insert(QStringLiteral("Dependant Files"), QJsonArray::fromStringList(collectDependentFiles(label)));
    return result;
}

// A label with texts that stress escaping and layout. It includes a quote, backslash and tab in
// the title, a CR LF, a check mark and a control character in a default value, and a name made of
// wide characters. "b" and "A" test case-folded sorting.
const QByteArray kAwkwardTexts = R"({
    "SimulatedLabel": 1,
    "Settings": {"Title": "Quote \" back\\slash\ttab", "Unit": 7, "Width": "12", "Length": ""},
    "Variables": [
        {"ID": 2, "Name": "b", "Kind": 1, "Length": 9, "DefaultValue": "line1\r\nline2 \u2713 \u0001"},
        {"ID": 10, "Name": "A", "Kind": 4, "Length": 10},
        {"ID": 11, "Name": "\u65E5\u672C", "Kind": 4, "Length": 10}
    ]
})";

} // namespace

TEST_F(CliTest, InfoJsonHoldsWhatTheLabelViewFillsForEverySample)
{
    const QStringList samples = openableSamples();
    // At least five samples, so the comparison cannot pass on an almost empty list.
    ASSERT_GE(samples.size(), 5);
    // All samples go in one call, so the output array must follow argument order.
    const CliResult result = runCliCaptured(QStringList{QStringLiteral("info"), QStringLiteral("--json")} + samples);
    ASSERT_EQ(result.status, CliOk) << result.err.toStdString();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(result.out.toUtf8(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    const QJsonArray labels = document.array();
    // One entry for each sample shows that none of them was skipped.
    ASSERT_EQ(labels.size(), samples.size());
    for (int i = 0; i < samples.size(); ++i)
        EXPECT_EQ(labels[i].toObject(), coreInfo(samples[i])) << samples[i].toStdString();

    // The pages come in the view's order, and a sample's values read as the page shows them.
    const QStringList pages{QStringLiteral("\"Label Info\""), QStringLiteral("\"Objects\""),
                            QStringLiteral("\"Variables\""), QStringLiteral("\"Databases\""),
                            QStringLiteral("\"Functions\""), QStringLiteral("\"Fonts\""),
                            QStringLiteral("\"Dependant Files\"")};
    // QJsonObject sorts its keys, so comparing objects cannot check the order of pages. The raw
    // output text is searched instead.
    for (int i = 1; i < pages.size(); ++i)
        EXPECT_LT(result.out.indexOf(pages[i - 1]), result.out.indexOf(pages[i]));
    const QJsonObject shipping = labels[samples.indexOf(samplePath(QStringLiteral("shipping_sscc.lbl")))].toObject();
    EXPECT_EQ(shipping[QLatin1String("Label Info")][QLatin1String("Length")].toString(), QStringLiteral("15.00 cm"));
    EXPECT_EQ(shipping[QLatin1String("Label Info")][QLatin1String("Speed")].toString(), QStringLiteral("4 inch/s"));
    EXPECT_EQ(shipping[QLatin1String("Variables")][0][QLatin1String("Name")].toString(), QStringLiteral("CompanyPrefix"));
}

// The layout scripts and diffs rely on, byte for byte: two spaces a level,
// members in the pages' order, empty lists as [], and [] when no label opens.
TEST_F(CliTest, InfoJsonKeepsItsLayout)
{
    // A minimal label whose whole JSON form fits in the literal below.
    const QString path = dir.write(QStringLiteral("tiny.lbl"), R"({"SimulatedLabel": 1,
        "Settings": {"Title": "T", "Unit": 0, "Width": "10", "Length": "5"},
        "Objects": [{"Name": "A", "Kind": 301, "Left": 100, "Top": 200, "Contents": "x", "FontName": "Serif", "FontSize": 100}],
        "Variables": [{"ID": 1, "Name": "V", "Kind": 4, "Length": 3}]})");
    // One array element exactly as printed. For example, Left 100 and Top 200 show as " 0.10 cm"
    // and " 0.20 cm", FontSize 100 shows as "10 pt", and empty lists show as [].
    const QString label = QStringLiteral(R"(  {
    "Label Info": {
      "Name": "%1",
      "Title": "T",
      "Author": "",
      "Version": "0",
      "Printer": "",
      "Driver": "",
      "Port": "",
      "Original printer": "",
      "Form": "",
      "Length": "5 cm",
      "Width": "10 cm",
      "Speed": "",
      "Darkness": "",
      "Column offset": "cm",
      "Row offset": "cm"
    },
    "Objects": [
      {
        "Name": "A",
        "Type": "Text",
        "Status": "OK",
        "Contents": "x",
        "Left": " 0.10 cm",
        "Top": " 0.20 cm",
        "Variable": "",
        "Locked": "No",
        "Additional Info": "Serif; 10 pt"
      }
    ],
    "Variables": [
      {
        "Name": "V",
        "Type": "Global Variable",
        "Order": "N/A",
        "Length": "3",
        "Default Value": "",
        "Format": "All characters",
        "Is Used": "No",
        "ID": "1"
      }
    ],
    "Databases": [],
    "Functions": [],
    "Fonts": [
      "Serif"
    ],
    "Dependant Files": []
  })").arg(inJson(QDir::toNativeSeparators(path)));
    const QString damaged = samplePath(QStringLiteral("damaged.lbl"));
    // The damaged label sits between two copies of the good one. It is skipped, the good label
    // appears twice, and the status still reports a file error.
    const CliResult two = runCliCaptured({QStringLiteral("info"), QStringLiteral("--json"), path, damaged, path});
    EXPECT_EQ(two.status, CliFileErrors);
    // Elements are separated by ",\n" and the array closes with "]" and a line feed.
    EXPECT_EQ(two.out, QStringLiteral("[\n") + label + QStringLiteral(",\n") + label + QStringLiteral("\n]\n"));
    // When no label opens, the output is still a valid, empty JSON array.
    const CliResult none = runCliCaptured({QStringLiteral("info"), QStringLiteral("--json"), damaged});
    EXPECT_EQ(none.status, CliFileErrors);
    EXPECT_EQ(none.out, QStringLiteral("[]\n"));
}

// The awkward texts must come back from the parsed JSON exactly as the core reads them.
TEST_F(CliTest, InfoJsonKeepsAwkwardTextsExactly)
{
    const QString path = dir.write(QStringLiteral("awkward.lbl"), kAwkwardTexts);
    const CliResult result = runCliCaptured({QStringLiteral("info"), QStringLiteral("--json"), path});
    ASSERT_EQ(result.status, CliOk) << result.err.toStdString();
    QJsonParseError error;
    const QJsonArray labels = QJsonDocument::fromJson(result.out.toUtf8(), &error).array();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << result.out.toStdString();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0].toObject(), coreInfo(path));
    EXPECT_EQ(labels[0][QLatin1String("Label Info")][QLatin1String("Title")].toString(),
              QStringLiteral("Quote \" back\\slash\ttab"));
    // No unit known: the width shows alone.
    EXPECT_EQ(labels[0][QLatin1String("Label Info")][QLatin1String("Width")].toString(), QStringLiteral("12"));
}

// The text form of info: aligned field lines, then each grid under its own heading.
TEST_F(CliTest, InfoTextShowsTheFieldsAndTheGridsInTheirInitialOrderOneRowALine)
{
    const QString path = dir.write(QStringLiteral("awkward.lbl"), kAwkwardTexts);
    const CliResult result = runCliCaptured({QStringLiteral("info"), path});
    ASSERT_EQ(result.status, CliOk) << result.err.toStdString();
    const QStringList lines = result.out.split(u'\n');

    EXPECT_TRUE(lines.contains(QStringLiteral("  Name:              ") + QDir::toNativeSeparators(path)))
        << result.out.toStdString();
    // In text the tab in the title shows as a space, while quote and backslash stay as they are.
    EXPECT_TRUE(lines.contains(QStringLiteral("  Title:             Quote \" back\\slash tab")));
    EXPECT_TRUE(lines.contains(QStringLiteral("  Author:")));

    // Variables sorted by name with a to z folded: "A" before "b"; the line break stays on its row.
    const qsizetype heading = lines.indexOf(QStringLiteral("Variables"));
    ASSERT_GE(heading, 0);
    EXPECT_TRUE(lines[heading + 1].startsWith(QStringLiteral("  Name  Type")));
    EXPECT_TRUE(lines[heading + 2].startsWith(QStringLiteral("  ----  ----")));
    EXPECT_TRUE(lines[heading + 3].startsWith(QStringLiteral("  A     Global Variable")));
    EXPECT_TRUE(lines[heading + 4].startsWith(QStringLiteral("  b     Prompt Variable")));
    // The CR LF prints as the four characters \r\n, so the row stays on one line, and the check
    // mark is kept.
    EXPECT_TRUE(lines[heading + 4].contains(QStringLiteral("line1\\r\\nline2 \u2713  ")));
    // Wide characters take two columns, so the next column still lines up.
    EXPECT_TRUE(lines[heading + 5].startsWith(QStringLiteral("  \u65E5\u672C  Global Variable"))) << result.out.toStdString();
    // An empty line ends the grid.
    EXPECT_EQ(lines[heading + 6], QString());
    for (const QString &page : {QStringLiteral("Label Info"), QStringLiteral("Objects"), QStringLiteral("Databases"),
                                QStringLiteral("Functions"), QStringLiteral("Fonts"), QStringLiteral("Dependant Files")})
        EXPECT_TRUE(lines.contains(page)) << page.toStdString();
}

TEST_F(CliTest, InfoGoesOnAfterALabelThatCannotBeOpenedAndEndsWithStatusOne)
{
    // The good label comes after the damaged one, to show that info goes on past a label it cannot
    // open.
    const QString good = samplePath(QStringLiteral("asset_dots.lbl"));
    const QString damaged = samplePath(QStringLiteral("damaged.lbl"));
    const CliResult result = runCliCaptured({QStringLiteral("info"), damaged, good});
    EXPECT_EQ(result.status, CliFileErrors);
    // The message names the file and then, after a blank line, the designer's reason.
    EXPECT_TRUE(result.err.startsWith(QStringLiteral("File \"%1\" cannot be opened!\n\nCannot open label file\n").arg(damaged)))
        << result.err.toStdString();
    EXPECT_TRUE(result.out.contains(QStringLiteral("  Name:              ") + QDir::toNativeSeparators(good)));
}

TEST_F(CliTest, InfoNamesALabelWhoseReadingFailsAndGoesOn)
{
    // The simulated designer raises an error when this label's objects are read. So it opens, but
    // reading it fails, which is reported as "cannot be read!" rather than "cannot be opened!".
    const QString failing = dir.write(QStringLiteral("failing.lbl"),
                                      R"({"SimulatedLabel": 1, "Faults": {"Objects": {"Raise": "Objects are gone"}}})");
    const QString good = samplePath(QStringLiteral("asset_dots.lbl"));
    // Both output forms must report the failure the same way and leave that label out.
    for (const bool json : {false, true}) {
        SCOPED_TRACE(json ? "json" : "text");
        QStringList args{QStringLiteral("info")};
        if (json)
            args << QStringLiteral("--json");
        const CliResult result = runCliCaptured(args + QStringList{failing, good});
        EXPECT_EQ(result.status, CliFileErrors);
        EXPECT_EQ(result.err, QStringLiteral("File \"%1\" cannot be read!\n\nObjects are gone\n").arg(failing));
        // Named as the designer names them, escaped in JSON.
        const auto shown = [json](const QString &path) {
            const QString native = QDir::toNativeSeparators(path);
            return json ? inJson(native) : native;
        };
        EXPECT_TRUE(result.out.contains(shown(good))) << result.out.toStdString();
        // No partial entry is written for the label whose reading failed.
        EXPECT_FALSE(result.out.contains(shown(failing)));
    }
}

TEST_F(CliTest, ExportVariablesWritesTheGridsExportInTheAskedOrder)
{
    const QString label = samplePath(QStringLiteral("shipping_sscc.lbl"));
    struct Case {
        QStringList options;
        int column;
        Qt::SortOrder order;
    };
    // Each case gives the options, the grid column they should sort by, and the order. The default
    // is the first column ascending. A --sort name is matched case-insensitively and may also be
    // given as --sort=NAME.
    const std::vector<Case> cases = {
        {{}, 0, Qt::AscendingOrder},
        {{QStringLiteral("--descending")}, 0, Qt::DescendingOrder},
        {{QStringLiteral("--sort"), QStringLiteral("length"), QStringLiteral("--descending")}, 3, Qt::DescendingOrder},
        {{QStringLiteral("--sort=Default Value")}, 4, Qt::AscendingOrder},
    };
    for (const Case &c : cases) {
        const QString out = dir.file(QStringLiteral("variables.csv"));
        const CliResult result = runCliCaptured(QStringList{QStringLiteral("export-variables"), label, out} + c.options);
        ASSERT_EQ(result.status, CliOk) << result.err.toStdString();

        const QuillApp app{sim::createApplication()};
        const IQuillmark opened = app.OpenLabel(label);
        auto model = createVariableGridModel();
        // Checks that a case's column index matches the column the --sort option names. Cases with
        // fewer than two options compare the title with itself.
        ASSERT_EQ(model->columns()[std::size_t(c.column)].title.toLower(),
                  c.options.size() > 1 ? c.options[1].toLower() : model->columns()[std::size_t(c.column)].title.toLower());
        std::vector<TVariableRow> rows;
        FillVariableRows(opened.Variables(), opened.OtherVariables(), rows);
        model->setRows(std::move(rows));
        // The app's model is sorted the same way, and its display order decides the expected
        // bytes.
        model->sort(c.column, c.order);
        EXPECT_EQ(readAll(out), VariablesExportBytes(model->rowsInDisplayOrder())) << c.options.join(u' ').toStdString();
    }
}

TEST_F(CliTest, CommandFileAndGraphAreWhatTheAppsWritersWriteForTheChosenName)
{
    // Every prompted variable has a default value, so no random samples differ.
    const QString label = samplePath(QStringLiteral("shipping_sscc.lbl"));
    struct Case {
        QString command;
        QString name;
    };
    // Every command-file extension case is tried to check that the CLI picks the same writer as
    // the app for each name.
    const std::vector<Case> cases = {
        {QStringLiteral("command-file"), QStringLiteral("print.job")},
        {QStringLiteral("command-file"), QStringLiteral("print.XML")},
        {QStringLiteral("command-file"), QStringLiteral("print.csv")},
        {QStringLiteral("command-file"), QStringLiteral("print.Dat")},
        {QStringLiteral("command-file"), QStringLiteral("print.txt")},
        {QStringLiteral("graph"), QStringLiteral("graph.dot")},
        // Another base name: on Windows "graph.DOT" would be "graph.dot" again.
        {QStringLiteral("graph"), QStringLiteral("upper.DOT")},
        {QStringLiteral("graph"), QStringLiteral("graph.dgml")},
    };
    for (const Case &c : cases) {
        // The "cli-" and "app-" prefixes keep both outputs side by side in the same folder.
        const QString out = dir.file(QStringLiteral("cli-") + c.name);
        const CliResult result = runCliCaptured({c.command, label, out});
        ASSERT_EQ(result.status, CliOk) << result.err.toStdString();
        EXPECT_TRUE(result.out.isEmpty());

        const QString expected = dir.file(QStringLiteral("app-") + c.name);
        {
            // The braces end the app's lifetime inside each pass, before the files are compared
            // and before TearDown counts live designer objects.
            const QuillApp app{sim::createApplication()};
            const LabelHandles handles = LabelHandles::fromLabel(app.OpenLabel(label));
            if (c.command == u"command-file")
                WriteCommandFile(handles, expected);
            else if (isDotGraphPath(expected))
                WriteDotGraph(handles, expected);
            else
                WriteDgmlGraph(handles, expected);
        }
        const QByteArray bytes = readAll(out);
        // An empty file would make the byte comparison pass trivially, so emptiness is rejected
        // first.
        EXPECT_FALSE(bytes.isEmpty()) << c.name.toStdString();
        EXPECT_EQ(bytes, readAll(expected)) << c.name.toStdString();
    }
    // Only ".dot" in exactly this case is DOT.
    EXPECT_TRUE(readAll(dir.file(QStringLiteral("cli-graph.dot"))).startsWith("digraph "));
    // "upper.DOT" is not taken as a DOT path, so the DGML writer handles it. Its output begins
    // with the UTF-16 little-endian byte order mark instead of "digraph ".
    EXPECT_TRUE(readAll(dir.file(QStringLiteral("cli-upper.DOT"))).startsWith("\xFF\xFE"));
}

TEST_F(CliTest, OutputCommandsLeaveNoFileWhenTheLabelCannotBeOpened)
{
    const QString damaged = samplePath(QStringLiteral("damaged.lbl"));
    for (const QString &command : {QStringLiteral("export-variables"), QStringLiteral("command-file"),
                                   QStringLiteral("graph"), QStringLiteral("preview")}) {
        // The same output name for every command: none of them may create the file when the label
        // fails to open.
        const QString out = dir.file(QStringLiteral("out.bmp"));
        const CliResult result = runCliCaptured({command, damaged, out});
        EXPECT_EQ(result.status, CliFileErrors) << command.toStdString();
        EXPECT_TRUE(result.err.contains(QStringLiteral("cannot be opened!"))) << command.toStdString();
        EXPECT_FALSE(QFile::exists(out)) << command.toStdString();
    }
}

TEST_F(CliTest, PreviewIsThePictureTheDesignerDrawsAtTheAskedSize)
{
    const QString label = samplePath(QStringLiteral("product_paragraph.lbl"));
    const QString out = dir.file(QStringLiteral("preview.bmp"));
    ASSERT_EQ(runCliCaptured({QStringLiteral("preview"), label, out, QStringLiteral("--size"), QStringLiteral("320x200")})
                  .status,
              CliOk);
    const QString expected = dir.file(QStringLiteral("expected.bmp"));
    {
        const QuillApp app{sim::createApplication()};
        // The reference picture is what the designer itself exports at 320 by 200.
        app.OpenLabel(label).ExportPreview(expected, 320, 200);
    }
    EXPECT_EQ(readAll(out), readAll(expected));

    // Without --size: 800 x 600.
    ASSERT_EQ(runCliCaptured({QStringLiteral("preview"), label, out}).status, CliOk);
    const QByteArray bmp = readAll(out);
    // 26 bytes cover both reads: the width at offset 18 and the height at offset 22, 4 bytes each
    // in the standard BMP header.
    ASSERT_GE(bmp.size(), 26);
    EXPECT_EQ(qFromLittleEndian<qint32>(bmp.constData() + 18), 800);
    EXPECT_EQ(qFromLittleEndian<qint32>(bmp.constData() + 22), 600);
}

TEST_F(CliTest, PreviewTheDesignerRefusesIsAnErrorAndLeavesTheOldFile)
{
    // An existing file with known content, to show that a refused preview does not overwrite it.
    const QString out = dir.write(QStringLiteral("preview.bmp"), "old");
    // Far more pixels than the designer draws.
    const CliResult result = runCliCaptured({QStringLiteral("preview"), samplePath(QStringLiteral("asset_dots.lbl")),
                                             out, QStringLiteral("--size"), QStringLiteral("100000x100000")});
    EXPECT_EQ(result.status, CliFileErrors);
    EXPECT_TRUE(result.err.startsWith(QStringLiteral("The designer drew no preview picture"))) << result.err.toStdString();
    EXPECT_EQ(readAll(out), QByteArray("old"));
}

TEST_F(CliTest, FindListsWhatTheBatchToolsSearchFinds)
{
    const QString collection = samplePath(QStringLiteral("collection"));
    for (const QStringList &mask : {QStringList{}, QStringList{QStringLiteral("--mask"), QStringLiteral("*.bak")}}) {
        QStringList expected;
        // FindFiles with the CLI's default mask "*.lbl", or the given one, searching subfolders,
        // gives the expected list.
        FindFiles(mask.isEmpty() ? QStringLiteral("*.lbl") : mask[1], collection, true, expected);
        ASSERT_FALSE(expected.isEmpty());
        const CliResult result = runCliCaptured(QStringList{QStringLiteral("find"), collection} + mask);
        EXPECT_EQ(result.status, CliOk);
        // One path per line, in the order the batch tools' search returns them.
        EXPECT_EQ(result.out, printedLines(expected));
    }
    // The search needs no designer.
    EXPECT_EQ(runCliCaptured({QStringLiteral("--designer"), QStringLiteral("none"), QStringLiteral("find"), collection})
                  .status,
              CliOk);
}
