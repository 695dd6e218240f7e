#pragma once
// Importing retrieved reservations: the records the save works with, the
// import's state that lives as long as the library stays loaded, the import of
// the retrieval reply and the saving of one reservation into the host database.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Currency.h"
#include "platform/DateTime.h"

namespace corvenna {

class XmlDocument;
struct TJudgement;
struct TReservationDigests;

// The guest of the reservation being imported.
struct TGuestNameRec {
  std::string GivenName;
  std::string FamilyName;
  std::string CompName;
  std::string Address1;
  std::string Address2;
  std::string City;
  std::string State;
  std::string PhoneNumber;
  std::string Email;
  std::string PostCode;
  std::string Country;
};

// One room stay being imported.
struct TGuestDataRec {
  TDateTime BookingDate = 0;
  TDateTime ArrivalDate = 0;
  TDateTime DepartureDate = 0;
  // The local arrival time of the reservation's own first ResGuest, converted
  // on this stay's arrival date; 0 for none. The clear routine leaves it alone.
  TDateTime ArrivalTime = 0;
  std::string RoomNumber;
  int32_t NoRooms = 0;
  std::string RoomTypeCode;
  std::string RatePlanCode;
  int32_t NoAdults = 0;
  int32_t NoChildren = 0;
  std::string TravelAgent;
  std::string CorvennaID;
  std::string TravelBookingNo;
  std::string TravelTypeID;
  std::string ResID_Type;
  std::string ResID_Value;
  std::string GuestID;
  std::string Notes;
  Currency RoomRateQuoted;
  std::string CurrCode;
  int32_t NoOfRooms = 0;
  std::string RateInfo;
  std::string ErrorType;
  std::string ErrorCode;
  std::string ErrorText;
  // The stay's TimeSpan gave no Start or no End: that date is the clear routine's "now".
  bool ArrivalUnknown = false;
  bool DepartureUnknown = false;
};

// One reservation as the save stores it: its guest, its own values, and each
// of its room stays (every stay record carries the reservation's values too).
struct TParsedReservation {
  TGuestNameRec guest;
  TGuestDataRec values;
  std::vector<TGuestDataRec> stays;
};

// OtaResponse.Valid: success when every room stay of the reservation is stored
// (now or by an earlier import), else the first refusal among them.
inline constexpr int32_t ValidStored = 0;
inline constexpr int32_t ValidNoRoomType = 1;
inline constexpr int32_t ValidNoRoom = 2;

extern TGuestNameRec ParsedGuest;
extern TGuestDataRec ParsedStay;
// Bookings stored and room stays not stored by the current (or last) retrieval.
extern int32_t NewReservationCount;
extern int32_t RejectedReservationCount;
// The open group's main booking (0: no group open) and its guest's names.
extern int32_t GroupMainGuestID;
extern std::string GroupMainGivenName;
extern std::string GroupMainFamilyName;
// Carried to later room stays that name no travel agent or booking number.
extern std::string LastTravelBookingNo;
extern std::string LastTravelAgent;
// Arrival of the last room stay saved; "now" at the start of a retrieval.
extern TDateTime PrevArrivalDate;

// Resets the room stay, and the guest too when ClearGuest.
void ClearReservationRecord(bool ClearGuest);

// The travel agent and the booking number a reservation's bookings carry:
// its own, else those of the last reservation that gave them (across
// retrievals, while the library stays loaded), which its own replace.
struct TFillIns {
  std::string travelBookingNo;
  std::string travelAgent;
};
TFillIns TakeFillIns(const TGuestDataRec& values);

// Begins an import: the counters start at 0, no booking of it exists yet, and
// the settings a save needs (LastAutoGenNo, DefaultArrival, Type1..Type16)
// are read once more, at its first save.
void StartImport();
// Begins the walk of one reservation: the record starts empty, so nothing of
// the reservation before it is carried into this one.
void StartReservation();

// What the save of a reservation did.
struct TSaveOutcome {
  int32_t stored = 0;  // bookings stored now
  // Its report: success when every room stay is stored (now or by an earlier
  // import), else the first refusal among them.
  int32_t valid = ValidStored;
  std::string guestId;  // the first room stay's first booking; empty when it has none
};

// Stores a reservation judged to be stored, as one transaction: guests,
// bookings (as many of a room stay as its NumberOfUnits; all of a stay or
// none), group rows, occupancy, the import record and what `report` writes of
// the outcome are written together or not at all. The stays the judgement finds stored already are not stored
// again; they stand for their bookings, whose guest and group the others
// join. A stay without an arrival or a departure, or with fewer than one
// unit, is refused (Valid 2). Raises on a database failure, with the
// import's state as it was before the call.
TSaveOutcome SaveReservation(const TParsedReservation& reservation, const TJudgement& judgement,
                             const TReservationDigests& digests,
                             const std::function<void(const TSaveOutcome&)>& report = {});

// The RoomNo of the first room of host room type `slot` that is free from
// arrival to departure, or the empty text; a room without a number is none.
std::string FindFreeRoom(int slot, TDateTime arrival, TDateTime departure);
// Up to `count` such rooms, in the order FindFreeRoom takes them.
std::vector<std::string> FindFreeRooms(int slot, TDateTime arrival, TDateTime departure, int32_t count);

// Opens DM().qryGuestName on the GuestName rows with the parsed guest's given
// name, family name and e-mail, on its first row.
void OpenGuestNameQuery();

struct TImportFailures {
  // One text per reservation refused for a value the import cannot read,
  // naming its place in the reply, its booking number and the value.
  std::vector<std::string> refusedReservations;
  // One text per cancellation the hotel still holds bookings of, naming them.
  std::vector<std::string> heldCancellations;
  // The failure that ended the walk; empty when it went through the whole reply.
  std::string stopError;
};

// Imports the retrieval reply: creates the import record when the database
// lacks it and empties OtaResponse (a failure of either raises), reads every
// HotelReservation as the channel wrote it, judges the last version of each
// reservation against the import record, stores what is to be stored, writes
// one OtaResponse row for each judged reservation that is to be reported, and
// tells the user the outcome unless SilentRun. A reservation whose values
// cannot be read or converted is refused alone (nothing of it stored, no
// OtaResponse row); a failure of the host database ends the walk with an
// error message.
TImportFailures ParseReservations(XmlDocument& Doc);

// An xs:date text at midnight; raises EConvertError for any other text.
TDateTime XSDateToDateTime(const std::string& text);

// Puts every import global back to its state at load (tests).
void ResetImportStateForTesting();

}  // namespace corvenna
