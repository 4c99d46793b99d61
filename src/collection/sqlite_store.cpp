/*
 * Keeps the label index in one SQLite file: a labels table, content tables keyed by label id and
 * seq, and an FTS5 table of searchable text whose rowids encode the label id. The constructor
 * opens the file, refuses other programs' databases and newer schemas, and in write mode migrates
 * one step at a time; questions need the current schema. putLabel writes one label per transaction
 * and stages its full-text rows as JSON in search_staged; settle moves them into search_text after
 * each kStagedBatch labels, and search moves leftovers itself before matching. Statements on the
 * per-label paths stay prepared and are handed out through Statement, and the failures the code
 * checks become CollectionError messages through fail.
 */
#include "collection/sqlite_store.h"

#include "platform/paths.h"
#include "tools/find_files.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QStandardPaths>

#include <sqlite3.h>

#include <map>
#include <utility>

namespace strovex {
namespace {

// "STRX": marks the file as ours, so another program's database is never taken for an index.
constexpr int kApplicationId = 0x53545258;

// Full-text rows of one label take the rowids label id * kSearchSpan + n, so a
// label's rows are removed by one rowid range, without a scan.
constexpr qint64 kSearchSpan = 1000000;

// Step i brings schema i to schema i + 1.
const char *const kMigrations[] = {
    R"sql(
CREATE TABLE folders(
    path TEXT PRIMARY KEY,
    refreshed INTEGER NOT NULL DEFAULT 0,
    reachable INTEGER NOT NULL DEFAULT 1);
CREATE TABLE labels(
    id INTEGER PRIMARY KEY,
    path TEXT NOT NULL UNIQUE,
    size INTEGER NOT NULL,
    modified INTEGER NOT NULL,
    sha256 TEXT NOT NULL,
    indexed INTEGER NOT NULL,
    state TEXT NOT NULL,
    error TEXT NOT NULL,
    seen INTEGER NOT NULL DEFAULT 1,
    name TEXT, title TEXT, author TEXT, version TEXT, printer TEXT, driver TEXT, printer_port TEXT,
    original_printer TEXT, form_name TEXT, length TEXT, width TEXT, speed TEXT, speed_unit TEXT,
    darkness TEXT, column_offset TEXT, row_offset TEXT, unit TEXT, unit_code INTEGER);
CREATE INDEX labels_sha256 ON labels(sha256);
CREATE TABLE objects(
    label_id INTEGER NOT NULL, seq INTEGER NOT NULL,
    name TEXT, type TEXT, contents TEXT, left_pos TEXT, top_pos TEXT, status TEXT, locked TEXT,
    variable TEXT, additional_info TEXT,
    PRIMARY KEY(label_id, seq)) WITHOUT ROWID;
CREATE TABLE variables(
    label_id INTEGER NOT NULL, seq INTEGER NOT NULL,
    var_id INTEGER, name TEXT, type TEXT, prompt_order INTEGER, default_value TEXT, format TEXT,
    length INTEGER, is_used INTEGER,
    PRIMARY KEY(label_id, seq)) WITHOUT ROWID;
CREATE TABLE databases(
    label_id INTEGER NOT NULL, seq INTEGER NOT NULL,
    name TEXT, description TEXT, driver_type TEXT, output_variables TEXT, input_variables TEXT,
    table_name TEXT, order_field TEXT, sql TEXT, navigation TEXT, connection_string TEXT, is_used INTEGER,
    PRIMARY KEY(label_id, seq)) WITHOUT ROWID;
CREATE TABLE functions(
    label_id INTEGER NOT NULL, seq INTEGER NOT NULL,
    name TEXT, description TEXT, script TEXT, script_sha256 TEXT, type TEXT, output_variables TEXT,
    input_variables TEXT, is_used INTEGER,
    PRIMARY KEY(label_id, seq)) WITHOUT ROWID;
CREATE TABLE fonts(
    label_id INTEGER NOT NULL, seq INTEGER NOT NULL, name TEXT,
    PRIMARY KEY(label_id, seq)) WITHOUT ROWID;
CREATE TABLE files(
    label_id INTEGER NOT NULL, seq INTEGER NOT NULL, path TEXT,
    PRIMARY KEY(label_id, seq)) WITHOUT ROWID;
CREATE VIRTUAL TABLE search_text USING fts5(field UNINDEXED, item UNINDEXED, text, tokenize = 'unicode61');
)sql",
    // where-used --printer: a name's leading letters find its labels without
    // reading every label's row; the index alone answers (state and path in it).
    R"sql(
CREATE INDEX labels_printer ON labels(printer COLLATE NOCASE, state, path);
)sql",
    // A label's full-text rows are written here in its own transaction, as one
    // JSON array of [field, item, text] under the label's id, and moved into
    // search_text a batch of labels at a time: FTS5 writes a segment and its
    // structure record per transaction, which cost more than the label's other
    // rows together. Questions move what they find here first.
    R"sql(
CREATE TABLE search_staged(id INTEGER PRIMARY KEY, rows TEXT NOT NULL);
)sql",
};
// The number of migration steps; the assert below ties it to the schema version that a fresh index
// is brought to.
constexpr int kMigrationCount = int(sizeof kMigrations / sizeof kMigrations[0]);
static_assert(kMigrationCount == kCollectionSchemaVersion);

// A staged label's full-text rows moved into search_text: row n of label id
// takes rowid id * kSearchSpan + n.
constexpr const char *kUnstage =
    "INSERT INTO search_text(rowid, field, item, text) SELECT s.id * 1000000 + j.key, json_extract(j.value, '$[0]'), "
    "json_extract(j.value, '$[1]'), json_extract(j.value, '$[2]') FROM search_staged s, json_each(s.rows) j";
// kUnstage and the search SQL spell the span out as 1000000, so a change to kSearchSpan must
// change them too.
static_assert(kSearchSpan == 1000000);

// `text` as a JSON string: quotes, backslashes and control characters escaped.
void appendJsonString(QByteArray &json, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    json += '"';
    for (const char c : utf8) {
        const auto u = static_cast<unsigned char>(c);
        if (u == '"' || u == '\\') {
            json += '\\';
            json += c;
        } else if (u < 0x20) {
            static const char hex[] = "0123456789abcdef";
            json += "\\u00";
            json += hex[u >> 4];
            json += hex[u & 15];
        } else {
            json += c;
        }
    }
    json += '"';
}

// The tables whose rows belong to a label through label_id; deleteContents clears each one before
// a label is rewritten or removed.
const char *const kContentTables[] = {"objects", "variables", "databases", "functions", "fonts", "files"};

QString stateText(LabelState state)
{
    return labelStateName(state);
}

// Any text other than "refused" or "failed", including an empty or NULL column, reads as Read.
LabelState stateOf(QByteArrayView text)
{
    if (text == "refused")
        return LabelState::Refused;
    if (text == "failed")
        return LabelState::Failed;
    return LabelState::Read;
}

// The first path that sorts after every path below `folder` + separator.
QString belowBound(const QString &prefix)
{
    // Raises the last character by one. A prefix ending in '\' gets ']' and one ending in '/' gets
    // '0', so under SQLite's default binary order every path that starts with the prefix lies in
    // [prefix, bound). The prefix is never empty here, because folderPrefix always ends it with a
    // separator.
    QString bound = prefix;
    bound[bound.size() - 1] = QChar(bound.back().unicode() + 1);
    return bound;
}

// wildcard(mask, value): where-used's name rule, so that SQLite hands back
// only the rows that may match instead of every row of the kind.
void wildcardFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    // A NULL argument gives a null pointer and therefore an empty view; bytes16 counts bytes,
    // which are halved to get UTF-16 units.
    const auto text = [](sqlite3_value *value) {
        const auto *data = static_cast<const char16_t *>(sqlite3_value_text16(value));
        return QStringView(data, data ? sqlite3_value_bytes16(value) / 2 : 0);
    };
    const QStringView value = text(argv[1]);
    // An empty or NULL value gives 0, the same rule wholeMatches applies in questions.
    sqlite3_result_int(context, !value.isEmpty() && wildcardMatches(text(argv[0]), value));
}

// What every value matching where-used's `pattern` starts with, as SQLite's
// NOCASE (which folds A-Z only) compares it, with the first text after them:
// matches lie in [first, second). Empty when the pattern gives no such start.
// It ends at a wildcard, at a character beyond ASCII and at k and s: the
// Kelvin sign and the long s fold to those, which NOCASE does not know.
std::pair<QString, QString> nocaseRange(const QString &pattern)
{
    // Collects the lower-cased ASCII start of the pattern. "Zebra*" stops at the star with "zebra"
    // and gets ["zebra", "zebrb"); "Desk" stops at the s with "de" and gets ["de", "df").
    QString start;
    for (const QChar c : pattern) {
        char16_t u = c.unicode();
        if (u == u'*' || u == u'?' || u >= 0x80)
            break;
        if (u >= u'A' && u <= u'Z')
            u = char16_t(u + 32);
        if (u == u'k' || u == u's')
            break;
        start += QChar(u);
    }
    // The bound's last character must not be one NOCASE folds ('@' + 1 is 'A').
    while (!start.isEmpty()) {
        // A start whose last character would step into A-Z is shortened until it no longer does:
        // "x@" drops the '@' and gives ["x", "y"). When every character is chopped, the pattern
        // has no usable start.
        const char16_t next = char16_t(start.back().unicode() + 1);
        if (next < u'A' || next > u'Z') {
            QString bound = start;
            bound.back() = QChar(next);
            return {start, bound};
        }
        start.chop(1);
    }
    // An empty start makes uses walk the printer index instead of reading a range.
    return {};
}

// Ending the folder with a separator keeps "Labels2" out of "Labels", and gives the same prefix
// whether or not the caller wrote a trailing separator.
QString folderPrefix(const QString &folder)
{
    const QChar separator = QDir::separator();
    return folder.endsWith(separator) ? folder : folder + separator;
}

} // namespace

// Keeps the message as a QString as well as in the std::runtime_error text.
CollectionError::CollectionError(const QString &message) : std::runtime_error(message.toStdString()), message_(message)
{
}

// These texts are stored in the labels table's state column, read back by stateOf and compared
// with 'read' in the printer SQL, so they are part of the schema.
QString labelStateName(LabelState state)
{
    switch (state) {
    case LabelState::Read: return QStringLiteral("read");
    case LabelState::Refused: return QStringLiteral("refused");
    case LabelState::Failed: return QStringLiteral("failed");
    }
    return {};
}

// Where the first versions kept the index: the command line's own data
// folder. A user who has one there and none in the data folder keeps it.
static QString earlierCollectionPath()
{
    // Qt's AppDataLocation ends in the application and organization names where they are set. Both
    // are cut from the end, the application first, to reach the shared root: ".../ORG/APP" becomes
    // "...".
    QString root = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    for (const QString &name : {QCoreApplication::applicationName(), QCoreApplication::organizationName()}) {
        if (!name.isEmpty() && root.endsWith(u'/' + name))
            root.chop(name.size() + 1);
    }
    return root + QStringLiteral("/strovex-cli/collection.sqlite");
}

QString defaultCollectionPath()
{
    // Beside the run journals, one index for the app and the command line.
    const QString path = dataFolder() + QStringLiteral("/collection.sqlite");
    // A set STROVEX_DATA_DIR, or an index already in the data folder, always wins. Only otherwise
    // is an index at the earlier place used, and a new index is made in the data folder.
    if (!qEnvironmentVariableIsEmpty("STROVEX_DATA_DIR") || QFileInfo::exists(path))
        return path;
    const QString earlier = earlierCollectionPath();
    return QFileInfo::exists(earlier) ? earlier : path;
}

// Statements of the per-label paths are prepared once per store and kept
// (Kept): a label's writes then cost their rows, not a parse of each statement.
class SqliteStore::Statement {
public:
    enum Lifetime { Once, Kept };
    // Kept statements are prepared once with SQLITE_PREPARE_PERSISTENT and found again by their
    // SQL text. busy marks one that is in use, so a nested use of the same text gets a one-off
    // statement instead of rebinding the running one. fail always throws, so a failed prepare
    // never sets busy, and the next use tries to prepare again.
    Statement(SqliteStore &store, const char *sql, Lifetime lifetime = Once) : store_(store)
    {
        if (lifetime == Kept) {
            KeptStatement &kept = store.kept_[sql];
            if (!kept.busy) {
                if (!kept.stmt
                    && sqlite3_prepare_v3(store.db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &kept.stmt, nullptr) != SQLITE_OK)
                    store.fail(QStringLiteral("cannot be read"));
                kept.busy = true;
                kept_ = &kept;
                stmt_ = kept.stmt;
                return;
            }
            // The same statement is in use further up: this one lives once.
        }
        if (sqlite3_prepare_v2(store.db_, sql, -1, &stmt_, nullptr) != SQLITE_OK)
            store.fail(QStringLiteral("cannot be read"));
    }
    // A kept statement is reset and its bindings cleared, so its next user starts with NULL
    // parameters and no pending step; it is then released for reuse. A one-off statement is
    // finalized.
    ~Statement()
    {
        if (!kept_) {
            sqlite3_finalize(stmt_);
            return;
        }
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        kept_->busy = false;
    }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    Statement &bind(int index, const QString &text)
    {
        const QByteArray utf8 = text.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the text, because utf8 is destroyed when this call
        // returns.
        sqlite3_bind_text(stmt_, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement &bindUtf8(int index, const QByteArray &utf8)
    {
        sqlite3_bind_text(stmt_, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement &bind(int index, qint64 value)
    {
        sqlite3_bind_int64(stmt_, index, value);
        return *this;
    }
    Statement &bind(int index, int value) { return bind(index, qint64(value)); }
    Statement &bind(int index, bool value) { return bind(index, qint64(value ? 1 : 0)); }

    // True while a row is there; throws on an error.
    bool step()
    {
        // Any result other than a row or done throws through fail, so a loop on step ends either
        // at done or with a CollectionError.
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            store_.fail(QStringLiteral("cannot be read or written"));
        return false;
    }
    // For statements that return no rows; the reset leaves a kept statement ready to be bound
    // again.
    void run()
    {
        step();
        reset();
    }
    void reset()
    {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }

    QString text(int column) const
    {
        // The column text is fetched before its byte count, as SQLite requires; a NULL column
        // gives a null pointer and 0 bytes, which read as an empty string.
        const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(stmt_, column));
        return QString::fromUtf8(data, sqlite3_column_bytes(stmt_, column));
    }
    qint64 integer(int column) const { return sqlite3_column_int64(stmt_, column); }
    QByteArray bytes(int column) const
    {
        // The raw UTF-8 bytes, not decoded; used for hex hashes and state texts, and to compare
        // printer spellings without decoding each one.
        const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(stmt_, column));
        return QByteArray(data, sqlite3_column_bytes(stmt_, column));
    }

private:
    SqliteStore &store_;
    sqlite3_stmt *stmt_ = nullptr;
    KeptStatement *kept_ = nullptr;
};

SqliteStore::SqliteStore(const QString &path, Mode mode, int busyWaitMs) : path_(path)
{
    // Questions never create an index: a missing file is reported together with the command to
    // run.
    if (mode == Mode::Read && !QFileInfo::exists(path))
        throw CollectionError(QStringLiteral("There is no index \"%1\" yet: run \"strovex-cli index FOLDER\" first, "
                                             "or name another index with --db.")
                                  .arg(path));
    // Writing creates the parent folders; SQLite creates the file itself.
    if (mode == Mode::Write && !QFileInfo::exists(path))
        QDir().mkpath(QFileInfo(path).absolutePath());
    // Questions open for writing too where the file allows it (SQLite falls
    // back to reading only where it does not): the write-ahead log a killed
    // run left behind can only be recovered by a connection that may write,
    // and a read-only one fails with "attempt to write a readonly database".
    const int flags = mode == Mode::Write ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READWRITE;
    // A constructor that throws runs no destructor: the handle is closed here then.
    struct CloseOnThrow {
        // A reference to db_, so the handle closed is whichever one the constructor holds at that
        // moment, including the one from the read-only reopen below.
        sqlite3 *&db;
        bool done = false;
        ~CloseOnThrow()
        {
            if (!done) {
                sqlite3_close_v2(db);
                db = nullptr;
            }
        }
    } closeOnThrow{db_};
    int opened = sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, flags, nullptr);
    // Only read mode retries; in write mode a failed open goes straight to fail.
    if (opened != SQLITE_OK && mode == Mode::Read) {
        // A folder that refuses the log's side files: read the file alone.
        sqlite3_close_v2(db_);
        db_ = nullptr;
        opened = sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, SQLITE_OPEN_READONLY, nullptr);
    }
    if (opened != SQLITE_OK)
        fail(QStringLiteral("cannot be opened"));
    // Extended codes let fail tell busy, read-only and damaged files apart by their low byte.
    sqlite3_extended_result_codes(db_, 1);
    // Waits up to busyWaitMs for another connection's lock to clear before a statement reports
    // busy.
    sqlite3_busy_timeout(db_, busyWaitMs);
    // A file that opens read-write but that this process may not write shows up here, before any
    // migration is tried.
    writable_ = mode == Mode::Write && sqlite3_db_readonly(db_, "main") == 0;
    if (mode == Mode::Write && !writable_)
        throw CollectionError(QStringLiteral("The index \"%1\" cannot be written: the file is read-only. Questions "
                                             "still read it; to index, make it writable or name another with --db.")
                                  .arg(path));
    checkAndMigrate(mode);
    // Registers wildcard(mask, value) for the where-used SQL. DIRECTONLY keeps it out of triggers
    // and views stored in the file, and DETERMINISTIC lets SQLite treat calls with the same
    // arguments as giving the same result.
    if (sqlite3_create_function(db_, "wildcard", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY, nullptr,
                                wildcardFunction, nullptr, nullptr)
        != SQLITE_OK)
        fail(QStringLiteral("cannot be read"));
    // From here on, the destructor owns the handle.
    closeOnThrow.done = true;
}

SqliteStore::~SqliteStore()
{
    // Kept statements are finalized before the close; otherwise sqlite3_close_v2 would keep the
    // connection alive as a zombie until they were.
    for (auto &[sql, kept] : kept_)
        sqlite3_finalize(kept.stmt);
    sqlite3_close_v2(db_);
}

void SqliteStore::fail(const QString &what) const
{
    // A null db_ here means sqlite3_open_v2 returned no handle at all, which it does when memory
    // runs out.
    const int code = db_ ? sqlite3_extended_errcode(db_) : SQLITE_CANTOPEN;
    const QString reason = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("out of memory");
    // & 0xff keeps the primary code of an extended one, so a code such as SQLITE_BUSY_SNAPSHOT
    // also counts as busy.
    if ((code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED)
        throw CollectionError(QStringLiteral("The index \"%1\" is busy: another run is writing it. Try again when "
                                             "it has finished.")
                                  .arg(path_));
    if ((code & 0xff) == SQLITE_READONLY)
        throw CollectionError(QStringLiteral("The index \"%1\" cannot be written (%2). Questions still read it; to "
                                             "index, make it writable or name another with --db.")
                                  .arg(path_, reason));
    if ((code & 0xff) == SQLITE_NOTADB || (code & 0xff) == SQLITE_CORRUPT)
        throw CollectionError(QStringLiteral("The index \"%1\" is damaged or not an index (%2). It was left as it is: "
                                             "move it away or name another with --db, then index again.")
                                  .arg(path_, reason));
    // Any other failure names the action that failed, such as "cannot be opened", and adds
    // SQLite's message; fail never returns.
    throw CollectionError(QStringLiteral("The index \"%1\" %2 (%3).").arg(path_, what, reason));
}

void SqliteStore::exec(const char *sql)
{
    // sqlite3_exec runs every statement in the text, which the migration steps, each holding
    // several statements, and the staged-search setup depend on.
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(QStringLiteral("cannot be read or written"));
}

void SqliteStore::runKept(const char *sql)
{
    // Runs a statement once through the kept cache, so BEGIN, COMMIT and the staging moves are not
    // parsed again for each label.
    Statement(*this, sql, Statement::Kept).run();
}

void SqliteStore::checkAndMigrate(Mode mode)
{
    qint64 applicationId = 0;
    qint64 version = 0;
    qint64 tables = 0;
    {
        // Each probe is a one-off statement, finalized when this block ends, so none is still open
        // when the schema changes below.
        Statement id(*this, "PRAGMA application_id");
        if (id.step())
            applicationId = id.integer(0);
        Statement user(*this, "PRAGMA user_version");
        if (user.step())
            version = user.integer(0);
        Statement count(*this, "SELECT count(*) FROM sqlite_master");
        if (count.step())
            tables = count.integer(0);
    }
    // A brand-new file reads 0 for all three values; a file with tables or a version but without
    // this application id belongs to another program.
    const bool fresh = applicationId == 0 && version == 0 && tables == 0;
    if (!fresh && applicationId != kApplicationId)
        throw CollectionError(QStringLiteral("\"%1\" is not a Strovex index: it is another program's database. It was "
                                             "left as it is: name another file with --db.")
                                  .arg(path_));
    // Checked before either mode's own steps, so neither mode touches an index with a newer
    // schema.
    if (version > kCollectionSchemaVersion)
        throw CollectionError(QStringLiteral("The index \"%1\" was written by a newer Strovex (schema %2; this one "
                                             "knows up to %3). It was left as it is: use that Strovex, or name "
                                             "another index with --db.")
                                  .arg(path_, QString::number(version), QString::number(kCollectionSchemaVersion)));
    // Questions only read: they neither migrate nor set the journal mode, and they need exactly
    // the current schema.
    if (mode == Mode::Read) {
        if (fresh)
            throw CollectionError(QStringLiteral("The index \"%1\" is empty: run \"strovex-cli index FOLDER\" first.")
                                      .arg(path_));
        if (version < kCollectionSchemaVersion)
            throw CollectionError(QStringLiteral("The index \"%1\" has an older schema (%2): run \"strovex-cli index\" "
                                                 "once to bring it up to date.")
                                      .arg(path_, QString::number(version)));
        return;
    }
    if (!fresh) {
        // In write mode, an existing file's structure is checked before anything is written to it;
        // a fresh file has nothing to check.
        Statement check(*this, "PRAGMA quick_check");
        if (!check.step() || check.text(0) != u"ok")
            throw CollectionError(QStringLiteral("The index \"%1\" is damaged (%2). It was left as it is: move it away "
                                                 "or name another with --db, then index again.")
                                      .arg(path_, check.text(0)));
    }
    // WAL lets questions read while an indexing run writes.
    exec("PRAGMA journal_mode = WAL");
    // A killed process loses nothing committed; a power cut may lose the last
    // labels (read again next run) but never damages the file.
    exec("PRAGMA synchronous = NORMAL");
    if (version == kCollectionSchemaVersion)
        return;
    // All steps and the version stamp commit together, so a failure leaves the file at its old
    // version and the next run starts again from there. From version 1, kMigrations[1] and [2] run
    // and user_version becomes 3.
    exec("BEGIN IMMEDIATE");
    try {
        for (qint64 step = version; step < kCollectionSchemaVersion; ++step)
            exec(kMigrations[step]);
        // A fresh file gets its application id here, in the same transaction as its tables.
        exec(QStringLiteral("PRAGMA application_id = %1; PRAGMA user_version = %2")
                 .arg(kApplicationId)
                 .arg(kCollectionSchemaVersion)
                 .toUtf8()
                 .constData());
        exec("COMMIT");
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

std::vector<KnownLabel> SqliteStore::labelsUnder(const QString &folder)
{
    // A path range rather than LIKE, so the unique index on path answers the query and '%' or '_'
    // in folder names have no special meaning.
    const QString prefix = folderPrefix(folder);
    Statement select(*this, "SELECT path, size, modified, sha256, state, seen FROM labels WHERE path >= ?1 AND path < ?2");
    select.bind(1, prefix).bind(2, belowBound(prefix));
    std::vector<KnownLabel> result;
    while (select.step())
        result.push_back({select.text(0), select.integer(1), select.integer(2), select.bytes(3),
                          stateOf(select.bytes(4)), select.integer(5) != 0});
    return result;
}

qint64 SqliteStore::labelId(const QString &path)
{
    // Kept, because every putLabel and every removeLabel calls it.
    Statement select(*this, "SELECT id FROM labels WHERE path = ?1", Statement::Kept);
    select.bind(1, path);
    // Returns 0 when the path has no row; the ids SQLite assigns to new rows start at 1, so 0
    // never names a label.
    return select.step() ? select.integer(0) : 0;
}

void SqliteStore::deleteContents(qint64 id)
{
    for (const char *table : kContentTables) {
        // The table name is written into the SQL text, because SQL parameters cannot name tables.
        Statement remove(*this, QStringLiteral("DELETE FROM %1 WHERE label_id = ?1").arg(QLatin1String(table)).toUtf8(),
                         Statement::Kept);
        remove.bind(1, id).run();
    }
    Statement search(*this, "DELETE FROM search_text WHERE rowid >= ?1 AND rowid < ?2", Statement::Kept);
    // One rowid range removes all of the label's full-text rows: id 7 clears rowids 7000000
    // through 7999999.
    search.bind(1, id * kSearchSpan).bind(2, (id + 1) * kSearchSpan).run();
    Statement staged(*this, "DELETE FROM search_staged WHERE id = ?1", Statement::Kept);
    // Any staged row that has not been settled is removed too, so a rewrite never leaves old text
    // waiting to be unstaged.
    staged.bind(1, id).run();
}

bool SqliteStore::hasStagedText()
{
    Statement any(*this, "SELECT EXISTS(SELECT 1 FROM search_staged)", Statement::Kept);
    // EXISTS stops at the first row instead of counting them all.
    return any.step() && any.integer(0) != 0;
}

void SqliteStore::settle()
{
    // One transaction moves the rows of every staged label at once; if it fails, the rollback
    // leaves them staged for the next settle or search.
    runKept("BEGIN IMMEDIATE");
    try {
        runKept(kUnstage);
        runKept("DELETE FROM search_staged");
        runKept("COMMIT");
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    // Reset only after a commit: a failed settle keeps the count, so the next putLabel tries to
    // settle again.
    stagedLabels_ = 0;
}

void SqliteStore::putLabel(const IndexedLabel &label)
{
    // Everything about one label, the removal of its old contents and the writing of its new rows
    // and staged text, commits or rolls back as a unit.
    runKept("BEGIN IMMEDIATE");
    try {
        // A label seen before is updated in place under its id; its old rows are cleared first
        // because the content tables key on (label_id, seq) and the new seq numbers start again at
        // 0.
        qint64 id = labelId(label.path);
        const LabelInfoTexts &info = label.contents.info;
        if (id)
            deleteContents(id);
        {
            // INSERT and UPDATE are two separate kept statements, one for each text; both bind the
            // same 26 values, and only the update binds the id as ?27.
            Statement put(*this, id ? "UPDATE labels SET path=?1, size=?2, modified=?3, sha256=?4, indexed=?5, state=?6, "
                                      "error=?7, seen=?8, name=?9, title=?10, author=?11, version=?12, printer=?13, "
                                      "driver=?14, printer_port=?15, original_printer=?16, form_name=?17, length=?18, "
                                      "width=?19, speed=?20, speed_unit=?21, darkness=?22, column_offset=?23, "
                                      "row_offset=?24, unit=?25, unit_code=?26 WHERE id=?27"
                                    : "INSERT INTO labels(path, size, modified, sha256, indexed, state, error, seen, "
                                      "name, title, author, version, printer, driver, printer_port, original_printer, "
                                      "form_name, length, width, speed, speed_unit, darkness, column_offset, "
                                      "row_offset, unit, unit_code) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, "
                                      "?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22, ?23, ?24, ?25, ?26)",
                          Statement::Kept);
            put.bind(1, label.path).bind(2, label.size).bind(3, label.modified);
            put.bind(4, QString::fromLatin1(label.sha256)).bind(5, label.indexed).bind(6, stateText(label.state));
            put.bind(7, label.error).bind(8, label.seen).bind(9, info.Name).bind(10, info.Title).bind(11, info.Author);
            put.bind(12, info.Version).bind(13, info.Printer).bind(14, info.Driver).bind(15, info.PrinterPort);
            put.bind(16, info.OriginalPrinter).bind(17, info.FormName).bind(18, info.Length).bind(19, info.Width);
            put.bind(20, info.Speed).bind(21, info.SpeedUnit).bind(22, info.Darkness).bind(23, info.ColumnOffset);
            put.bind(24, info.RowOffset).bind(25, info.Unit);
            // With no unit code, ?26 stays unbound and so is NULL, because a kept statement's
            // bindings are cleared when it is released.
            if (info.UnitCode)
                put.bind(26, *info.UnitCode);
            if (id)
                put.bind(27, id);
            put.run();
            // The new row's id, read before any other insert on this connection.
            if (!id)
                id = sqlite3_last_insert_rowid(db_);
        }

        const LabelContents &c = label.contents;
        // searchRow counts the staged rows only to cap them at kSearchSpan per label, the width of
        // the label's rowid range; texts after the cap are dropped. Empty texts take no row.
        qint64 searchRow = id * kSearchSpan;
        // A JSON array of [field, item, text] arrays; kUnstage gives element n the rowid id *
        // kSearchSpan + n, so the first row of label 7 becomes rowid 7000000.
        QByteArray staged = "[";
        const auto searchable = [&](const QString &field, const QString &item, const QString &value) {
            if (value.isEmpty() || searchRow >= (id + 1) * kSearchSpan)
                return;
            ++searchRow;
            // staged holds only "[" until the first row is added; a comma goes before each later
            // row.
            if (staged.size() > 1)
                staged += ',';
            staged += '[';
            appendJsonString(staged, field);
            staged += ',';
            appendJsonString(staged, item);
            staged += ',';
            appendJsonString(staged, value);
            staged += ']';
        };
        searchable(QStringLiteral("Title"), {}, info.Title);
        searchable(QStringLiteral("Printer"), {}, info.Printer);

        Statement object(*this, "INSERT INTO objects VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)", Statement::Kept);
        // seq numbers each table's rows from 0 in the label's own order; labels() reads them back
        // ORDER BY seq.
        int seq = 0;
        for (const TObjectRow &o : c.objects) {
            object.bind(1, id).bind(2, seq++).bind(3, o.Name).bind(4, o.Type).bind(5, o.Contents).bind(6, o.Left);
            object.bind(7, o.Top).bind(8, o.Status).bind(9, o.Locked).bind(10, o.Variable).bind(11, o.AdditionalInfo);
            object.run();
            searchable(QStringLiteral("Object name"), o.Name, o.Name);
            searchable(QStringLiteral("Object contents"), o.Name, o.Contents);
        }
        Statement variable(*this, "INSERT INTO variables VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)", Statement::Kept);
        seq = 0;
        for (const TVariableRow &v : c.variables) {
            variable.bind(1, id).bind(2, seq++).bind(3, v.ID).bind(4, v.Name).bind(5, v.Type).bind(6, v.Order);
            variable.bind(7, v.DefaultValue).bind(8, v.Format).bind(9, v.Length).bind(10, v.IsUsed).run();
            searchable(QStringLiteral("Variable name"), v.Name, v.Name);
            searchable(QStringLiteral("Variable default value"), v.Name, v.DefaultValue);
        }
        Statement database(*this, "INSERT INTO databases VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)",
                           Statement::Kept);
        seq = 0;
        for (const TDatabaseRow &d : c.databases) {
            database.bind(1, id).bind(2, seq++).bind(3, d.Name).bind(4, d.Description).bind(5, d.DriverType);
            database.bind(6, d.OutputVariables).bind(7, d.InputVariables).bind(8, d.TableName).bind(9, d.OrderField);
            database.bind(10, d.SQL).bind(11, d.Navigation).bind(12, d.ConnectionString).bind(13, d.IsUsed).run();
            searchable(QStringLiteral("Database name"), d.Name, d.Name);
            searchable(QStringLiteral("Database table"), d.Name, d.TableName);
            searchable(QStringLiteral("SQL"), d.Name, d.SQL);
            searchable(QStringLiteral("Connection string"), d.Name, d.ConnectionString);
        }
        Statement function(*this, "INSERT INTO functions VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)", Statement::Kept);
        seq = 0;
        for (const TFunctionRow &f : c.functions) {
            // The script's SHA-256 is stored next to it, in hex like the label's own hash.
            const QByteArray hash = QCryptographicHash::hash(f.Script.toUtf8(), QCryptographicHash::Sha256).toHex();
            function.bind(1, id).bind(2, seq++).bind(3, f.Name).bind(4, f.Description).bind(5, f.Script);
            function.bind(6, QString::fromLatin1(hash)).bind(7, f.Type).bind(8, f.OutputVariables);
            function.bind(9, f.InputVariables).bind(10, f.IsUsed).run();
            searchable(QStringLiteral("Function name"), f.Name, f.Name);
            searchable(QStringLiteral("Script"), f.Name, f.Script);
        }
        Statement font(*this, "INSERT INTO fonts VALUES(?1, ?2, ?3)", Statement::Kept);
        seq = 0;
        for (const QString &name : c.fonts) {
            font.bind(1, id).bind(2, seq++).bind(3, name).run();
            searchable(QStringLiteral("Font"), {}, name);
        }
        Statement file(*this, "INSERT INTO files VALUES(?1, ?2, ?3)", Statement::Kept);
        seq = 0;
        for (const QString &name : c.files) {
            file.bind(1, id).bind(2, seq++).bind(3, name).run();
            searchable(QStringLiteral("Dependent file"), {}, name);
        }
        // A label with no searchable text stages no row.
        if (staged.size() > 1) {
            staged += ']';
            Statement text(*this, "INSERT INTO search_staged(id, rows) VALUES(?1, ?2)", Statement::Kept);
            text.bind(1, id).bindUtf8(2, staged).run();
        }
        runKept("COMMIT");
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    // Counted after the commit, because settle opens its own transaction, and that cannot nest
    // inside the label's.
    if (++stagedLabels_ >= kStagedBatch)
        settle();
}

void SqliteStore::moveLabel(const QString &from, const QString &to, qint64 size, qint64 modified)
{
    // A single statement commits on its own. The label keeps its id, so its contents and full-text
    // rows move with it to the new path; seen is set because the file was found.
    Statement move(*this, "UPDATE labels SET path = ?2, size = ?3, modified = ?4, seen = 1 WHERE path = ?1", Statement::Kept);
    move.bind(1, from).bind(2, to).bind(3, size).bind(4, modified).run();
}

void SqliteStore::restampLabel(const QString &path, qint64 size, qint64 modified)
{
    // Only the stamp changes; it is used for a file whose bytes hash the same as before, so the
    // contents stay.
    Statement stamp(*this, "UPDATE labels SET size = ?2, modified = ?3, seen = 1 WHERE path = ?1", Statement::Kept);
    stamp.bind(1, path).bind(2, size).bind(3, modified).run();
}

void SqliteStore::removeLabel(const QString &path)
{
    runKept("BEGIN IMMEDIATE");
    try {
        const qint64 id = labelId(path);
        // A path with no row is not an error: the transaction commits without changing anything.
        if (id) {
            deleteContents(id);
            Statement remove(*this, "DELETE FROM labels WHERE id = ?1", Statement::Kept);
            remove.bind(1, id).run();
        }
        runKept("COMMIT");
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void SqliteStore::setSeen(const QString &folder, bool seen)
{
    const QString prefix = folderPrefix(folder);
    // Rows already so are not written again: a folder offline run after run costs no write.
    Statement update(*this, "UPDATE labels SET seen = ?3 WHERE path >= ?1 AND path < ?2 AND seen <> ?3");
    update.bind(1, prefix).bind(2, belowBound(prefix)).bind(3, seen).run();
}

void SqliteStore::folderRefreshed(const IndexedFolder &folder)
{
    // An unreachable folder keeps the time of its last finished run.
    Statement put(*this, folder.reachable
                             ? "INSERT INTO folders(path, refreshed, reachable) VALUES(?1, ?2, 1) "
                               "ON CONFLICT(path) DO UPDATE SET refreshed = ?2, reachable = 1"
                             : "INSERT INTO folders(path, refreshed, reachable) VALUES(?1, 0, 0) "
                               "ON CONFLICT(path) DO UPDATE SET reachable = 0");
    // ?2 is bound only for a reachable folder; the other SQL text has no ?2.
    put.bind(1, folder.path);
    if (folder.reachable)
        put.bind(2, folder.refreshed);
    put.run();
}

std::vector<IndexedFolder> SqliteStore::folders()
{
    Statement select(*this, "SELECT path, refreshed, reachable FROM folders ORDER BY path");
    std::vector<IndexedFolder> result;
    while (select.step())
        result.push_back({select.text(0), select.integer(1), select.integer(2) != 0});
    return result;
}

std::vector<IndexedLabel> SqliteStore::labels(const QStringList &folders)
{
    // Labels keyed by id, so the child tables, each read in full below, can find their label; the
    // map also keeps the labels in id order until the final sort.
    std::map<qint64, IndexedLabel> byId;
    Statement select(*this, "SELECT id, path, size, modified, sha256, indexed, state, error, seen, name, title, author, "
                            "version, printer, driver, printer_port, original_printer, form_name, length, width, speed, "
                            "speed_unit, darkness, column_offset, row_offset, unit, unit_code IS NULL, unit_code "
                            "FROM labels");
    while (select.step()) {
        IndexedLabel label;
        label.path = select.text(1);
        // The folder filter runs here on each row's path, and an empty list keeps every label.
        // Child rows of labels left out are skipped below, because their id is not in byId.
        if (!folders.isEmpty()
            && std::none_of(folders.begin(), folders.end(),
                            [&](const QString &f) { return label.path.startsWith(folderPrefix(f)); }))
            continue;
        label.size = select.integer(2);
        label.modified = select.integer(3);
        label.sha256 = select.text(4).toLatin1();
        label.indexed = select.integer(5);
        label.state = stateOf(select.bytes(6));
        label.error = select.text(7);
        label.seen = select.integer(8) != 0;
        LabelInfoTexts &i = label.contents.info;
        // Must follow the SELECT's columns 9 to 25 in order.
        QString *fields[] = {&i.Name, &i.Title, &i.Author, &i.Version, &i.Printer, &i.Driver, &i.PrinterPort,
                             &i.OriginalPrinter, &i.FormName, &i.Length, &i.Width, &i.Speed, &i.SpeedUnit,
                             &i.Darkness, &i.ColumnOffset, &i.RowOffset, &i.Unit};
        int column = 9;
        for (QString *field : fields)
            *field = select.text(column++);
        // Column 26 is unit_code IS NULL, which tells a stored 0 apart from no code; column 27 is
        // the code itself.
        if (select.integer(column++) == 0)
            i.UnitCode = int(select.integer(column));
        byId.emplace(select.integer(0), std::move(label));
    }
    // Reads one child table in full, ordered by label and seq, and passes each row to fill
    // together with its label's contents.
    const auto each = [&](const char *sql, const auto &fill) {
        Statement rows(*this, sql);
        while (rows.step()) {
            const auto found = byId.find(rows.integer(0));
            if (found != byId.end())
                fill(found->second.contents, rows);
        }
    };
    each("SELECT label_id, name, type, contents, left_pos, top_pos, status, locked, variable, additional_info "
         "FROM objects ORDER BY label_id, seq",
         [](LabelContents &c, const Statement &r) {
             // The brace lists fill the row types' members in declaration order, so they must
             // match both that order and the SELECT's column order.
             c.objects.push_back({r.text(1), r.text(2), r.text(3), r.text(4), r.text(5), r.text(6), r.text(7),
                                  r.text(8), r.text(9)});
         });
    each("SELECT label_id, var_id, name, type, prompt_order, default_value, format, length, is_used "
         "FROM variables ORDER BY label_id, seq",
         [](LabelContents &c, const Statement &r) {
             c.variables.push_back({int(r.integer(1)), r.text(2), r.text(3), int(r.integer(4)), r.text(5), r.text(6),
                                    int(r.integer(7)), r.integer(8) != 0});
         });
    each("SELECT label_id, name, description, driver_type, output_variables, input_variables, table_name, "
         "order_field, sql, navigation, connection_string, is_used FROM databases ORDER BY label_id, seq",
         [](LabelContents &c, const Statement &r) {
             c.databases.push_back({r.text(1), r.text(2), r.text(3), r.text(4), r.text(5), r.text(6), r.text(7),
                                    r.text(8), r.text(9), r.text(10), r.integer(11) != 0});
         });
    each("SELECT label_id, name, description, script, type, output_variables, input_variables, is_used "
         "FROM functions ORDER BY label_id, seq",
         [](LabelContents &c, const Statement &r) {
             c.functions.push_back(
                 {r.text(1), r.text(2), r.text(3), r.text(4), r.text(5), r.text(6), r.integer(7) != 0});
         });
    each("SELECT label_id, name FROM fonts ORDER BY label_id, seq",
         [](LabelContents &c, const Statement &r) { c.fonts << r.text(1); });
    each("SELECT label_id, path FROM files ORDER BY label_id, seq",
         [](LabelContents &c, const Statement &r) { c.files << r.text(1); });

    std::vector<IndexedLabel> result;
    result.reserve(byId.size());
    for (auto &[id, label] : byId)
        result.push_back(std::move(label));
    // Natural path order, the same order whereUsed uses, replaces the id order the map gave.
    std::sort(result.begin(), result.end(),
              [](const IndexedLabel &a, const IndexedLabel &b) { return compareNamesNaturally(a.path, b.path) < 0; });
    return result;
}

std::vector<UseRow> SqliteStore::uses(UseKind kind, const QString &pattern)
{
    std::vector<UseRow> result;
    // The valueColumns columns after path and item become the row's values, in the order
    // useMatches checks them.
    const auto collect = [&](const char *sql, int valueColumns) {
        Statement rows(*this, sql);
        rows.bind(1, pattern);
        while (rows.step()) {
            UseRow row{rows.text(0), rows.text(1), {}};
            for (int column = 0; column < valueColumns; ++column)
                row.values << rows.text(2 + column);
            result.push_back(std::move(row));
        }
    };
    switch (kind) {
    case UseKind::Printer: {
        // A pattern with a plain ASCII start is answered by a range on the NOCASE printer index. A
        // pattern that starts with a wildcard, a character beyond ASCII, k or s walks the distinct
        // printers instead.
        const auto [start, bound] = nocaseRange(pattern);
        if (start.isEmpty()) {
            // A collection has few printers: step from one to the next in the
            // printer index (a seek each), match each once, and read the labels
            // of those that match, rather than match every label's printer.
            // Printers that NOCASE takes as one differ only in ASCII case,
            // which the match ignores too, so one of them stands for all.
            QStringList matching;
            {
                // The recursive query seeks, under NOCASE, the next printer above the previous
                // one, one index seek per step, and stops when the subquery returns NULL because
                // none is left.
                Statement printers(*this, "WITH RECURSIVE p(name) AS ("
                                          "SELECT (SELECT printer FROM labels INDEXED BY labels_printer "
                                          "WHERE printer IS NOT NULL ORDER BY printer COLLATE NOCASE LIMIT 1) "
                                          "UNION ALL SELECT (SELECT printer FROM labels INDEXED BY labels_printer "
                                          "WHERE printer > p.name COLLATE NOCASE ORDER BY printer COLLATE NOCASE "
                                          "LIMIT 1) FROM p WHERE p.name IS NOT NULL) "
                                          "SELECT name FROM p WHERE name IS NOT NULL AND wildcard(?1, name)");
                printers.bind(1, pattern);
                while (printers.step())
                    matching << printers.text(0);
            }
            // Prepared once for all matching printers; each printer is bound in turn, and the
            // statement is reset before the next, because a statement must be reset before it can
            // be bound again.
            Statement rows(*this, "SELECT path, printer FROM labels INDEXED BY labels_printer "
                                  "WHERE printer = ?1 COLLATE NOCASE AND state = 'read'");
            for (const QString &printer : matching) {
                rows.bind(1, printer);
                QByteArray lastBytes;
                QString last; // shared by the rows that spell the printer alike
                while (rows.step()) {
                    const QByteArray spelt = rows.bytes(1);
                    // last.isNull() catches the first row, whose bytes could equal the empty
                    // lastBytes.
                    if (spelt != lastBytes || last.isNull()) {
                        lastBytes = spelt;
                        last = QString::fromUtf8(spelt);
                    }
                    result.push_back({rows.text(0), {}, {last}});
                }
                rows.reset();
            }
            break;
        }
        // The range only bounds where values start, so wildcard still decides each row: "Zebra*"
        // reads printers in ["zebra", "zebrb") under NOCASE and matches each one.
        Statement rows(*this, "SELECT path, printer FROM labels "
                              "WHERE printer >= ?2 COLLATE NOCASE AND printer < ?3 COLLATE NOCASE "
                              "AND state = 'read' AND wildcard(?1, printer)");
        rows.bind(1, pattern).bind(2, start).bind(3, bound);
        while (rows.step())
            result.push_back({rows.text(0), {}, {rows.text(1)}});
        break;
    }
    case UseKind::Font: {
        // The label's fonts, and each text, paragraph or barcode object with the
        // font its additional information starts with. A text object's font is
        // the longest of the label's fonts, so every font of a label with a
        // matching one is needed to choose it.
        std::map<QString, QStringList> fontsOf;
        {
            // Every font of each label that has a matching font, with a flag for which fonts
            // match; the others are needed only to choose an object's font below.
            Statement fonts(*this, "SELECT l.path, f.name, wildcard(?1, f.name) FROM fonts f "
                                   "JOIN labels l ON l.id = f.label_id "
                                   "WHERE f.label_id IN (SELECT label_id FROM fonts WHERE wildcard(?1, name))");
            fonts.bind(1, pattern);
            while (fonts.step()) {
                const QString path = fonts.text(0);
                fontsOf[path] << fonts.text(1);
                if (fonts.integer(2))
                    result.push_back({path, {}, {fonts.text(1)}});
            }
        }
        // Barcodes match on their additional information itself; text and paragraph objects are
        // taken from labels with a matching font and are sorted out below.
        Statement objects(*this, "SELECT l.path, o.name, o.type, o.additional_info FROM objects o "
                                 "JOIN labels l ON l.id = o.label_id "
                                 "WHERE (o.type = 'Barcode' AND wildcard(?1, o.additional_info)) "
                                 "OR (o.type IN ('Text', 'Paragraph') AND o.label_id IN "
                                 "(SELECT label_id FROM fonts WHERE wildcard(?1, name)))");
        objects.bind(1, pattern);
        while (objects.step()) {
            const QString path = objects.text(0);
            const QString type = objects.text(2);
            const QString info = objects.text(3);
            if (type == u"Barcode") {
                if (!info.isEmpty())
                    result.push_back({path, objects.text(1), {info}});
                continue;
            }
            // Text objects separate the font from the rest with "; ", paragraphs with ", ".
            const QString separator = type == u"Text" ? QStringLiteral("; ") : QStringLiteral(", ");
            QString best;
            // Takes the longest of the label's fonts that the info starts with, ignoring case,
            // followed by the separator. It may be a font that does not match the pattern, and
            // whereUsed's whole-value check then drops the object.
            for (const QString &font : fontsOf[path]) {
                if (info.startsWith(font + separator, Qt::CaseInsensitive) && font.size() > best.size())
                    best = font;
            }
            if (!best.isEmpty())
                result.push_back({path, objects.text(1), {best}});
        }
        break;
    }
    case UseKind::Variable:
        collect("SELECT l.path, v.name, v.name FROM variables v JOIN labels l ON l.id = v.label_id "
                "WHERE wildcard(?1, v.name)",
                1);
        break;
    case UseKind::Picture:
        // Pictures and dependent files match anywhere in the value, so the SQL wraps the pattern
        // in stars, as fragmentMatches does.
        collect("SELECT l.path, o.name, o.contents FROM objects o JOIN labels l ON l.id = o.label_id "
                "WHERE o.type = 'Graphics' AND wildcard('*' || ?1 || '*', o.contents)",
                1);
        break;
    case UseKind::Database:
        // Three values, in the order useMatches checks them: name and table as whole values, the
        // connection string by fragment.
        collect("SELECT l.path, d.name, d.name, d.table_name, d.connection_string FROM databases d "
                "JOIN labels l ON l.id = d.label_id WHERE wildcard(?1, d.name) OR wildcard(?1, d.table_name) "
                "OR wildcard('*' || ?1 || '*', d.connection_string)",
                3);
        break;
    case UseKind::Function:
        collect("SELECT l.path, f.name, f.name FROM functions f JOIN labels l ON l.id = f.label_id "
                "WHERE wildcard(?1, f.name)",
                1);
        break;
    case UseKind::DependentFile:
        // Dependent files have no item name, so item is empty.
        collect("SELECT l.path, '', f.path FROM files f JOIN labels l ON l.id = f.label_id "
                "WHERE wildcard('*' || ?1 || '*', f.path)",
                1);
        break;
    }
    return result;
}

std::vector<SearchHit> SqliteStore::search(const QStringList &terms, int limit)
{
    // Each term becomes a quoted FTS5 prefix phrase with its quotes doubled: say "hi" gives "say
    // ""hi"""*. Phrases joined by spaces must all match. Blank terms are dropped, and if none
    // remain there are no hits.
    QStringList phrases;
    for (const QString &term : terms) {
        if (term.trimmed().isEmpty())
            continue;
        QString quoted = term;
        quoted.replace(u'"', QStringLiteral("\"\""));
        phrases << QStringLiteral("\"%1\"*").arg(quoted);
    }
    std::vector<SearchHit> result;
    if (phrases.isEmpty())
        return result;
    // Rows a run left staged (killed, or still at work) are moved first, so
    // that no committed label is missed. Where the file cannot be written
    // they are searched in a table of this connection's own beside it.
    bool stagedToo = false;
    if (hasStagedText()) {
        stagedToo = true;
        // sqlite3_db_readonly returns 0 only when this connection may write the file; a question
        // opened read-only skips the settle.
        if (sqlite3_db_readonly(db_, "main") == 0) {
            try {
                settle();
                stagedToo = false;
            } catch (const CollectionError &) {
                // Busy or refused: the rows stay where they are and are read there.
            }
        }
    }
    if (stagedToo) {
        // The temp table belongs to this connection alone, so the shared file is not written. It
        // is emptied and refilled on each such search, with the same rowids kUnstage would give.
        exec("CREATE VIRTUAL TABLE IF NOT EXISTS temp.staged_text USING fts5(field UNINDEXED, item UNINDEXED, text, "
             "tokenize = 'unicode61');"
             "DELETE FROM temp.staged_text;"
             "INSERT INTO temp.staged_text(rowid, field, item, text) SELECT s.id * 1000000 + j.key, "
             "json_extract(j.value, '$[0]'), json_extract(j.value, '$[1]'), json_extract(j.value, '$[2]') "
             "FROM search_staged s, json_each(s.rows) j");
    }
    // Each source is ordered by its own FTS5 rank, lower first, and then by path; either way, the
    // label comes from rowid / 1000000.
    Statement select(*this, stagedToo
                                ? "SELECT l.path, h.field, h.item, h.snip FROM ("
                                  "SELECT rowid AS id, field, item, snippet(search_text, 2, '[', ']', '...', 12) AS snip, "
                                  "rank AS score FROM search_text WHERE search_text MATCH ?1 UNION ALL "
                                  "SELECT rowid, field, item, snippet(staged_text, 2, '[', ']', '...', 12), rank "
                                  "FROM temp.staged_text WHERE staged_text MATCH ?1) h "
                                  "JOIN labels l ON l.id = h.id / 1000000 ORDER BY h.score, l.path LIMIT ?2"
                                : "SELECT l.path, s.field, s.item, snippet(search_text, 2, '[', ']', '...', 12) "
                                  "FROM search_text s JOIN labels l ON l.id = s.rowid / 1000000 "
                                  "WHERE search_text MATCH ?1 ORDER BY s.rank, l.path LIMIT ?2");
    // The limit caps hits, not labels, so one label can return several hits.
    select.bind(1, phrases.join(u' ')).bind(2, limit);
    while (select.step())
        result.push_back({select.text(0), select.text(1), select.text(2), select.text(3)});
    return result;
}

} // namespace strovex
