// The recursive label-file search against find(1) on the same tree, and a
// batch run over 1,000 simulated labels split into Strovex's own time and the
// designer's.
//
//   STROVEX_BENCH_TREE   folder for the generated tree (default: a folder under /tmp, kept between runs)
//   STROVEX_SIM_LATENCY_US  latency of each designer call (default here: 50)

#include "automation/designer.h"
#include "batch_labels.h"
#include "sim/sim_designer.h"
#include "tools/batch_runs.h"
#include "tools/find_files.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program. It is passed to posix_spawnp so that find runs
// with this process's environment.
extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d)
{
    // Turns any steady_clock duration into fractional seconds, so a duration of 1,500 ms gives
    // 1.5.
    return std::chrono::duration<double>(d).count();
}

// ---------------------------------------------------------------- the tree

constexpr int kTopFolders = 20;
constexpr int kFoldersEach = 999;      // 20 + 20 * 999 = 20,000 folders
constexpr int kFilesPerFolder = 9;     // 180,000 files, every tenth a label: 18,000

QString treeRoot()
{
    // An unset variable and an empty one both fall back to the same fixed folder under the temp
    // path, which is what lets the tree be reused by the next run.
    const QString given = qEnvironmentVariable("STROVEX_BENCH_TREE");
    return given.isEmpty() ? QDir::tempPath() + QStringLiteral("/strovex-bench-tree") : given;
}

int expectedLabels()
{
    // The division comes out exact because fileNumber keeps counting across folders, so labels
    // fall on every tenth file of the whole tree and not of each folder: 20,000 × 9 / 10 = 18,000.
    return (kTopFolders + kTopFolders * kFoldersEach) * kFilesPerFolder / 10;
}

// Builds the tree once; a marker file says it is complete.
void ensureTree(const QString &root)
{
    const QString marker = root + QStringLiteral("/.complete");
    // The marker is written only after every file exists, so a build that was cut short has no
    // marker and is wiped and rebuilt on the next run.
    if (QFile::exists(marker))
        return;
    // Clears any partial tree so that numbering starts again at zero and the label count stays
    // exact.
    QDir(root).removeRecursively();
    static const char *const kLabelExtensions[] = {".lbl", ".LBL", ".Lbl"};
    int fileNumber = 0;
    // Each call makes one folder and its nine files, carrying on the shared fileNumber so the
    // label pattern runs across folder boundaries.
    const auto fill = [&](const QString &folder) {
        QDir().mkpath(folder);
        const QByteArray base = QFile::encodeName(folder) + "/f";
        for (int i = 0; i < kFilesPerFolder; ++i, ++fileNumber) {
            QByteArray name = base + QByteArray::number(fileNumber);
            // Every tenth file is a label, and its extension cycles through three spellings: file
            // 0 gets .lbl, file 10 .LBL, file 20 .Lbl and file 30 .lbl again. All other files end
            // in .txt.
            name += fileNumber % 10 == 0 ? kLabelExtensions[(fileNumber / 10) % 3] : ".txt";
            // Only the name matters, so each file is created empty and closed at once.
            const int fd = ::open(name.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
            if (fd >= 0)
                ::close(fd);
        }
    };
    for (int t = 0; t < kTopFolders; ++t) {
        const QString top = root + QStringLiteral("/top%1").arg(t);
        fill(top);
        for (int s = 0; s < kFoldersEach; ++s)
            fill(top + QStringLiteral("/sub%1").arg(s));
    }
    QFile f(marker);
    f.open(QIODevice::WriteOnly);
}

// find(1) with its output thrown away, as a child process.
double runFind(const QString &root)
{
    const QByteArray dir = QFile::encodeName(root);
    // posix_spawnp takes non-const char pointers, so the fixed arguments live in writable arrays
    // and the folder's bytes are cast to fit argv.
    char find[] = "find";
    char iname[] = "-iname";
    char pattern[] = "*.lbl";
    char *argv[] = {find, const_cast<char *>(dir.constData()), iname, pattern, nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // find's listing of 18,000 paths goes to /dev/null, so writing it to a terminal or pipe does
    // not enter the time.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // The clock starts before the spawn, so the process's start-up and the reaping of the child
    // both count against find.
    const auto start = Clock::now();
    pid_t pid = 0;
    // -1 tells the caller that find could not be started, and the benchmark then stops with an
    // error.
    if (posix_spawnp(&pid, "find", &actions, nullptr, argv, environ) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return -1;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    const double elapsed = seconds(Clock::now() - start);
    posix_spawn_file_actions_destroy(&actions);
    return elapsed;
}

void BM_FindFilesVersusFind(benchmark::State &state)
{
    const QString root = treeRoot();
    ensureTree(root);
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        QStringList list;
        auto start = Clock::now();
        const int found = strovex::FindFiles(QStringLiteral("*.lbl"), root, true, list);
        const double strovexTime = seconds(Clock::now() - start);
        benchmark::DoNotOptimize(found);
        // The expected 18,000 includes all three spellings of the extension, so this passes only
        // if FindFiles reports the .LBL and .Lbl files along with the .lbl ones.
        if (found != expectedLabels()) {
            state.SkipWithError("FindFiles found a different number of labels");
            return;
        }
        const double findTime = runFind(root);
        if (findTime < 0) {
            state.SkipWithError("find could not be started");
            return;
        }
        ours += strovexTime;
        theirs += findTime;
        // Only Strovex's time is reported as the iteration time; find's time goes only into the
        // counters.
        state.SetIterationTime(strovexTime);
    }
    state.counters["strovex_ms"] = benchmark::Counter(ours * 1000 / double(state.iterations()));
    state.counters["find_ms"] = benchmark::Counter(theirs * 1000 / double(state.iterations()));
    // Above 1 means FindFiles was slower than find over the same iterations: 300 ms against 150 ms
    // gives 2.0.
    state.counters["ratio"] = benchmark::Counter(ours / theirs);
}
BENCHMARK(BM_FindFilesVersusFind)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// ---------------------------------------------------------------- a batch run

// Stands between Strovex and the simulated designer and adds up the time
// spent inside the designer; objects the designer hands out are wrapped too.
struct DesignerClock {
    // Summed over every wrapped object that shares this clock; each benchmark zeroes it at the
    // start of an iteration.
    Clock::duration inside{};
};

// Every call made through the wrapper is timed into the shared DesignerClock, so a run's wall time
// minus that total is Strovex's own time.
class TimedDispatch : public strovex::Dispatch {
public:
    TimedDispatch(strovex::DispatchRef inner, std::shared_ptr<DesignerClock> clock)
        : inner_(std::move(inner)), clock_(std::move(clock))
    {
    }
    strovex::Value invoke(int dispId, strovex::CallKind kind, std::span<const strovex::Value> args) override
    {
        const auto start = Clock::now();
        strovex::Value result;
        try {
            result = inner_->invoke(dispId, kind, args);
        } catch (...) {
            clock_->inside += Clock::now() - start;
            throw;
        }
        clock_->inside += Clock::now() - start;
        // Objects the designer returns are wrapped with the same clock, so later calls on them are
        // timed as well. A null reference is returned as it came.
        if (auto *object = std::get_if<strovex::DispatchRef>(&result); object && *object)
            return strovex::DispatchRef(std::make_shared<TimedDispatch>(*object, clock_));
        return result;
    }

private:
    strovex::DispatchRef inner_;
    std::shared_ptr<DesignerClock> clock_;
};

// Per label over the 1,000 labels of every iteration: Strovex's own time, the
// designer's, and their ratio; then the designer's latency goes again.
void reportOwnShare(benchmark::State &state, double own, double designer)
{
    // Every iteration covers 1,000 labels, so 5 iterations count as 5,000 labels; 2.5 s of own
    // time then gives 500 µs a label.
    const double labels = 1000.0 * double(state.iterations());
    state.counters["own_us_per_label"] = benchmark::Counter(own * 1e6 / labels);
    state.counters["designer_us_per_label"] = benchmark::Counter(designer * 1e6 / labels);
    // An own_share of 0.1 means Strovex adds a tenth of the time spent in the designer.
    state.counters["own_share"] = benchmark::Counter(own / designer);
    // Restores the default-constructed knobs so the next benchmark does not inherit this one's
    // latency.
    strovex::sim::setKnobs({});
}

void BM_SetVariableLength1000Labels(benchmark::State &state)
{
    strovex::bench::useBatchLatency();
    QTemporaryDir dir;
    const QStringList files = strovex::bench::writeBatchLabels(dir, 1000);

    auto clock = std::make_shared<DesignerClock>();
    // Every designer call the run makes passes through TimedDispatch before it reaches the
    // simulated application.
    const strovex::QuillApp app(std::make_shared<TimedDispatch>(strovex::sim::createApplication(), clock));
    double own = 0, designer = 0;
    // Lengths go 20, 21, 22 and so on, so no run asks for the value the previous run has just set.
    int length = 20;
    for (auto _ : state) {
        // Zeroed here so that inside holds only this run's designer time.
        clock->inside = {};
        strovex::LinesReport report;
        const auto start = Clock::now();
        strovex::runSetVariableLength(files, app, {QStringLiteral("Batch"), length++}, report);
        const double total = seconds(Clock::now() - start);
        const double inside = seconds(clock->inside);
        // Own time is the run's wall time minus the time spent inside designer calls.
        own += total - inside;
        designer += inside;
        state.SetIterationTime(total);
    }
    reportOwnShare(state, own, designer);
}
BENCHMARK(BM_SetVariableLength1000Labels)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Set paths over 1,000 labels with two pictures each: every run moves every
// picture path from one folder to the other (both hold the pictures), so
// every label is changed and saved.
void BM_SetPaths1000Labels(benchmark::State &state)
{
    strovex::sim::loadKnobsFromEnvironment();
    strovex::sim::Knobs knobs = strovex::sim::knobs();
    // A latency set in the environment wins; without one, each designer call costs 50 µs.
    if (qEnvironmentVariableIsEmpty("STROVEX_SIM_LATENCY_US"))
        knobs.latencyUs = 50;
    strovex::sim::setKnobs(knobs);

    QTemporaryDir dir;
    for (const char *folder : {"pictures-a", "pictures-b"}) {
        QDir(dir.path()).mkpath(QString::fromLatin1(folder));
        for (const char *picture : {"logo.bmp", "seal.bmp"}) {
            QFile f(dir.filePath(QString::fromLatin1(folder) + QLatin1Char('/') + QString::fromLatin1(picture)));
            f.open(QIODevice::WriteOnly);
            // Both folders hold both pictures, so the paths point at files that exist whichever
            // way a run moves them. The content is only a two-byte stub.
            f.write("BM");
        }
    }
    QStringList files;
    for (int i = 0; i < 1000; ++i) {
        const QString path = dir.filePath(QStringLiteral("label%1.lbl").arg(i));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        // Logo and Seal start out pointing into pictures-a, so the first run has both paths to
        // move; Text1 and Barcode1 name no picture.
        f.write(R"({"SimulatedLabel": 1, "PrinterName": "Office",
            "Variables": [{"Name": "Article", "Length": 12}],
            "Objects": [{"Name": "Text1", "Kind": 301, "Contents": "Hello"},
                        {"Name": "Logo", "Kind": 303, "Contents": "pictures-a/logo.bmp"},
                        {"Name": "Barcode1", "Kind": 304, "Contents": "12345"},
                        {"Name": "Seal", "Kind": 303, "Contents": "pictures-a/seal.bmp"}]})");
        files << path;
    }

    auto clock = std::make_shared<DesignerClock>();
    const strovex::QuillApp app(std::make_shared<TimedDispatch>(strovex::sim::createApplication(), clock));
    double own = 0, designer = 0;
    // The first run moves a to b, the second b to a, and so on, so every run finds both paths in
    // its source folder.
    bool toB = true;
    for (auto _ : state) {
        clock->inside = {};
        strovex::LinesReport report;
        const auto start = Clock::now();
        strovex::runSetPaths(files, app, toB ? QStringLiteral("pictures-a") : QStringLiteral("pictures-b"),
                             toB ? QStringLiteral("pictures-b") : QStringLiteral("pictures-a"), report);
        const double total = seconds(Clock::now() - start);
        const double inside = seconds(clock->inside);
        toB = !toB;
        // Five lines per label when both pictures moved and the label was saved.
        if (report.lines().size() != 1000 * 5
            || report.lines().indexOf(QRegularExpression(QStringLiteral("^Error"))) >= 0) {
            // Any other line count, or any line that starts with Error, stops the benchmark, since
            // the runs would then not have done the same work.
            state.SkipWithError("the run did not change every label");
            return;
        }
        own += total - inside;
        designer += inside;
        state.SetIterationTime(total);
    }
    reportOwnShare(state, own, designer);
}
BENCHMARK(BM_SetPaths1000Labels)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
