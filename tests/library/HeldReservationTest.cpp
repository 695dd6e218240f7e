// A reservation is what the channel wrote: whatever the hotel changes between
// two retrievals (its settings, its locale, its time zone, its rooms, its
// bookings), a reservation it holds that comes again unchanged after a lost
// report is told success and stored nothing more; one without ids is not
// booked a second time. Each retrieval is a run of `quendale-host retrieve`
// with the locale and the time zone of its environment.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "ReofferFixture.h"
#include "data/Constants.h"
#include "support/RegistryFixture.h"

namespace corvenna::test {
namespace {

using Env = std::map<std::string, std::string>;

const std::string kCorvenna(CorvennaKey);
const std::string kPreference(PreferenceKey);

const Env kAmerican{{"LC_ALL", "en_US.UTF-8"}, {"TZ", "Europe/Berlin"}};
// The locale variables of a run that has none, as from cron: the C locale.
const Env kNoLocale{{"LC_ALL", ""},     {"LANG", ""},        {"LC_TIME", ""},
                    {"LC_NUMERIC", ""}, {"LC_MONETARY", ""}, {"TZ", "Europe/Berlin"}};

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// Written the American way: amounts with a thousands separator, the arrival
// time in the locale's own form, both read under en_US with UseDot set.
std::string AmericanStay(const std::string& roomType) {
  return Replaced(StayXml(roomType), R"(<Total AmountAfterTax="357.00")",
                  R"(<Total AmountAfterTax="1,234.50" AmountBeforeTax="1,100.00")");
}

std::string AmericanReservation(const ReservationIds& ids, const std::string& stays) {
  return Replaced(ReservationXml(ids, stays), R"(ArrivalTime="15:30:00")", R"(ArrivalTime="2:00 PM")");
}

std::string WithoutIds(std::string reservation) {
  for (const std::string id : {"<UniqueID Type=\"14\" ID=\"WEB-CM-2\"/>", "<UniqueID Type=\"14\" ID=\"CM-2\"/>"})
    reservation = Replaced(reservation, id, "");
  return reservation;
}

struct HotelChange {
  const char* name;
  // What the hotel does between the two retrievals, through the fixture.
  std::function<void(class HeldReservationTest&)> make;
  Env env = kAmerican;  // of the retrieval after it
};

void PrintTo(const HotelChange& c, std::ostream* out) { *out << c.name; }

class HeldReservationTest : public ReofferFixture, public ::testing::WithParamInterface<HotelChange> {
 protected:
  void SetUp() override {
    ReofferFixture::SetUp();
    throughHostProgram = true;
  }
  Retrieval RetrieveWith(const Env& env, bool losingReports) {
    if (losingReports) SetOptions([](auto& o) { o.drop.kinds = channelsim::kReport; });
    const Retrieval run = RetrieveThroughHost(env);
    SetOptions([](auto&) {});
    return run;
  }

 public:
  using ReofferFixture::Exec;
  fs::path TranslationFile() const { return host.Documents() / "Quendale" / "Lan" / "Language.sil"; }
};

TEST_P(HeldReservationTest, IsToldSuccessAndNothingIsStoredAgain) {
  const HotelChange& c = GetParam();
  Offer({AmericanReservation({"CM-1"}, AmericanStay("DBL")),
         WithoutIds(AmericanReservation({"CM-2", "14", "WEB-2", "Jonas"}, AmericanStay("SGL")))});
  const Retrieval first = RetrieveWith(kAmerican, true);
  ASSERT_EQ(first.reports, Strings{"CM-1 success"}) << first.standardError;
  ASSERT_EQ(host.StoredBookings(), 2);
  ASSERT_EQ(Rows("SELECT RoomRateQuoted FROM GuestData ORDER BY GuestID"), (Strings{"411.5", "411.5"}));

  c.make(*this);
  const Strings tables = HostTables();
  const Retrieval again = RetrieveWith(c.env, false);
  EXPECT_EQ(again.result, 0) << again.error;
  EXPECT_EQ(again.reports, Strings{"CM-1 success"});
  EXPECT_EQ(HostTables(), tables);
  const Retrieval delivered = RetrieveWith(c.env, false);
  EXPECT_EQ(delivered.result, 0) << delivered.error;
  EXPECT_EQ(delivered.reports, Strings{});
  EXPECT_EQ(HostTables(), tables);
}

const auto kNothing = [](HeldReservationTest&) {};

INSTANTIATE_TEST_SUITE_P(
    EachChange, HeldReservationTest,
    ::testing::Values(
        // What the hotel's settings, locale and time zone make of a value.
        HotelChange{"UseUTCTimeOff", [](auto&) { SetDword(kCorvenna, "UseUTCTime", 0); }},
        HotelChange{"RateBeforeTax", [](auto&) { SetDword(kCorvenna, "RateIncludingTax", 0); }},
        HotelChange{"UseDotOff", [](auto&) { SetDword(kCorvenna, "UseDot", 0); }},
        HotelChange{"UseDotOffUnderGermanNumbers", [](auto&) { SetDword(kCorvenna, "UseDot", 0); },
                    Env{{"LC_ALL", ""}, {"LANG", "en_US.UTF-8"}, {"LC_NUMERIC", "de_DE.UTF-8"},
                        {"TZ", "Europe/Berlin"}}},
        HotelChange{"GermanLocale", kNothing, Env{{"LC_ALL", "de_DE.UTF-8"}, {"TZ", "Europe/Berlin"}}},
        HotelChange{"FinnishTimes", kNothing,
                    Env{{"LC_ALL", ""}, {"LANG", "en_US.UTF-8"}, {"LC_TIME", "fi_FI.UTF-8"}, {"TZ", "Europe/Berlin"}}},
        HotelChange{"NoLocaleAsFromCron", kNothing, kNoLocale},
        HotelChange{"AnotherTimeZone", kNothing, Env{{"LC_ALL", "en_US.UTF-8"}, {"TZ", "Asia/Tokyo"}}},
        // What the hotel does to its rooms, its mapping and its bookings.
        HotelChange{"RoomTypeRenamed", [](auto&) { SetString(kCorvenna, "Type2", "DOUBLE"); }},
        HotelChange{"RoomTypeRemapped",
                    [](auto&) {
                      SetString(kCorvenna, "Type2", "");
                      SetString(kCorvenna, "Type3", "DBL");
                    }},
        HotelChange{"RoomTypeRemoved", [](auto&) { DeleteRegValue(kCorvenna, "Type2"); }},
        HotelChange{"RateCodeChanged", [](auto&) { SetString(kCorvenna, "Code2", "RACK"); }},
        HotelChange{"MaxNoNightsLowered", [](auto&) { SetDword(kPreference, "MaxNoNights", 1); }},
        HotelChange{"DefaultArrivalChanged", [](auto&) { SetDouble(kPreference, "DefaultArrival", 0.75); }},
        HotelChange{"BookedRoomRenamed", [](auto& hotel) { hotel.Exec("UPDATE RoomType SET RoomNo = '299' WHERE RoomNo = '201'"); }},
        HotelChange{"BookedRoomDeleted", [](auto& hotel) { hotel.Exec("DELETE FROM RoomType WHERE RoomNo = '201'"); }},
        HotelChange{"BookingMoved", [](auto& hotel) { hotel.Exec("UPDATE GuestData SET RoomNumber = '202' WHERE RoomNumber = '201'"); }},
        HotelChange{"BookingCheckedIn", [](auto& hotel) { hotel.Exec("UPDATE GuestData SET CheckedIn = 1"); }},
        HotelChange{"BookingCancelled", [](auto& hotel) { hotel.Exec("UPDATE GuestData SET Cancelled = 1"); }},
        HotelChange{"BookingDeleted", [](auto& hotel) { hotel.Exec("DELETE FROM GuestData"); }},
        HotelChange{"GuestEdited", [](auto& hotel) { hotel.Exec("UPDATE GuestName SET FamilyName = 'Oakhurst-Lee'"); }},
        HotelChange{"TranslationFileGone", [](auto& hotel) { std::filesystem::remove(hotel.TranslationFile()); }}),
    [](const ::testing::TestParamInfo<HotelChange>& param) { return std::string(param.param.name); });

// A stay refused before is stored once the hotel maps its room type, and only
// it is read under the settings of that day: its rate is the amount before
// tax now, the stay stored before keeps the rate it was stored with.
TEST_F(HeldReservationTest, AStayStillToStoreIsReadUnderTodaysSettings) {
  SetString(kCorvenna, "Type3", "");
  Offer({AmericanReservation({"CM-1"}, AmericanStay("DBL") + AmericanStay("STE"))});
  EXPECT_EQ(RetrieveWith(kAmerican, false).reports, Strings{"CM-1 error 402"});

  SetString(kCorvenna, "Type3", "STE");
  SetDword(kCorvenna, "RateIncludingTax", 0);
  const Retrieval run = RetrieveWith(kAmerican, false);
  EXPECT_EQ(run.result, 1) << run.error;
  EXPECT_EQ(run.reports, Strings{"CM-1 success"});
  EXPECT_EQ(Rows("SELECT RoomType, RoomRateQuoted FROM GuestData ORDER BY GuestID"),
            (Strings{"2|411.5", "3|366.6667"}));
}

// Under a locale that cannot read the arrival time as written, the stay still
// to store cannot be read: the reservation is refused alone, not reported,
// and nothing of it is stored.
TEST_F(HeldReservationTest, AStayStillToStoreThatTodaysLocaleCannotReadRefusesTheReservation) {
  SetString(kCorvenna, "Type3", "");
  Offer({AmericanReservation({"CM-1"}, AmericanStay("DBL") + AmericanStay("STE"))});
  EXPECT_EQ(RetrieveWith(kAmerican, false).reports, Strings{"CM-1 error 402"});
  const Strings tables = HostTables();

  SetString(kCorvenna, "Type3", "STE");
  const Retrieval run = RetrieveWith(Env{{"LC_ALL", "fi_FI.UTF-8"}, {"TZ", "Europe/Berlin"}}, false);
  EXPECT_EQ(run.result, -1);
  EXPECT_NE(run.error.find("Reservation 1 of the reply (booking number CM-1) cannot be imported: its ArrivalTime "
                           "\"2:00 PM\" cannot be read"),
            std::string::npos)
      << run.error;
  EXPECT_EQ(run.reports, Strings{});
  EXPECT_EQ(HostTables(), tables);
}

}  // namespace
}  // namespace corvenna::test
