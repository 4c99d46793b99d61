/*
 * Builds the four command-file formats as lists of lines and writes each one. The JOB, XML and CSV
 * builders read the label's file name and printer, walk the prompted variables through
 * forEachPromptVariable and take each variable's sample text from MakeSampleValue. The DAT builder
 * instead gathers records with CollectLabelVariables. Each Write function first refuses a path
 * that is one of the label's files, then encodes the finished lines as UTF-16 LE with the
 * byte-order mark and writes them in one go. WriteCommandFile picks the writer from the path's
 * extension.
 */
#include "output/command_files.h"

#include "output/sample_value.h"
#include "output/text_encodings.h"
#include "output/variable_record.h"
#include "output/xml_text.h"
#include "platform/files.h"
#include "platform/paths.h"

#include <optional>

namespace strovex {
namespace {

QString quoted(const QString &text)
{
    return u'"' + text + u'"';
}

QString asciiLower(QString text)
{
    // Only A to Z are lowered, so the result does not depend on the locale and other letters stay
    // as they are; ".XmL" becomes ".xml".
    for (QChar &c : text) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return text;
}

// Walks the prompted variables of `variables` in list order.
template<class F>
void forEachPromptVariable(const IVariableList &variables, F &&visit)
{
    const int count = variables.Count();
    // The list is indexed from 1. The count is read once, and null items are skipped.
    for (int index = 1; index <= count; ++index) {
        const IVar variable = variables.Item(index);
        if (variable.isNull() || !isPromptVariable(variable))
            continue;
        visit(variable);
    }
}

// The XML command file refuses a character XML cannot carry rather than
// replacing it: the designer would print other data than the label holds
// (a GS1 group separator, say). `what` names the text in the message.
QString xmlCommandText(QString text, const QString &what)
{
    // The check throws before the line is added. The whole content is built before anything is
    // written, so a refused character leaves any existing file untouched.
    if (const std::optional<char32_t> c = firstCharacterXmlCannotCarry(text))
        throw FileError(QStringLiteral("The XML command file cannot be written: %1 holds the character %2, which XML "
                                       "cannot carry. Write the command file in the JOB or CSV format instead.")
                            .arg(what, characterName(*c)));
    return text;
}

} // namespace

QStringList buildJobFile(const LabelHandles &view)
{
    QStringList lines;
    lines << QStringLiteral("LABEL ") + quoted(view.FLabel.FileName());
    lines << QStringLiteral("PRINTER ") + quoted(view.FLabel.PrinterName());
    forEachPromptVariable(view.FVariables, [&lines](const IVar &variable) {
        const QString name = variable.Name();
        const QString value = MakeSampleValue(variable);
        // Only a name that holds a space is quoted, while the value is always quoted. A variable
        // named Lot No with sample 42 gives SET "Lot No" = "42".
        lines << QStringLiteral("SET ") + (name.contains(u' ') ? quoted(name) : name)
                     + QStringLiteral(" = ") + quoted(value);
    });
    // The job ends by printing one copy.
    lines << QStringLiteral("PRINT \"1\"");
    return lines;
}

QStringList buildXmlCommandFile(const LabelHandles &view)
{
    // The file name and the printer are both checked before any line is built. The job name is the
    // file-name part of the checked reference.
    const QString reference = xmlCommandText(view.FLabel.FileName(), QStringLiteral("the label's file name"));
    const QString printer = xmlCommandText(view.FLabel.PrinterName(), QStringLiteral("the printer name"));
    QStringList lines;
    lines << QStringLiteral("<quill_commands quit=\"false\">");
    lines << QStringLiteral("  <label name=\"%1\" close=\"true\">").arg(xmlAttributeText(reference));
    lines << QStringLiteral("    <print_job printer=\"%1\" quantity=\"1\" skip=\"0\" identical_copies=\"1\" job_name=\"%2\">")
                 .arg(xmlAttributeText(printer), xmlAttributeText(fileNamePart(reference)));
    forEachPromptVariable(view.FVariables, [&lines](const IVar &variable) {
        const QString name = xmlCommandText(variable.Name(), QStringLiteral("a variable name"));
        // The name is checked first, so the value's error message can name the variable.
        const QString value = xmlCommandText(MakeSampleValue(variable), QStringLiteral("the value of variable \"%1\"").arg(name));
        lines << QStringLiteral("      <variable name=\"") + xmlAttributeText(name) + QStringLiteral("\">")
                     + xmlContentText(value) + QStringLiteral("</variable>");
    });
    lines << QStringLiteral("    </print_job>");
    lines << QStringLiteral("  </label>");
    lines << QStringLiteral("</quill_commands>");
    return lines;
}

QStringList buildCsvCommandFile(const LabelHandles &view)
{
    const QString reference = view.FLabel.FileName();
    const QString printer = view.FLabel.PrinterName();

    // One walk feeds both lines.
    QString header = QStringLiteral("@Label, @Printer, @Quantity, @Skip, @IdenticalCopies, @NumberOfSets, @Port");
    // The header and the data line match column for column: seven fixed columns, then one per
    // prompted variable in the same order. The port column is left empty. With one variable whose
    // sample is A, the data line is "L", "P", 1, 0, 1, 1, , "A".
    QString data = quoted(reference) + QStringLiteral(", ") + quoted(printer) + QStringLiteral(", 1, 0, 1, 1, ");
    forEachPromptVariable(view.FVariables, [&header, &data](const IVar &variable) {
        header += QStringLiteral(", ") + quoted(variable.Name());
        data += QStringLiteral(", ") + quoted(MakeSampleValue(variable));
    });
    return {header, data};
}

QString dataFileShortName(const QString &labelReference)
{
    QString name = fileBaseName(labelReference).toUpper();
    // Cutting at 7 when the eighth unit starts a surrogate pair keeps the pair whole.
    // leftJustified then pads back to 8 and never cuts. "Pallet" gives "PALLET  " and "Box label"
    // gives "BOX LABE".
    if (name.size() > 8)
        name.truncate(name[7].isHighSurrogate() ? 7 : 8);
    return name.leftJustified(8, u' ');
}

QStringList buildDataFile(const LabelHandles &view)
{
    TVarList records;
    const QString shortName = dataFileShortName(view.FLabel.FileName());
    // The short name appears twice, each exactly 8 characters, so the digits always start at a
    // fixed column.
    const QString first = QStringLiteral("~~") + shortName + shortName + QStringLiteral("1234567890");

    // The fixed fields take 9, 4, 20, 10, 3 and 20 characters, so the variable values start at
    // column 67.
    QString second = QStringLiteral("..JPH    ")
                     + QStringLiteral("0000")
                     + QString(20, u' ')
                     + QStringLiteral("1234567001")
                     + QStringLiteral("001")
                     + QStringLiteral("591556-2BT152V65    ");
    CollectLabelVariables(records, view.FLabel);
    // These records are indexed from 0, unlike the 1-based Item lists. Only records that pass the
    // kind and prompt-mode test add text, built from the designer length, default value and input
    // format, with no separator between values.
    for (int i = 0; i < records.Count(); ++i) {
        const TVariable *record = records.Get(i);
        if (record && record->Kind() == 1 && record->PromptMode() != 2)
            second += MakeSampleValue(record->DesignerLength(), record->DefaultValue(), record->InputFormat());
    }
    second += QStringLiteral("^^0000001");
    return {first, second};
}

void WriteJobFile(const LabelHandles &view, const QString &path)
{
    // The output path is checked before the content is built, and the content is built before
    // anything is written, so a failure at either step writes nothing.
    refuseLabelAsOutput(view.labelFiles, path);
    writeFileAtomically(path, utf16LeWithBom(buildJobFile(view)));
}

void WriteXmlCommandFile(const LabelHandles &view, const QString &path)
{
    refuseLabelAsOutput(view.labelFiles, path);
    writeFileAtomically(path, utf16LeWithBom(buildXmlCommandFile(view)));
}

void WriteCsvCommandFile(const LabelHandles &view, const QString &path)
{
    refuseLabelAsOutput(view.labelFiles, path);
    writeFileAtomically(path, utf16LeWithBom(buildCsvCommandFile(view)));
}

void WriteDataFile(const LabelHandles &view, const QString &path)
{
    refuseLabelAsOutput(view.labelFiles, path);
    writeFileAtomically(path, utf16LeWithBom(buildDataFile(view)));
}

CommandFileFormat commandFileFormatFor(const QString &path)
{
    // "out.XML" gives Xml, while "out.txt" or a name with no extension falls through to Job.
    const QString extension = asciiLower(fileExtension(path));
    if (extension == QLatin1String(".xml"))
        return CommandFileFormat::Xml;
    if (extension == QLatin1String(".dat"))
        return CommandFileFormat::Data;
    if (extension == QLatin1String(".csv"))
        return CommandFileFormat::Csv;
    return CommandFileFormat::Job;
}

void WriteCommandFile(const LabelHandles &view, const QString &path)
{
    // There is no default: each enum value returns from its own case.
    switch (commandFileFormatFor(path)) {
    case CommandFileFormat::Xml:
        return WriteXmlCommandFile(view, path);
    case CommandFileFormat::Data:
        return WriteDataFile(view, path);
    case CommandFileFormat::Csv:
        return WriteCsvCommandFile(view, path);
    case CommandFileFormat::Job:
        return WriteJobFile(view, path);
    }
}

} // namespace strovex
