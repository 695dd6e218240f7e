#pragma once
// What the save stores of a reservation, read from what the channel wrote
// under the hotel's settings, locale and time zone of today: the rate per
// night and the local arrival time. Only the room stays to be stored are
// read so; a reservation the hotel holds is never read anew.
#include <vector>

#include "exchange/BookingImport.h"
#include "exchange/WrittenReservation.h"

namespace corvenna {

// The settings the reading works with, read once per import.
struct TConversionSettings {
  bool useUtc = true;    // UseUTCTime: a time without a zone is UTC
  bool afterTax = true;  // RateIncludingTax: AmountAfterTax is the rate, else AmountBeforeTax
  bool useDot = true;    // UseDot: the amount is written with a dot
};

TConversionSettings ReadConversionSettings();

// Every room stay's values; the rate and the arrival time of those that
// `toStore` marks. Raises EUnreadableValue for a value of those that cannot
// be read or converted.
TParsedReservation ConvertReservation(const TWrittenReservation& reservation, const std::vector<bool>& toStore,
                                      const TConversionSettings& settings);

}  // namespace corvenna
