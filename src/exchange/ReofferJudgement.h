#pragma once
// A channel manager offers a reservation again until it sees a success report
// for it, and a reply carries only the channel's last word on a reservation.
// Judging that word against what the import record holds of the reservation:
// what is to be stored of it, or that it changed, or that it is cancelled.
#include <cstdint>
#include <vector>

#include "exchange/ImportRecord.h"
#include "exchange/ReservationDigest.h"
#include "exchange/WrittenReservation.h"

namespace corvenna {

struct TJudgement {
  enum class TKind {
    Store,         // a first offer, or the reservation as first offered: what is not stored yet is stored
    Changed,       // another reservation than the one first offered: nothing of it is stored
    Cancellation,  // never stored; confirmed once the hotel holds no live booking of it
  };
  TKind kind = TKind::Store;
  // Store: per room stay, the bookings the record holds for it; empty for a stay to store.
  std::vector<std::vector<int32_t>> storedBookings;
  int32_t lastStayNo = 0;  // the highest booking number the record holds under the reservation's key
  // Cancellation: its bookings the hotel still holds (not cancelled, not deleted), by booking number.
  std::vector<THeldBooking> liveBookings;

  // Per room stay: whether the save must store it (and so read its values under today's settings).
  std::vector<bool> StaysToStore() const;
};

// A pure function of what the channel wrote now and what the record holds of
// the reservation (nothing: a first offer, every stay to store).
TJudgement JudgeReservation(const TWrittenReservation& reservation, const TReservationDigests& digests,
                            const TRecord& record);

}  // namespace corvenna
