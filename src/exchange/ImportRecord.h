#pragma once
// The record of the room stays that imports have stored, kept in the host
// database beside the bookings (table OtaImport). A channel manager offers a
// reservation again until it sees a success report for it; this record is what
// keeps a room stay stored once from being stored a second time.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DateTime.h"

namespace corvenna {

// Names one stored booking of one reservation across retrievals: the channel's
// id of the reservation when it has one, otherwise the travel agent and the
// travel booking number, and the booking's number (1, 2, ...) among those
// recorded for the reservation. Reservations without ids (and of one travel
// agent) share one key: their rows are told apart by their reservation
// digest, and numbered across all of them.
struct TStayKey {
  std::string channelId;
  std::string travelAgent;
  std::string travelBookingNo;
  int32_t stayNo = 0;

  // Without a booking number only the content tells two reservations apart.
  bool Empty() const { return channelId.empty() && travelBookingNo.empty(); }
};

// A booking the import stored, as the hotel holds it now.
struct THeldBooking {
  std::string roomNumber;
  TDateTime arrival = 0;
  bool cancelled = false;  // GuestData.Cancelled is true
};

// What the record keeps of one stored booking.
struct TRecordedStay {
  int32_t stayNo = 0;
  int32_t guestId = 0;
  std::optional<std::string> digest;  // of the room stay the booking belongs to
  // Of the whole reservation as first offered.
  std::optional<std::string> reservationDigest;
  // None when the hotel has deleted the booking.
  std::optional<THeldBooking> booking;
};

// What the record holds of one reservation.
struct TRecord {
  std::vector<TRecordedStay> stays;  // by stayNo
  int32_t highestStayNo = 0;  // of every reservation under its key
};

// Creates the table and its key index when the host database lacks them, and
// adds the digest columns to a table without them, so that a database of an
// earlier version is upgraded in place.
void EnsureImportRecord();

// A digest of the values in that order; equal lists give equal digests.
std::string StayDigest(std::initializer_list<std::string_view> values);
std::string StayDigest(const std::vector<std::string>& values);

// The bookings recorded for the reservation of that key (its stayNo is not
// read) or, for the key of reservations without ids, for the one whose
// reservation digest is `reservationDigest`.
TRecord RecordOfReservation(const TStayKey& key, const std::string& reservationDigest);

// One booking as the record keeps it.
struct TBookingRecord {
  int32_t guestId = 0;
  TDateTime arrival = 0;
  TDateTime departure = 0;
  std::string roomTypeCode;
  std::string stayDigest;
  std::string reservationDigest;
};

// Records a stored booking under the key and its stayNo; part of the
// transaction that stores it.
void RecordStay(const TStayKey& key, const TBookingRecord& booking, TDateTime importDate);

}  // namespace corvenna
