#include "exchange/ReservationConversion.h"

#include <algorithm>
#include <optional>

#include "data/OtaGfgIni.h"
#include "exchange/AmountText.h"
#include "platform/ArrivalTime.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/Text.h"

namespace corvenna {
namespace {

// Under UseUTCTime a time without a zone is a UTC time.
std::optional<TArrivalTimeReading> ReadOwnArrivalTime(const std::string& written, const TConversionSettings& settings) {
  if (written.empty()) return std::nullopt;
  try {
    TArrivalTimeReading reading = ReadArrivalTime(written);
    if (settings.useUtc && !reading.zoneOffsetMinutes) reading.zoneOffsetMinutes = 0;
    return reading;
  } catch (const EConvertError&) {
    throw EUnreadableValue("ArrivalTime", written);
  }
}

// By the zone's rules on the stay's own arrival date, so a summer arrival gets
// summer time; 0 (the host's default) when the reservation gives no time. A
// time the system cannot convert, or one its zone moves off the calendar
// (before 1 January 0001, after 31 December 9999), cannot be stored.
TDateTime StayArrivalTime(const std::optional<TArrivalTimeReading>& reading, const std::string& written,
                          const TConversionSettings& settings, TDateTime arrivalDate) {
  if (!reading) return 0;
  try {
    return LocalArrivalTime(*reading, settings.useUtc, arrivalDate);
  } catch (const Exception&) {
    throw EUnreadableValue("ArrivalTime", written);
  }
}

// The rate per night: the amount divided by the nights between the dates its
// node list held, when they are at least one.
Currency RatePerNight(const TWrittenAmount& amount, const TConversionSettings& settings, TDateTime now) {
  const TDateTime start = amount.start.value_or(now);
  const TDateTime end = amount.end.value_or(now);
  long double value = StrToFloat(settings.useDot ? DotAmountText(amount.text, FormatSettings()) : amount.text);
  if (!SameDay(start, end)) {
    const int nights = DaysBetween(start, end);
    if (nights >= 1) value /= nights;
  }
  return Currency::FromDouble(value);
}

Currency ConvertRate(const TWrittenStay& stay, const TConversionSettings& settings, TDateTime now) {
  const std::optional<TWrittenAmount>& amount = settings.afterTax ? stay.afterTax : stay.beforeTax;
  if (!amount) return Currency{};
  try {
    return RatePerNight(*amount, settings, now);
  } catch (const EConvertError&) {
    throw EUnreadableValue(std::string("Total ") + (settings.afterTax ? "AmountAfterTax" : "AmountBeforeTax"),
                           amount->text);
  }
}

// Each room stay starts from the reservation's values, so that none of them
// carries anything of the stay before it.
TGuestDataRec StayValues(const TGuestDataRec& values, const TWrittenStay& stay) {
  TGuestDataRec s = values;
  s.ArrivalUnknown = !stay.arrival;
  s.DepartureUnknown = !stay.departure;
  s.ArrivalDate = stay.arrival.value_or(values.ArrivalDate);
  s.DepartureDate = stay.departure.value_or(values.DepartureDate);
  s.RoomTypeCode = stay.roomTypeCode;
  s.RatePlanCode = stay.ratePlanCode;
  s.NoRooms = stay.units;
  s.NoAdults = stay.adults;
  s.NoChildren = stay.children;
  s.CurrCode = stay.currencyCode;
  s.Notes = stay.notes;
  return s;
}

}  // namespace

TConversionSettings ReadConversionSettings() {
  return TConversionSettings{ReadUseUTCTime(), ReadRateIncludingTax(), ReadUseDot()};
}

TParsedReservation ConvertReservation(const TWrittenReservation& reservation, const std::vector<bool>& toStore,
                                      const TConversionSettings& settings) {
  TParsedReservation converted{reservation.guest, reservation.values, {}};
  const bool readsAny = std::find(toStore.begin(), toStore.end(), true) != toStore.end();
  const std::optional<TArrivalTimeReading> arrivalTime =
      readsAny ? ReadOwnArrivalTime(reservation.arrivalTime, settings) : std::nullopt;
  const TDateTime now = Now();
  for (size_t i = 0; i < reservation.stays.size(); ++i) {
    TGuestDataRec& stay = converted.stays.emplace_back(StayValues(reservation.values, reservation.stays[i]));
    if (i >= toStore.size() || !toStore[i]) continue;
    stay.RoomRateQuoted = ConvertRate(reservation.stays[i], settings, now);
    stay.ArrivalTime = StayArrivalTime(arrivalTime, reservation.arrivalTime, settings, stay.ArrivalDate);
  }
  return converted;
}

}  // namespace corvenna
