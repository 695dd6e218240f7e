#pragma once
// The digests by which the import record recognises a reservation offered
// again. They are taken of the reservation as the channel wrote it, in forms
// that no setting, locale or time zone of the hotel changes, so that a
// reservation the hotel holds is the same reservation after the hotel has
// changed any of them.
#include <string>
#include <vector>

#include "exchange/WrittenReservation.h"

namespace corvenna {

struct TReservationDigests {
  std::vector<std::string> stays;  // one per room stay, in the reservation's order
  // The reservation's own values and the multiset of its stays' digests: the
  // order in which the stays are written does not count.
  std::string reservation;
};

TReservationDigests DigestReservation(const TWrittenReservation& reservation);

// The forms compared. An arrival time in an xs:time form (or hh:mm) is its
// milliseconds of the day, moved to UTC and marked "Z" when it names its zone;
// any other text is itself. A plain decimal amount ("+0120.50") is the number
// it writes ("120.5"); any other text is itself.
std::string ArrivalTimeKey(const std::string& written);
std::string AmountKey(const std::string& written);

}  // namespace corvenna
