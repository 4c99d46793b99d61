/*
 * Simulates the designer's automation server in process: an application object opens label files,
 * which are JSON documents carrying a label marker. Every call on a simulated object goes through
 * SimObject::invoke. It looks up the member by DispID and counts, logs and applies the
 * process-wide knobs. It then checks the member's allowed kinds and any fault in the label's
 * "Faults" object before the object's own call() runs. The knobs, the call log and the
 * live-object, label, call and Quit counters are process-wide and shared by all objects and
 * threads; the knobs and the log sit under one mutex. The environment picks which ProgId the
 * server table answers and sets the knobs.
 */
#include "sim/sim_designer.h"
#include "sim/sim_internal.h"

#include "automation/designer.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <thread>

namespace strovex::sim {

namespace {

// Raised in the SimObject constructor and lowered in its destructor, so it reads the objects
// currently alive.
std::atomic<long> g_liveObjects{0};
std::atomic<long> g_liveLabels{0};
// Counts every call since resetCallCount, independent of the knobs' own count.
std::atomic<std::uint64_t> g_callCount{0};
std::atomic<std::uint64_t> g_quitCount{0};

// The knobs and the count they are measured against: a sweep sets failCall to
// 1, 2, 3, ... and each setting counts from its own start.
std::mutex g_knobMutex;
Knobs g_knobs;
// Zeroed by setKnobs; it numbers the calls that failCall, stopAfter and killPoint compare with.
std::uint64_t g_knobCalls = 0;
// Owned here and replaced only by openLog, which setKnobs calls while holding g_knobMutex.
QFile *g_logFile = nullptr;

// An unset, empty or non-numeric variable yields 0, which leaves that knob off.
std::uint64_t parseKnob(const char *name)
{
    bool ok = false;
    const qulonglong value = qEnvironmentVariable(name).trimmed().toULongLong(&ok);
    return ok ? value : 0;
}

// Ends every wait in a busy loop. E.g. 3000 sleeps until 500 microseconds before the end and spins
// the rest, while 1500 spins the whole time.
void spin(std::uint32_t micros)
{
    using clock = std::chrono::steady_clock;
    const auto until = clock::now() + std::chrono::microseconds(micros);
    // Sleeping overshoots by tens of microseconds; short delays are waited out.
    if (micros >= 2000)
        std::this_thread::sleep_until(until - std::chrono::microseconds(500));
    while (clock::now() < until) {
    }
}

// Falls back to "?" for a value outside the three kinds, so the log line still forms.
const char *kindName(CallKind kind)
{
    switch (kind) {
    case CallKind::Get: return "get";
    case CallKind::Put: return "put";
    case CallKind::Method: return "method";
    }
    return "?";
}

QString argForLog(const Value &value)
{
    // Backslashes are escaped before quotes and line breaks so that the backslashes those escapes
    // add are not doubled; e.g. a"b is logged as "a\"b".
    return std::visit([](const auto &v) -> QString {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::u16string>) {
            QString text = toQString(v);
            text.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
            text.replace(QLatin1Char('\n'), QLatin1String("\\n")).replace(QLatin1Char('\r'), QLatin1String("\\r"));
            return QLatin1Char('"') + text + QLatin1Char('"');
        } else if constexpr (std::is_same_v<T, bool>) {
            return v ? QStringLiteral("true") : QStringLiteral("false");
        } else if constexpr (std::is_same_v<T, std::int32_t>) {
            return QString::number(v);
        } else if constexpr (std::is_same_v<T, double>) {
            // Fifteen significant digits show values such as 0.1 as 0.1 rather than their full
            // binary expansion.
            return QString::number(v, 'g', 15);
        } else if constexpr (std::is_same_v<T, DispatchRef>) {
            return QStringLiteral("<object>");
        } else {
            return QStringLiteral("<nothing>");
        }
    }, value);
}

// A crash at the worst moment: nothing is flushed, nothing unwinds.
[[noreturn]] void killProcess()
{
#ifdef SIGKILL
    std::raise(SIGKILL);
#endif
    // Reached where SIGKILL is not defined or raising it returns; _Exit skips exit handlers and
    // stream flushing alike.
    std::_Exit(137);
}

// Counts the call and applies the process-wide knobs. Throws when a knob says
// this call fails. Returns the call's number counted from the knobs' setting.
std::uint64_t beforeCall(const detail::Document *doc, const QString &objectPath, const detail::Member *member, int dispId, CallKind kind,
                std::span<const Value> args)
{
    // Counted before the lock and the knobs, so the total includes calls that a knob then fails or
    // kills.
    ++g_callCount;
    std::uint64_t n = 0;
    Knobs k;
    {
        std::lock_guard lock(g_knobMutex);
        // The number and a copy of the knobs are taken under the same lock, so a setKnobs on
        // another thread cannot pair a new setting with an old count.
        n = ++g_knobCalls;
        k = g_knobs;
        if (g_logFile) {
            QStringList shown;
            for (const Value &arg : args)
                shown << argForLog(arg);
            // The path is made only here: building it on every call would cost a benchmark.
            const QString path = doc ? QFileInfo(doc->filePath).fileName() + QLatin1Char(':') + objectPath : objectPath;
            const QString name = member ? QLatin1String(member->name) : QLatin1Char('#') + QString::number(dispId);
            const QString line = QString::number(n) + QLatin1Char('\t') + path + QLatin1Char('\t') + name
                + QLatin1Char('\t') + QLatin1String(kindName(kind)) + QLatin1Char('\t')
                + shown.join(QLatin1String(", ")) + QLatin1Char('\n');
            // Flushed line by line so the log holds every call up to a killProcess.
            g_logFile->write(line.toUtf8());
            g_logFile->flush();
        }
    }
    // Kill points interleave with calls: point 2n−1 kills before call n runs, and point 2n kills
    // after it returns (in afterCall). E.g. 5 kills before call 3 and 6 kills after call 3.
    if (k.killPoint && k.killPoint == 2 * n - 1)
        killProcess();
    if (k.latencyUs)
        spin(k.latencyUs);
    // E.g. stopAfter 3 lets calls 1 to 3 through and throws on every later call until setKnobs
    // restarts the count.
    if (k.stopAfter && n > k.stopAfter)
        throw AutomationError(u"The designer does not respond (simulated stop after call "
                              + toU16(QString::number(k.stopAfter)) + u").");
    // Only the call numbered exactly failCall throws; the calls after it proceed.
    if (k.failCall && n == k.failCall)
        throw AutomationError(u"Simulated failure of call " + toU16(QString::number(n)) + u".");
    return n;
}

// Not reached when the call threw, so an even kill point that falls after a failing call never
// fires.
void afterCall(std::uint64_t n)
{
    std::uint64_t killPoint = 0;
    {
        std::lock_guard lock(g_knobMutex);
        killPoint = g_knobs.killPoint;
    }
    if (killPoint && killPoint == 2 * n)
        killProcess();
}

// Any previous log is closed first. An empty name, or a file that cannot be opened, leaves no log,
// and setKnobs tries the open again on its next call.
void openLog(const QString &file)
{
    delete g_logFile;
    g_logFile = nullptr;
    if (file.isEmpty())
        return;
    auto *log = new QFile(file);
    if (log->open(QIODevice::WriteOnly | QIODevice::Append))
        g_logFile = log;
    else
        delete log;
}

} // namespace

namespace detail {

// Adds delta to the live-label count that liveLabels() reads.
void countLabel(int delta)
{
    g_liveLabels += delta;
}

[[noreturn]] void raise(const QString &text)
{
    throw AutomationError(toU16(text));
}

SimObject::SimObject(std::shared_ptr<AppState> app, std::shared_ptr<Document> doc, QString path)
    : app_(std::move(app)), doc_(std::move(doc)), path_(std::move(path))
{
    ++g_liveObjects;
}

SimObject::~SimObject()
{
    --g_liveObjects;
}

QString SimObject::memberPath(const char *name) const
{
    // E.g. path "App" and name "Quit" give "App.Quit"; an object with an empty path gives the name
    // alone.
    return path_.isEmpty() ? QLatin1String(name) : path_ + QLatin1Char('.') + QLatin1String(name);
}

// Builds the key looked up in the label's "Faults" object. A put is "Path.Name=" whatever value is
// put. A method with arguments is "Path.Name(a,b)", each argument in argForPath's form. A get or
// an argument-less method is "Path.Name".
QString SimObject::faultPath(const Member &member, CallKind kind, std::span<const Value> args) const
{
    QString path = memberPath(member.name);
    if (kind == CallKind::Put)
        return path + QLatin1Char('=');
    if (kind == CallKind::Method && !args.empty()) {
        QStringList shown;
        for (const Value &arg : args)
            shown << argForPath(arg);
        path += QLatin1Char('(') + shown.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    return path;
}

Value SimObject::invoke(int dispId, CallKind kind, std::span<const Value> args)
{
    const Member *found = nullptr;
    // A DispID the object does not list leaves found null; the call is still counted and logged as
    // #id before invokeMember rejects it.
    for (const Member &m : members()) {
        if (m.id == dispId) {
            found = &m;
            break;
        }
    }
    const std::uint64_t n = beforeCall(doc_.get(), path_, found, dispId, kind, args);
    Value result = invokeMember(found, dispId, kind, args);
    afterCall(n);
    return result;
}

Value SimObject::invokeMember(const Member *found, int dispId, CallKind kind, std::span<const Value> args)
{

    // Raised after beforeCall, so an unknown DispID still uses up a call number.
    if (!found)
        raise(QStringLiteral("Unknown name: %1 has no member with DispID %2.").arg(path_.isEmpty() ? QStringLiteral("The label") : path_).arg(dispId));
    // kinds is a bit set indexed by the CallKind value; e.g. a member declared kMethod refuses get
    // and put.
    if (!(found->kinds & (1u << int(kind))))
        raise(QStringLiteral("Member %1 cannot be called as a %2.").arg(memberPath(found->name), QLatin1String(kindName(kind))));

    if (doc_) {
        // Faults are read from the label's JSON on every call, so edits to root take effect at
        // once. The application has no document and skips this.
        const QJsonObject faults = doc_->root.value(QLatin1String("Faults")).toObject();
        if (!faults.isEmpty()) {
            QString key = faultPath(*found, kind, args);
            QJsonValue fault = faults.value(key);
            // A method fault may name the member alone, whatever its arguments.
            if (fault.isUndefined() && kind == CallKind::Method && key.endsWith(QLatin1Char(')')))
                fault = faults.value(key.left(key.indexOf(QLatin1Char('('))));
            // A matching fault acts in this order: error text and detail are set, then Raise
            // throws, then Nothing or Return answers. A fault with no Raise, no true Nothing and
            // no Return still runs the member's own call below.
            if (fault.isObject()) {
                const QJsonObject f = fault.toObject();
                if (f.contains(QLatin1String("ErrorText")) || f.contains(QLatin1String("ErrorDetail")))
                    app_->setError(jsonText(f.value(QLatin1String("ErrorText"))), jsonText(f.value(QLatin1String("ErrorDetail"))));
                if (f.contains(QLatin1String("Raise"))) {
                    QString text = jsonText(f.value(QLatin1String("Raise")));
                    // An empty or non-text Raise gets a generic message naming the key.
                    if (text.isEmpty())
                        text = QStringLiteral("Simulated failure of %1.").arg(key);
                    raise(text);
                }
                if (jsonBool(f.value(QLatin1String("Nothing"))))
                    return std::monostate{};
                if (f.contains(QLatin1String("Return")))
                    return jsonToValue(f.value(QLatin1String("Return")));
            }
        }
    }
    return call(*found, kind, args);
}

void requireArgs(std::span<const Value> args, std::size_t count, const char *member)
{
    // Only too few arguments are refused; extra ones are ignored.
    if (args.size() < count)
        raise(QStringLiteral("Wrong number of arguments for %1: %2 expected, %3 given.")
                  .arg(QLatin1String(member)).arg(count).arg(args.size()));
}

QString argText(std::span<const Value> args, std::size_t index, const char *member)
{
    requireArgs(args, index + 1, member);
    const Value &v = args[index];
    if (const auto *text = std::get_if<std::u16string>(&v))
        return toQString(*text);
    // Numbers are accepted and turned into text; a bool, an object or nothing is a mismatch.
    if (std::holds_alternative<std::int32_t>(v) || std::holds_alternative<double>(v))
        return valueToText(v);
    raise(QStringLiteral("Type mismatch: argument %1 of %2 must be a text.").arg(index + 1).arg(QLatin1String(member)));
}

std::int32_t argInt(std::span<const Value> args, std::size_t index, const char *member)
{
    requireArgs(args, index + 1, member);
    const Value &v = args[index];
    if (std::holds_alternative<std::monostate>(v) || std::holds_alternative<DispatchRef>(v))
        raise(QStringLiteral("Type mismatch: argument %1 of %2 must be a number.").arg(index + 1).arg(QLatin1String(member)));
    if (const auto *d = std::get_if<double>(&v)) {
        // NaN fails both comparisons and is refused as well. E.g. 3.0 gives 3, while 2.5 and 3e10
        // are refused.
        if (!(*d >= -2147483648.0 && *d <= 2147483647.0) || std::trunc(*d) != *d)
            raise(QStringLiteral("Type mismatch: argument %1 of %2 must be a whole number.").arg(index + 1).arg(QLatin1String(member)));
        return std::int32_t(*d);
    }
    // Any other value goes through valueToInt, and its failure is reported with this argument's
    // position.
    try {
        return valueToInt(v);
    } catch (const AutomationError &) {
        raise(QStringLiteral("Type mismatch: argument %1 of %2 must be a number.").arg(index + 1).arg(QLatin1String(member)));
    }
}

QString argForPath(const Value &value)
{
    // Bools spell true or false in fault keys; objects and nothing leave an empty slot, e.g. (,1).
    if (const auto *b = std::get_if<bool>(&value))
        return *b ? QStringLiteral("true") : QStringLiteral("false");
    if (std::holds_alternative<DispatchRef>(value) || std::holds_alternative<std::monostate>(value))
        return QString();
    return valueToText(value);
}

Value textValue(const QString &text)
{
    return Value(toU16(text));
}

QString jsonText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double d = value.toDouble();
        // Whole numbers below 9e15 print with no exponent or fraction; e.g. 3.0 gives "3", while
        // 1e20 gives "1e+20".
        if (std::trunc(d) == d && std::fabs(d) < 9.0e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    case QJsonValue::Bool:
        // Bools become "-1" and "0"; jsonInt and jsonBool read these back as -1/true and 0/false.
        return value.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
    case QJsonValue::Array: {
        // A list given as an array reads as comma text, the designer's own form.
        QStringList items;
        for (const QJsonValue &item : value.toArray()) {
            QString text = jsonText(item);
            // Items that are empty or hold a space, comma or quote are wrapped in quotes with
            // inner quotes doubled. E.g. ["a b","c"] gives the first item in quotes, then ,c.
            if (text.isEmpty() || text.contains(QLatin1Char(' ')) || text.contains(QLatin1Char(','))
                || text.contains(QLatin1Char('"'))) {
                text.replace(QLatin1Char('"'), QLatin1String("\"\""));
                text = QLatin1Char('"') + text + QLatin1Char('"');
            }
            items << text;
        }
        return items.join(QLatin1Char(','));
    }
    default:
        // Null, objects and undefined values read as empty text.
        return QString();
    }
}

std::int32_t jsonInt(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Double: {
        const double d = value.toDouble();
        // Out-of-range values and NaN give 0. In range, the fraction is cut toward zero, e.g. -2.7
        // gives -2.
        if (!(d >= -2147483648.0 && d <= 2147483647.0))
            return 0;
        return std::int32_t(d);
    }
    case QJsonValue::Bool:
        return value.toBool() ? -1 : 0;
    case QJsonValue::String:
        // Text that is not a whole number gives 0.
        return value.toString().trimmed().toInt();
    default:
        return 0;
    }
}

bool jsonBool(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double:
        return value.toDouble() != 0.0;
    case QJsonValue::String: {
        const QString text = value.toString().trimmed();
        // Only "true" in any letter case, or a nonzero whole number, counts as true; "yes" reads
        // as false.
        return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text.toInt() != 0;
    }
    default:
        return false;
    }
}

Value jsonToValue(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return textValue(value.toString());
    case QJsonValue::Bool:
        return Value(value.toBool());
    case QJsonValue::Double: {
        const double d = value.toDouble();
        // A whole number that fits int32 becomes an integer Value, e.g. 7.0 gives 7; 7.5 and 5e9
        // stay doubles.
        if (std::trunc(d) == d && d >= -2147483648.0 && d <= 2147483647.0)
            return Value(std::int32_t(d));
        return Value(d);
    }
    case QJsonValue::Array:
        // Arrays arrive as the designer's comma text; null and objects answer nothing.
        return textValue(jsonText(value));
    default:
        return std::monostate{};
    }
}

namespace {

// Each entry pairs a DispID with its name and the one kind it may be called as.
constexpr Member kAppMembers[] = {
    {dispid::App::Quit, "Quit", kMethod},
    {dispid::App::ErrorText, "ErrorText", kGet},
    {dispid::App::ErrorDetail, "ErrorDetail", kGet},
    {dispid::App::OpenLabel, "OpenLabel", kMethod},
    {dispid::App::Initialize, "Initialize", kMethod},
    {dispid::App::AutomationFlag, "AutomationFlag", kPut},
};

const QString kCannotOpen = QStringLiteral("Cannot open label file");

class SimApplication final : public SimObject {
public:
    // The application owns a fresh AppState, has no document and is logged under the path "App".
    SimApplication() : SimObject(std::make_shared<AppState>(), nullptr, QStringLiteral("App")) {}

protected:
    std::span<const Member> members() const override { return kAppMembers; }

    Value call(const Member &member, CallKind, std::span<const Value> args) override
    {
        switch (member.id) {
        case dispid::App::Quit:
            // Quit only counts; the object stays usable afterwards.
            ++g_quitCount;
            return std::monostate{};
        case dispid::App::ErrorText:
            return textValue(app_->errorText);
        case dispid::App::ErrorDetail:
            return textValue(app_->errorDetail);
        case dispid::App::OpenLabel:
            return open(argText(args, 0, "OpenLabel"));
        case dispid::App::Initialize:
            return std::monostate{};
        case dispid::App::AutomationFlag:
            requireArgs(args, 1, "AutomationFlag");
            // Needs one argument; valueToBool decides whether it is true.
            app_->automationFlag = valueToBool(args[0]);
            return std::monostate{};
        }
        return std::monostate{};
    }

private:
    // Records the failure as error text and detail and answers nothing; OpenLabel reports its
    // refusals this way instead of throwing.
    Value refuse(const QString &detail)
    {
        app_->setError(kCannotOpen, detail);
        return std::monostate{};
    }

    Value open(const QString &path)
    {
        // Cleared first, so ErrorText is empty after an open that succeeds.
        app_->clearError();
        if (path.trimmed().isEmpty())
            return refuse(QStringLiteral("No file name was given."));
        const QFileInfo info(path);
        // The designer names its files as the system does (backslashes on Windows).
        const QString absolute = QDir::toNativeSeparators(info.absoluteFilePath());
        if (!info.exists())
            return refuse(QStringLiteral("The file \"%1\" does not exist.").arg(absolute));
        if (info.isDir())
            return refuse(QStringLiteral("\"%1\" is a folder, not a label file.").arg(absolute));
        // An InUse outcome gets its own error, naming the holder when readLabelFile reports one;
        // any other failure passes on the reader's reason.
        LabelFileRead read = readLabelFile(absolute, app_->heldFiles);
        if (read.outcome == LabelFileRead::InUse) {
            const QString by = read.holder.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(read.holder);
            app_->setError(QStringLiteral("The file is in use by another process."),
                           QStringLiteral("The file \"%1\" is open in another designer%2.").arg(absolute, by));
            return std::monostate{};
        }
        if (read.outcome != LabelFileRead::Read)
            return refuse(read.reason);
        const QByteArray bytes = std::move(read.bytes);
        // Qt's parser ends the process when memory runs out inside it (its
        // allocations fail where nothing can catch them): ask for the few times
        // the file's size that a parse takes first, and fail as an allocation
        // does when that cannot be had. Untouched, the probe costs no memory.
        if (!std::unique_ptr<char[]>(new (std::nothrow) char[std::size_t(bytes.size()) * 3 + 1]))
            throw std::bad_alloc();
        QJsonParseError error;
        const QJsonDocument json = QJsonDocument::fromJson(bytes, &error);
        // The refusal cites Qt's parse message and the byte offset where parsing stopped.
        if (error.error != QJsonParseError::NoError)
            return refuse(QStringLiteral("The file \"%1\" is damaged or not a label: %2 at offset %3.")
                              .arg(absolute, error.errorString())
                              .arg(error.offset));
        const QJsonValue marker = json.object().value(QLatin1String("SimulatedLabel"));
        // The marker must be the number 1, so a marker given as text "1" is refused. json.object()
        // of a non-object is empty, which makes the lookup above harmless.
        if (!json.isObject() || !marker.isDouble() || marker.toDouble() != 1.0)
            return refuse(QStringLiteral("The file \"%1\" is not a label: its label marker is missing.").arg(absolute));

        auto doc = std::make_shared<Document>();
        doc->app = app_;
        doc->filePath = absolute;
        doc->root = json.object();
        doc->held = std::move(read.held);

        // Looked up under the bare key "OpenLabel" rather than through faultPath, and only once
        // the file has parsed, so a label can make its own opening fail.
        const QJsonValue fault = doc->root.value(QLatin1String("Faults")).toObject().value(QLatin1String("OpenLabel"));
        if (fault.isObject()) {
            const QJsonObject f = fault.toObject();
            if (f.contains(QLatin1String("ErrorText")) || f.contains(QLatin1String("ErrorDetail")))
                app_->setError(jsonText(f.value(QLatin1String("ErrorText"))), jsonText(f.value(QLatin1String("ErrorDetail"))));
            if (f.contains(QLatin1String("Raise"))) {
                const QString text = jsonText(f.value(QLatin1String("Raise")));
                raise(text.isEmpty() ? QStringLiteral("Simulated failure of OpenLabel.") : text);
            }
            if (jsonBool(f.value(QLatin1String("Nothing"))))
                return std::monostate{};
            if (f.contains(QLatin1String("Return")))
                return jsonToValue(f.value(QLatin1String("Return")));
        }
        // The document shares app_, so a fault in the label's calls can set the application's
        // error text.
        return makeLabel(app_, std::move(doc));
    }
};

} // namespace

DispatchRef makeApplication()
{
    return std::make_shared<SimApplication>();
}

} // namespace detail

DispatchRef createApplication()
{
    return detail::makeApplication();
}

QString designerChoiceError()
{
    const QString which = qEnvironmentVariable("STROVEX_DESIGNER").trimmed();
    // Only these three values are understood; anything else is reported rather than treated as one
    // of them.
    if (which.isEmpty() || which == QLatin1String("5") || which == QLatin1String("none"))
        return {};
    return QStringLiteral("STROVEX_DESIGNER=\"%1\" is not understood. Leave it unset or empty for the simulated "
                          "version 6 designer, set it to 5 for version 5, or to none for no designer.")
        .arg(which);
}

void registerFromEnvironment(InProcessServerTable &table)
{
    // A mistyped value must not quietly mean "no designer".
    if (const QString error = designerChoiceError(); !error.isEmpty())
        throw DesignerChoiceError(error.toStdString());
    // Both ProgIds are removed first, so a repeated call leaves only the current choice
    // registered; "none" leaves neither.
    table.unregisterServer(kProgIdVersion6);
    table.unregisterServer(kProgIdVersion5);
    const QString which = qEnvironmentVariable("STROVEX_DESIGNER").trimmed();
    if (which.isEmpty())
        table.registerServer(kProgIdVersion6, &createApplication);
    else if (which == QLatin1String("5"))
        table.registerServer(kProgIdVersion5, &createApplication);
    // Knobs load only once the designer choice has been accepted.
    loadKnobsFromEnvironment();
}

ProgIdResolver &environmentResolver()
{
    // The lambda runs once per process. If it throws, the static stays uninitialised and the next
    // call tries again.
    static const bool registered = [] {
        registerFromEnvironment(InProcessServerTable::instance());
        return true;
    }();
    (void)registered;
    return InProcessServerTable::instance();
}

void setKnobs(const Knobs &k)
{
    std::lock_guard lock(g_knobMutex);
    // Reopens the log when its name changes or an earlier open failed; an unchanged log that is
    // open keeps its handle.
    if (k.logFile != g_knobs.logFile || (!k.logFile.isEmpty() && !g_logFile))
        openLog(k.logFile);
    g_knobs = k;
    // Each new setting counts calls from 1 again.
    g_knobCalls = 0;
}

Knobs knobs()
{
    std::lock_guard lock(g_knobMutex);
    return g_knobs;
}

void loadKnobsFromEnvironment()
{
    Knobs k;
    k.failCall = parseKnob("STROVEX_SIM_FAIL_CALL");
    k.stopAfter = parseKnob("STROVEX_SIM_STOP_AFTER");
    // Clamped to the 32-bit field, so a huge value waits about 71 minutes instead of wrapping to a
    // short delay.
    k.latencyUs = std::uint32_t(std::min<std::uint64_t>(parseKnob("STROVEX_SIM_LATENCY_US"), std::numeric_limits<std::uint32_t>::max()));
    k.logFile = qEnvironmentVariable("STROVEX_SIM_LOG");
    k.killPoint = parseKnob("STROVEX_SIM_KILL_POINT");
    setKnobs(k);
}

std::uint64_t callCount()
{
    return g_callCount;
}

void resetCallCount()
{
    // Resets only the total; the knobs' own count keeps running.
    g_callCount = 0;
}

long liveObjects()
{
    return g_liveObjects;
}

long liveLabels()
{
    return g_liveLabels;
}

std::uint64_t quitCount()
{
    return g_quitCount;
}

} // namespace strovex::sim
