// SQLite opens a database's journal, write-ahead log and shared-memory file by
// name beside it, and a FIFO there would hold that open() for ever: whatever
// stands there that is no regular file fails the call at once, naming it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "LibraryHarness.h"
#include "platform/Registry.h"
#include "platform/RegistryConnection.h"
#include "support/NotAFile.h"

namespace corvenna::test {
namespace {

namespace fs = std::filesystem;

// Far more than a call takes; a call that waits on a FIFO never ends.
constexpr std::chrono::seconds kBound{30};

struct Database {
  const char* what;
  std::function<std::string(const LibraryHost&)> path;
  const char* failurePrefix;  // what the call's message says before the database's path
};

const Database kDatabases[] = {
    {"the host database", [](const LibraryHost& h) { return h.DatabaseFile().string(); },
     "Cannot open database file '"},
    {"the settings store", [](const LibraryHost&) { return RegistryStorePath(); }, "Registry store '"},
};

struct Companion {
  const char* suffix;
  const char* what;
};

const Companion kCompanions[] = {{"-journal", "journal"}, {"-wal", "write-ahead log"}, {"-shm", "shared-memory file"}};

const std::vector<std::string> kRetrieve{"retrieve"};
const std::vector<std::string> kAvail{"avail", "2027-03-01", "2027-03-14"};
const std::vector<std::string> kDialog{"dialog"};

void ExpectRefusedAtOnce(const std::vector<std::string>& command, const Database& database, const Companion& companion,
                         NotAFileKind kind) {
  SCOPED_TRACE(command.front() + ", " + KindName(kind) + " as the " + companion.what + " of " + database.what);
  LibraryHost host;
  const std::string databasePath = database.path(host);
  // Nothing of the test holds the store open, as between two runs of the host.
  TStoreConnection::Forget(RegistryStorePath());
  const fs::path path = databasePath + companion.suffix;
  const NotAFile there(kind, path);
  if (!there.Made()) return;
  std::vector<std::string> args{QUENDALE_HOST_PATH};
  args.insert(args.end(), command.begin(), command.end());
  const ProgramRun run = RunProgram(args, {{"QT_QPA_PLATFORM", "offscreen"}}, kBound);

  ASSERT_FALSE(run.timedOut) << "still running after " << kBound.count() << " s";
  EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
  const std::string message = database.failurePrefix + databasePath + "': its " + companion.what + " \"" +
                              path.string() + "\": " + KindText(kind);
  EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
  EXPECT_TRUE(host.sim->Received().empty()) << "nothing is posted";
  const fs::file_status left = fs::symlink_status(path);
  EXPECT_TRUE(fs::exists(left) && !fs::is_regular_file(left)) << "it was removed or replaced";
}

TEST(DatabaseCompanionFileTest, EachCompanionOfEachDatabaseFailsTheSilentCallsAtOnce) {
  for (const Database& database : kDatabases)
    for (const Companion& companion : kCompanions)
      for (const NotAFileKind kind : AllNotAFileKinds())
        for (const auto& command : {kRetrieve, kAvail}) ExpectRefusedAtOnce(command, database, companion, kind);
}

// Offscreen the dialog is never shown; making it opens both databases, and
// that must not wait either.
TEST(DatabaseCompanionFileTest, TheDialogFailsAtOnceToo) {
  for (const Database& database : kDatabases)
    ExpectRefusedAtOnce(kDialog, database, kCompanions[0], NotAFileKind::Fifo);
}

}  // namespace
}  // namespace corvenna::test
