/*
 * Points the data module at the host's database file, opens its tables and rebuilds OccInventory
 * from the per-night Occupancy rows. OpenHostDatabase sets the file and alias, SetTablesActive
 * then opens the eight tables, and a failure in either is noted on every table so that a later
 * RequireActive raises it. BuildOccInventory counts the channel rooms, empties OccInventory and,
 * per room type found by qryRoomType, walks the nights read through qryOccupancy, writing runs of
 * equal availability, all inside one transaction.
 */
#include "data/OtaOpenTables.h"

#include <algorithm>
#include <array>

#include "data/OtaDataModule.h"
#include "data/OtaGfgIni.h"

namespace corvenna {

// Both separators count, and only the file name is used: "C:\Data\Hotel.db" gives "HotelOta",
// while a name without a dot gives just "Ota".
std::string HostDatabaseAlias(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  const std::string fileName = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = fileName.find('.');
  return (dot == std::string::npos ? std::string() : fileName.substr(0, dot)) + "Ota";
}

namespace {

// The order is the order SetTablesActive opens them in, so a failure leaves the later ones closed.
std::array<TTable*, 8> HostTables(TDM& dm) {
  return {&dm.tblOccupancy, &dm.tblOccInventory, &dm.tblRoomType, &dm.tblGuestName,
          &dm.tblGuestData, &dm.tblGroup,        &dm.tblGuestNotes, &dm.tblOtaResponse};
}

// A table left closed by a failure raises that failure when it is used, not
// a "closed dataset" that names the wrong table.
void NoteOnClosedTables(TDM& dm, const std::string& why) {
  for (TTable* table : HostTables(dm)) table->NoteOpenFailure(why);
}

// Using a closed table raises the failure that kept it closed.
void RequireActive(TTable& table) {
  // Calling First on an inactive table is what raises the failure noted by NoteOnClosedTables.
  if (!table.Active()) table.First();
}

}  // namespace

void OpenHostDatabase() {
  TDM& dm = DM();
  try {
    const std::string folder = ReadDataDir();
    const std::string fileName = ReadDataBaseFileName();
    const std::string path = folder + "/" + fileName;
    // The connection is dropped before the file name changes, and every dataset gets the alias
    // before the connection is made again.
    dm.Quendale.SetConnected(false);
    dm.Quendale.SetDatabaseFileName(path);
    const std::string alias = HostDatabaseAlias(path);
    SetDatabaseNames(alias);
    dm.Quendale.SetDatabaseName(alias);
    dm.Quendale.SetConnected(true);
  } catch (const std::exception& error) {
    NoteOnClosedTables(dm, error.what());
    throw;
  }
}

void SetDatabaseNames(const std::string& alias) {
  TDM& dm = DM();
  for (TDataSet* dataset : {static_cast<TDataSet*>(&dm.tblOccInventory), static_cast<TDataSet*>(&dm.tblOccupancy),
                            static_cast<TDataSet*>(&dm.tblRoomType), static_cast<TDataSet*>(&dm.tblGuestName),
                            static_cast<TDataSet*>(&dm.tblGuestData), static_cast<TDataSet*>(&dm.tblGroup),
                            static_cast<TDataSet*>(&dm.tblGuestNotes), static_cast<TDataSet*>(&dm.tblOtaResponse),
                            static_cast<TDataSet*>(&dm.qryOccupancy), static_cast<TDataSet*>(&dm.qryRoomType),
                            static_cast<TDataSet*>(&dm.qryGuestData), static_cast<TDataSet*>(&dm.qryGuestName)})
    dataset->SetDatabaseName(alias);
}

void SetTablesActive(bool active) {
  TDM& dm = DM();
  try {
    for (TTable* table : HostTables(dm)) table->SetActive(active);
  } catch (const std::exception& error) {
    // A failure while closing is raised but not noted, since nothing is left closed by mistake.
    if (active) NoteOnClosedTables(dm, error.what());
    throw;
  }
}

void RequireTablesActive() {
  for (TTable* table : HostTables(DM())) RequireActive(*table);
}

namespace {

// Walks the whole table from its first row, so the table's cursor ends past the last row; types
// outside 1..16 are left uncounted.
TRoomCounts CountChannelRooms(TTable& rooms) {
  TRoomCounts counts{};
  rooms.DisableControls();
  rooms.First();
  while (!rooms.Eof()) {
    // A room without a number is never booked, so it is never offered.
    if (rooms.FieldByName("CalOccupancy").AsString() != "N" && !rooms.FieldByName("RoomNo").AsString().empty()) {
      const int32_t type = rooms.FieldByName("RoomType").AsInteger();
      if (type >= 1 && type <= 16) ++counts[static_cast<size_t>(type)];
    }
    rooms.Next();
  }
  rooms.EnableControls();
  return counts;
}

void OpenOccupancyQuery(TQuery& query, TDateTime firstDay, TDateTime lastDay) {
  query.Close();
  query.SQL().Clear();
  query.SQL().Add("Select * from Occupancy");
  query.SQL().Add("Where (OccDate between :ADate and :DDate) ");
  query.ParamByName("ADate").SetAsDate(firstDay);
  query.ParamByName("DDate").SetAsDate(lastDay);
  query.SQL().Add("Order by OccDate");
  query.Open();
  query.First();
}

void OpenChannelRoomTypes(TQuery& query, const char* selectLine) {
  query.Close();
  query.SQL().Clear();
  query.SQL().Add(selectLine);
  query.SQL().Add("Where (CalOccupancy <> :ANo) ");
  query.SQL().Add("and (RoomType <> :AType) ");
  query.ParamByName("ANo").SetAsString("N");
  // Rooms of type 17 are left out as well as those not counted for occupancy.
  query.ParamByName("AType").SetAsInteger(17);
  query.SQL().Add("Order by RoomType");
  query.Open();
  query.First();
}

// The Occupancy fields of one host room type.
struct TTypeFieldNames {
  explicit TTypeFieldNames(int type)
      : available("Type" + std::to_string(type) + "Available"), occupied("Type" + std::to_string(type) + "Occupied") {}
  std::string available;
  std::string occupied;
};

// A night's stored free rooms were counted when it was last booked; a room
// that left since is not free, so today's count less the occupied bounds them.
int32_t AvailableOn(TQuery& occupancy, TDateTime day, const TTypeFieldNames& fields, int32_t roomCount) {
  // A night with no Occupancy row has every counted room free.
  if (!occupancy.Locate("OccDate", {day})) return roomCount;
  const int32_t stored = occupancy.FieldByName(fields.available).AsInteger();
  const int32_t occupied = std::max(occupancy.FieldByName(fields.occupied).AsInteger(), 0);
  // For example, stored 5, 4 counted rooms and 1 occupied give min(5, 3) = 3; a negative occupied
  // count is taken as 0 and the result never drops below 0.
  return std::max(std::min(stored, roomCount - occupied), 0);
}

// Writes the runs of one room type; returns the last posted ID.
int64_t WriteTypeRuns(TDM& dm, int type, int32_t roomCount, TDateTime firstDay, int days, int64_t lastId) {
  TTable& inventory = dm.tblOccInventory;
  const TTypeFieldNames fields(type);
  TDateTime runStart = firstDay;
  int32_t previous = 0;
  TDateTime day = firstDay;
  for (int i = 0; i < days; ++i) {
    const int32_t value = AvailableOn(dm.qryOccupancy, day, fields, roomCount);
    bool found;
    // An unchanged value extends the row posted the day before by its ID; a change starts a new
    // run on this day. Values 3, 3, 2 give one row covering days 0 to 1 with 3 and one for day 2
    // with 2. Since previous starts at 0, a first night with 0 rooms free looks for lastId, which
    // belongs to another type, and so inserts.
    if (value == previous) {
      found = inventory.Locate("Type;ID", {type, lastId});
    } else {
      previous = value;
      runStart = day;
      found = inventory.Locate("Type;OccToDate", {type, day});
    }
    if (found)
      inventory.Edit();
    else
      inventory.Insert();
    inventory.FieldByName("OccFromDate").SetAsDateTime(runStart);
    inventory.FieldByName("OccToDate").SetAsDateTime(day);
    inventory.FieldByName("Type").SetAsInteger(type);
    inventory.FieldByName("Available").SetAsInteger(previous);
    inventory.Post();
    // The ID is read after each Post so the next day can find this row again.
    lastId = inventory.FieldByName("ID").AsLargeInt();
    day = IncDay(day, 1);
  }
  return lastId;
}

}  // namespace

TInventoryBuild BuildOccInventory(TDateTime firstDay, TDateTime lastDay) {
  TDM& dm = DM();
  // Checked before the transaction so a failure left over from opening is raised under its own
  // name.
  for (TTable* table : {&dm.tblOccupancy, &dm.tblOccInventory, &dm.tblRoomType}) RequireActive(*table);
  TInventoryBuild build;
  // Both ends are included: a first and last day one apart give two nights.
  const int days = DaysBetween(firstDay, lastDay) + 1;
  build.firstNight = firstDay;
  build.lastNight = IncDay(firstDay, days - 1);
  TTransaction transaction(dm.Quendale);
  try {
    build.roomCounts = CountChannelRooms(dm.tblRoomType);
    dm.tblOccInventory.Open();
    dm.tblOccInventory.DisableControls();
    // Emptied inside the transaction, so a rollback brings back the previous rows.
    dm.tblOccInventory.EmptyTable();
    OpenOccupancyQuery(dm.qryOccupancy, firstDay, lastDay);
    OpenChannelRoomTypes(dm.qryRoomType, "Select distinct RoomType, CalOccupancy from RoomType");
    int64_t lastId = 0;
    for (int type = 1; type <= 16; ++type) {
      // A type with no channel rooms in qryRoomType gets no rows at all.
      if (!dm.qryRoomType.Locate("RoomType", {type})) continue;
      lastId = WriteTypeRuns(dm, type, build.roomCounts[static_cast<size_t>(type)], firstDay, days, lastId);
    }
    dm.tblOccInventory.EnableControls();
    transaction.Commit();
  } catch (...) {
    // Discards any edit or insert left pending before the failure is raised again.
    dm.tblOccInventory.Cancel();
    throw;
  }
  // The rows walked before the commit may have been replaced: start from the top.
  dm.tblOccInventory.First();
  return build;
}

void OpenRoomTypeQuery() { OpenChannelRoomTypes(DM().qryRoomType, "Select * from RoomType"); }

}  // namespace corvenna
