// The Collection window's input latency while it indexes: a first index of
// 2,000 simulated labels (STROVEX_BENCH_LABELS) at 50 µs a designer call
// (STROVEX_SIM_LATENCY_US), started in the window as "Index" starts it. A
// second thread posts an input-like event to the window every 5 ms, as a
// key press or click reaches it; the window notes how long each waited
// before it was delivered. Printed: the worst, 99th percentile and median
// delay while the run works, and separately while the index is read back
// after it (on a thread of its own) and the grids are filled. A plain program: it measures, nothing passes or fails.

#include "batch_labels.h"
#include "sim/sim_designer.h"
#include "tools/collection_window.h"

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

using namespace strovex;

namespace {

using Clock = std::chrono::steady_clock;

const QEvent::Type kProbe = QEvent::Type(QEvent::registerEventType());

class ProbeEvent : public QEvent {
public:
    ProbeEvent() : QEvent(kProbe), posted(Clock::now()) {}
    Clock::time_point posted;
};

// Sees each probe as the window receives it: the delay is its wait in the queue.
class DelayFilter : public QObject {
public:
    explicit DelayFilter(const TfrmCollection &window) : window_(window) {}
    std::vector<double> duringRun;
    std::vector<double> afterRun;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != kProbe)
            return false;
        const double ms =
            std::chrono::duration<double, std::milli>(Clock::now() - static_cast<ProbeEvent *>(event)->posted).count();
        (window_.running() ? duringRun : afterRun).push_back(ms);
        return true;
    }

private:
    const TfrmCollection &window_;
};

void print(const char *what, std::vector<double> ms)
{
    if (ms.empty()) {
        std::printf("%-32s no event delivered\n", what);
        return;
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%-32s %6zu events: worst %7.1f ms, 99th percentile %7.1f ms, median %6.1f ms\n", what, ms.size(),
                ms.back(), ms[std::min(ms.size() - 1, ms.size() * 99 / 100)], ms[ms.size() / 2]);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    bench::useBatchLatency();
    bool ok = false;
    int count = qEnvironmentVariableIntValue("STROVEX_BENCH_LABELS", &ok);
    if (!ok || count <= 0)
        count = 2000;

    QTemporaryDir tree;
    bench::writeBatchLabels(tree, count);
    QTemporaryDir work;
    QuillApp designer{sim::createApplication()};
    TfrmCollection::Setup setup;
    setup.databasePath = work.filePath(QStringLiteral("index.sqlite"));
    setup.designer = [&]() -> const QuillApp & { return designer; };
    TfrmCollection window(nullptr, setup);
    window.show();
    QCoreApplication::processEvents();

    DelayFilter filter(window);
    window.installEventFilter(&filter);
    std::atomic<bool> posting{true};
    std::thread poster([&] {
        while (posting) {
            QCoreApplication::postEvent(&window, new ProbeEvent);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });

    const auto start = Clock::now();
    window.indexFolder(tree.path());
    while (window.loading()) // the index read back on its own thread, the grids filled here
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    posting = false;
    poster.join();
    QCoreApplication::processEvents(); // the last probes

    std::printf("indexing %d labels in the window at %u us a designer call: %.1f s, run and reload\n", count,
                unsigned(sim::knobs().latencyUs), seconds);
    print("while the run works", filter.duringRun);
    print("while the index is read back", filter.afterRun);
    return 0;
}
