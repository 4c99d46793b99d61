/*
 * Fills LabelInfoTexts from an opened label and turns those texts into captioned fields. The
 * optional settings go through `tolerant`, which turns any std::exception into an empty text. The
 * core reads throw straight out of ReadLabelInfo, leaving the fields filled so far. The settings
 * object and the printer name are read once and serve several fields. LabelInfoFields,
 * LabelInfoFieldName and LabelInfoFieldValue produce the (name, value) pairs the label comparison
 * uses.
 */
#include "inspect/label_info.h"

#include "inspect/comma_text.h"
#include "inspect/measure.h"
#include "platform/printers.h"
#include "platform/services.h"

#include <exception>

namespace strovex {
namespace {

template<class Read>
QString tolerant(Read read)
{
    // Only exceptions derived from std::exception are caught. Any other exception still reaches
    // the caller.
    try {
        return read();
    } catch (const std::exception &) {
        return {};
    }
}

} // namespace

QString GetPrinterDriverName(const QString &printerName) noexcept
{
    // An empty name returns at once, without asking the spooler.
    if (printerName.isEmpty())
        return {};
    return printers().driverName(printerName);
}

QString ReadPrintSpeed(const IQuillmark &label)
{
    return tolerant([&] { return label.GetPrinterSetting(QStringLiteral("PRINTSPEED")); });
}

QString ReadSpeedUnit(const IQuillmark &label, const QString &printerName)
{
    return tolerant([&] { return label.GetSpeedUnit(printerName); });
}

QString ReadColumnOffset(const ILabelSettings &settings)
{
    return tolerant([&] { return settings.ColumnOffset(); });
}

QString ReadRowOffset(const ILabelSettings &settings)
{
    return tolerant([&] { return settings.RowOffset(); });
}

QString ReadFormName(const IQuillmark &label)
{
    return tolerant([&] { return label.FormName(); });
}

bool DarknessNotAvailable(const QString &darknessValues)
{
    // Split and joined again, so only one quoted item survives as "Not Available" in quotes.
    return joinCommaText(splitCommaText(darknessValues)) == QStringLiteral("\"Not Available\"");
}

QString ReadDarkness(const IQuillmark &label, const QString &printerName)
{
    // The darkness values are read outside `tolerant`, so their failure propagates. Only the
    // darkness setting read is tolerant.
    if (DarknessNotAvailable(label.GetDarknessValues(printerName)))
        return QStringLiteral("N/A");
    return tolerant([&] { return label.GetPrinterSetting(QStringLiteral("PRINTDARKNESS")); });
}

void ReadLabelInfo(const IQuillmark &label, LabelInfoTexts &texts, const PrinterDriverLookup &driverOf)
{
    // The settings object and the printer name are read once and shared by
    // the fields that show them.
    texts.Name = label.FileName();
    const ILabelSettings settings = label.Settings();
    texts.Title = settings.Title();
    const QString printerName = label.PrinterName();
    texts.Printer = printerName;
    // A lookup the caller gives takes the place of the spooler query.
    texts.Driver = driverOf ? driverOf(printerName) : GetPrinterDriverName(printerName);
    texts.PrinterPort = label.PrinterPort();
    texts.Version = QString::number(label.Version());
    texts.Speed = ReadPrintSpeed(label);
    texts.SpeedUnit = ReadSpeedUnit(label, printerName);
    texts.Darkness = ReadDarkness(label, printerName);
    texts.Width = settings.Width();
    texts.Length = settings.Length();
    texts.ColumnOffset = ReadColumnOffset(settings);
    texts.RowOffset = ReadRowOffset(settings);
    texts.FormName = ReadFormName(label);
    // Guarded on its own: if the unit read fails, UnitCode stays unset while the later reads still
    // go ahead.
    try {
        texts.UnitCode = settings.Unit();
    } catch (const std::exception &) {
        // the unit captions stay empty
    }
    texts.OriginalPrinter = label.OriginalPrinter();
    // The unit caption is set only when the code was read. Otherwise length, width and both
    // offsets show without a unit.
    if (texts.UnitCode)
        texts.Unit = UnitNameText(*texts.UnitCode);
}

std::vector<LabelInfoField> LabelInfoFields(const LabelInfoTexts &t)
{
    // ReadLabelInfo never sets Author, so it compares equal unless the caller filled it.
    return {
        {QStringLiteral("&Name:"), t.Name, {}},
        {QStringLiteral("&Title:"), t.Title, {}},
        {QStringLiteral("&Author:"), t.Author, {}},
        {QStringLiteral("&Version:"), t.Version, {}},
        {QStringLiteral("&Printer:"), t.Printer, {}},
        {QStringLiteral("&Driver:"), t.Driver, {}},
        {QStringLiteral("P&ort:"), t.PrinterPort, {}},
        {QStringLiteral("&Original printer:"), t.OriginalPrinter, {}},
        {QStringLiteral("&Form:"), t.FormName, {}},
        {QStringLiteral("&Length:"), t.Length, t.Unit},
        {QStringLiteral("&Width:"), t.Width, t.Unit},
        {QStringLiteral("&Speed:"), t.Speed, t.SpeedUnit},
        {QStringLiteral("&Darkness:"), t.Darkness, {}},
        {QStringLiteral("&Column offset:"), t.ColumnOffset, t.Unit},
        {QStringLiteral("&Row offset:"), t.RowOffset, t.Unit},
    };
}

QString LabelInfoFieldName(const LabelInfoField &field)
{
    // Example: "&Original printer:" becomes "Original printer", and "P&ort:" becomes "Port".
    QString text = field.caption;
    text.remove(u'&');
    if (text.endsWith(u':'))
        text.chop(1);
    return text;
}

QString LabelInfoFieldValue(const LabelInfoField &field)
{
    // An empty unit gives the text alone, and an empty text gives the unit alone. Otherwise the
    // text and unit are joined with one space.
    if (field.unit.isEmpty())
        return field.text;
    if (field.text.isEmpty())
        return field.unit;
    return field.text + QLatin1Char(' ') + field.unit;
}

} // namespace strovex
