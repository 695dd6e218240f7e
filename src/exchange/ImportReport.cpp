/*
 * Writes the outcome of each imported reservation to tblOtaResponse and builds the English texts
 * that name a refused or cancelled reservation. ReportReservation also remembers each channel id's
 * place in the reply in a file-level map. ReplyPositionOf reads that place back until
 * ForgetReplyPositions clears the map.
 */
#include "exchange/ImportReport.h"

#include <map>

#include "data/OtaDataModule.h"
#include "platform/Dataset.h"
#include "platform/Errors.h"
#include "platform/Text.h"
#include "platform/XmlCharacters.h"

namespace corvenna {
namespace {

// Keyed by channel id; a later report of the same id overwrites its place.
std::map<std::string, int32_t> ReplyPositions;

std::string NameOf(const TWrittenReservation& reservation) {
  std::string name = "Reservation " + IntToStr(reservation.place) + " of the reply";
  const std::string& bookingNo = reservation.BookingNumber();
  if (!bookingNo.empty()) name += " (booking number " + BareExcerpt(bookingNo) + ")";
  return name;
}

// "201", "201 and 202", "201, 202 and 203".
std::string ListOf(const std::vector<std::string>& items) {
  std::string text;
  for (size_t i = 0; i < items.size(); ++i) {
    // Puts " and " before the last item and ", " before any other; a single item gets no
    // separator.
    if (i > 0) text += i + 1 == items.size() ? " and " : ", ";
    text += items[i];
  }
  return text;
}

// The rooms of one arrival day: "room 201 (arriving 2031-05-01)", "rooms 201 and 202 (...)".
std::vector<std::string> RoomsByArrival(const std::vector<THeldBooking>& live) {
  // The ordered map sorts the groups by ISO date text, which is also date order, and keeps each
  // day's rooms in input order.
  std::map<std::string, std::vector<std::string>> roomsOfDay;
  for (const THeldBooking& booking : live) roomsOfDay[FormatIsoDate(booking.arrival)].push_back(booking.roomNumber);
  std::vector<std::string> groups;
  for (const auto& [day, rooms] : roomsOfDay)
    groups.push_back((rooms.size() == 1 ? "room " : "rooms ") + ListOf(rooms) + " (arriving " + day + ")");
  return groups;
}

}  // namespace

void ReportReservation(const TWrittenReservation& reservation, int32_t valid, const std::string& guestId) {
  const TGuestDataRec& values = reservation.values;
  // Only reservations with a channel id are reported; others leave no row and no recorded
  // position.
  if (values.CorvennaID.empty()) return;
  TTable& responses = DM().tblOtaResponse;
  responses.Append();
  responses.FieldByName("BookingNo").SetAsString(values.CorvennaID);
  responses.FieldByName("TravelID").SetAsString(values.TravelTypeID);
  responses.FieldByName("GuestID").SetAsString(guestId);
  responses.FieldByName("ResIDType").SetAsString(values.ResID_Type);
  responses.FieldByName("ResIDValue").SetAsString(values.ResID_Value);
  responses.FieldByName("Valid").SetAsInteger(valid);
  responses.Post();
  ReplyPositions.insert_or_assign(values.CorvennaID, reservation.place);
}

int32_t ReplyPositionOf(const std::string& bookingNo) {
  const auto found = ReplyPositions.find(bookingNo);
  // Gives 0 for a channel id not reported since the map was last cleared.
  return found == ReplyPositions.end() ? 0 : found->second;
}

void ForgetReplyPositions() { ReplyPositions.clear(); }

std::string ImportRefusalText(const TWrittenReservation& reservation, const std::string& why) {
  return NameOf(reservation) + " cannot be imported: " + why;
}

std::string HeldCancellationText(const TWrittenReservation& reservation, const std::vector<THeldBooking>& live) {
  // One booking gives the singular wording, for example "cancel its booking in room 201 (arriving
  // 2031-05-01); it is confirmed once it is cancelled".
  const bool one = live.size() == 1;
  return NameOf(reservation) + " is cancelled by the channel manager: cancel its booking" + (one ? "" : "s") +
         " in " + ListOf(RoomsByArrival(live)) + "; it is confirmed once " + (one ? "it is" : "they are") +
         " cancelled";
}

}  // namespace corvenna
