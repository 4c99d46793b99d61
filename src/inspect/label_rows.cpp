/*
 * Turns the label's object, variable, database and function collections into rows of display text,
 * and defines the grid columns that show those rows. Each fill walks its collection from item 1 to
 * Count() inclusive and skips null items. It calls LoadStatus::tick once for each item it reads
 * and appends to the caller's vector without clearing it. Each column pairs a header with a
 * function giving the cell text; numeric columns add a zero-padded text of the number.
 */
#include "inspect/label_rows.h"

#include "inspect/label_info.h"
#include "inspect/load_status.h"
#include "inspect/measure.h"
#include "inspect/value_tables.h"

#include <exception>

namespace strovex {
namespace {

// Empty when count is below 1; 1 picks the singular noun. For example, (3, "Object", "object",
// "objects") gives "Object information for 3 objects:".
QString countCaption(int count, const char *what, const char *one, const char *many)
{
    if (count < 1)
        return {};
    const QString noun = QString::fromLatin1(count == 1 ? one : many);
    return QStringLiteral("%1 information for %2 %3:").arg(QString::fromLatin1(what)).arg(count).arg(noun);
}

} // namespace

void FillObjectRows(const IQuillmark &label, const IObjectList &objects, std::vector<TObjectRow> &rows,
                    QStringList *fontNames, std::optional<int> knownUnitCode)
{
    // One read of the unit serves the unit text and the conversion. The unit
    // text tolerates a failing read (it stays empty); the conversion cannot do
    // without the code, so only then is it read again, and a second failure
    // ends the fill.
    int unitCode = 0;
    QString unitText;
    // A code passed in by the caller skips the read entirely.
    if (knownUnitCode) {
        unitCode = *knownUnitCode;
        unitText = UnitNameText(unitCode);
    } else {
        try {
            unitCode = label.Settings().Unit();
            unitText = UnitNameText(unitCode);
        } catch (const std::exception &) {
            unitCode = label.Settings().Unit();
        }
    }
    // Horizontal resolution converts Left and vertical resolution converts Top. Both are read
    // before the null check, so the unit and resolutions are read even for a null list.
    const int hRes = label.HorizontalResolution();
    const int vRes = label.VerticalResolution();
    // A null list adds no rows.
    if (objects.isNull())
        return;
    const int count = objects.Count();
    for (int i = 1; i <= count; ++i) {
        const IObjectItem object = objects.Item(i);
        if (object.isNull())
            continue;
        LoadStatus::tick();
        // Appends to whatever rows the caller already holds.
        TObjectRow &row = rows.emplace_back();
        row.Name = object.Name();
        row.Left = PositionText(ConvertMeasure(object.Left(), unitCode, hRes), unitText);
        row.Top = PositionText(ConvertMeasure(object.Top(), unitCode, vRes), unitText);
        row.Status = ObjectStatusText(object.Status());
        row.Locked = YesNoText(object.Locked());
        // Objects with no variable leave Variable at the row's default.
        if (const IVar variable = object.Variable(); !variable.isNull())
            row.Variable = variable.Name();
        const int kind = object.Kind();
        row.Type = ObjectKindText(kind);
        // Members are read once and serve the contents, the additional info and the font name.
        const ObjectMembers members = ReadObjectMembers(object, kind);
        row.Contents = ObjectContentsText(members);
        row.AdditionalInfo = ObjectAdditionalInfo(members);
        // Font names are gathered only when the caller asks for them. Empty names are dropped, but
        // duplicates are kept as found.
        if (fontNames) {
            if (QString font = ListedFontName(members); !font.isEmpty())
                *fontNames << font;
        }
    }
}

// skipUnnamed drops a variable with an empty name only after its tick, so it still counts toward
// progress but adds no row.
static void fillVariableList(const IVariableList &list, bool skipUnnamed, std::vector<TVariableRow> &rows)
{
    if (list.isNull())
        return;
    const int count = list.Count();
    for (int i = 1; i <= count; ++i) {
        const IVar variable = list.Item(i);
        if (variable.isNull())
            continue;
        LoadStatus::tick();
        const QString name = variable.Name();
        if (skipUnnamed && name.isEmpty())
            continue;
        TVariableRow &row = rows.emplace_back();
        row.Name = name;
        row.ID = variable.ID();
        const int kind = variable.Kind();
        row.Type = VariableKindText(kind);
        // PromptMode and PromptOrder mean something for prompt variables only.
        if (kind == 1) {
            const int promptMode = variable.PromptMode();
            // For any other prompt mode, Order keeps the value the row was created with.
            if (promptMode != 2)
                row.Order = variable.PromptOrder();
        }
        row.DefaultValue = variable.DefaultValue();
        row.Format = InputFormatText(variable.InputFormat());
        row.Length = variable.Length();
        row.IsUsed = variable.IsUsed();
    }
}

// Rows from the first list come first, with unnamed variables dropped; rows from the second list
// follow, with unnamed ones kept.
void FillVariableRows(const IVariableList &variables, const IVariableList &otherVariables,
                      std::vector<TVariableRow> &rows)
{
    fillVariableList(variables, true, rows);
    fillVariableList(otherVariables, false, rows);
}

void FillDatabaseRows(const IDatabaseList &databases, std::vector<TDatabaseRow> &rows)
{
    if (databases.isNull())
        return;
    const int count = databases.Count();
    for (int i = 1; i <= count; ++i) {
        const IDatabaseItem database = databases.Item(i);
        if (database.isNull())
            continue;
        LoadStatus::tick();
        TDatabaseRow &row = rows.emplace_back();
        row.Name = database.Name();
        row.Description = database.Description();
        row.DriverType = database.DriverType();
        row.OutputVariables = JoinVariableNames(database.OutputVariables());
        row.InputVariables = JoinVariableNames(database.InputVariables());
        row.TableName = database.TableName();
        row.OrderField = database.OrderField();
        row.SQL = database.SQL();
        row.Navigation = NavigationText(database.Navigation());
        row.ConnectionString = database.ConnectionString();
        row.IsUsed = database.IsUsed();
    }
}

// Drops the first character only for the Visual Basic script type and only when the script is
// longer than one character. For example, "xabc" becomes "abc", while a one-character script is
// returned whole.
QString TrimmedScript(const QString &script, const QString &type)
{
    if (script.size() > 1 && type == visualBasicScriptText())
        return script.mid(1);
    return script;
}

void FillFunctionRows(const IFunctionList &functions, std::vector<TFunctionRow> &rows)
{
    if (functions.isNull())
        return;
    const int count = functions.Count();
    for (int i = 1; i <= count; ++i) {
        const IFunctionItem function = functions.Item(i);
        if (function.isNull())
            continue;
        LoadStatus::tick();
        const QString name = function.Name();
        // Unnamed functions are ticked but add no row.
        if (name.isEmpty())
            continue;
        TFunctionRow &row = rows.emplace_back();
        row.Name = name;
        row.Description = function.Description();
        row.Type = FunctionKindText(function);
        try {
            // The type is computed first because it decides whether the script is trimmed.
            row.Script = TrimmedScript(function.Script(), row.Type);
        } catch (const std::exception &) {
            row.Script.clear(); // an unreadable script only leaves the viewer empty
        }
        row.OutputVariables = JoinVariableNames(function.OutputVariables());
        row.InputVariables = JoinVariableNames(function.InputVariables());
        row.IsUsed = function.IsUsed();
    }
}

QString OrderText(int order)
{
    // For example, -1 gives "N/A" and 3 gives "3".
    return order == -1 ? QStringLiteral("N/A") : QString::number(order);
}

QString PaddedNumber(int value)
{
    const qint64 wide = value; // the magnitude of INT_MIN does not fit an int
    // Magnitudes are padded to ten digits. For example, 42 gives "0000000042", -7 gives
    // "-0000000007", and INT_MIN widens to -2147483648, whose magnitude 2147483648 fits the
    // qint64.
    const QString digits = QString::number(wide < 0 ? -wide : wide).rightJustified(10, QLatin1Char('0'));
    return wide < 0 ? QLatin1Char('-') + digits : digits;
}

QString ObjectsCaption(int count)
{
    return countCaption(count, "Object", "object", "objects");
}

QString VariablesCaption(int count)
{
    return countCaption(count, "Variable", "variable", "variables");
}

QString DatabasesCaption(int count)
{
    return countCaption(count, "Database", "database", "databases");
}

QString FunctionsCaption(int count)
{
    return countCaption(count, "Function", "function", "functions");
}

std::unique_ptr<ObjectGridModel> createObjectGridModel(QObject *parent)
{
    using C = ObjectGridModel::Column;
    // The vector's order is the column order. The Order column shows N/A for -1 as its text but
    // keeps the padded number as its second function.
    std::vector<C> columns = {
        {{QStringLiteral("Name"), 50, 0}, [](const TObjectRow &r) { return r.Name; }, {}},
        {{QStringLiteral("Type"), 50, 0}, [](const TObjectRow &r) { return r.Type; }, {}},
        {{QStringLiteral("Status"), 50, 0}, [](const TObjectRow &r) { return r.Status; }, {}},
        {{QStringLiteral("Contents"), 75, 75}, [](const TObjectRow &r) { return r.Contents; }, {}},
        {{QStringLiteral("Left"), 50, 0}, [](const TObjectRow &r) { return r.Left; }, {}},
        {{QStringLiteral("Top"), 50, 0}, [](const TObjectRow &r) { return r.Top; }, {}},
        {{QStringLiteral("Variable"), 50, 0}, [](const TObjectRow &r) { return r.Variable; }, {}},
        {{QStringLiteral("Locked"), 50, 0}, [](const TObjectRow &r) { return r.Locked; }, {}},
        {{QStringLiteral("Additional Info"), 100, 100, Qt::ElideMiddle},
         [](const TObjectRow &r) { return r.AdditionalInfo; }, {}},
    };
    return std::make_unique<ObjectGridModel>(std::move(columns), parent);
}

std::unique_ptr<VariableGridModel> createVariableGridModel(QObject *parent)
{
    using C = VariableGridModel::Column;
    // Order, Length and ID carry PaddedNumber as a second function, so their text compares in the
    // same order as the numbers.
    std::vector<C> columns = {
        {{QStringLiteral("Name"), 50, 0}, [](const TVariableRow &r) { return r.Name; }, {}},
        {{QStringLiteral("Type"), 50, 0}, [](const TVariableRow &r) { return r.Type; }, {}},
        {{QStringLiteral("Order"), 50, 0}, [](const TVariableRow &r) { return OrderText(r.Order); },
         [](const TVariableRow &r) { return PaddedNumber(r.Order); }},
        {{QStringLiteral("Length"), 50, 0}, [](const TVariableRow &r) { return QString::number(r.Length); },
         [](const TVariableRow &r) { return PaddedNumber(r.Length); }},
        {{QStringLiteral("Default Value"), 50, 80}, [](const TVariableRow &r) { return r.DefaultValue; }, {}},
        {{QStringLiteral("Format"), 50, 0}, [](const TVariableRow &r) { return r.Format; }, {}},
        {{QStringLiteral("Is Used"), 50, 0}, [](const TVariableRow &r) { return YesNoText(r.IsUsed); }, {}},
        {{QStringLiteral("ID"), 0, 0}, [](const TVariableRow &r) { return QString::number(r.ID); },
         [](const TVariableRow &r) { return PaddedNumber(r.ID); }},
    };
    return std::make_unique<VariableGridModel>(std::move(columns), parent);
}

std::unique_ptr<DatabaseGridModel> createDatabaseGridModel(QObject *parent)
{
    using C = DatabaseGridModel::Column;
    std::vector<C> columns = {
        {{QStringLiteral("Name"), 50, 164}, [](const TDatabaseRow &r) { return r.Name; }, {}},
        {{QStringLiteral("Table Name"), 75, 120}, [](const TDatabaseRow &r) { return r.TableName; }, {}},
        {{QStringLiteral("Description"), 100, 120}, [](const TDatabaseRow &r) { return r.Description; }, {}},
        {{QStringLiteral("Driver Type"), 0, 120}, [](const TDatabaseRow &r) { return r.DriverType; }, {}},
        {{QStringLiteral("Navigation"), 0, 100}, [](const TDatabaseRow &r) { return r.Navigation; }, {}},
        {{QStringLiteral("Is Used"), 0, 120}, [](const TDatabaseRow &r) { return YesNoText(r.IsUsed); }, {}},
    };
    return std::make_unique<DatabaseGridModel>(std::move(columns), parent);
}

std::unique_ptr<FunctionGridModel> createFunctionGridModel(QObject *parent)
{
    using C = FunctionGridModel::Column;
    std::vector<C> columns = {
        {{QStringLiteral("Name"), 50, 100}, [](const TFunctionRow &r) { return r.Name; }, {}},
        {{QStringLiteral("Description"), 75, 150}, [](const TFunctionRow &r) { return r.Description; }, {}},
        {{QStringLiteral("Type"), 50, 90}, [](const TFunctionRow &r) { return r.Type; }, {}},
        {{QStringLiteral("Input Variables"), 0, 0}, [](const TFunctionRow &r) { return r.InputVariables; }, {}},
        {{QStringLiteral("Output Variables"), 100, 100}, [](const TFunctionRow &r) { return r.OutputVariables; }, {}},
        {{QStringLiteral("Is Used"), 50, 0}, [](const TFunctionRow &r) { return YesNoText(r.IsUsed); }, {}},
    };
    return std::make_unique<FunctionGridModel>(std::move(columns), parent);
}

} // namespace strovex
