/*
 * Builds the digests that recognise a reservation offered again. Each stay's digest joins its
 * codes, counts, notes, days and both amounts, with each amount reduced by AmountKey to the number
 * it writes. The reservation's digest joins its ids, guest fields and ArrivalTimeKey with its
 * stays' digests sorted. DigestReservation fills the per-stay list first, because the
 * reservation's digest is built from a sorted copy of it.
 */
#include "exchange/ReservationDigest.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <optional>
#include <string_view>

#include "exchange/AmountText.h"
#include "exchange/ImportRecord.h"
#include "platform/Text.h"
#include "platform/XsDate.h"

namespace corvenna {
namespace {

// The cast keeps a negative char from reaching std::isdigit.
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// "none" keeps a missing day apart from every written date.
std::string DayKey(const std::optional<TDateTime>& day) { return day ? FormatIsoDate(*day) : std::string("none"); }

// "hh:mm" means the same in every locale that reads it: it is "hh:mm:00".
std::optional<TXsTime> XsTimeOf(const std::string& written) {
  TXsTime time;
  if (TryParseXsTime(written, time)) return time;
  const bool hoursAndMinutes =
      written.size() == 5 && IsDigit(written[0]) && IsDigit(written[1]) && written[2] == ':' && IsDigit(written[3]) &&
      IsDigit(written[4]);
  if (hoursAndMinutes && TryParseXsTime(written + ":00", time)) return time;
  return std::nullopt;
}

std::string AmountOf(const std::optional<TWrittenAmount>& amount) {
  if (!amount) return "none";
  return AmountKey(amount->text) + " " + DayKey(amount->start) + " " + DayKey(amount->end);
}

std::string CountsOf(const TWrittenStay& s) {
  // Units, adults and children, space-separated, e.g. "1 2 0".
  return IntToStr(s.units) + " " + IntToStr(s.adults) + " " + IntToStr(s.children);
}

std::string DigestOfStay(const TWrittenStay& s) {
  return StayDigest({s.roomTypeCode, s.ratePlanCode, CountsOf(s), AmountOf(s.afterTax), AmountOf(s.beforeTax),
                     s.currencyCode, s.notes, DayKey(s.arrival), DayKey(s.departure)});
}

std::string ReservationDigestOf(const TWrittenReservation& r, std::vector<std::string> sortedStays) {
  const TGuestNameRec& g = r.guest;
  const TGuestDataRec& v = r.values;
  std::vector<std::string> values{v.CorvennaID,    v.TravelTypeID, v.TravelAgent, v.TravelBookingNo,
                                  v.ResID_Type,    v.ResID_Value,  ArrivalTimeKey(r.arrivalTime),
                                  g.GivenName,     g.FamilyName,   g.CompName,    g.Address1,
                                  g.Address2,      g.City,         g.State,       g.PhoneNumber,
                                  g.Email,         g.PostCode,     g.Country};
  values.insert(values.end(), std::make_move_iterator(sortedStays.begin()),
                std::make_move_iterator(sortedStays.end()));
  return StayDigest(values);
}

}  // namespace

std::string ArrivalTimeKey(const std::string& written) {
  const std::optional<TXsTime> time = XsTimeOf(written);
  if (!time) return written;
  // For example, "14:00:00+02:00" gives 50400000 minus 120 × 60000 = "43200000Z", while a zoneless
  // "14:00" stays "50400000" with no "Z".
  const int64_t msecs = DateTimeToMSecs(time->timeOfDay);
  if (!time->offsetMinutes) return IntToStr(msecs);
  return IntToStr(msecs - int64_t{*time->offsetMinutes} * 60'000) + "Z";
}

std::string AmountKey(const std::string& written) {
  const std::optional<TPlainDecimal> number = PlainDecimalOf(written);
  if (!number) return written;
  std::string_view whole = number->whole;
  std::string_view fraction = number->fraction;
  while (!whole.empty() && whole.front() == '0') whole.remove_prefix(1);
  while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
  std::string text = whole.empty() ? std::string("0") : std::string(whole);
  if (!fraction.empty()) text.append(".").append(fraction);
  // A zero amount such as "-0.00" loses its minus and becomes "0".
  return (number->negative && text != "0" ? "-" : "") + text;
}

TReservationDigests DigestReservation(const TWrittenReservation& reservation) {
  TReservationDigests digests;
  for (const TWrittenStay& stay : reservation.stays) digests.stays.push_back(DigestOfStay(stay));
  // Only the copy is sorted: digests.stays keeps the reservation's order, so its entries line up
  // with reservation.stays by index.
  std::vector<std::string> sorted = digests.stays;
  std::sort(sorted.begin(), sorted.end());
  digests.reservation = ReservationDigestOf(reservation, std::move(sorted));
  return digests;
}

}  // namespace corvenna
