#pragma once
// What the import tells of each reservation it judged: the OtaResponse row
// the retrieval reports from, and the texts of the run's message for what it
// could not store or confirm.
#include <cstdint>
#include <string>
#include <vector>

#include "exchange/ImportRecord.h"
#include "exchange/WrittenReservation.h"

namespace corvenna {

// Writes the one OtaResponse row of a reservation with a channel id (one
// without is reported to nobody); `guestId` is empty when none of it is stored.
void ReportReservation(const TWrittenReservation& reservation, int32_t valid, const std::string& guestId);

// The place (1, 2, ...) in the reply of the reservation that the OtaResponse
// row of that booking number reports; 0 for none.
int32_t ReplyPositionOf(const std::string& bookingNo);
// Begins an import: no row is reported yet.
void ForgetReplyPositions();

// "Reservation 2 of the reply (booking number CM-7) cannot be imported: <why>";
// one without a booking number is named by its place alone.
std::string ImportRefusalText(const TWrittenReservation& reservation, const std::string& why);
// What the front desk must do before a cancellation the hotel still holds
// bookings of can be confirmed.
std::string HeldCancellationText(const TWrittenReservation& reservation, const std::vector<THeldBooking>& live);

}  // namespace corvenna
