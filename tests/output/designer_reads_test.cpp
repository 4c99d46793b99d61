// Each writer reads each member of each designer object at most once: with a
// designer in another process every read is a round trip.

#include "output/command_files.h"
#include "output/graphs.h"
#include "output/label_handles.h"

#include "label_fixture.h"
#include "support/keyed_calls.h"

#include <gtest/gtest.h>

#include <functional>

using namespace strovex;
using namespace strovex::test;

TEST(DesignerReads, EachWriterReadsEachMemberOnce)
{
    // Each writer builds its output lines from the same LabelHandles view.
    const struct {
        const char *name;
        std::function<QStringList(const LabelHandles &)> build;
    } writers[] = {
        {"JOB", buildJobFile},        {"XML", buildXmlCommandFile}, {"CSV", buildCsvCommandFile},
        {"DAT", buildDataFile},       {"DOT", buildDotGraph},       {"DGML", buildDgmlGraph},
    };
    const QString labels[] = {
        fixturePath(QStringLiteral("shipping.lbl")),
        fixturePath(QStringLiteral("records.lbl")),
        QStringLiteral(STROVEX_SAMPLES_DIR "/database_scripts.lbl"),
    };
    auto calls = std::make_shared<KeyedCalls>();
    // keyedCalls wraps the simulated application so that every member read on each designer object
    // is counted under its own key in calls.
    const QuillApp app(keyedCalls(sim::createApplication(), calls));
    for (const QString &path : labels) {
        const IQuillmark label = app.OpenLabel(path);
        ASSERT_FALSE(label.isNull()) << path.toStdString();
        const LabelHandles view = LabelHandles::fromLabel(label);
        for (const auto &writer : writers) {
            SCOPED_TRACE(path.toStdString() + " " + writer.name);
            // Counts restart for each writer, so a read is flagged only when that one writer
            // repeats it.
            calls->reset();
            EXPECT_FALSE(writer.build(view).isEmpty());
            // A non-zero total shows that the reads really went through the counting wrapper.
            EXPECT_GT(calls->total, 0);
            // repeated() gives the keys read more than once; each of them fails the test.
            for (const std::string &name : calls->repeated())
                ADD_FAILURE() << "read again: " << name;
        }
    }
}
