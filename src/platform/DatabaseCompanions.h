#pragma once
// SQLite opens a database's journal, write-ahead log and shared-memory file
// beside it by name and waits in open() or read() like any program: a FIFO in
// one of those places would hold the call for ever.
#include <string>

namespace corvenna {

// Why the database at the path must not be opened: the first of its companion
// files that is there but is no regular file (links followed, a dangling one
// counts as absent), e.g. `its journal "<file>-journal": it is a FIFO, not a
// regular file`. They are looked for where SQLite keeps them: beside the file
// the path leads to, every link on the way followed, named by its full path.
// Empty when each is a regular file or absent, and when SQLite cannot resolve
// the path (it then opens nothing).
std::string DatabaseCompanionFailure(const std::string& databasePath);

}  // namespace corvenna
