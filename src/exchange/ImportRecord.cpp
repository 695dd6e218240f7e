/*
 * Keeps the OtaImport table in the host database. EnsureImportRecord creates or upgrades its
 * schema, and RecordStay inserts one row. RecordOfReservation reads the stays recorded for one
 * reservation, left-joined to the GuestData booking each row names. Rows are addressed by channel
 * id, or else by travel agent and booking number; reservations with neither are told apart by
 * their reservation digest. StayDigest gives the 64-bit FNV-1a digests stored in the rows.
 */
#include "exchange/ImportRecord.h"

#include <algorithm>

#include "data/OtaDataModule.h"
#include "exchange/HostQuery.h"
#include "platform/Dataset.h"
#include "platform/Errors.h"
#include "platform/Text.h"

namespace corvenna {
namespace {

// Holds the full current column set, so a new database needs no ALTER. On an existing table, IF
// NOT EXISTS leaves it untouched, which is why the digest columns are added separately.
constexpr const char* CreateTable =
    "CREATE TABLE IF NOT EXISTS \"OtaImport\" (\n"
    "  \"ChannelID\" TEXT NOT NULL,\n"
    "  \"TravelAgent\" TEXT NOT NULL,\n"
    "  \"TravelBookingNo\" TEXT NOT NULL,\n"
    "  \"StayNo\" INTEGER NOT NULL,\n"
    "  \"GuestID\" INTEGER NOT NULL,\n"
    "  \"ArrivalDate\" REAL DATETIME,\n"
    "  \"DepartureDate\" REAL DATETIME,\n"
    "  \"RoomTypeCode\" TEXT,\n"
    "  \"ImportDate\" REAL DATETIME,\n"
    "  \"StayDigest\" TEXT,\n"
    "  \"ReservationDigest\" TEXT\n"
    ")";
// Rows of the versions before a digest keep it NULL.
constexpr const char* AddDigestColumn = "ALTER TABLE \"OtaImport\" ADD COLUMN \"StayDigest\" TEXT";
constexpr const char* AddReservationDigestColumn =
    "ALTER TABLE \"OtaImport\" ADD COLUMN \"ReservationDigest\" TEXT";
// The unique index makes a second insert of the same key and stay number fail instead of storing
// the stay twice.
constexpr const char* CreateKeyIndex =
    "CREATE UNIQUE INDEX IF NOT EXISTS \"OtaImport_Key\" "
    "ON \"OtaImport\" (\"ChannelID\", \"TravelAgent\", \"TravelBookingNo\", \"StayNo\")";

// What ReadSchemaState found already present; each flag decides one schema step.
struct TSchemaState {
  bool table = false;
  bool index = false;
  bool digest = false;
  bool reservationDigest = false;
};

TSchemaState ReadSchemaState() {
  THostQuery query({"Select (Select count(*) from sqlite_master Where type = 'table' and name = 'OtaImport') as HasTable,",
                    " (Select count(*) from sqlite_master Where type = 'index' and name = 'OtaImport_Key') as HasIndex,",
                    " (Select count(*) from pragma_table_info('OtaImport') Where name = 'StayDigest') as HasDigest,",
                    " (Select count(*) from pragma_table_info('OtaImport') Where name = 'ReservationDigest')",
                    "   as HasReservationDigest"});
  query->Open();
  return TSchemaState{query->FieldByName("HasTable").AsInteger() > 0, query->FieldByName("HasIndex").AsInteger() > 0,
                      query->FieldByName("HasDigest").AsInteger() > 0,
                      query->FieldByName("HasReservationDigest").AsInteger() > 0};
}

// A channel id names the reservation by itself; agent and booking number
// stay out of its key so that either form is looked up the same way.
void BindReservation(TQuery& query, const TStayKey& key) {
  // With a channel id, agent and booking number are bound as empty strings. RecordStay binds the
  // same way, so its rows are found again by this binding.
  const bool byChannel = !key.channelId.empty();
  query.ParamByName("ChannelID").SetAsString(key.channelId);
  query.ParamByName("Agent").SetAsString(byChannel ? std::string() : key.travelAgent);
  query.ParamByName("BookingNo").SetAsString(byChannel ? std::string() : key.travelBookingNo);
}

// Keeps NULL apart from an empty string, so rows from before the digest columns read as having no
// digest.
std::optional<std::string> TextOrNone(TField& field) {
  return field.IsNull() ? std::nullopt : std::optional<std::string>(field.AsString());
}

}  // namespace

void EnsureImportRecord() {
  // All present: nothing to write, also on a database opened read-only.
  const TSchemaState state = ReadSchemaState();
  if (state.table && state.index && state.digest && state.reservationDigest) return;
  TTransaction transaction(DM().Quendale);
  DM().Quendale.Execute(CreateTable);
  // Only for a table that existed before: a table CreateTable has just made already has both
  // columns, and adding one again would fail.
  if (state.table && !state.digest) DM().Quendale.Execute(AddDigestColumn);
  if (state.table && !state.reservationDigest) DM().Quendale.Execute(AddReservationDigestColumn);
  DM().Quendale.Execute(CreateKeyIndex);
  transaction.Commit();
}

namespace {

// 64-bit FNV-1a over each value behind its length, so that no two lists of
// values run together into the same bytes.
template <typename Values>
std::string DigestOf(const Values& values) {
  // FNV-1a's 64-bit offset basis; 0x100000001b3 below is its prime.
  uint64_t hash = 0xcbf29ce484222325ULL;
  const auto add = [&hash](std::string_view bytes) {
    for (const char c : bytes) {
      hash ^= static_cast<unsigned char>(c);
      hash *= 0x100000001b3ULL;
    }
  };
  for (const std::string_view value : values) {
    // The length prefix keeps lists apart: ["ab","c"] feeds "2:ab1:c" while ["a","bc"] feeds
    // "1:a2:bc".
    add(IntToStr(static_cast<int64_t>(value.size())) + ":");
    add(value);
  }
  // Sixteen lower-case hex digits, zero-padded.
  return Format("%016llx", static_cast<unsigned long long>(hash));
}

}  // namespace

std::string StayDigest(std::initializer_list<std::string_view> values) { return DigestOf(values); }

std::string StayDigest(const std::vector<std::string>& values) { return DigestOf(values); }

namespace {

// The left join keeps a row whose GuestData booking was deleted; HeldID is then NULL, which
// HeldBookingOf reads as no booking.
constexpr const char* SelectRecordedStays =
    "Select I.StayNo, I.GuestID, I.StayDigest, I.ReservationDigest,"
    " D.GuestID as HeldID, D.RoomNumber as HeldRoom, D.ArrivalDate as HeldArrival, D.Cancelled as HeldCancelled"
    " from OtaImport I left join GuestData D on D.GuestID = I.GuestID";
constexpr const char* OfReservation =
    " Where I.ChannelID = :ChannelID and I.TravelAgent = :Agent and I.TravelBookingNo = :BookingNo";

std::optional<THeldBooking> HeldBookingOf(TQuery& query) {
  if (query.FieldByName("HeldID").IsNull()) return std::nullopt;
  // A NULL Cancelled counts as not cancelled.
  TField& cancelled = query.FieldByName("HeldCancelled");
  return THeldBooking{query.FieldByName("HeldRoom").AsString(), query.FieldByName("HeldArrival").AsDateTime(),
                      !cancelled.IsNull() && cancelled.AsBoolean()};
}

std::vector<TRecordedStay> RecordedStaysOf(TQuery& query) {
  std::vector<TRecordedStay> stays;
  query.Open();
  for (query.First(); !query.Eof(); query.Next())
    stays.push_back(TRecordedStay{query.FieldByName("StayNo").AsInteger(), query.FieldByName("GuestID").AsInteger(),
                                  TextOrNone(query.FieldByName("StayDigest")),
                                  TextOrNone(query.FieldByName("ReservationDigest")), HeldBookingOf(query)});
  return stays;
}

int32_t HighestRecordedStayNo(const TStayKey& key) {
  // coalesce gives 0 when no row matches, since max over no rows is NULL.
  THostQuery query({"Select coalesce(max(I.StayNo), 0) as Highest from OtaImport I", OfReservation});
  BindReservation(*query, key);
  query->Open();
  return query->FieldByName("Highest").AsInteger();
}

}  // namespace

TRecord RecordOfReservation(const TStayKey& key, const std::string& reservationDigest) {
  const bool byContent = key.Empty();
  THostQuery query({SelectRecordedStays, OfReservation,
                    byContent ? " and I.ReservationDigest = :Digest Order by I.StayNo" : " Order by I.StayNo"});
  BindReservation(*query, key);
  if (byContent) query->ParamByName("Digest").SetAsString(reservationDigest);
  TRecord record;
  record.stays = RecordedStaysOf(*query);
  // Reservations without ids share one numbering; another's rows are all of its own.
  if (byContent) {
    // Counts every reservation under the empty key. For example, rows 1 and 2 with one digest and
    // row 3 with another give 3 here, while stays holds only the rows of the asked digest.
    record.highestStayNo = HighestRecordedStayNo(key);
  } else {
    // With an id, stays holds all rows of the key, so their maximum is the highest; no rows leave
    // 0.
    for (const TRecordedStay& stay : record.stays) record.highestStayNo = std::max(record.highestStayNo, stay.stayNo);
  }
  return record;
}

void RecordStay(const TStayKey& key, const TBookingRecord& booking, TDateTime importDate) {
  THostQuery query({"Insert into OtaImport (ChannelID, TravelAgent, TravelBookingNo, StayNo, GuestID,",
                    " ArrivalDate, DepartureDate, RoomTypeCode, ImportDate, StayDigest, ReservationDigest)",
                    "Values (:ChannelID, :Agent, :BookingNo, :StayNo, :GuestID,",
                    " :Arrival, :Departure, :RoomTypeCode, :ImportDate, :StayDigest, :ReservationDigest)"});
  BindReservation(*query, key);
  query->ParamByName("StayNo").SetAsInteger(key.stayNo);
  query->ParamByName("GuestID").SetAsInteger(booking.guestId);
  query->ParamByName("Arrival").SetAsDateTime(booking.arrival);
  query->ParamByName("Departure").SetAsDateTime(booking.departure);
  query->ParamByName("RoomTypeCode").SetAsString(booking.roomTypeCode);
  query->ParamByName("ImportDate").SetAsDateTime(importDate);
  query->ParamByName("StayDigest").SetAsString(booking.stayDigest);
  query->ParamByName("ReservationDigest").SetAsString(booking.reservationDigest);
  query->ExecSQL();
}

}  // namespace corvenna
