#include "platform/DatabaseCompanions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/NotAFile.h"
#include "support/ScratchHome.h"

namespace corvenna::test {
namespace {
namespace fs = std::filesystem;

struct Companion {
  const char* suffix;
  const char* what;
};
constexpr Companion Companions[] = {
    {"-journal", "journal"}, {"-wal", "write-ahead log"}, {"-shm", "shared-memory file"}};

TEST(DatabaseCompanions, WhatIsNoRegularFileInACompanionsPlaceIsNamed) {
  ScratchHome home;
  const std::string database = (home.Root() / "hotel.db").string();
  for (const Companion& companion : Companions) {
    const std::string path = database + companion.suffix;
    for (const NotAFileKind kind : AllNotAFileKinds()) {
      SCOPED_TRACE(std::string(KindName(kind)) + " as the " + companion.what);
      const NotAFile there(kind, path);
      if (!there.Made()) continue;
      EXPECT_EQ(DatabaseCompanionFailure(database),
                std::string("its ") + companion.what + " \"" + path + "\": " + KindText(kind));
    }
  }
  // A link is followed to what it leads to.
  const NotAFile fifo(NotAFileKind::Fifo, home.Root() / "elsewhere");
  fs::create_symlink(fifo.Path(), database + "-wal");
  EXPECT_EQ(DatabaseCompanionFailure(database),
            "its write-ahead log \"" + database + "-wal\": " + KindText(NotAFileKind::Fifo));
}

// The ways a database's name can lead to its file elsewhere; the file is
// <root>/disk/hotel.db.
struct LinkedName {
  const char* what;
  const char* name;  // under the root
  std::vector<std::pair<const char*, std::string>> links;  // where, to what ("@" for the root)
};

const LinkedName kLinkedNames[] = {
    {"an absolute link", "host/hotel.db", {{"host/hotel.db", "@/disk/hotel.db"}}},
    {"a relative link", "host/hotel.db", {{"host/hotel.db", "../disk/hotel.db"}}},
    {"a link to a link", "host/hotel.db", {{"host/hotel.db", "@/hop/next.db"}, {"hop/next.db", "../disk/hotel.db"}}},
    {"a linked folder", "host/linked/hotel.db", {{"host/linked", "../disk"}}},
    {"a link up out of a linked folder", "host/hotel.db",
     {{"host/hotel.db", "linked/../disk/hotel.db"}, {"host/linked", "../disk"}}},
};

std::string Rooted(const std::string& text, const fs::path& root) {
  return text[0] == '@' ? root.string() + text.substr(1) : text;
}

// SQLite opens the companions beside the file the name resolves to, every
// link on the way followed, and nothing beside a link.
TEST(DatabaseCompanions, AreLookedForBesideTheFileTheNameLeadsTo) {
  for (const LinkedName& linked : kLinkedNames) {
    ScratchHome home;
    for (const char* folder : {"host", "hop", "disk"}) fs::create_directories(home.Root() / folder);
    WriteFileText(home.Root() / "disk" / "hotel.db", "");
    for (const auto& [where, to] : linked.links) fs::create_symlink(Rooted(to, home.Root()), home.Root() / where);
    const std::string database = (home.Root() / linked.name).string();
    const std::string file = fs::canonical(home.Root() / "disk" / "hotel.db").string();
    for (const Companion& companion : Companions) {
      SCOPED_TRACE(std::string(linked.what) + ", the " + companion.what);
      {
        const NotAFile there(NotAFileKind::Fifo, file + companion.suffix);
        EXPECT_EQ(DatabaseCompanionFailure(database),
                  std::string("its ") + companion.what + " \"" + file + companion.suffix + "\": " +
                      KindText(NotAFileKind::Fifo));
      }
      if (fs::is_symlink(database)) {
        const NotAFile besideTheLink(NotAFileKind::Fifo, database + companion.suffix);
        EXPECT_EQ(DatabaseCompanionFailure(database), "");
      }
    }
  }
}

TEST(DatabaseCompanions, RegularOrAbsentCompanionsAndDanglingLinksPass) {
  ScratchHome home;
  const std::string database = (home.Root() / "hotel.db").string();
  EXPECT_EQ(DatabaseCompanionFailure(database), "");
  WriteFileText(database + "-journal", "");
  WriteFileText(database + "-wal", "log");
  fs::create_symlink(home.Root() / "gone", database + "-shm");
  EXPECT_EQ(DatabaseCompanionFailure(database), "");
}

}  // namespace
}  // namespace corvenna::test
