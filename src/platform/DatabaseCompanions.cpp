#include "platform/DatabaseCompanions.h"

#include <sys/stat.h>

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

}  // namespace

std::string DatabaseCompanionFailure(const std::string& databasePath) {
  for (const TCompanion& companion : Companions) {
    const std::string path = databasePath + companion.suffix;
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode)) continue;
    return Format("its %s \"%s\": %s", companion.what, path.c_str(), NotRegularFileText(status.st_mode).c_str());
  }
  return std::string();
}

}  // namespace corvenna
