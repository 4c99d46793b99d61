// Incremental indexing: what is opened again, kept, re-keyed or removed, with
// a reader that stands in for the designer and counts what it is asked.

#include "collection_fixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace strovex;
using namespace strovex::test;

namespace {

// The label's bytes become its title; "refuse" and "fail" give those outcomes.
struct CountingReader {
    // Every path the reader was handed, in call order; the tests clear it before a run to see
    // exactly which files that run opened.
    QStringList asked;
    // The returned reader captures `this`, so this CountingReader must outlive every run it is
    // passed to; each call records the path before it looks at the bytes.
    LabelReader reader()
    {
        return [this](const QString &path) {
            asked << path;
            LabelReading reading;
            const QByteArray bytes = readAll(path);
            if (bytes.startsWith("refuse")) {
                reading.state = LabelState::Refused;
                reading.error = QStringLiteral("Label file is damaged.");
            } else if (bytes.startsWith("fail")) {
                reading.state = LabelState::Failed;
                reading.error = QStringLiteral("The designer stopped.");
            } else {
                // Any other file keeps the reading's default state and carries its bytes as the
                // title, so a test can tell which bytes were read, e.g. "alpha 2" after an edit.
                reading.contents.info.Title = QString::fromUtf8(bytes);
            }
            return reading;
        };
    }
};

class Indexing : public ::testing::Test {
protected:
    // Two labels and one `.txt` file; the first test finds and reads only the two `.lbl` files, so
    // the text file is not taken for a label.
    void SetUp() override
    {
        writeLabelFile(label(QStringLiteral("a.lbl")), "alpha");
        writeLabelFile(label(QStringLiteral("sub/b.lbl")), "bravo");
        writeLabelFile(label(QStringLiteral("sub/notes.txt")), "not a label");
    }

    QString root() const { return dir.file(QStringLiteral("labels")); }
    // Native separators, because the paths compared with the reader's log and the index's keys are
    // built here and must match them character for character.
    QString label(const QString &name) const { return QDir::toNativeSeparators(root() + u'/' + name); }
    IndexSummary run() { return indexFolders(store, {root()}, reader.reader()); }
    // Folds the seen flag into the title (" (not seen)"), so one map comparison checks both the
    // contents kept and whether the last run saw each label.
    QMap<QString, QString> titles()
    {
        QMap<QString, QString> result;
        for (const IndexedLabel &l : store.labels())
            result.insert(l.path, l.contents.info.Title + (l.seen ? QString() : QStringLiteral(" (not seen)")));
        return result;
    }

    // Declared before `store` because the index file lives inside this folder: members are built
    // in this order and destroyed in reverse, so the store closes before the folder goes.
    TempDir dir;
    SqliteStore store{dir.file(QStringLiteral("index.sqlite")), SqliteStore::Mode::Write};
    CountingReader reader;
};

} // namespace

TEST_F(Indexing, ReadsEveryLabelOnceThenOnlyWhatChanged)
{
    const IndexSummary first = run();
    EXPECT_EQ(first.found, 2);
    EXPECT_EQ(first.read, 2);
    EXPECT_EQ(reader.asked, (QStringList{label(QStringLiteral("a.lbl")), label(QStringLiteral("sub/b.lbl"))}));

    reader.asked.clear();
    const IndexSummary second = run();
    EXPECT_EQ(second.unchanged, 2);
    EXPECT_TRUE(reader.asked.isEmpty());
    // One folder record for the one root; `refreshed` is set by a run that reached it.
    ASSERT_EQ(store.folders().size(), 1u);
    EXPECT_GT(store.folders()[0].refreshed, 0);
}

// Each change on disk, and what the next run makes of it.
TEST_F(Indexing, BringsTheIndexUpToDateWithEachKindOfChange)
{
    struct Case {
        const char *name;
        std::function<void(Indexing &)> change;
        QStringList read;                 // what the designer is asked
        QMap<QString, QString> afterwards; // path -> title
        // A pointer to member, so each case names the summary count it checks; it is read with
        // `.*` below.
        int IndexSummary::*counter;
        int count;
    };
    const QString a = label(QStringLiteral("a.lbl"));
    const QString b = label(QStringLiteral("sub/b.lbl"));
    const QString moved = label(QStringLiteral("other/b2.lbl"));
    // The "same size and time" edit rewrites with the default time that SetUp used, and the new
    // bytes are not read: the title stays "alpha" and both labels count as unchanged, so size and
    // time alone decide what is opened again.
    const Case cases[] = {
        {"touch: new time, same bytes",
         [&](Indexing &) { writeLabelFile(a, "alpha", 1'800'000'000'000); },
         {},
         {{a, QStringLiteral("alpha")}, {b, QStringLiteral("bravo")}},
         &IndexSummary::touched, 1},
        {"edit: same size and time, new bytes",
         [&](Indexing &) { writeLabelFile(a, "ALPHA"); },
         {},
         {{a, QStringLiteral("alpha")}, {b, QStringLiteral("bravo")}},
         &IndexSummary::unchanged, 2},
        {"edit: new size",
         [&](Indexing &) { writeLabelFile(a, "alpha 2", 1'800'000'000'000); },
         {a},
         {{a, QStringLiteral("alpha 2")}, {b, QStringLiteral("bravo")}},
         &IndexSummary::read, 1},
        {"delete",
         [&](Indexing &) { QFile::remove(a); },
         {},
         {{b, QStringLiteral("bravo")}},
         &IndexSummary::removed, 1},
        {"move",
         [&](Indexing &) {
             // The target folder must exist first, since a rename does not create it; the moved
             // label is not read again and keeps its title under the new path.
             QDir().mkpath(QFileInfo(moved).path());
             QFile::rename(b, moved);
         },
         {},
         {{a, QStringLiteral("alpha")}, {moved, QStringLiteral("bravo")}},
         &IndexSummary::moved, 1},
        {"copy: the old path stays, so the copy is read",
         [&](Indexing &) {
             // With the old path still present, the copy is a new label and is read; the original
             // is left as it was.
             QDir().mkpath(QFileInfo(moved).path());
             QFile::copy(b, moved);
         },
         {moved},
         {{a, QStringLiteral("alpha")}, {b, QStringLiteral("bravo")}, {moved, QStringLiteral("bravo")}},
         &IndexSummary::read, 1},
    };
    // Each case starts from the same disk and an empty label table: rewrite the files, drop every
    // stored label, index once, then clear the log so only the run after the change is judged.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(root()).removeRecursively();
        SetUp();
        for (const IndexedLabel &l : store.labels())
            store.removeLabel(l.path);
        run();
        reader.asked.clear();
        c.change(*this);
        const IndexSummary summary = run();
        EXPECT_EQ(reader.asked, c.read);
        EXPECT_EQ(titles(), c.afterwards);
        EXPECT_EQ(summary.*c.counter, c.count);
    }
}

TEST_F(Indexing, KeepsTheLabelsOfAFolderThatCannotBeReachedAsNotSeen)
{
    run();
    const qint64 refreshed = store.folders()[0].refreshed;
    // Renaming the root away makes it unreachable rather than empty: its labels stay, marked not
    // seen, nothing is removed, and the folder's last refresh time is kept.
    ASSERT_TRUE(QDir().rename(root(), dir.file(QStringLiteral("offline"))));
    const IndexSummary offline = run();
    EXPECT_EQ(offline.unreachable, QStringList{QDir::toNativeSeparators(root())});
    EXPECT_EQ(offline.removed, 0);
    EXPECT_EQ(titles(), (QMap<QString, QString>{{label(QStringLiteral("a.lbl")), QStringLiteral("alpha (not seen)")},
                                                {label(QStringLiteral("sub/b.lbl")), QStringLiteral("bravo (not seen)")}}));
    ASSERT_EQ(store.folders().size(), 1u);
    EXPECT_FALSE(store.folders()[0].reachable);
    EXPECT_EQ(store.folders()[0].refreshed, refreshed);

    // Once the folder is back, its labels are seen again without any file being read.
    ASSERT_TRUE(QDir().rename(dir.file(QStringLiteral("offline")), root()));
    reader.asked.clear();
    run();
    EXPECT_TRUE(reader.asked.isEmpty());
    EXPECT_EQ(titles().value(label(QStringLiteral("a.lbl"))), QStringLiteral("alpha"));
    EXPECT_TRUE(store.folders()[0].reachable);
}

// A refusal is stored with its error and trusted while the file is unchanged; a failure is not
// kept, so the next run asks the reader about it again.
TEST_F(Indexing, KeepsARefusalUntilTheFileChangesButReadsAFailureAgain)
{
    writeLabelFile(label(QStringLiteral("damaged.lbl")), "refuse");
    writeLabelFile(label(QStringLiteral("flaky.lbl")), "fail");
    const IndexSummary first = run();
    EXPECT_EQ(first.refused, 1);
    EXPECT_EQ(first.failed, 1);
    reader.asked.clear();
    run();
    EXPECT_EQ(reader.asked, QStringList{label(QStringLiteral("flaky.lbl"))});
    for (const IndexedLabel &l : store.labels()) {
        if (l.path.endsWith(QStringLiteral("damaged.lbl"))) {
            EXPECT_EQ(l.state, LabelState::Refused);
            EXPECT_EQ(l.error, QStringLiteral("Label file is damaged."));
        }
    }
}

TEST_F(Indexing, AStoppedRunKeepsWhatItFinishedAndRemovesNothing)
{
    run();
    QFile::remove(label(QStringLiteral("a.lbl")));
    writeLabelFile(label(QStringLiteral("c.lbl")), "charlie");
    writeLabelFile(label(QStringLiteral("d.lbl")), "delta");
    reader.asked.clear();
    IndexHooks hooks;
    // True once one label has been read; with a removed, c and d new and b unchanged, the run
    // stops after reading c, before d and before removing a.
    hooks.stopRequested = [this] { return reader.asked.size() == 1; };
    const IndexSummary stopped = indexFolders(store, {root()}, reader.reader(), hooks);
    EXPECT_TRUE(stopped.stopped);
    EXPECT_EQ(stopped.read, 1);
    // a is still there: the run did not get to removing; d was not reached.
    EXPECT_EQ(titles().keys(), (QStringList{label(QStringLiteral("a.lbl")), label(QStringLiteral("c.lbl")),
                                            label(QStringLiteral("sub/b.lbl"))}));
    reader.asked.clear();
    run();
    EXPECT_EQ(reader.asked, QStringList{label(QStringLiteral("d.lbl"))}); // goes on where it stopped
    // a is gone now and d is added: b, c and d remain.
    EXPECT_EQ(titles().size(), 3);
}

namespace {

// The index failing part-way (a full disk, a lock taken away): forwards to the
// real store and throws from the `failAt`-th label written on.
class FailingStore : public CollectionStore {
public:
    // Forwards every call to the real store; only putLabel counts, so moves, restamps and removals
    // never fail.
    FailingStore(CollectionStore &inner, int failAt) : inner_(inner), failAt_(failAt) {}
    QString location() const override { return inner_.location(); }
    bool writable() const override { return inner_.writable(); }
    std::vector<KnownLabel> labelsUnder(const QString &f) override { return inner_.labelsUnder(f); }
    void putLabel(const IndexedLabel &l) override
    {
        // Pre-increment: with failAt 5, writes one to four reach the real store and the fifth and
        // every later one throw.
        if (++written_ >= failAt_)
            throw CollectionError(QStringLiteral("The disk is full."));
        inner_.putLabel(l);
    }
    void moveLabel(const QString &a, const QString &b, qint64 s, qint64 m) override { inner_.moveLabel(a, b, s, m); }
    void restampLabel(const QString &p, qint64 s, qint64 m) override { inner_.restampLabel(p, s, m); }
    void removeLabel(const QString &p) override { inner_.removeLabel(p); }
    void setSeen(const QString &f, bool s) override { inner_.setSeen(f, s); }
    void folderRefreshed(const IndexedFolder &f) override { inner_.folderRefreshed(f); }
    std::vector<IndexedFolder> folders() override { return inner_.folders(); }
    std::vector<IndexedLabel> labels(const QStringList &f) override { return inner_.labels(f); }
    std::vector<UseRow> uses(UseKind k, const QString &p) override { return inner_.uses(k, p); }
    std::vector<SearchHit> search(const QStringList &t, int l) override { return inner_.search(t, l); }
    void settle() override { inner_.settle(); }

private:
    CollectionStore &inner_;
    int failAt_;
    int written_ = 0;
};

} // namespace

// Labels are stored beside the reading of the next ones: a store that fails
// ends the run with its own error soon after, keeps exactly the labels written
// before, and the next run reads only the rest.
TEST_F(Indexing, AStoreThatFailsEndsTheRunWithItsErrorAndKeepsWhatWasWritten)
{
    constexpr int kLabels = 40;
    for (int i = 0; i < kLabels; ++i)
        writeLabelFile(label(QStringLiteral("many/l%1.lbl").arg(i, 2, 10, QLatin1Char('0'))), "label");
    FailingStore failing(store, 5);
    try {
        // The store's error must come out of indexFolders itself rather than be swallowed into the
        // summary.
        indexFolders(failing, {root()}, reader.reader());
        ADD_FAILURE() << "the store's failure was not reported";
    } catch (const CollectionError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("The disk is full."));
    }
    EXPECT_LT(reader.asked.size(), kLabels); // the reading stopped, not only the writing
    QStringList kept;
    for (const IndexedLabel &l : store.labels())
        kept << l.path;
    // The four labels written before the failure, in the order they were read; none of those read
    // after it were kept.
    EXPECT_EQ(kept, reader.asked.mid(0, 4)); // the first four, in the order read

    reader.asked.clear();
    const IndexSummary rest = run();
    // 40 new labels plus a and b make 42, and the four already kept are not read again: 38.
    EXPECT_EQ(rest.read, kLabels + 2 - 4);
    EXPECT_EQ(store.labels().size(), std::size_t(kLabels + 2));
}

// A large folder's files are stat'ed by two threads, each taking a half: a
// change on either side of the middle, and at its ends, is the one read again.
TEST_F(Indexing, InALargeFolderEveryChangedLabelIsFoundWhicheverHalfItIsIn)
{
    constexpr int kLabels = 1200;
    const auto name = [&](int i) { return label(QStringLiteral("big/l%1.lbl").arg(i, 4, 10, QLatin1Char('0'))); };
    for (int i = 0; i < kLabels; ++i)
        writeLabelFile(name(i), "label");
    ASSERT_EQ(run().read, kLabels + 2);
    // Indexes 0, 599, 600 and 1199: the last of the first half, the first of the second, and both
    // ends.
    const QStringList changed{name(0), name(kLabels / 2 - 1), name(kLabels / 2), name(kLabels - 1)};
    for (const QString &path : changed)
        writeLabelFile(path, "label, changed");
    reader.asked.clear();
    const IndexSummary second = run();
    EXPECT_EQ(reader.asked, changed);
    // 1200 plus a and b is 1202; all but the four changed labels are unchanged: 1198.
    EXPECT_EQ(second.unchanged, kLabels + 2 - 4);
}
