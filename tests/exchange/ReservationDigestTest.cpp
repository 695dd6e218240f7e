// The forms in which a re-offer is compared: the same everywhere for what
// means the same everywhere, as written for what only a setting or a locale
// would make equal.
#include <gtest/gtest.h>

#include "exchange/ReservationDigest.h"

namespace corvenna {
namespace {

// Each pair is the text a channel wrote and the key AmountKey makes of it. A plain signed decimal
// is normalized, so "+0120.500" and "120.50" both give "120.5" and "-0.00" gives "0". Grouping, a
// currency sign, a second point, a lone point, a space or empty text are kept exactly as written,
// because only a locale could make them a number.
TEST(ReservationDigestTest, AmountsAreTheDecimalNumbersWritten) {
  const std::pair<const char*, const char*> cases[] = {
      {"120.50", "120.5"},   {"+0120.500", "120.5"}, {"120", "120"},     {"120.", "120"},
      {".5", "0.5"},         {"-0.00", "0"},         {"-1.250", "-1.25"}, {"0", "0"},
      {"1,234.50", "1,234.50"}, {"1.234,50", "1.234,50"}, {"$12", "$12"}, {".", "."},
      {"1.2.3", "1.2.3"},    {"", ""},               {"- 1", "- 1"},
  };
  for (const auto& [written, key] : cases) EXPECT_EQ(AmountKey(written), key) << written;
}

// A time without a zone becomes milliseconds of the day: 14 h × 3600000 = 50400000. A time with Z
// or an offset becomes its UTC instant marked Z, so "16:00:00+02:00" meets "14:00:00Z", but plain
// "14:00:00" stays apart. "2:00 PM", "14.00" and "1400" stay as written.
TEST(ReservationDigestTest, ArrivalTimesWithAZoneAreTheUtcTimeTheyName) {
  const std::pair<const char*, const char*> cases[] = {
      {"14:00", "50400000"},          {"14:00:00", "50400000"},     {"14:00:00.000", "50400000"},
      {"14:00:00Z", "50400000Z"},     {"16:00:00+02:00", "50400000Z"}, {"2:00 PM", "2:00 PM"},
      {"14.00", "14.00"},             {"1400", "1400"},             {"", ""},
  };
  for (const auto& [written, key] : cases) EXPECT_EQ(ArrivalTimeKey(written), key) << written;
}

// Swapping the two stays leaves the digest as it was, so order does not count. "100.0" keeps it
// through AmountKey, and "100.01" changes it.
TEST(ReservationDigestTest, TheOrderOfTheStaysDoesNotCountBothAmountsDo) {
  TWrittenReservation reservation;
  reservation.values.CorvennaID = "CM-1";
  reservation.stays.resize(2);
  reservation.stays[0].roomTypeCode = "DBL";
  reservation.stays[1].roomTypeCode = "SGL";
  reservation.stays[1].beforeTax = TWrittenAmount{"100.00", std::nullopt, std::nullopt};
  const std::string digest = DigestReservation(reservation).reservation;

  std::swap(reservation.stays[0], reservation.stays[1]);
  EXPECT_EQ(DigestReservation(reservation).reservation, digest);
  reservation.stays[0].beforeTax->text = "100.0";
  EXPECT_EQ(DigestReservation(reservation).reservation, digest);
  reservation.stays[0].beforeTax->text = "100.01";
  EXPECT_NE(DigestReservation(reservation).reservation, digest);
}

}  // namespace
}  // namespace corvenna
