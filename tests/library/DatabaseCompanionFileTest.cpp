// SQLite opens a database's journal, write-ahead log and shared-memory file by
// name beside it, and a FIFO there would hold that open() for ever: whatever
// stands there that is no regular file fails the call at once, naming it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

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

// Runs the command with `kind` standing at `place`, the companion of the
// database at `databasePath`.
void ExpectRefusedAtOnce(const LibraryHost& host, const std::vector<std::string>& command, const std::string& failurePrefix,
                         const std::string& databasePath, const Companion& companion, const fs::path& place,
                         NotAFileKind kind) {
  SCOPED_TRACE(command.front() + ", " + KindName(kind) + " at " + place.string());
  // Nothing of the test holds the store open, as between two runs of the host.
  TStoreConnection::Forget(RegistryStorePath());
  const NotAFile there(kind, place);
  if (!there.Made()) return;
  std::vector<std::string> args{QUENDALE_HOST_PATH};
  args.insert(args.end(), command.begin(), command.end());
  const ProgramRun run = RunProgram(args, {{"QT_QPA_PLATFORM", "offscreen"}}, kBound);

  ASSERT_FALSE(run.timedOut) << "still running after " << kBound.count() << " s";
  EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
  const std::string message = failurePrefix + databasePath + "': its " + companion.what + " \"" + place.string() +
                              "\": " + KindText(kind);
  EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
  EXPECT_TRUE(host.sim->Received().empty()) << "nothing is posted";
  const fs::file_status left = fs::symlink_status(place);
  EXPECT_TRUE(fs::exists(left) && !fs::is_regular_file(left)) << "it was removed or replaced";
}

void ExpectRefusedAtOnce(const std::vector<std::string>& command, const Database& database, const Companion& companion,
                         NotAFileKind kind) {
  SCOPED_TRACE(std::string("the ") + companion.what + " of " + database.what);
  LibraryHost host;
  const std::string databasePath = database.path(host);
  ExpectRefusedAtOnce(host, command, database.failurePrefix, databasePath, companion, databasePath + companion.suffix,
                      kind);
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

// The host database kept on another disk, its usual name a link to it:
// SQLite keeps the companions beside the file the links lead to.
struct LinkedDatabase {
  const char* what;
  std::vector<std::pair<std::string, std::string>> links;  // under the root, to what ("@" for the root)
};

const LinkedDatabase kLinkedDatabases[] = {
    {"an absolute link", {{"@/Documents/Quendale/Database/Quendale.abs", "@/disk/hotel.abs"}}},
    {"a relative link", {{"@/Documents/Quendale/Database/Quendale.abs", "../../../disk/hotel.abs"}}},
    {"a link to a link",
     {{"@/Documents/Quendale/Database/Quendale.abs", "@/hop/next.abs"}, {"@/hop/next.abs", "../disk/hotel.abs"}}},
};

std::string Rooted(const std::string& text, const fs::path& root) {
  return text[0] == '@' ? root.string() + text.substr(1) : text;
}

TEST(DatabaseCompanionFileTest, ACompanionBesideTheFileALinkedHostDatabaseLeadsToFailsAtOnce) {
  for (const LinkedDatabase& linked : kLinkedDatabases) {
    for (const Companion& companion : kCompanions) {
      for (const auto& command : {kRetrieve, kAvail}) {
        SCOPED_TRACE(std::string(linked.what) + ", the " + companion.what);
        LibraryHost host;
        const fs::path root = host.home.Root();
        for (const char* folder : {"hop", "disk"}) fs::create_directories(root / folder);
        fs::rename(host.DatabaseFile(), root / "disk" / "hotel.abs");
        for (const auto& [where, to] : linked.links) fs::create_symlink(Rooted(to, root), Rooted(where, root));
        const fs::path file = fs::canonical(root / "disk" / "hotel.abs");
        ExpectRefusedAtOnce(host, command, "Cannot open database file '", host.DatabaseFile().string(), companion,
                            file.string() + companion.suffix, NotAFileKind::Fifo);
      }
    }
  }
}

}  // namespace
}  // namespace corvenna::test
