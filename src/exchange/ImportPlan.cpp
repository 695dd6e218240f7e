/*
 * Keeps only the last version of each reservation in one reply, in reply order. Every reservation
 * gets an identity string, and a map remembers the last index at which each identity occurs. A
 * second pass then keeps a reservation only when it stands at that index. The result points into
 * the caller's vector.
 */
#include "exchange/ImportPlan.h"

#include <string>
#include <unordered_map>

#include "exchange/ReservationDigest.h"
#include "platform/Text.h"

namespace corvenna {
namespace {

// Kinds apart, and each part behind its length, so that no two names run together.
std::string Identity(const TWrittenReservation& r) {
  const TGuestDataRec& v = r.values;
  const auto part = [](const std::string& text) { return IntToStr(static_cast<int64_t>(text.size())) + ":" + text; };
  if (!v.CorvennaID.empty()) return "channel " + part(v.CorvennaID);
  if (!v.TravelBookingNo.empty()) return "booking " + part(v.TravelAgent) + part(v.TravelBookingNo);
  // An unreadable reservation without ids is named by its place in the reply rather than by its
  // content.
  if (!r.unreadable.empty()) return "place " + IntToStr(r.place);
  return "content " + DigestReservation(r).reservation;
}

}  // namespace

std::vector<const TWrittenReservation*> PlanImport(const std::vector<TWrittenReservation>& reservations) {
  std::vector<std::string> identities;
  std::unordered_map<std::string, size_t> lastVersion;
  for (size_t i = 0; i < reservations.size(); ++i)
    lastVersion.insert_or_assign(identities.emplace_back(Identity(reservations[i])), i);
  std::vector<const TWrittenReservation*> judged;
  for (size_t i = 0; i < reservations.size(); ++i)
    if (lastVersion.at(identities[i]) == i) judged.push_back(&reservations[i]);
  return judged;
}

}  // namespace corvenna
