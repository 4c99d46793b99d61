// The journal's cost: a Set printer run over 1,000 labels with the journal
// against the same run without, and the undo of such a run against cp(1) of
// the same files.
//
//   STROVEX_SIM_LATENCY_US  latency of each designer call (default here: 50)

#include "batch_labels.h"
#include "journal/run_journal.h"
#include "journal/undo.h"
#include "sim/sim_designer.h"
#include "tools/batch_runs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program; it gives the cp child this process's environment.
extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

// Also the number of labels each undo must restore.
constexpr int kLabels = 1000;

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// CPU time of the whole process, so every thread the run uses is counted.
double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// 1,000 copies of the shipping sample (about 12 kB each, a picture beside it).
QStringList writeSampleLabels(const QTemporaryDir &dir)
{
    // STROVEX_SAMPLES_DIR is a string macro, joined with the literal into one path at compile
    // time.
    QFile sample(QStringLiteral(STROVEX_SAMPLES_DIR "/shipping_sscc.lbl"));
    sample.open(QIODevice::ReadOnly);
    const QByteArray bytes = sample.readAll();
    QStringList files;
    for (int i = 0; i < kLabels; ++i) {
        const QString path = dir.filePath(QStringLiteral("label%1.lbl").arg(i));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        files << path;
    }
    return files;
}

// Wall and CPU seconds, summed over every run that is given this object.
struct Timed {
    double wall = 0;
    double cpu = 0;
};

// One Set printer run; with `journalRoot`, every save kept in a journal there.
// Returns the run's id (empty without a journal).
QString setPrinter(const QStringList &files, const strovex::QuillApp &app, const QString &printer,
                   const QString &journalRoot, Timed &timed)
{
    strovex::LinesReport report;
    const double cpu = processCpuSeconds();
    const auto start = Clock::now();
    QString id;
    // An empty journalRoot selects the run without a journal.
    if (journalRoot.isEmpty()) {
        strovex::runSetPrinter(files, app, printer, report);
    } else {
        strovex::RunJournal journal(journalRoot, QStringLiteral("set-printer"), {printer});
        strovex::runSetPrinter(files, app, printer, report, strovex::journalled({}, journal));
        // The journal is finished before its id is read, and finishing lies inside the timed span.
        journal.finish();
        id = journal.id();
    }
    // The times are added, not stored, so one Timed gathers every iteration of one kind.
    timed.wall += seconds(Clock::now() - start);
    timed.cpu += processCpuSeconds() - cpu;
    return id;
}

// Both runs in every iteration, their order alternating, so the machine's
// load falls on both alike.
void BM_SetPrinterJournalOverhead(benchmark::State &state)
{
    strovex::bench::useBatchLatency();
    QTemporaryDir dir, data;
    const QStringList files = writeSampleLabels(dir);
    const strovex::QuillApp app(strovex::sim::createApplication());
    const QString root = strovex::journalFolder(data.path());
    Timed with, without;
    int round = 0;
    for (auto _ : state) {
        const double before = with.wall + without.wall;
        // Names differ every round and between the two runs ("Dock 0a", "Dock 0b", then "Dock 1b",
        // "Dock 1a"), so no run sets the name the run before it left.
        const QString printer = QStringLiteral("Dock %1").arg(round);
        // Even rounds run with the journal first; odd rounds run without it first.
        if (round++ % 2 == 0) {
            setPrinter(files, app, printer + QStringLiteral("a"), root, with);
            setPrinter(files, app, printer + QStringLiteral("b"), {}, without);
        } else {
            setPrinter(files, app, printer + QStringLiteral("b"), {}, without);
            setPrinter(files, app, printer + QStringLiteral("a"), root, with);
        }
        // The iteration's time is both of its runs together.
        state.SetIterationTime(with.wall + without.wall - before);
        // Journals are removed so that every iteration writes into an empty root.
        QDir(root).removeRecursively();
    }
    const double n = double(state.iterations());
    state.counters["with_ms"] = benchmark::Counter(with.wall * 1000 / n);
    state.counters["without_ms"] = benchmark::Counter(without.wall * 1000 / n);
    // A run with the journal taking 1.1 s against 1.0 s without it gives 10.
    state.counters["slower_pct"] = benchmark::Counter((with.wall / without.wall - 1) * 100);
    state.counters["with_cpu_ms"] = benchmark::Counter(with.cpu * 1000 / n);
    state.counters["without_cpu_ms"] = benchmark::Counter(without.cpu * 1000 / n);
    state.counters["cpu_slower_pct"] = benchmark::Counter((with.cpu / without.cpu - 1) * 100);
    strovex::sim::setKnobs({});
}
BENCHMARK(BM_SetPrinterJournalOverhead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

// cp(1) of `files` into `target`, as a child process.
double runCp(const QStringList &files, const QString &target)
{
    // args owns the bytes and argv points into them, so args must stay alive until the spawn.
    std::vector<QByteArray> args{"cp"};
    for (const QString &file : files)
        args.push_back(QFile::encodeName(file));
    args.push_back(QFile::encodeName(target));
    std::vector<char *> argv;
    for (QByteArray &arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const auto start = Clock::now();
    pid_t pid = 0;
    // -1 tells the caller that cp could not be started.
    if (posix_spawnp(&pid, "cp", nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return seconds(Clock::now() - start);
}

// Undo of a 1,000-label run (made before each iteration, not timed) against
// cp of the same files into an empty folder.
void BM_Undo1000LabelsVersusCp(benchmark::State &state)
{
    strovex::bench::useBatchLatency();
    QTemporaryDir dir, data, copies;
    const QStringList files = writeSampleLabels(dir);
    const strovex::QuillApp app(strovex::sim::createApplication());
    const QString root = strovex::journalFolder(data.path());
    double undo = 0, cp = 0;
    int round = 0;
    for (auto _ : state) {
        // Making the run that will be undone is left out of the time.
        state.PauseTiming();
        Timed ignored;
        const QString id = setPrinter(files, app, QStringLiteral("Dock %1").arg(round++), root, ignored);
        // round has just been increased, so the targets are 1, 2 and so on: a fresh, empty folder
        // for each iteration.
        const QString target = copies.filePath(QString::number(round));
        QDir().mkpath(target);
        state.ResumeTiming();

        const auto start = Clock::now();
        // Undoes the journalled run made above, using the id that setPrinter returned.
        const strovex::UndoResult result = strovex::undoRun(root, id, {});
        const double undoTime = seconds(Clock::now() - start);
        if (result.restored != kLabels) {
            state.SkipWithError("the undo did not restore every label");
            return;
        }
        const double cpTime = runCp(files, target);
        if (cpTime < 0) {
            state.SkipWithError("cp could not be started");
            return;
        }
        undo += undoTime;
        cp += cpTime;
        state.SetIterationTime(undoTime);
        // Journals are removed so that the next iteration's journal root holds only its own run.
        QDir(root).removeRecursively();
    }
    state.counters["undo_labels_per_s"] = benchmark::Counter(kLabels * double(state.iterations()) / undo);
    state.counters["cp_files_per_s"] = benchmark::Counter(kLabels * double(state.iterations()) / cp);
    // An undo of 0.8 s against a cp of 0.4 s gives 2.
    state.counters["ratio"] = benchmark::Counter(undo / cp);
    strovex::sim::setKnobs({});
}
BENCHMARK(BM_Undo1000LabelsVersusCp)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
