#pragma once
// The collection's store in one SQLite file: one database per user by default.
// A file that is damaged, not SQLite, another program's database or of a newer
// schema is refused with a CollectionError naming it, and never written.

#include "collection/collection_store.h"

#include <memory>
#include <string>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace strovex {

// The schema this build writes (PRAGMA user_version). Older files are migrated
// step by step when opened for writing.
constexpr int kCollectionSchemaVersion = 3;

// "collection.sqlite" in dataFolder(), beside the run journals, for the CLI
// and the app alike; an index the first versions kept in the CLI's own data
// folder stays in use while the data folder holds none.
QString defaultCollectionPath();

class SqliteStore : public CollectionStore {
public:
    enum class Mode {
        Read,  // questions: the file must exist; a read-only file serves
        Write, // indexing: created when missing; throws when it cannot be written
    };
    // Throws CollectionError when the file cannot serve in `mode`. A second
    // writer waits up to `busyWaitMs` for a label's transaction of the first.
    SqliteStore(const QString &path, Mode mode, int busyWaitMs = 5000);
    ~SqliteStore() override;
    SqliteStore(const SqliteStore &) = delete;
    SqliteStore &operator=(const SqliteStore &) = delete;

    QString location() const override { return path_; }
    bool writable() const override { return writable_; }

    std::vector<KnownLabel> labelsUnder(const QString &folder) override;
    void putLabel(const IndexedLabel &label) override;
    void moveLabel(const QString &from, const QString &to, qint64 size, qint64 modified) override;
    void restampLabel(const QString &path, qint64 size, qint64 modified) override;
    void removeLabel(const QString &path) override;
    void setSeen(const QString &folder, bool seen) override;
    void folderRefreshed(const IndexedFolder &folder) override;
    std::vector<IndexedFolder> folders() override;
    std::vector<IndexedLabel> labels(const QStringList &folders = {}) override;
    std::vector<UseRow> uses(UseKind kind, const QString &pattern) override;
    std::vector<SearchHit> search(const QStringList &terms, int limit) override;
    void settle() override;

private:
    class Statement;
    void exec(const char *sql);
    void runKept(const char *sql); // one statement, prepared once per store
    [[noreturn]] void fail(const QString &what) const;
    void checkAndMigrate(Mode mode);
    void deleteContents(qint64 labelId);
    qint64 labelId(const QString &path);
    bool hasStagedText();

    struct KeptStatement {
        sqlite3_stmt *stmt = nullptr;
        bool busy = false;
    };

    QString path_;
    sqlite3 *db_ = nullptr;
    std::unordered_map<std::string, KeptStatement> kept_; // by SQL text
    bool writable_ = false;
    // Labels put since their full-text rows were last moved; at kStagedBatch
    // they are moved, in a transaction of their own.
    int stagedLabels_ = 0;
    static constexpr int kStagedBatch = 200;
};

} // namespace strovex
