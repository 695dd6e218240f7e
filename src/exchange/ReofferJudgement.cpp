#include "exchange/ReofferJudgement.h"

#include <algorithm>
#include <deque>
#include <map>
#include <string>

namespace corvenna {
namespace {

TJudgement JudgeCancellation(const TRecord& record) {
  TJudgement judgement;
  judgement.kind = TJudgement::TKind::Cancellation;
  for (const TRecordedStay& row : record.stays)
    if (row.booking && !row.booking->cancelled) judgement.liveBookings.push_back(*row.booking);
  return judgement;
}

// Each room stay whose digest has as many unused recorded bookings as the
// stay has units is stored already.
void AssignStoredBookings(const TWrittenReservation& reservation, const TReservationDigests& digests,
                          const TRecord& record, TJudgement& judgement) {
  std::map<std::string, std::deque<int32_t>> bookingsOfStay;
  for (const TRecordedStay& row : record.stays)
    bookingsOfStay[row.digest.value_or(std::string())].push_back(row.guestId);
  judgement.storedBookings.resize(reservation.stays.size());
  for (size_t i = 0; i < reservation.stays.size(); ++i) {
    std::deque<int32_t>& pool = bookingsOfStay[digests.stays[i]];
    const auto units = static_cast<size_t>(std::max(reservation.stays[i].units, 0));
    if (units == 0 || pool.size() < units) continue;
    judgement.storedBookings[i].assign(pool.begin(), pool.begin() + static_cast<std::ptrdiff_t>(units));
    pool.erase(pool.begin(), pool.begin() + static_cast<std::ptrdiff_t>(units));
  }
}

}  // namespace

std::vector<bool> TJudgement::StaysToStore() const {
  std::vector<bool> toStore;
  for (const std::vector<int32_t>& bookings : storedBookings) toStore.push_back(kind == TKind::Store && bookings.empty());
  return toStore;
}

TJudgement JudgeReservation(const TWrittenReservation& reservation, const TReservationDigests& digests,
                            const TRecord& record) {
  if (reservation.IsCancellation()) return JudgeCancellation(record);
  TJudgement judgement;
  judgement.lastStayNo = record.highestStayNo;
  // Every booking of it was recorded with the digest of the reservation as
  // first offered (a row of an earlier development version, without one,
  // differs too).
  const bool changed = std::any_of(record.stays.begin(), record.stays.end(), [&](const TRecordedStay& row) {
    return row.reservationDigest != digests.reservation;
  });
  if (changed) {
    judgement.kind = TJudgement::TKind::Changed;
    return judgement;
  }
  AssignStoredBookings(reservation, digests, record, judgement);
  return judgement;
}

}  // namespace corvenna
