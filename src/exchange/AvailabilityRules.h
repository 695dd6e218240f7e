#pragma once
// How one inventory row becomes a booking limit and a restriction, and which
// room-type slots are sent how.
#include <array>
#include <cstdint>
#include <string>

#include "data/OtaOpenTables.h"
#include "exchange/SlotCodes.h"

namespace corvenna {

// Available capped at the allocation cap, then 0 at or below the stop-sale
// threshold; both comparisons signed.
int32_t BookingLimit(int32_t available, int32_t cap, int32_t threshold);

// "Close" for a limit of 0, "Open" for a positive limit with AutoStop set,
// otherwise empty (no RestrictionStatus).
std::string RestrictionStatus(int32_t limit, bool autoStop);

enum class TSlotMessages {
  None,       // not mapped, or without rooms while a slot with rooms sells its code
  Inventory,  // one message per inventory row of the slot
  Closed,     // one message over the whole range: limit 0, "Close"
};

// A mapped slot none of whose rooms is counted is closed, unless a slot with
// counted rooms carries the same channel room code and so speaks for it.
std::array<TSlotMessages, LastSlot + 1> SlotMessages(const TSlotCodes& codes, const TRoomCounts& roomCounts);

}  // namespace corvenna
