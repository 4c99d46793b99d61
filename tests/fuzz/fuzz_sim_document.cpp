// The simulated designer's document loader and every member over what it
// loaded: a bad document is "Cannot open label file", never a crash; a label
// that opens can be walked, written out by every generator, previewed and
// saved, with the designer refusing only through AutomationError.
#include "dot_grammar.h"
#include "fuzz_check.h"
#include "output/command_files.h"
#include "output/graphs.h"
#include "output/text_encodings.h"
#include "platform/files.h"
#include "sim/sim_designer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QXmlStreamReader>

#include <unistd.h>

using namespace strovex;
using namespace strovex::fuzz;

namespace {

// A folder of this process, removed when it exits normally (a crash leaves it as evidence).
struct WorkFolder {
    // The process id in the folder name keeps fuzzing processes running side by side from sharing
    // the document, the preview or the picture.
    QString path = QDir::tempPath() + QStringLiteral("/strovex-fuzz-doc-") + QString::number(getpid());
    WorkFolder()
    {
        // mkpath creates the work folder itself together with its pictures subfolder; the document
        // and the preview go in the parent.
        QDir().mkpath(path + QStringLiteral("/pictures"));
        // A picture a document may name, so SetFileName and the preview find one.
        QFile picture(path + QStringLiteral("/pictures/logo.bmp"));
        // The file holds only the two bytes of a bitmap signature, which is enough for the picture
        // to exist. If opening fails, the run goes on without it.
        if (picture.open(QIODevice::WriteOnly))
            picture.write("BM");
    }
    ~WorkFolder() { QDir(path).removeRecursively(); }
};

const QString &workFolder()
{
    // The function-local static creates the folder on the first run and keeps it for every later
    // input. Its destruction at normal exit removes it.
    static const WorkFolder folder;
    return folder.path;
}

// Runs one designer read; a refusal is the designer's answer, anything else escapes.
template<class Read>
void tolerate(Read read)
{
    try {
        // Each read gets its own wrapper, so one refused call skips only the calls grouped with
        // it. The nested calls below rely on this to keep walking after a refusal.
        read();
    } catch (const AutomationError &) {
    }
}

void walkVariables(const IVariableList &list)
{
    tolerate([&] {
        const int count = list.Count();
        // Indices 0 and count + 1 are asked as well as those in between, so the list is probed at
        // both edges. For example, a count of 3 asks 0 to 4, while the bound stops any list at
        // index 49.
        for (int i = 0; i <= count + 1 && i < 50; ++i) {
            tolerate([&] {
                const IVar v = list.Item(i);
                // A null item ends only this lambda, so the loop goes on to the next index.
                if (v.isNull())
                    return;
                tolerate([&] { (void)v.ID(); (void)v.Name(); (void)v.Kind(); (void)v.Length(); });
                tolerate([&] { (void)v.InputFormat(); (void)v.DefaultValue(); (void)v.PromptMode(); });
                tolerate([&] { (void)v.IsUsed(); (void)v.PromptOrder(); (void)v.Marked(); });
                // Looks a variable up by its own name, which may be empty or shared with another
                // variable in a fuzzed document.
                tolerate([&] { (void)list.FindByName(v.Name()); });
                // The walk writes as well as reads, so the generators, the preview and Save later
                // see a changed label.
                tolerate([&] { v.SetLength(v.Length() + 1); });
            });
        }
    });
}

// Every property, the settings and each list are read, each group under its own wrapper. Objects,
// functions and databases are indexed from 1 and stop below 50.
void walk(const IQuillmark &label)
{
    tolerate([&] { (void)label.FileName(); (void)label.PrinterName(); (void)label.PrinterPort(); });
    tolerate([&] { (void)label.Version(); (void)label.HorizontalResolution(); (void)label.VerticalResolution(); });
    tolerate([&] { (void)label.VariableMode(); (void)label.OriginalPrinter(); (void)label.FormName(); });
    tolerate([&] { (void)label.GetDependentFiles(); });
    tolerate([&] { (void)label.GetPrinterSetting(QStringLiteral("PRINTSPEED")); });
    // The printer name the document gave is fed back in as an argument, so these lookups also see
    // arbitrary names.
    tolerate([&] { (void)label.GetSpeedUnit(label.PrinterName()); });
    tolerate([&] { (void)label.GetDarknessValues(label.PrinterName()); });
    tolerate([&] {
        const ILabelSettings s = label.Settings();
        tolerate([&] { (void)s.Title(); (void)s.Unit(); (void)s.Width(); });
        tolerate([&] { (void)s.Length(); (void)s.ColumnOffset(); (void)s.RowOffset(); });
    });
    tolerate([&] { walkVariables(label.Variables()); });
    tolerate([&] { walkVariables(label.OtherVariables()); });
    tolerate([&] {
        const IObjectList objects = label.Objects();
        const int count = objects.Count();
        for (int i = 1; i <= count && i < 50; ++i) {
            tolerate([&] {
                const IObjectItem o = objects.Item(i);
                if (o.isNull())
                    return;
                tolerate([&] { (void)o.Left(); (void)o.Top(); (void)o.Name(); (void)o.Kind(); (void)o.Status(); });
                tolerate([&] { (void)o.Locked(); (void)o.Contents(); (void)o.FontName(); (void)o.FontSize(); });
                tolerate([&] { (void)o.Italic(); (void)o.Bold(); (void)o.Underline(); (void)o.Strikeout(); });
                tolerate([&] { (void)o.Variable().Name(); });
                // Names the picture WorkFolder wrote, given as a relative path.
                tolerate([&] { (void)o.SetFileName(QStringLiteral("pictures/logo.bmp")); });
            });
        }
    });
    tolerate([&] {
        const IFunctionList functions = label.Functions();
        const int count = functions.Count();
        for (int i = 1; i <= count && i < 50; ++i) {
            tolerate([&] {
                const IFunctionItem f = functions.Item(i);
                if (f.isNull())
                    return;
                tolerate([&] { (void)f.Name(); (void)f.Description(); (void)f.Kind(); (void)f.IsUsed(); });
                tolerate([&] { (void)f.Script(); (void)f.KindName(); });
                // A function's input and output lists go through the same probing as the label's
                // own variables.
                tolerate([&] { walkVariables(f.InputVariables()); });
                tolerate([&] { walkVariables(f.OutputVariables()); });
            });
        }
    });
    tolerate([&] {
        const IDatabaseList databases = label.Databases();
        const int count = databases.Count();
        for (int i = 1; i <= count && i < 50; ++i) {
            tolerate([&] {
                const IDatabaseItem d = databases.Item(i);
                if (d.isNull())
                    return;
                tolerate([&] { (void)d.Name(); (void)d.Description(); (void)d.IsUsed(); (void)d.DriverType(); });
                tolerate([&] { (void)d.TableName(); (void)d.OrderField(); (void)d.Navigation(); (void)d.SQL(); });
                tolerate([&] { (void)d.ConnectionString(); });
                tolerate([&] { walkVariables(d.InputVariables()); });
                tolerate([&] { walkVariables(d.OutputVariables()); });
            });
        }
    });
}

// Builds the handles once and runs every generator under its own wrapper. The XML command file,
// the DGML and the DOT outputs must also parse; the other generators must only not crash or throw
// anything but AutomationError.
void generate(const IQuillmark &label)
{
    tolerate([&] {
        const LabelHandles handles = LabelHandles::fromLabel(label);
        tolerate([&] { (void)buildJobFile(handles); });
        tolerate([&] { (void)buildCsvCommandFile(handles); });
        tolerate([&] { (void)buildDataFile(handles); });
        tolerate([&] {
            QStringList lines;
            // FileError is not an AutomationError, so outside this try it would escape the wrapper
            // and fail the run.
            try {
                lines = buildXmlCommandFile(handles);
            } catch (const FileError &) {
                return; // a character XML cannot carry: refused, nothing to read
            }
            QXmlStreamReader reader(utf16LeWithBom(lines));
            // Reading through to the end is what lets hasError report a fault anywhere in the
            // document, not just in its first tokens.
            while (!reader.atEnd())
                reader.readNext();
            require(!reader.hasError(), "the XML command file is well-formed", reader.errorString());
        });
        tolerate([&] {
            QXmlStreamReader reader(utf16LeWithBom(buildDgmlGraph(handles)));
            while (!reader.atEnd())
                reader.readNext();
            require(!reader.hasError(), "the DGML graph is well-formed", reader.errorString());
        });
        tolerate([&] {
            const QByteArray dot = utf8Lines(buildDotGraph(handles));
            // An empty error text from the DOT grammar check means the whole graph parsed.
            const std::string error = dotcheck::checkDot(std::string_view(dot.constData(), std::size_t(dot.size())));
            require(error.empty(), "the DOT graph is well-formed", QString::fromStdString(error) + QLatin1Char('\n') + QString::fromUtf8(dot));
        });
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const char *data, std::size_t size)
{
    // Creating the application once per process keeps each run down to opening and walking one
    // document.
    static const QuillApp app{sim::createApplication()};
    const QString path = workFolder() + QStringLiteral("/doc.lbl");
    const QString preview = workFolder() + QStringLiteral("/preview.bmp");
    // The fuzz input is the document itself, byte for byte.
    writeFileAtomically(path, QByteArray(data, qsizetype(size)));
    // A document may declare that opening it fails, with texts of its own.
    const QJsonObject faults = QJsonDocument::fromJson(QByteArray(data, qsizetype(size))).object()
                                   .value(QStringLiteral("Faults")).toObject();
    const bool openFault = faults.contains(QStringLiteral("OpenLabel"));
    {
        IQuillmark label;
        try {
            label = app.OpenLabel(path);
        } catch (const AutomationError &) {
            // Throwing is accepted only for a declared fault; the run ends here.
            require(openFault, "opening raises only when the document says so");
            return 0;
        }
        if (label.isNull()) {
            // Without a declared fault, a refusal must report exactly this text.
            require(openFault || app.ErrorText() == QStringLiteral("Cannot open label file"),
                    "a refused document says so", app.ErrorText());
            return 0;
        }
        // Order matters: the walk's writes reach the generators, the preview is exported from the
        // changed label, and Save comes last.
        walk(label);
        generate(label);
        tolerate([&] {
            // Removing the old preview first means the size check below judges only a file written
            // by this run.
            QFile::remove(preview);
            label.ExportPreview(preview, 61, 37);
            // The size matches a 24-bit bitmap of 61 by 37 pixels: 54 header bytes plus 37 rows
            // padded to a multiple of four. That gives (183 + 3) & ~3 = 184 bytes per row, so 54 +
            // 37 * 184 = 6862. No file at all is accepted as a refusal.
            if (QFileInfo::exists(preview))
                require(QFileInfo(preview).size() == 54 + 37 * ((61 * 3 + 3) & ~3), "the preview has the size asked for");
        });
        // What was saved opens again.
        bool saved = false;
        // A refusal leaves saved false, so the reopen check is skipped.
        tolerate([&] { saved = label.Save(); });
        if (saved)
            require(!app.OpenLabel(path).isNull(), "a saved label opens again", app.LastErrorText());
    }
    // By now the block has closed, so both the label and the temporary from the reopen check are
    // gone, and any label still counted was never released.
    require(sim::liveLabels() == 0, "no label is left alive");
    return 0;
}
