// A connection's transactions on a real file whose writes and syncs fail below SQLite: a full
// disk half-way through a transaction's page writes, an I/O error at the write-ahead log's
// sync. SQLite rolls such a transaction back by itself; what was stored before stays, nothing
// of the failed one is seen, and the connection serves the next call.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>

#include "direct_database.h"
#include "faulty_files.h"
#include "test_database.h"

namespace ornifen::database {
namespace {

using testing::FileFault;
using testing::FileKind;
using testing::FileOperation;
using testing::run_sync;

// Inserts `rows` rows of `bytes` random bytes each, tagged with `batch`; counts the inserts
// that succeed in `done`.
UnitOfWork insert_batch(int batch, int rows, int bytes, int* done = nullptr) {
  return [=](StatementRunner& db) -> Result<void> {
    for (int row = 0; row < rows; ++row) {
      auto inserted =
          db.execute(Statement("INSERT INTO t (batch, payload) VALUES (?1, randomblob(?2))",
                               {sql_integer(batch), sql_integer(bytes)}));
      if (!inserted) return std::move(inserted).error();
      if (done != nullptr) ++*done;
    }
    return {};
  };
}

struct FileFaultCase {
  const char* name;
  FileKind file;
  FileOperation operation;
  int result_code;
  // The fault hits this share of the operations that the same transaction made when it passed.
  double at_share;
  // Whether that falls on a write of the cache's overflow, made by an insert, rather than on
  // one of the commit's.
  bool before_commit;
  int rows;
  int bytes;
  const char* text;
};

void PrintTo(const FileFaultCase& fault, std::ostream* out) { *out << fault.name; }

class TransactionOnFailingFile : public ::testing::TestWithParam<FileFaultCase> {
 protected:
  testing::FaultyFiles files_;  // first: the pool's connections open through it
  testing::TestFolder folder_;
  DatabasePool pool_ = testing::connect_pool(folder_.path() / "db.sqlite");

  // The batches stored, with their rows, as a fresh connection from outside sees them.
  std::vector<std::vector<std::string>> stored_outside() {
    testing::DirectDatabase outside(folder_.path() / "db.sqlite");
    return outside.rows("SELECT batch, count(*) FROM t GROUP BY batch ORDER BY batch");
  }
};

TEST_P(TransactionOnFailingFile, KeepsWhatWasStoredAndStoresNothingOfIt) {
  const FileFaultCase& fault = GetParam();
  testing::sql(pool_, "CREATE TABLE t (id INTEGER PRIMARY KEY, batch INTEGER, payload BLOB)");
  files_.clear();
  auto first = run_sync(pool_.run_transaction(insert_batch(1, fault.rows, fault.bytes)));
  ASSERT_TRUE(first.ok()) << first.error().text;
  const std::uint64_t operations = files_.seen(fault.file, fault.operation);
  ASSERT_GT(operations, 0u);

  const auto nth = std::max<std::uint64_t>(
      1, static_cast<std::uint64_t>(static_cast<double>(operations) * fault.at_share));
  files_.plan(FileFault{fault.file, fault.operation, fault.result_code, nth});
  int inserted = 0;
  auto failed =
      run_sync(pool_.run_transaction(insert_batch(2, fault.rows, fault.bytes, &inserted)));
  EXPECT_EQ(files_.hits(), 1u);
  EXPECT_EQ(inserted < fault.rows, fault.before_commit) << inserted;
  files_.clear();
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().text, fault.text);

  const std::vector<std::vector<std::string>> only_first = {{"1", std::to_string(fault.rows)}};
  EXPECT_EQ(stored_outside(), only_first);
  EXPECT_EQ(testing::sql(pool_, "SELECT count(*) FROM t WHERE batch = 2").rows.at(0).values(),
            std::vector<SqlValue>{sql_integer(0)});

  // The same connection, back in the pool, serves the next transaction.
  EXPECT_EQ(pool_.open_connections(), 1u);
  auto next = run_sync(pool_.run_transaction(insert_batch(3, fault.rows, fault.bytes)));
  ASSERT_TRUE(next.ok()) << next.error().text;
  EXPECT_EQ(pool_.open_connections(), 1u);
  EXPECT_EQ(stored_outside(),
            (std::vector<std::vector<std::string>>{{"1", std::to_string(fault.rows)},
                                                   {"3", std::to_string(fault.rows)}}));
  testing::DirectDatabase outside(folder_.path() / "db.sqlite");
  EXPECT_EQ(outside.value("PRAGMA integrity_check"), "ok");
}

// The page cache holds about 2 MB: a larger transaction writes pages into the log while its
// inserts run, a smaller one only at its commit.
INSTANTIATE_TEST_SUITE_P(
    Faults, TransactionOnFailingFile,
    ::testing::Values(
        FileFaultCase{"DiskFullAtAPageWriteBeforeTheCommit", FileKind::wal, FileOperation::write,
                      SQLITE_FULL, 0.25, true, 48, 64 * 1024,
                      "error returned from database: (code: 13) database or disk is full"},
        FileFaultCase{"DiskFullAtAPageWriteOfTheCommit", FileKind::wal, FileOperation::write,
                      SQLITE_FULL, 0.5, false, 6, 8 * 1024,
                      "error returned from database: (code: 13) database or disk is full"},
        FileFaultCase{"IoErrorAtTheSyncOfTheLog", FileKind::wal, FileOperation::sync,
                      SQLITE_IOERR_FSYNC, 1.0, false, 6, 8 * 1024,
                      "error returned from database: (code: 1034) disk I/O error"}),
    [](const ::testing::TestParamInfo<FileFaultCase>& info) {
      return std::string(info.param.name);
    });

}  // namespace
}  // namespace ornifen::database
