// The collection index: a first index of the large collection (10,000
// simulated labels at 50 µs a designer call) against the designer floor, with
// SQLite's share of the run; a second, unchanged run against find(1) over the
// same tree; where-used and full-text questions over an index of 100,000
// labels, its size per label, and the peak memory while it is filled.
//
//   STROVEX_BENCH_LABELS       labels in the large collection (default 10,000)
//   STROVEX_BENCH_INDEX_ROWS   labels in the question index (default 100,000)
//   STROVEX_SIM_LATENCY_US     latency of each designer call (default here: 50)
//
// It prints figures; nothing passes or fails on a duration.

#include "batch_labels.h"
#include "collection/designer_reader.h"
#include "collection/indexer.h"
#include "collection/questions.h"
#include "collection/sqlite_store.h"
#include "sim/sim_designer.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <optional>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace strovex;

namespace {

using Clock = std::chrono::steady_clock;

// Wall time from the steady clock since start, in fractional seconds.
double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Process CPU, user plus system, with microseconds scaled down: 1 s and 250,000 µs give 1.25.
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is the process's high-water resident size, in KiB on Linux; it never falls.
    return usage.ru_maxrss;
}

// Resident now, from /proc (peak only grows; this shows whether it is flat).
long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // Reads a line such as "VmRSS:   123456 kB". After the six-character key is cut off and the
    // rest is trimmed, the first word is the number. Returns -1 when the file cannot be opened or
    // has no such line.
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toLong();
    }
    return -1;
}

int envNumber(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    // Zero, negative and unparsable values all fall back, so STROVEX_BENCH_LABELS=0 still indexes
    // 10,000 labels.
    return ok && value > 0 ? value : fallback;
}

// CPU time of this thread: what the store's own work costs, whatever else the
// machine runs (wall time in a call also counts the waits for a core).
double threadCpuSeconds()
{
    timespec now{};
    // CPU time of the calling thread only, so work on other threads of the process is left out.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The store with the time spent in it counted: SQLite's share of a run.
class TimedStore : public CollectionStore {
public:
    // The inner store is held by reference and must outlive the wrapper, as it does in main's
    // loop.
    explicit TimedStore(CollectionStore &inner) : inner_(inner) {}
    // Wall seconds summed over every forwarded call that is timed.
    double seconds = 0;
    // Thread CPU seconds summed over the same calls.
    double cpuSeconds = 0;

    // Wraps one forwarded call, adds the wall time and thread CPU time around it to the totals,
    // and returns the call's result. Calls that return nothing are wrapped in lambdas that return
    // 0, since auto result cannot hold void.
    template<class F>
    auto timed(F f)
    {
        const auto start = Clock::now();
        const double cpu = threadCpuSeconds();
        auto result = f();
        cpuSeconds += threadCpuSeconds() - cpu;
        seconds += secondsSince(start);
        return result;
    }


    // Location and writability are passed through without being timed.
    QString location() const override { return inner_.location(); }
    bool writable() const override { return inner_.writable(); }
    std::vector<KnownLabel> labelsUnder(const QString &f) override { return timed([&] { return inner_.labelsUnder(f); }); }
    void putLabel(const IndexedLabel &l) override { timed([&] { inner_.putLabel(l); return 0; }); }
    void moveLabel(const QString &a, const QString &b, qint64 s, qint64 m) override
    {
        timed([&] { inner_.moveLabel(a, b, s, m); return 0; });
    }
    void restampLabel(const QString &p, qint64 s, qint64 m) override { timed([&] { inner_.restampLabel(p, s, m); return 0; }); }
    void removeLabel(const QString &p) override { timed([&] { inner_.removeLabel(p); return 0; }); }
    void setSeen(const QString &f, bool s) override { timed([&] { inner_.setSeen(f, s); return 0; }); }
    void folderRefreshed(const IndexedFolder &f) override { timed([&] { inner_.folderRefreshed(f); return 0; }); }
    std::vector<IndexedFolder> folders() override { return timed([&] { return inner_.folders(); }); }
    std::vector<IndexedLabel> labels(const QStringList &f) override { return timed([&] { return inner_.labels(f); }); }
    std::vector<UseRow> uses(UseKind k, const QString &p) override { return timed([&] { return inner_.uses(k, p); }); }
    std::vector<SearchHit> search(const QStringList &t, int l) override { return timed([&] { return inner_.search(t, l); }); }
    // settle is timed too, so whatever the store does to finish up counts in its share.
    void settle() override { timed([&] { inner_.settle(); return 0; }); }

private:
    CollectionStore &inner_;
};

// A store that keeps nothing: the same run without SQLite, so that what the
// index costs the run is the difference of the two wall times.
class DiscardingStore : public CollectionStore {
public:
    QString location() const override { return QStringLiteral("nowhere"); }
    bool writable() const override { return true; }
    // Reports no known labels in any folder and keeps none of the writes.
    std::vector<KnownLabel> labelsUnder(const QString &) override { return {}; }
    void putLabel(const IndexedLabel &) override {}
    void moveLabel(const QString &, const QString &, qint64, qint64) override {}
    void restampLabel(const QString &, qint64, qint64) override {}
    void removeLabel(const QString &) override {}
    void setSeen(const QString &, bool) override {}
    void folderRefreshed(const IndexedFolder &) override {}
    std::vector<IndexedFolder> folders() override { return {}; }
    std::vector<IndexedLabel> labels(const QStringList &) override { return {}; }
    std::vector<UseRow> uses(UseKind, const QString &) override { return {}; }
    std::vector<SearchHit> search(const QStringList &, int) override { return {}; }
};

// A label as a real collection has them: one of 40 printers, one of 12 fonts,
// three variables, two objects, a database on every fifth.
IndexedLabel syntheticLabel(int i)
{
    IndexedLabel label;
    // Paths are spread over 10 sites and 97 lines: label 1234 goes to site4/line70/label1234.lbl.
    label.path = QStringLiteral("/srv/labels/site%1/line%2/label%3.lbl").arg(i % 10).arg(i % 97).arg(i);
    label.size = 4096 + i % 500;
    label.modified = 1'700'000'000'000 + i;
    // The hex of i, padded with zeros to 64 characters, gives each label a distinct digest of a
    // digest's length: 255 becomes 62 zeros followed by ff.
    label.sha256 = QByteArray::number(i, 16).rightJustified(64, '0');
    label.indexed = 1'765'000'000'000;
    LabelContents &c = label.contents;
    c.info.Title = QStringLiteral("Pallet label %1").arg(i);
    c.info.Printer = QStringLiteral("TT-4203 Line %1").arg(i % 40);
    c.info.OriginalPrinter = c.info.Printer;
    c.info.Width = QStringLiteral("10.00");
    c.info.Length = QStringLiteral("15.00");
    c.info.Unit = QStringLiteral("cm");
    for (const char *name : {"Article", "Batch", "Lot"}) {
        TVariableRow v;
        v.Name = QString::fromLatin1(name);
        v.Type = QStringLiteral("Prompt Variable");
        // Order counts from 1 in the order the variables are pushed: Article 1, Batch 2, Lot 3.
        v.Order = int(c.variables.size()) + 1;
        v.DefaultValue = QStringLiteral("%1-%2").arg(QLatin1String(name)).arg(i % 1000);
        v.Length = 12;
        v.IsUsed = true;
        c.variables.push_back(v);
    }
    TObjectRow text;
    text.Name = QStringLiteral("Text1");
    text.Type = QStringLiteral("Text");
    // "Supplier 17 article" appears on the labels with i % 300 == 17, which hold the words the
    // query below asks for.
    text.Contents = QStringLiteral("Supplier %1 article").arg(i % 300);
    c.objects.push_back(text);
    TObjectRow logo;
    logo.Name = QStringLiteral("Logo");
    logo.Type = QStringLiteral("Graphic");
    logo.Contents = QStringLiteral("\\\\files\\pictures\\logo%1.bmp").arg(i % 25);
    c.objects.push_back(logo);
    // Every fifth label has a database, and its DSN cycles through warehouse0 to warehouse6, so
    // "warehouse3" names labels with i % 5 == 0 and i % 7 == 3, one label in 35.
    if (i % 5 == 0) {
        TDatabaseRow db;
        db.Name = QStringLiteral("Stock");
        db.TableName = QStringLiteral("articles");
        db.ConnectionString = QStringLiteral("DSN=warehouse%1").arg(i % 7);
        db.SQL = QStringLiteral("SELECT * FROM articles WHERE lot = ?");
        c.databases.push_back(db);
    }
    // Twelve fonts in all, chosen by i % 12.
    c.fonts = {QStringLiteral("Font %1").arg(i % 12)};
    return label;
}

// Returns the run times in milliseconds, sorted ascending, so callers can read best, median and
// worst by index.
template<class F>
std::vector<double> timesOf(int runs, F f)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        f();
        ms.push_back(secondsSince(start) * 1000);
    }
    std::sort(ms.begin(), ms.end());
    return ms;
}

// `ask` gives the number of answers; it runs `runs` times.
template<class F>
void printTimes(const char *what, int runs, F ask)
{
    // After the loop, found holds the answer count from the last run.
    std::size_t found = 0;
    std::vector<double> cpu;
    const std::vector<double> ms = timesOf(runs, [&] {
        const double start = cpuSeconds();
        found = ask();
        cpu.push_back((cpuSeconds() - start) * 1000);
    });
    // CPU times are sorted on their own, so the CPU median need not come from the same run as the
    // wall median. With 7 runs, index size/2 is the fourth value.
    std::sort(cpu.begin(), cpu.end());
    std::printf("%-44s median %8.2f ms, best %8.2f, worst %8.2f, CPU median %8.2f (%zu found)\n", what,
                ms[ms.size() / 2], ms.front(), ms.back(), cpu[cpu.size() / 2], found);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each figure as it is known
    bench::useBatchLatency();
    // Microseconds become seconds: 50 µs gives 0.00005, the price of each designer call in the
    // floor below.
    const double latency = double(sim::knobs().latencyUs) / 1e6;
    const int count = envNumber("STROVEX_BENCH_LABELS", 10'000);
    const int rows = envNumber("STROVEX_BENCH_INDEX_ROWS", 100'000);

    // ---- first index of the large collection
    QTemporaryDir tree;
    // The large collection is written once and read by every run that follows.
    bench::writeBatchLabels(tree, count);
    QTemporaryDir work;
    const QString dbPath = work.filePath(QStringLiteral("index.sqlite"));
    // The same first run twice, alternately into a store that keeps nothing and
    // into the index, so that both see the same machine; the index's own run
    // (the last) is the one the later figures use.
    double discardedWall = 0;
    int discardedRuns = 0;
    // Rounds 0 and 2 go into the store that keeps nothing, and rounds 1 and 3 into SQLite. Round 3
    // leaves the index that the later sections open.
    for (int round = 0; round < 4; ++round) {
        const bool keep = round % 2 == 1;
        if (keep) {
            // Deleting the database along with its WAL and shared-memory files makes each SQLite
            // round a first index.
            QFile::remove(dbPath);
            QFile::remove(dbPath + QStringLiteral("-wal"));
            QFile::remove(dbPath + QStringLiteral("-shm"));
        }
        // Each round gets a fresh simulated designer.
        QuillApp designer{sim::createApplication()};
        DiscardingStore nothing;
        std::optional<SqliteStore> sqlite;
        if (keep)
            sqlite.emplace(dbPath, SqliteStore::Mode::Write);
        // The cast gives both branches of ?: a single type; TimedStore then times whichever store
        // this round uses.
        TimedStore store(keep ? static_cast<CollectionStore &>(*sqlite) : nothing);
        // Reset so that callCount holds only this round's designer calls.
        sim::resetCallCount();
        const double cpu0 = cpuSeconds();
        const auto start = Clock::now();
        const IndexSummary s = indexFolders(store, {tree.path()},
                                            designerLabelReader([&]() -> const QuillApp & { return designer; }));
        const double wall = secondsSince(start);
        const double cpu = cpuSeconds() - cpu0;
        const double calls = double(sim::callCount());
        // The floor is the time the designer calls alone would take at the set latency: 30,000
        // calls at 50 µs give 1.5 s.
        const double floor = calls * latency;
        std::printf("first index %s: %d labels read, %.0f designer calls (%.1f a label)\n",
                    keep ? "into SQLite" : "into a store that keeps nothing", s.read, calls, calls / count);
        std::printf("  wall %.2f s = %.3f x the floor (%.0f x %.0f us = %.2f s); CPU %.2f s = %.3f x\n", wall,
                    wall / floor, calls, latency * 1e6, floor, cpu, cpu / floor);
        if (!keep) {
            discardedWall += wall;
            ++discardedRuns;
            continue;
        }
        // In round 1 this is the single run into the discarding store; in round 3 it is the mean
        // of rounds 0 and 2.
        const double without = discardedWall / discardedRuns;
        std::printf("  SQLite's store calls (on the writing thread) %.3f s wall, CPU %.3f s = %.1f %% of the floor\n",
                    store.seconds, store.cpuSeconds, 100 * store.cpuSeconds / floor);
        std::printf("  what the index adds to the run: %.2f s - %.2f s (the runs that kept nothing, mean) = %.2f s "
                    "= %.1f %% of the run\n",
                    wall, without, wall - without, 100 * (wall - without) / wall);
        std::printf("  peak resident %ld KiB\n", peakKiB());
    }

    // ---- second, unchanged index against find(1), side by side
    {
        std::vector<double> index;
        std::vector<double> find;
        std::vector<double> indexCpu;
        std::vector<double> findCpu;
        std::vector<double> open;
        std::uint64_t calls = 0;
        // RUSAGE_CHILDREN sums the CPU of children that have ended and been waited for, so the
        // difference around one find is that find's CPU.
        const auto childCpu = [] {
            rusage usage{};
            getrusage(RUSAGE_CHILDREN, &usage);
            return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
                + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        };
        for (int round = 0; round < 5; ++round) {
            auto start = Clock::now();
            // Reopens the file written in round 3 for writing; the time to open it is recorded on
            // its own.
            SqliteStore store(dbPath, SqliteStore::Mode::Write);
            open.push_back(secondsSince(start) * 1000);
            sim::resetCallCount();
            start = Clock::now();
            const double cpu = cpuSeconds();
            // Any request for the designer throws, so this round has to complete from the stored
            // index alone.
            const IndexSummary s = indexFolders(store, {tree.path()}, designerLabelReader([]() -> const QuillApp & {
                                                    throw std::runtime_error("no designer call expected");
                                                }));
            index.push_back(secondsSince(start) * 1000);
            indexCpu.push_back((cpuSeconds() - cpu) * 1000);
            calls += sim::callCount();
            // Every label should come back unchanged. Any other count is printed, but the round
            // still counts in the figures.
            if (s.unchanged != count)
                std::printf("  unexpected: %d unchanged\n", s.unchanged);
            start = Clock::now();
            const double children = childCpu();
            QProcess process;
            process.start(QStringLiteral("find"), {tree.path(), QStringLiteral("-iname"), QStringLiteral("*.lbl")});
            // -1 waits with no timeout; the listing is then read and dropped.
            process.waitForFinished(-1);
            process.readAllStandardOutput();
            find.push_back(secondsSince(start) * 1000);
            findCpu.push_back((childCpu() - children) * 1000);
        }
        // After sorting, index 2 of five rounds is the median and index 0 the best.
        for (auto *figures : {&index, &find, &indexCpu, &findCpu, &open})
            std::sort(figures->begin(), figures->end());
        std::printf("second index (unchanged), 5 rounds: median %.1f ms (best %.1f), CPU median %.1f ms, designer "
                    "calls %llu;\n"
                    "  find -iname '*.lbl' median %.1f ms (best %.1f), CPU median %.1f ms: %.2f x find (CPU %.2f x)\n"
                    "  opening the index for writing before it (quick_check): median %.1f ms\n",
                    index[2], index[0], indexCpu[2], static_cast<unsigned long long>(calls), find[2], find[0],
                    findCpu[2], index[2] / find[2], indexCpu[2] / findCpu[2], open[2]);
    }

    // ---- questions over an index of `rows` labels, filled through the store's own API
    {
        const QString bigPath = work.filePath(QStringLiteral("big.sqlite"));
        // Resident size before the fill, the baseline for the growth printed below.
        const long before = residentKiB();
        std::printf("index of %d synthetic labels (putLabel, one transaction each):\n", rows);
        const auto start = Clock::now();
        const double fillCpu = cpuSeconds();
        {
            // The inner scope closes the writing store before the file size is taken and the store
            // is opened for reading.
            SqliteStore store(bigPath, SqliteStore::Mode::Write);
            for (int i = 0; i < rows; ++i) {
                store.putLabel(syntheticLabel(i));
                // Progress is printed at each fifth of the fill: for 100,000 rows, at 20,000,
                // 40,000 and so on up to 100,000.
                if ((i + 1) % (rows / 5) == 0)
                    std::printf("  %6d labels: resident %ld KiB (%+ld since the start)\n", i + 1, residentKiB(),
                                residentKiB() - before);
            }
            // Marks /srv/labels as refreshed, the root that every synthetic path lies under.
            store.folderRefreshed({QStringLiteral("/srv/labels"), 1'765'000'000'000, true});
        }
        const double filled = secondsSince(start);
        const double cpu = cpuSeconds() - fillCpu;
        std::printf("  filled in %.1f s (%.2f ms a label), CPU %.1f s (%.2f ms a label); peak resident of the "
                    "process %ld KiB\n",
                    filled, filled * 1000 / rows, cpu, cpu * 1000 / rows, peakKiB());
        // The WAL file's size is added because written data may still be there rather than in the
        // main file.
        const qint64 bytes = QFileInfo(bigPath).size() + QFileInfo(bigPath + QStringLiteral("-wal")).size();
        std::printf("  index size %.1f MiB, %.0f bytes a label\n", double(bytes) / 1048576, double(bytes) / rows);

        SqliteStore store(bigPath, SqliteStore::Mode::Read);
        const auto printers = [&](const char *pattern) {
            // Returns the number of where-used rows for a printer pattern; the second question
            // below passes a pattern with * and ?.
            return whereUsed(store, UseKind::Printer, QString::fromLatin1(pattern)).size();
        };
        // Asks for at most 100 hits and returns how many came back.
        const auto query = [&](const QStringList &words) { return store.search(words, 100).size(); };
        printTimes("where-used --printer 'TT-4203 Line 7'", 7, [&] { return printers("TT-4203 Line 7"); });
        printTimes("where-used --printer '*line 1?'", 7, [&] { return printers("*line 1?"); });
        printTimes("query 'supplier 17' (100 best)", 7, [&] { return query({QStringLiteral("supplier"), QStringLiteral("17")}); });
        printTimes("query 'warehouse3' (100 best)", 7, [&] { return query({QStringLiteral("warehouse3")}); });
    }
    return 0;
}
