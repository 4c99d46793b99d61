/*
 * Defines the health rules run over indexed labels and the view of the machine they check against.
 * Each rule is a lambda that adds findings through Out with the rule and severity left empty.
 * checkLabels runs each rule that is not ignored over each label and stamps the findings it just
 * added with that rule's id and severity. The rules are built once, and their order fixes the
 * order of findings within a label. nativeMachineView gathers the installed printers and fonts, a
 * file-exists test and whether the system uses backslash separators.
 */
#include "collection/health_check.h"

#include "platform/installed_fonts.h"
#include "platform/printers.h"
#include "platform/services.h"

#include <QDir>
#include <QFileInfo>

#include <map>

namespace strovex {
namespace {

// What a rule reports for a label, with its id and severity filled in by checkLabels.
struct Out {
    // A reference to the caller's vector, so an Out must not outlive it.
    std::vector<Finding> &findings;
    const IndexedLabel &label;
    void add(const QString &item, const QString &message) { findings.push_back({{}, {}, label.path, item, message}); }
};

// Only a Read label counts; for Refused and Failed labels, cannot-open reports the error and the
// printer, font and file rules stay silent.
bool readable(const IndexedLabel &label)
{
    return label.state == LabelState::Read;
}

// Case-insensitive, so a font stored as "ARIAL" matches an installed "Arial".
bool containsFolded(const QStringList &list, const QString &name)
{
    return list.contains(name, Qt::CaseInsensitive);
}

// A file as the designer names it, relative ones from the label's folder. On a
// system that cannot resolve a Windows path, the answer is "not checked".
enum class FileCheck { Exists, Missing, NotChecked };
// NotChecked only when the name looks like a Windows path and this machine cannot resolve one. A
// relative name is joined to the label's folder, so logo.png in /srv/labels/a.lbl is looked up as
// /srv/labels/logo.png.
FileCheck checkFile(const IndexedLabel &label, const MachineView &machine, const QString &file)
{
    if (isWindowsPath(file) && !machine.windowsPaths)
        return FileCheck::NotChecked;
    const QString path = QDir::isAbsolutePath(file) ? file : QFileInfo(label.path).dir().filePath(file);
    return machine.fileExists(path) ? FileCheck::Exists : FileCheck::Missing;
}

// With pictures set, walks Graphics objects that have Contents; otherwise walks the label's
// dependent files. Only files whose check equals wanted are reported, so one walk serves both the
// missing rule and the not-checked rule.
void checkFiles(const IndexedLabel &label, const MachineView &machine, std::vector<Finding> &out, bool pictures,
                FileCheck wanted)
{
    if (!readable(label))
        return;
    Out o{out, label};
    const auto report = [&](const QString &item, const QString &file, const QString &what) {
        if (checkFile(label, machine, file) != wanted)
            return;
        if (wanted == FileCheck::Missing)
            o.add(item, QStringLiteral("%1 \"%2\" does not exist.").arg(what, file));
        else
            o.add(item, QStringLiteral("%1 \"%2\" is a Windows path: not checked.").arg(what, file));
    };
    if (pictures) {
        for (const TObjectRow &object : label.contents.objects) {
            if (object.Type == u"Graphics" && !object.Contents.isEmpty())
                report(object.Name, object.Contents, QStringLiteral("Picture file"));
        }
    } else {
        for (const QString &file : label.contents.files)
            report({}, file, QStringLiteral("Dependent file"));
    }
}

// Each entry is an id, a severity, a description and the check itself; the aliases shorten the
// lambda signatures.
std::vector<HealthRule> makeRules()
{
    using L = const IndexedLabel &;
    using M = const MachineView &;
    using F = std::vector<Finding> &;
    return {
        {QStringLiteral("cannot-open"), Severity::Error, QStringLiteral("the label cannot be opened or read"),
         [](L label, M, F out) {
             if (readable(label))
                 return;
             // CR LF in the error text becomes a space to keep the finding on one line.
             QString text = label.error;
             text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
             Out{out, label}.add({}, text);
         }},
        {QStringLiteral("picture-missing"), Severity::Error,
         QStringLiteral("a graphic's picture file does not exist"),
         [](L label, M machine, F out) { checkFiles(label, machine, out, true, FileCheck::Missing); }},
        {QStringLiteral("dependent-file-missing"), Severity::Error, QStringLiteral("a dependent file does not exist"),
         [](L label, M machine, F out) { checkFiles(label, machine, out, false, FileCheck::Missing); }},
        {QStringLiteral("default-too-long"), Severity::Error,
         QStringLiteral("a prompted variable's default value is longer than its length (the printed value is cut)"),
         [](L label, M, F out) {
             for (const TVariableRow &v : label.contents.variables) {
                 // Variables with Order -1 are skipped as not prompted. A 12-character default
                 // with length 10 gives "The default value has 12 characters; the length is 10.".
                 if (v.Order != -1 && v.DefaultValue.size() > v.Length)
                     Out{out, label}.add(v.Name, QStringLiteral("The default value has %1 characters; the length is %2.")
                                                     .arg(v.DefaultValue.size())
                                                     .arg(v.Length));
             }
         }},
        {QStringLiteral("path-not-checked"), Severity::Note,
         QStringLiteral("a picture or dependent file has a Windows path, which cannot be checked on this system"),
         [](L label, M machine, F out) {
             // Two walks, pictures first, so a label's picture notes come before its
             // dependent-file notes.
             checkFiles(label, machine, out, true, FileCheck::NotChecked);
             checkFiles(label, machine, out, false, FileCheck::NotChecked);
         }},
        {QStringLiteral("printer-not-installed"), Severity::Warning,
         QStringLiteral("the label's printer is not installed on this machine"),
         [](L label, M machine, F out) {
             const QString &printer = label.contents.info.Printer;
             // A null printer list means this machine's printers are unknown, and the rule reports
             // nothing; a label without a printer is skipped too.
             if (readable(label) && machine.printers && !printer.isEmpty() && !containsFolded(*machine.printers, printer))
                 Out{out, label}.add({}, QStringLiteral("The printer \"%1\" is not installed here.").arg(printer));
         }},
        {QStringLiteral("font-not-installed"), Severity::Warning,
         QStringLiteral("a font the label uses is not installed on this machine"),
         [](L label, M machine, F out) {
             if (!readable(label) || !machine.fonts)
                 return;
             for (const QString &font : label.contents.fonts) {
                 if (!containsFolded(*machine.fonts, font))
                     Out{out, label}.add({}, QStringLiteral("The font \"%1\" is not installed here.").arg(font));
             }
         }},
        {QStringLiteral("printer-differs"), Severity::Warning,
         QStringLiteral("the label's printer differs from its original printer"),
         [](L label, M, F out) {
             const LabelInfoTexts &info = label.contents.info;
             // Applies only when an original printer is recorded; the names are compared
             // case-sensitively.
             if (readable(label) && !info.OriginalPrinter.isEmpty() && info.Printer != info.OriginalPrinter)
                 Out{out, label}.add({}, QStringLiteral("The printer \"%1\" differs from the original printer \"%2\".")
                                             .arg(info.Printer, info.OriginalPrinter));
         }},
        {QStringLiteral("prompt-order-twice"), Severity::Warning,
         QStringLiteral("two prompted variables have the same prompt order"),
         [](L label, M, F out) {
             // The map orders findings by ascending prompt order. If A and B both have order 3,
             // the item is "A, B" and the message is "2 prompted variables share the prompt order
             // 3.".
             std::map<int, QStringList> byOrder;
             for (const TVariableRow &v : label.contents.variables) {
                 if (v.Order != -1)
                     byOrder[v.Order] << v.Name;
             }
             for (const auto &[order, names] : byOrder) {
                 if (names.size() > 1)
                     Out{out, label}.add(names.join(QStringLiteral(", ")),
                                         QStringLiteral("%1 prompted variables share the prompt order %2.")
                                             .arg(names.size())
                                             .arg(order));
             }
         }},
        {QStringLiteral("variable-unused"), Severity::Note, QStringLiteral("a variable the label does not use"),
         [](L label, M, F out) {
             // This rule and the rules below do not test readable, so they act on whatever
             // contents a label holds.
             for (const TVariableRow &v : label.contents.variables) {
                 if (!v.IsUsed)
                     Out{out, label}.add(v.Name, QStringLiteral("The variable is not used."));
             }
         }},
        {QStringLiteral("database-unused"), Severity::Note, QStringLiteral("a database the label does not use"),
         [](L label, M, F out) {
             for (const TDatabaseRow &d : label.contents.databases) {
                 if (!d.IsUsed)
                     Out{out, label}.add(d.Name, QStringLiteral("The database is not used."));
             }
         }},
        {QStringLiteral("function-unused"), Severity::Note, QStringLiteral("a function the label does not use"),
         [](L label, M, F out) {
             for (const TFunctionRow &f : label.contents.functions) {
                 if (!f.IsUsed)
                     Out{out, label}.add(f.Name, QStringLiteral("The function is not used."));
             }
         }},
        {QStringLiteral("script-empty"), Severity::Note, QStringLiteral("a script function with an empty script"),
         [](L label, M, F out) {
             for (const TFunctionRow &f : label.contents.functions) {
                 // The type must match exactly, and a script of only whitespace counts as empty.
                 if (f.Type == u"Visual Basic Script" && f.Script.trimmed().isEmpty())
                     Out{out, label}.add(f.Name, QStringLiteral("The script is empty."));
             }
         }},
    };
}

} // namespace

QString severityName(Severity severity)
{
    switch (severity) {
    case Severity::Error: return QStringLiteral("error");
    case Severity::Warning: return QStringLiteral("warning");
    case Severity::Note: return QStringLiteral("note");
    }
    // Reached only for a value outside the three named severities.
    return {};
}

bool isWindowsPath(const QString &path)
{
    // A drive prefix needs an ASCII letter followed by a colon, so "C:/x" counts as a Windows path
    // and "/srv/a" does not; any backslash also counts.
    const bool drive = path.size() >= 2 && path[1] == u':' && path[0].isLetter() && path[0].unicode() < 128;
    return drive || path.startsWith(QStringLiteral("\\\\")) || path.contains(u'\\');
}

MachineView nativeMachineView()
{
    MachineView machine;
    // Installed printers, font families, a file test on the real file system, and Windows-path
    // support only where the native separator is a backslash.
    machine.printers = printers().installed();
    machine.fonts = installedFontFamilies();
    machine.fileExists = [](const QString &path) { return QFileInfo::exists(path); };
    machine.windowsPaths = QDir::separator() == u'\\';
    return machine;
}

const std::vector<HealthRule> &healthRules()
{
    // The function-local static is built once, on first use, and the same vector is returned after
    // that.
    static const std::vector<HealthRule> rules = makeRules();
    return rules;
}

std::vector<Finding> checkLabels(const std::vector<IndexedLabel> &labels, const MachineView &machine,
                                 const QStringList &ignored)
{
    std::vector<Finding> findings;
    for (const IndexedLabel &label : labels) {
        for (const HealthRule &rule : healthRules()) {
            // Ignored ids match case-sensitively.
            if (ignored.contains(rule.id))
                continue;
            // first marks where this rule's findings begin, so only those get stamped with its id
            // and severity.
            const std::size_t first = findings.size();
            rule.check(label, machine, findings);
            for (std::size_t i = first; i < findings.size(); ++i) {
                findings[i].rule = rule.id;
                findings[i].severity = rule.severity;
            }
        }
    }
    return findings;
}

} // namespace strovex
