#pragma once
// A reply is the channel's queue of changes: it may hold a reservation, its
// modification and its cancellation. Only the last of them is the channel's
// word on the reservation; the import judges that one and passes over the
// others.
#include <vector>

#include "exchange/WrittenReservation.h"

namespace corvenna {

// The last version of each reservation in the reply, in reply order. A
// reservation is named by its channel id, else by its travel agent and
// booking number; one without either is its own content. One that cannot be
// read and has no id is a reservation of its own.
std::vector<const TWrittenReservation*> PlanImport(const std::vector<TWrittenReservation>& reservations);

}  // namespace corvenna
