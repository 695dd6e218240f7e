#include "platform/DatabaseCompanions.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstring>
#include <optional>

#include "platform/Errors.h"
#include "platform/RegularFile.h"

namespace corvenna {
namespace {

struct TCompanion {
  const char* suffix;
  const char* what;
};

constexpr TCompanion Companions[] = {
    {"-journal", "journal"}, {"-wal", "write-ahead log"}, {"-shm", "shared-memory file"}};

// The name SQLite gives the companions' stem: its default file system follows
// every link on the way, a relative one from the folder it stands in, and
// opens what they lead to. Asked of SQLite itself, with the room it gives
// itself, so that the place is the same however it resolves. Nothing when it
// cannot resolve the name: then it opens nothing either.
std::optional<std::string> FileSqliteOpens(const std::string& databasePath) {
  sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
  if (vfs == nullptr || vfs->xFullPathname == nullptr) return databasePath;
  std::string resolved(static_cast<size_t>(vfs->mxPathname) + 1, '\0');
  const int result = vfs->xFullPathname(vfs, databasePath.c_str(), static_cast<int>(resolved.size()), resolved.data());
  if ((result & 0xFF) != SQLITE_OK) return std::nullopt;
  resolved.resize(std::strlen(resolved.c_str()));
  return resolved;
}

}  // namespace

std::string DatabaseCompanionFailure(const std::string& databasePath) {
  const std::optional<std::string> file = FileSqliteOpens(databasePath);
  if (!file) return std::string();
  for (const TCompanion& companion : Companions) {
    const std::string path = *file + companion.suffix;
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode)) continue;
    return Format("its %s \"%s\": %s", companion.what, path.c_str(), NotRegularFileText(status.st_mode).c_str());
  }
  return std::string();
}

}  // namespace corvenna
