// The SQLite store: what goes in comes out, and a file that is not a sound
// index of ours is refused by name and left as it was.

#include "collection_fixture.h"

#include "collection/questions.h"

#include "support/child_process.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace strovex;
using namespace strovex::test;

namespace {

IndexedLabel fullLabel(const QString &path)
{
    IndexedLabel label = indexedLabel(path);
    LabelContents &c = label.contents;
    c.info.Title = QStringLiteral("Shipping \"SSCC\"");
    c.info.Printer = QStringLiteral("TT-4203 Dock 1");
    c.info.Unit = QStringLiteral("cm");
    c.info.UnitCode = 0;
    c.objects = {object(QStringLiteral("Logo"), QStringLiteral("Graphics"), QStringLiteral("P:\\Art\\logo.bmp"),
                        QStringLiteral("P:\\Art\\logo.bmp")),
                 object(QStringLiteral("Supplier"), QStringLiteral("Text"), QStringLiteral("ACME"),
                        QStringLiteral("Arial; 12 pt"))};
    c.variables = {variable(QStringLiteral("Supplier"), 1, QStringLiteral("ACME Ltd"), 20),
                   variable(QStringLiteral("Line\nBreak"))};
    TDatabaseRow database;
    database.Name = QStringLiteral("Stock");
    database.TableName = QStringLiteral("Items");
    database.SQL = QStringLiteral("SELECT * FROM Items");
    database.ConnectionString = QStringLiteral("DSN=warehouse");
    c.databases = {database};
    TFunctionRow function;
    function.Name = QStringLiteral("CheckDigit");
    function.Type = QStringLiteral("Visual Basic Script");
    function.Script = QStringLiteral("Result = Mod10(Code)");
    c.functions = {function};
    c.fonts = {QStringLiteral("Arial")};
    c.files = {QStringLiteral("P:\\Art\\logo.bmp")};
    return label;
}

} // namespace

TEST(CollectionStore, KeepsEveryPartOfALabelAndFindsItAgain)
{
    TempDir dir;
    // Quotes, a comma and a line break in the path must come back as they went in.
    const QString path = dir.file(QStringLiteral("odd \"name\",\nwith break.lbl"));
    const IndexedLabel label = fullLabel(path);
    {
        SqliteStore store(dir.file(QStringLiteral("index.sqlite")), SqliteStore::Mode::Write);
        store.putLabel(label);
        store.putLabel(label); // replacing leaves one copy
    }
    SqliteStore store(dir.file(QStringLiteral("index.sqlite")), SqliteStore::Mode::Read);
    const std::vector<IndexedLabel> labels = store.labels();
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].path, path);
    EXPECT_EQ(labels[0].sha256, label.sha256);
    EXPECT_EQ(labels[0].contents, label.contents);

    const std::vector<KnownLabel> below = store.labelsUnder(dir.path());
    ASSERT_EQ(below.size(), 1u);
    EXPECT_TRUE(store.labelsUnder(dir.path() + QStringLiteral("x")).empty());

    const std::vector<SearchHit> hits = store.search({QStringLiteral("mod10")}, 10);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].field, QStringLiteral("Script"));
    EXPECT_EQ(hits[0].item, QStringLiteral("CheckDigit"));
    EXPECT_EQ(hits[0].text, QStringLiteral("Result = [Mod10](Code)"));
    // Words start matches; a quote in the text searched for is no syntax.
    EXPECT_EQ(store.search({QStringLiteral("ware")}, 10).size(), 1u);
    EXPECT_TRUE(store.search({QStringLiteral("\"")}, 10).empty());
}

TEST(CollectionStore, RemovingALabelRemovesItsRowsAndSearchText)
{
    TempDir dir;
    SqliteStore store(dir.file(QStringLiteral("index.sqlite")), SqliteStore::Mode::Write);
    store.putLabel(fullLabel(dir.file(QStringLiteral("a.lbl"))));
    store.putLabel(fullLabel(dir.file(QStringLiteral("b.lbl"))));
    store.removeLabel(dir.file(QStringLiteral("a.lbl")));
    EXPECT_EQ(store.labels().size(), 1u);
    EXPECT_EQ(store.search({QStringLiteral("ACME")}, 10).size(), 2u); // b's default value and contents
    EXPECT_EQ(store.uses(UseKind::Variable, QStringLiteral("*")).size(), 2u);
}

// The store narrows in SQL before whereUsed applies the name rule: each kind
// and each way of matching must still find exactly what the rule finds.
TEST(CollectionStore, WhereUsedFindsEveryKindByItsRule)
{
    TempDir dir;
    SqliteStore store(dir.file(QStringLiteral("index.sqlite")), SqliteStore::Mode::Write);
    const QString a = dir.file(QStringLiteral("a.lbl"));
    const QString b = dir.file(QStringLiteral("b.lbl"));
    store.putLabel(fullLabel(a));
    // A text object's font is the longest of the label's fonts its information starts with.
    IndexedLabel narrow = indexedLabel(b);
    narrow.contents.fonts = {QStringLiteral("Arial"), QStringLiteral("Arial Narrow")};
    narrow.contents.objects = {object(QStringLiteral("Note"), QStringLiteral("Text"), QStringLiteral("x"),
                                      QStringLiteral("Arial Narrow; 10 pt")),
                               object(QStringLiteral("Code"), QStringLiteral("Barcode"), QStringLiteral("1"),
                                      QStringLiteral("OCR-B"))};
    store.putLabel(narrow);

    struct Case {
        UseKind kind;
        const char *pattern;
        std::vector<const char *> found; // "label|item|value" for every hit, in order
    };
    const Case cases[] = {
        {UseKind::Printer, "tt-4203 dock ?", {"a||TT-4203 Dock 1"}},
        {UseKind::Printer, "Dock", {}}, // a printer matches by its whole name
        {UseKind::Font, "arial", {"a||Arial", "a|Supplier|Arial", "b||Arial"}},
        {UseKind::Font, "Arial N*", {"b||Arial Narrow", "b|Note|Arial Narrow"}},
        {UseKind::Font, "ocr-?", {"b|Code|OCR-B"}},
        {UseKind::Variable, "supp*", {"a|Supplier|Supplier"}},
        {UseKind::Picture, "ART\\LOGO", {"a|Logo|P:\\Art\\logo.bmp"}},
        {UseKind::Database, "items", {"a|Stock|Items"}},
        {UseKind::Database, "warehouse", {"a|Stock|DSN=warehouse"}},
        {UseKind::Database, "Stoc", {}},
        {UseKind::Function, "checkdigit", {"a|CheckDigit|CheckDigit"}},
        {UseKind::DependentFile, "logo.b", {"a||P:\\Art\\logo.bmp"}},
        {UseKind::DependentFile, "missing", {}},
    };
    for (const Case &c : cases) {
        QStringList found;
        for (const WhereUsed &label : whereUsed(store, c.kind, QString::fromUtf8(c.pattern))) {
            for (const WhereUsedItem &item : label.items)
                found << QStringList{QFileInfo(label.path).baseName(), item.item, item.value}.join(u'|');
        }
        QStringList expected;
        for (const char *hit : c.found)
            expected << QString::fromUtf8(hit);
        EXPECT_EQ(found, expected) << c.pattern;
    }
}

// The store narrows a printer question by the name's leading letters, or by
// matching each printer once where the pattern starts with a wildcard, before
// the wildcard rule decides; no printer the rule matches may be lost there:
// not by letter case, not where a character beyond ASCII folds to k or s
// (Kelvin sign, long s), not at the edges of the range.
TEST(CollectionStore, WhereUsedPrinterLosesNoMatchByNarrowing)
{
    TempDir dir;
    SqliteStore store(dir.file(QStringLiteral("index.sqlite")), SqliteStore::Mode::Write);
    const char16_t *printers[] = {u"Dock A", u"DOCK A", u"dock b", u"DOCK", u"Docks", u"Dod", u"\u212Aitchen", u"Kitchen",
                                  u"Pa\u017Fta", u"Pasta", u"Mail@", u"Mail@1", u"MailA", u"\u00C9tage", u"\u00E9tage"};
    int n = 0;
    for (const char16_t *printer : printers) {
        IndexedLabel label = indexedLabel(dir.file(QStringLiteral("p%1.lbl").arg(n++, 2, 10, QLatin1Char('0'))));
        label.contents.info.Printer = QString::fromUtf16(printer);
        store.putLabel(label);
    }
    IndexedLabel refused = indexedLabel(dir.file(QStringLiteral("refused.lbl")));
    refused.state = LabelState::Refused;
    refused.contents.info.Printer = QStringLiteral("Dock A");
    store.putLabel(refused); // only labels read count

    struct Case {
        const char16_t *pattern;
        std::vector<const char16_t *> found; // the printers, by label
    };
    const Case cases[] = {
        {u"dock", {u"DOCK"}},
        {u"DOCK ?", {u"Dock A", u"DOCK A", u"dock b"}},
        {u"dock*", {u"Dock A", u"DOCK A", u"dock b", u"DOCK", u"Docks"}},
        {u"do?", {u"Dod"}},
        {u"kitchen", {u"\u212Aitchen", u"Kitchen"}},
        {u"pasta", {u"Pa\u017Fta", u"Pasta"}},
        {u"mail@*", {u"Mail@", u"Mail@1"}},
        {u"MAILa", {u"MailA"}},
        {u"\u00E9tage", {u"\u00C9tage", u"\u00E9tage"}},
        // A leading wildcard matches each printer once, whatever labels share it.
        {u"*ock a", {u"Dock A", u"DOCK A"}},
        {u"*itchen", {u"\u212Aitchen", u"Kitchen"}},
        {u"?tage", {u"\u00C9tage", u"\u00E9tage"}},
        {u"*", {u"Dock A", u"DOCK A", u"dock b", u"DOCK", u"Docks", u"Dod", u"\u212Aitchen", u"Kitchen", u"Pa\u017Fta",
                u"Pasta", u"Mail@", u"Mail@1", u"MailA", u"\u00C9tage", u"\u00E9tage"}},
    };
    for (const Case &c : cases) {
        QStringList found;
        for (const WhereUsed &label : whereUsed(store, UseKind::Printer, QString::fromUtf16(c.pattern))) {
            for (const WhereUsedItem &item : label.items)
                found << item.value;
        }
        QStringList expected;
        for (const char16_t *hit : c.found)
            expected << QString::fromUtf16(hit);
        EXPECT_EQ(found, expected) << QString::fromUtf16(c.pattern).toStdString();
    }
}

namespace {

QByteArray sqliteFile(const QString &path, const char *sql)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return readAll(path);
}

} // namespace

// Each bad file is refused with a message that names it, in both modes, and
// keeps every byte.
TEST(CollectionStore, RefusesAFileThatIsNotASoundIndexOfOurs)
{
    TempDir dir;
    const QString good = dir.file(QStringLiteral("good.sqlite"));
    {
        SqliteStore store(good, SqliteStore::Mode::Write);
        for (int i = 0; i < 50; ++i)
            store.putLabel(fullLabel(dir.file(QStringLiteral("label%1.lbl").arg(i))));
    }
    const QByteArray goodBytes = readAll(good);

    struct Case {
        const char *name;
        QByteArray bytes;
        const char *says;
    };
    const Case cases[] = {
        {"text", "This is a note, not a database.\n", "is damaged or not an index"},
        {"truncated", goodBytes.left(goodBytes.size() / 3), "damaged"},
        {"foreign", sqliteFile(dir.file(QStringLiteral("f.sqlite")), "CREATE TABLE accounts(id, owner)"),
         "is not a Strovex index"},
        {"newer", sqliteFile(dir.file(QStringLiteral("n.sqlite")),
                             "PRAGMA application_id = 1398035032; PRAGMA user_version = 99; CREATE TABLE x(y)"),
         "was written by a newer Strovex (schema 99"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // "%2" in the name: a message must name the file as it is, not as a placeholder filled.
        const QString path = dir.write(QStringLiteral("%1 100%2.sqlite").arg(QLatin1String(c.name)), c.bytes);
        for (const auto mode : {SqliteStore::Mode::Read, SqliteStore::Mode::Write}) {
            try {
                SqliteStore store(path, mode);
                store.labels();
                ADD_FAILURE() << "accepted";
            } catch (const CollectionError &e) {
                EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
                EXPECT_TRUE(e.message().contains(QLatin1String(c.says))) << e.message().toStdString();
            }
            EXPECT_EQ(readAll(path), c.bytes);
        }
    }
}

TEST(CollectionStore, AReadOnlyIndexAnswersQuestionsButRefusesToIndex)
{
    if (rerunAsUnprivilegedUser())
        return;
    TempDir dir;
    const QString path = dir.file(QStringLiteral("index.sqlite"));
    {
        SqliteStore store(path, SqliteStore::Mode::Write);
        store.putLabel(fullLabel(dir.file(QStringLiteral("a.lbl"))));
    }
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    SqliteStore reader(path, SqliteStore::Mode::Read);
    EXPECT_EQ(reader.labels().size(), 1u);
    try {
        SqliteStore writer(path, SqliteStore::Mode::Write);
        ADD_FAILURE() << "a read-only index was opened for writing";
    } catch (const CollectionError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("The index \"%1\" cannot be written").arg(path)))
            << e.message().toStdString();
    }
}

#ifndef _WIN32
// A writer killed inside a transaction of the rollback journal (as one is while
// it turns the log on) leaves a journal that must be rolled back before any
// read: a question opened for reading only failed with "attempt to write a
// readonly database" there.
TEST(CollectionStore, QuestionsOpenAnIndexAKilledWriterLeftAJournalIn)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("index.sqlite"));
    {
        SqliteStore store(path, SqliteStore::Mode::Write);
        store.putLabel(fullLabel(dir.file(QStringLiteral("a.lbl"))));
    }
    const QByteArray name = QFile::encodeName(path);
    const pid_t child = ::fork();
    if (child == 0) {
        // Enough rows through a one-page cache to reach the file, then gone without a word.
        sqlite3 *db = nullptr;
        sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(db,
                     "PRAGMA journal_mode = DELETE; PRAGMA cache_size = 1; BEGIN; CREATE TABLE junk(x);"
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000)"
                     " INSERT INTO junk SELECT randomblob(100) FROM n;",
                     nullptr, nullptr, nullptr);
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(QFile::exists(path + QStringLiteral("-journal")));
    try {
        EXPECT_EQ(SqliteStore(path, SqliteStore::Mode::Read).labels().size(), 1u);
    } catch (const CollectionError &e) {
        ADD_FAILURE() << e.message().toStdString();
    }
}
#endif

#ifndef _WIN32
// A label's full-text rows may wait in the index a while after its
// transaction: a question must find every label a killed writer committed,
// and none it replaced or removed, whether the index may be written then or not.
TEST(CollectionStore, AQuestionFindsEveryLabelAKilledWriterCommitted)
{
    if (rerunAsUnprivilegedUser()) // root writes a read-only file
        return;
    TempDir dir;
    const QString path = dir.file(QStringLiteral("index.sqlite"));
    constexpr int kLabels = 250;
    const auto pallet = [&](int i, const QString &title = QStringLiteral("Pallet")) {
        IndexedLabel label = indexedLabel(dir.file(QStringLiteral("p%1.lbl").arg(i, 3, 10, QLatin1Char('0'))));
        label.contents.info.Title = QStringLiteral("%1 %2").arg(title).arg(i);
        return label;
    };
    const pid_t child = ::fork();
    if (child == 0) {
        try {
            SqliteStore store(path, SqliteStore::Mode::Write);
            for (int i = 0; i < kLabels; ++i)
                store.putLabel(pallet(i));
            // The first labels' rows have been moved on by now, the last ones' not.
            store.putLabel(pallet(0, QStringLiteral("Crate")));
            store.putLabel(pallet(kLabels - 1, QStringLiteral("Crate")));
            store.removeLabel(pallet(1).path);
            store.removeLabel(pallet(kLabels - 2).path);
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0); // as a kill: nothing closed, nothing finished
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    QStringList pallets;
    for (int i = 2; i < kLabels - 2; ++i)
        pallets << pallet(i).path;
    const QStringList crates{pallet(0).path, pallet(kLabels - 1).path};
    const auto found = [](const std::vector<SearchHit> &hits) {
        QStringList paths;
        for (const SearchHit &hit : hits) {
            paths << hit.path;
            EXPECT_EQ(hit.field, QStringLiteral("Title"));
            EXPECT_TRUE(hit.text.startsWith(u'[')) << hit.text.toStdString();
        }
        paths.sort();
        return paths;
    };
    const struct {
        const char *name;
        QFile::Permissions permissions;
    } cases[] = {
        {"read-only file", QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther},
        {"writable file", QFile::ReadOwner | QFile::WriteOwner},
        {"asked again", QFile::ReadOwner | QFile::WriteOwner},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QFile::setPermissions(path, c.permissions));
        SqliteStore store(path, SqliteStore::Mode::Read);
        EXPECT_EQ(found(store.search({QStringLiteral("pallet")}, 1000)), pallets);
        EXPECT_EQ(found(store.search({QStringLiteral("crate")}, 1000)), crates);
        EXPECT_EQ(store.labels().size(), std::size_t(kLabels - 2));
    }
}
#endif

// An index of each older schema opens for writing, is brought up to date and
// keeps what it held; questions refuse it until then.
TEST(CollectionStore, AnIndexOfEachOlderSchemaIsBroughtUpToDate)
{
    TempDir dir;
    const struct {
        int version;
        const char *back; // from today's schema to that one
    } cases[] = {
        {2, "DROP TABLE search_staged; PRAGMA user_version = 2"},
        {1, "DROP TABLE search_staged; DROP INDEX labels_printer; PRAGMA user_version = 1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.version);
        const QString path = dir.file(QStringLiteral("v%1.sqlite").arg(c.version));
        const QString a = dir.file(QStringLiteral("v%1/a.lbl").arg(c.version));
        const QString b = dir.file(QStringLiteral("v%1/b.lbl").arg(c.version));
        {
            SqliteStore store(path, SqliteStore::Mode::Write);
            store.putLabel(fullLabel(a));
            store.settle();
        }
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, c.back, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
        try {
            SqliteStore(path, SqliteStore::Mode::Read);
            ADD_FAILURE() << "a question read an older schema";
        } catch (const CollectionError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("older schema"))) << e.message().toStdString();
        }
        {
            SqliteStore store(path, SqliteStore::Mode::Write);
            store.putLabel(fullLabel(b));
        }
        SqliteStore store(path, SqliteStore::Mode::Read);
        QStringList found;
        for (const SearchHit &hit : store.search({QStringLiteral("mod10")}, 10))
            found << hit.path;
        found.sort();
        EXPECT_EQ(found, (QStringList{a, b}));
        EXPECT_EQ(whereUsed(store, UseKind::Printer, QStringLiteral("tt-4203 dock 1")).size(), 2u);
    }
}

TEST(CollectionStore, ASecondWriterSaysTheIndexIsBusyAndChangesNothing)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("index.sqlite"));
    SqliteStore first(path, SqliteStore::Mode::Write);
    first.putLabel(fullLabel(dir.file(QStringLiteral("a.lbl"))));
    SqliteStore second(path, SqliteStore::Mode::Write, 50);

    sqlite3 *holder = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    try {
        second.putLabel(fullLabel(dir.file(QStringLiteral("b.lbl"))));
        ADD_FAILURE() << "wrote past another writer";
    } catch (const CollectionError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("is busy"))) << e.message().toStdString();
    }
    sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    second.putLabel(fullLabel(dir.file(QStringLiteral("b.lbl"))));
    EXPECT_EQ(first.labels().size(), 2u);
}

TEST(CollectionStore, QuestionsNeedAnIndexThatExists)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("none.sqlite"));
    EXPECT_THROW(SqliteStore(path, SqliteStore::Mode::Read), CollectionError);
    EXPECT_FALSE(QFile::exists(path));
}
