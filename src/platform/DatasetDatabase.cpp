// The connection to the host's file, its compiled-statement cache, the alias
// registry through which datasets find their database, and transactions.
#include <sqlite3.h>

#include <algorithm>
#include <mutex>

#include "platform/DatabaseCompanions.h"
#include "platform/Dataset.h"
#include "platform/DatasetSqlite.h"
#include "platform/Errors.h"

namespace corvenna {

namespace {

// Function-local statics are built on first use, so a TDatabase constructed during static
// initialisation of another file still finds the mutex and list ready.
std::mutex& RegistryMutex() {
  static std::mutex mutex;
  return mutex;
}

std::vector<TDatabase*>& Registry() {
  static std::vector<TDatabase*> databases;
  return databases;
}

}  // namespace

// Doubles each embedded double quote, as SQL requires: a"b becomes "a""b".
std::string QuoteIdentifier(const std::string& name) {
  std::string quoted = "\"";
  for (char c : name) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

void TDatabase::StatementDeleter::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

// Every instance joins the registry for its whole lifetime; the destructor takes it out again, so
// FindByName never returns a destroyed object.
TDatabase::TDatabase(std::string databaseName) : databaseName_(std::move(databaseName)) {
  std::lock_guard lock(RegistryMutex());
  Registry().push_back(this);
}

// A destructor must not throw, so a failing Disconnect is swallowed and the registry entry is
// still removed.
TDatabase::~TDatabase() {
  try {
    Disconnect();
  } catch (...) {
  }
  std::lock_guard lock(RegistryMutex());
  auto& databases = Registry();
  databases.erase(std::remove(databases.begin(), databases.end(), this), databases.end());
}

// Searches newest first, so of two databases sharing an alias the one constructed last wins.
TDatabase* TDatabase::FindByName(const std::string& alias) {
  std::lock_guard lock(RegistryMutex());
  const auto& databases = Registry();
  for (auto it = databases.rbegin(); it != databases.rend(); ++it)
    if ((*it)->databaseName_ == alias) return *it;
  return nullptr;
}

// Setting the same alias again is allowed while connected; only a real change is refused.
void TDatabase::SetDatabaseName(const std::string& alias) {
  if (Connected() && alias != databaseName_)
    throw EDatabaseError(Format("Cannot rename database '%s' while it is connected", databaseName_.c_str()));
  databaseName_ = alias;
}

void TDatabase::SetDatabaseFileName(const std::string& path) {
  if (Connected() && path != fileName_)
    throw EDatabaseError(
        Format("Cannot change the file of database '%s' while it is connected", databaseName_.c_str()));
  fileName_ = path;
}

void TDatabase::SetConnected(bool connected) {
  if (connected == Connected()) return;
  if (connected)
    Connect();
  else
    Disconnect();
}

// Kept so that Connect applies it to a later handle as well.
void TDatabase::SetBusyTimeoutMs(int milliseconds) {
  busyTimeoutMs_ = milliseconds;
  if (handle_ != nullptr) sqlite3_busy_timeout(handle_, milliseconds);
}

// The companion check comes before the open, because a FIFO in place of the journal or log would
// block the open for ever. Without SQLITE_OPEN_CREATE a missing file fails here instead of being
// created empty.
void TDatabase::Connect() {
  if (fileName_.empty()) throw EDatabaseError(Format("Database '%s' has no database file name", databaseName_.c_str()));
  if (const std::string failure = DatabaseCompanionFailure(fileName_); !failure.empty())
    throw EDatabaseError(Format("Cannot open database file '%s': %s", fileName_.c_str(), failure.c_str()));
  sqlite3* handle = nullptr;
  const int rc = sqlite3_open_v2(fileName_.c_str(), &handle, SQLITE_OPEN_READWRITE, nullptr);
  if (rc != SQLITE_OK) {
    // SQLite may hand back a handle even when the open fails; its message is the more precise one,
    // and closing a null handle does nothing.
    const std::string reason = handle != nullptr ? sqlite3_errmsg(handle) : sqlite3_errstr(rc);
    sqlite3_close_v2(handle);
    throw EDatabaseError(Format("Cannot open database file '%s': %s", fileName_.c_str(), reason.c_str()));
  }
  handle_ = handle;
  sqlite3_busy_timeout(handle_, busyTimeoutMs_);
  // Extended codes are off so sqlite3_errcode yields the primary codes that RaiseError compares
  // against SQLITE_BUSY and SQLITE_LOCKED.
  sqlite3_extended_result_codes(handle_, 0);
  try {
    // Reading the schema tells a file that is no database at once.
    Execute("SELECT count(*) FROM sqlite_master");
    // WAL lets the host read and write beside us; a host holding the file in
    // another mode at this moment leaves the mode as it is.
    if (sqlite3_exec(handle_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK &&
        sqlite3_errcode(handle_) != SQLITE_BUSY)
      sqlite::RaiseError(handle_, "PRAGMA journal_mode=WAL", fileName_, busyTimeoutMs_);
  } catch (...) {
    // Closing and clearing the handle here keeps Connected() false after a failed Connect.
    sqlite3_close_v2(handle_);
    handle_ = nullptr;
    throw;
  }
}

void TDatabase::Disconnect() {
  if (handle_ == nullptr) return;
  std::vector<TDataSet*> datasets;
  // The list is emptied before the loop, so the loop walks its own copy whatever the callbacks do
  // to datasets_.
  datasets.swap(datasets_);
  for (TDataSet* dataset : datasets) {
    dataset->DatabaseClosing();
    dataset->database_ = nullptr;
  }
  // Cached statements are finalised before the close; SQLite would otherwise keep the connection
  // alive until they are.
  statements_.clear();
  sqlite3_close_v2(handle_);
  handle_ = nullptr;
  // Closing ends any open transaction, so the depth starts again at zero.
  transactionDepth_ = 0;
}

sqlite3* TDatabase::Handle() const {
  if (handle_ == nullptr) throw EDatabaseError(Format("Database '%s' is not connected", databaseName_.c_str()));
  return handle_;
}

void TDatabase::Execute(const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(Handle(), sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    // The message is taken from the handle by RaiseError, so the one sqlite3_exec allocated is
    // only freed.
    sqlite3_free(error);
    sqlite::RaiseError(handle_, sql, fileName_, busyTimeoutMs_);
  }
}

int64_t TDatabase::DataVersion() {
  static const std::string sql = "PRAGMA data_version";
  sqlite::Run run(*this, CachedStatement(sql));
  if (!run.Step()) throw EDatabaseError(Format("Database '%s': no data version [SQL: %s]", fileName_.c_str(), sql.c_str()));
  return sqlite3_column_int64(run.get(), 0);
}

// Keyed by the exact SQL text; statements stay prepared until Disconnect. Text holding only
// comments yields a null statement, which is returned but not cached.
sqlite3_stmt* TDatabase::CachedStatement(const std::string& sql) {
  auto found = statements_.find(sql);
  if (found != statements_.end()) return found->second.get();
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(Handle(), sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr) != SQLITE_OK)
    sqlite::RaiseError(handle_, sql, fileName_, busyTimeoutMs_);
  // A text of comments only compiles to no statement: nothing to keep.
  if (statement != nullptr) statements_.emplace(sql, std::unique_ptr<sqlite3_stmt, StatementDeleter>(statement));
  return statement;
}

// A negative countdown disables this; at zero the call throws once and disables itself. Starting
// at 2, the first two writes pass and the third throws.
void TDatabase::CountWrite(const std::string& what) {
  if (writeCountdown_ < 0) return;
  if (writeCountdown_ == 0) {
    writeCountdown_ = -1;
    throw EDatabaseError(
        Format("Write to %s in database '%s' failed (injected failure)", what.c_str(), fileName_.c_str()));
  }
  --writeCountdown_;
}

// Attaching twice keeps a single entry.
void TDatabase::Attach(TDataSet& dataset) {
  if (std::find(datasets_.begin(), datasets_.end(), &dataset) == datasets_.end()) datasets_.push_back(&dataset);
}

void TDatabase::Detach(TDataSet& dataset) {
  datasets_.erase(std::remove(datasets_.begin(), datasets_.end(), &dataset), datasets_.end());
}

// --- transactions --------------------------------------------------------------

namespace {

// Level 2 gives "corvenna_2".
std::string SavepointName(int level) { return "corvenna_" + std::to_string(level); }

}  // namespace

// The outermost transaction uses BEGIN IMMEDIATE, which takes the write lock at once, so later
// writes inside it do not meet a busy error halfway. The depth rises only after the statement
// succeeded.
TTransaction::TTransaction(TDatabase& database) : database_(database), level_(database.TransactionDepth() + 1) {
  // A transaction begun outside this class also makes ours a savepoint.
  savepoint_ = level_ > 1 || sqlite3_get_autocommit(database_.Handle()) == 0;
  database_.Execute(savepoint_ ? "SAVEPOINT " + SavepointName(level_) : "BEGIN IMMEDIATE");
  ++database_.TransactionDepth();
}

TTransaction::~TTransaction() {
  if (!open_) return;
  try {
    Rollback();
  } catch (...) {
  }
}

// When the COMMIT or RELEASE throws, open_ stays true and the destructor rolls back.
void TTransaction::Commit() {
  if (!open_) throw EDatabaseError("The transaction has already ended");
  database_.Execute(savepoint_ ? "RELEASE " + SavepointName(level_) : "COMMIT");
  open_ = false;
  --database_.TransactionDepth();
}

// open_ and the depth are cleared first, so a throwing rollback is never attempted twice; the
// depth check guards against Disconnect having already reset it to zero.
void TTransaction::Rollback() {
  if (!open_) return;
  open_ = false;
  if (database_.TransactionDepth() > 0) --database_.TransactionDepth();
  if (!database_.Connected()) return;
  // An error such as a full disk may already have rolled the whole transaction back.
  if (sqlite3_get_autocommit(database_.Handle()) != 0) return;
  if (savepoint_) {
    const std::string name = SavepointName(level_);
    // ROLLBACK TO leaves the savepoint on the stack, so it is released as well.
    database_.Execute("ROLLBACK TO " + name + "; RELEASE " + name);
  } else {
    database_.Execute("ROLLBACK");
  }
}

}  // namespace corvenna
