#include "platform/DatabaseCompanions.h"

#include <gtest/gtest.h>

#include <filesystem>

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
