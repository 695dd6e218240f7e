/*
 * Turns SQLite's results and failures into the program's own types. RaiseError reads the
 * connection's last error and always throws an EDatabaseError: one for a lock held past the busy
 * timeout, one naming the table that lacks a missing column (found by scanning the SQL's FROM and
 * JOIN sources), or a general one. Bind and Column convert between TVariant and SQLite's four
 * storage classes, and FieldTypeOf maps a declared column type to a TFieldType. Run wraps a
 * statement from TDatabase's cache: Step raises on any error, and its destructor resets the
 * statement so the cache can hand it out again.
 */
#include "platform/DatasetSqlite.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <regex>

#include "platform/Errors.h"

namespace corvenna::sqlite {

namespace {

// Whether the table exists and has the column (an empty column: exists at all).
bool TableHasColumn(sqlite3* handle, const std::string& table, const std::string& column) {
  // A failed prepare reads as "not found". With an empty column the ?2 = '' test matches any row,
  // so any row proves the table exists.
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(handle, "SELECT 1 FROM pragma_table_info(?1) WHERE ?2 = '' OR name = ?2 COLLATE NOCASE",
                         -1, &statement, nullptr) != SQLITE_OK)
    return false;
  sqlite3_bind_text(statement, 1, table.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(statement, 2, column.c_str(), -1, SQLITE_TRANSIENT);
  const bool found = sqlite3_step(statement) == SQLITE_ROW;
  sqlite3_finalize(statement);
  return found;
}

bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}

// The table the SQL reads that lacks the column SQLite could not find; empty
// when none can be told. A column named through a table or its alias
// ("D.Cancelled") is looked for in that table alone.
std::string TableWithoutColumn(sqlite3* handle, const std::string& sql, const std::string& qualifier,
                               const std::string& column) {
  // Captures the word after FROM or JOIN, optionally quoted, and an optional alias: in "FROM
  // Bookings AS D", table Bookings and alias D.
  static const std::regex source(R"((?:from|join)\s+["\[`]?(\w+)["\]`]?(?:\s+(?:as\s+)?(\w+))?)", std::regex::icase);
  for (std::sregex_iterator it(sql.begin(), sql.end(), source), end; it != end; ++it) {
    const std::string table = (*it)[1];
    if (!qualifier.empty() && !SameName(qualifier, table) && !SameName(qualifier, (*it)[2])) continue;
    // Tables that do not exist are skipped; the first existing table without the column is
    // returned.
    if (TableHasColumn(handle, table, "") && !TableHasColumn(handle, table, column)) return table;
  }
  return {};
}

}  // namespace

// Always throws.
void RaiseError(sqlite3* handle, const std::string& sql, const std::string& fileName, int busyTimeoutMs) {
  const int code = sqlite3_errcode(handle);
  const std::string message = sqlite3_errmsg(handle);
  if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
    throw EDatabaseError(Format("Database '%s' is locked by another connection (waited %d ms): %s [SQL: %s]",
                                fileName.c_str(), busyTimeoutMs, message.c_str(), sql.c_str()));
  static const std::regex noSuchColumn(R"(^no such column: (?:(\w+)\.)?(\w+)$)");
  std::smatch column;
  // "no such column: D.Cancelled" gives qualifier D and column Cancelled; an unqualified name
  // leaves the qualifier empty and every source table is checked.
  if (std::regex_match(message, column, noSuchColumn)) {
    const std::string table = TableWithoutColumn(handle, sql, column[1], column[2]);
    if (!table.empty())
      throw EDatabaseError(Format("Table '%s' in database '%s' has no column '%s' [SQL: %s]", table.c_str(),
                                  fileName.c_str(), column[2].str().c_str(), sql.c_str()));
  }
  throw EDatabaseError(Format("Database '%s': %s [SQL: %s]", fileName.c_str(), message.c_str(), sql.c_str()));
}

void Bind(sqlite3_stmt* statement, int index, const TVariant& value) {
  switch (value.kind()) {
    case TVariant::Kind::Null:
      sqlite3_bind_null(statement, index);
      break;
    case TVariant::Kind::Integer:
      sqlite3_bind_int64(statement, index, value.integer());
      break;
    case TVariant::Kind::Float:
      sqlite3_bind_double(statement, index, value.real());
      break;
    case TVariant::Kind::Text:
      // The explicit length keeps embedded zero bytes, and SQLITE_TRANSIENT makes SQLite copy the
      // text, so the TVariant need not outlive the statement.
      sqlite3_bind_text(statement, index, value.text().data(), static_cast<int>(value.text().size()), SQLITE_TRANSIENT);
      break;
  }
}

TVariant Column(sqlite3_stmt* statement, int column) {
  switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
      return TVariant(static_cast<int64_t>(sqlite3_column_int64(statement, column)));
    case SQLITE_FLOAT:
      return TVariant(sqlite3_column_double(statement, column));
    case SQLITE_NULL:
      return TVariant();
    default: {
      // Blobs fall in here too and come back as text. The text pointer is fetched before the byte
      // count, as SQLite needs after a type conversion.
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
      return TVariant(std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement, column))));
    }
  }
}

// Order decides overlapping names: "DATETIME" is caught by DATE before INT, and "BOOLEAN" by BOOL;
// "VARCHAR(20)" gives ftString, "BIGINT" ftInteger.
TFieldType FieldTypeOf(const char* declaredType) {
  if (declaredType == nullptr) return TFieldType::ftUnknown;
  std::string type = declaredType;
  for (char& c : type) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  auto has = [&](const char* part) { return type.find(part) != std::string::npos; };
  if (has("BOOL")) return TFieldType::ftBoolean;
  if (has("DATE") || has("TIME")) return TFieldType::ftDateTime;
  if (has("MONEY") || has("CURR")) return TFieldType::ftCurrency;
  if (has("INT")) return TFieldType::ftInteger;
  if (has("CHAR") || has("CLOB") || has("TEXT")) return TFieldType::ftString;
  if (has("REAL") || has("FLOA") || has("DOUB")) return TFieldType::ftFloat;
  return TFieldType::ftUnknown;
}

Run::Run(TDatabase& database, sqlite3_stmt* statement) : database_(database), statement_(statement) {}

// Resetting and clearing the bindings leaves the cached statement ready for its next Run.
Run::~Run() {
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
}

bool Run::Step() {
  const int rc = sqlite3_step(statement_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // Any code other than a row or done is raised with the statement's own SQL text.
  RaiseError(database_.Handle(), sqlite3_sql(statement_), database_.DatabaseFileName(), database_.BusyTimeoutMs());
}

}  // namespace corvenna::sqlite
