/*
 * Builds the messages a failed retrieval reports: the failure text with the count of stored
 * bookings, and a refusal list cut to three names plus a count of the rest.
 */
#include "exchange/CorvennaMessages.h"
#include "platform/Errors.h"

namespace corvenna {
namespace {

// A reply may hold thousands of refused reservations; a message names a few.
inline constexpr size_t NamedRefusalCount = 3;

}  // namespace

std::string LastRunFailure;

std::string RetrievalFailureMessage(const std::string& failures, int32_t storedBookings, bool stoppedEarly) {
  // A count of zero or below leaves the failure text unchanged.
  if (storedBookings <= 0) return failures;
  const std::string when = stoppedEarly ? " before the failure" : "";
  if (storedBookings == 1) return failures + "; 1 booking was stored" + when;
  return failures + Format("; %d bookings were stored", storedBookings) + when;
}

std::string NamedRefusals(const std::vector<std::string>& refusals, const std::string& outcome) {
  std::string text;
  for (size_t i = 0; i < refusals.size() && i < NamedRefusalCount; ++i) {
    if (i > 0) text += "; ";
    text += refusals[i];
  }
  if (refusals.size() <= NamedRefusalCount) return text;
  const size_t more = refusals.size() - NamedRefusalCount;
  // Five refusals give the first three joined by "; ", then "; and 2 more reservations " and the
  // outcome; exactly one extra drops the "s".
  return text + Format("; and %zu more reservation%s %s", more, more == 1 ? "" : "s", outcome.c_str());
}

}  // namespace corvenna
