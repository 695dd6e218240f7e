// Every reservation of a reply is told truly, whatever the others hold. Through
// the exports, with a channel manager that offers a reservation again until a
// success report for it arrives, over three retrievals in a row.
#include <gtest/gtest.h>


#include "ReofferFixture.h"
#include "data/Constants.h"
#include "platform/Dataset.h"
#include "support/RegistryFixture.h"

namespace corvenna::test {
namespace {

// Calls the export in this process, since throughHostProgram keeps its default of false here.
class ReofferedReservationTest : public ReofferFixture {};

// ---- a reservation whose ids XML cannot carry -----------------------------------------

struct BadIds {
  const char* name;
  // The ids with the bad character written as an XML character reference.
  ReservationIds ids;
  // The channel id as the import record holds it, in hex.
  const char* storedChannelIdHex;
  // The booking number as the error message prints it, with each byte that is no text escaped as a
  // backslash, x and two hex digits.
  const char* shownBookingNo;
};

void PrintTo(const BadIds& c, std::ostream* out) { *out << c.name; }

class UnreportableReservationTest : public ReofferedReservationTest, public ::testing::WithParamInterface<BadIds> {};

// The good reservations around the bad one are stored and confirmed once; the
// bad one is stored once under its whole id and never reported.
TEST_P(UnreportableReservationTest, IsStoredOnceAndHoldsUpNoOther) {
  const BadIds& c = GetParam();
  // The bad reservation sits between two good ones, so a retrieval that stopped at it would leave
  // the third unreported.
  Offer({ReservationXml({"CM-1"}, StayXml("DBL")), ReservationXml(c.ids, StayXml("SGL")),
         ReservationXml({"CM-3"}, StayXml("STE"))});
  // Its place in each reply: the second, then the only one offered.
  const auto message = [&](int place) {
    return "Reservation " + std::to_string(place) + " of the reply (booking number " + c.shownBookingNo +
           ") cannot be reported";
  };

  // The first retrieval returns -1 and names the bad one as second in the reply, yet both good
  // ones are reported success and marked delivered.
  const Retrieval first = Retrieve();
  EXPECT_EQ(first.result, -1);
  EXPECT_NE(first.error.find(message(2)), std::string::npos) << first.error;
  EXPECT_EQ(first.reports, (Strings{"CM-1 success", "CM-3 success"}));
  EXPECT_EQ(host.sim->Delivered(), (Strings{"CM-1", "CM-3"}));
  const Strings stored = Bookings();
  // Three rows: the bad reservation is stored too, though it cannot be reported.
  ASSERT_EQ(stored.size(), 3u);
  // Later polls offer only the bad one, now first in the reply; nothing is reported and no row
  // changes.
  for (int poll = 2; poll <= 3; ++poll) {
    SCOPED_TRACE(poll);
    const Retrieval again = Retrieve();
    EXPECT_EQ(again.result, -1);
    EXPECT_NE(again.error.find(message(1)), std::string::npos) << again.error;
    EXPECT_EQ(again.reports, Strings{});
    EXPECT_EQ(Bookings(), stored);
  }
  // The import record keeps each channel id byte for byte, the bad character included, in the
  // order the reservations came.
  EXPECT_EQ(Rows("SELECT hex(ChannelID) FROM OtaImport ORDER BY rowid"),
            (Strings{"434D2D31", c.storedChannelIdHex, "434D2D33"}));
}

// In the last two cases the channel id is clean, so the record and the message hold it as given;
// the bad character is in the UniqueID type or the HotelReservationID.
INSTANTIATE_TEST_SUITE_P(
    EachIdAndCharacter, UnreportableReservationTest,
    ::testing::Values(
        BadIds{"ControlCharacterInTheChannelId", {"CM-&#x1F;2"}, "434D2D1F32", "CM-\\x1F2"},
        BadIds{"TrailingControlCharacterInTheChannelId", {"CM-2&#1;"}, "434D2D3201", "CM-2\\x01"},
        BadIds{"LoneSurrogateInTheChannelId", {"CM-&#xD800;2"}, "434D2DEDA08032", "CM-\\xED\\xA0\\x802"},
        BadIds{"NulInTheChannelId", {"CM-&#0;2"}, "434D2D0032", "CM-\\x002"},
        BadIds{"ControlCharacterInTheType", {"CM-2", "1&#x1F;"}, "434D2D32", "CM-2"},
        BadIds{"ControlCharacterInTheHotelReservationId", {"CM-2", "14", "WEB-&#x1F;"}, "434D2D32", "CM-2"}),
    [](const ::testing::TestParamInfo<BadIds>& param) { return std::string(param.param.name); });

// The two ids match up to the NUL; two stored bookings show the comparison of ids reads past it.
TEST_F(ReofferedReservationTest, TwoIdsThatDifferAfterANulAreTwoReservations) {
  Offer({ReservationXml({"CM-&#0;1"}, StayXml("SGL")), ReservationXml({"CM-&#0;2"}, StayXml("SGL"))});
  for (int poll = 1; poll <= 3; ++poll) {
    SCOPED_TRACE(poll);
    const Retrieval run = Retrieve();
    EXPECT_EQ(run.result, -1);
    // Both stay unreportable on every poll, and the error names the first of them.
    EXPECT_NE(run.error.find("Reservation 1 of the reply (booking number CM-\\x001)"), std::string::npos) << run.error;
    EXPECT_EQ(run.reports, Strings{});
    EXPECT_EQ(host.StoredBookings(), 2);
  }
  EXPECT_EQ(Rows("SELECT hex(ChannelID) FROM OtaImport ORDER BY rowid"), (Strings{"434D2D0031", "434D2D0032"}));
}

// Only the clean CM-7 is reported, and only on the first poll; the id with the trailing character
// is never sent as CM-7 and stays unreported.
TEST_F(ReofferedReservationTest, ATrailingControlCharacterIsNeverReportedAsAnotherId) {
  Offer({ReservationXml({"CM-7&#x1F;"}, StayXml("SGL")), ReservationXml({"CM-7"}, StayXml("DBL"))});
  for (int poll = 1; poll <= 3; ++poll) {
    SCOPED_TRACE(poll);
    const Retrieval run = Retrieve();
    EXPECT_EQ(run.result, -1);
    EXPECT_EQ(run.reports, poll == 1 ? Strings{"CM-7 success"} : Strings{});
  }
  EXPECT_EQ(host.StoredBookings(), 2);
  // ReservationXml puts WEB- before the channel id for the first UniqueID, so only the clean
  // reservation has this booking number, in a single row.
  EXPECT_EQ(Rows("SELECT RoomType FROM GuestData WHERE TravelBookingNo = 'WEB-CM-7'"), Strings{"2"});
}

// ---- a room stay that is not stored --------------------------------------------------

TEST_F(ReofferedReservationTest, ARefusedLaterStayIsTheReservationsReport) {
  struct Case {
    const char* name;
    Strings reservations;
    Strings firstReports;
  };
  // In the second case CM-FULL takes both DBL rooms first, so CM-1's DBL stay finds none free and
  // gets 403.
  const Case cases[] = {
      {"an unknown type as the second stay",
       {ReservationXml({"CM-1"}, StayXml("SGL") + StayXml("TWN"))},
       {"CM-1 error 402"}},
      {"a full type as the second stay",
       {ReservationXml({"CM-FULL"}, StayXml("DBL") + StayXml("DBL")),
        ReservationXml({"CM-1"}, StayXml("SGL") + StayXml("DBL"))},
       {"CM-FULL success", "CM-1 error 403"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Offer(c.reservations);
    // Clears what the channel manager holds as delivered, so each case starts from a fresh offer.
    host.sim->ResetDelivered();
    EXPECT_EQ(Retrieve().reports, c.firstReports);
    const Strings stored = Bookings();
    // CM-1's first stay, the SGL, is stored though its later stay is refused.
    EXPECT_EQ(Rows("SELECT RoomType FROM GuestData WHERE TravelBookingNo = 'WEB-CM-1'"), Strings{"1"});
    for (int poll = 2; poll <= 3; ++poll) {
      SCOPED_TRACE(poll);
      // Only the refused reservation comes back on later polls; its report repeats and nothing new
      // is stored.
      EXPECT_EQ(Retrieve().reports, Strings{c.firstReports.back()});
      EXPECT_EQ(Bookings(), stored);
    }
    // Empties every table an import writes, so the next case starts without the rows of this one.
    TDatabase database("ReofferReset");
    database.SetDatabaseFileName(host.DatabaseFile().string());
    database.Open();
    database.Execute("DELETE FROM GuestData; DELETE FROM GuestName; DELETE FROM \"Group\"; DELETE FROM Occupancy; "
                     "DELETE FROM OtaImport");
  }
}

// ---- a changed re-offer --------------------------------------------------------------

struct Change {
  const char* name;
  const char* from;
  const char* to;
};

void PrintTo(const Change& c, std::ostream* out) { *out << c.name; }

class ChangedReofferTest : public ReofferedReservationTest, public ::testing::WithParamInterface<Change> {};

// Stored, its report lost, then offered again with one value changed: refused
// on every poll, the stored rows left as they are.
TEST_P(ChangedReofferTest, IsRefusedAndChangesNothing) {
  const std::string reservation = ReservationXml({"CM-1"}, StayXml("DBL"));
  Offer({reservation});
  // Dropping the reports leaves CM-1 stored but unconfirmed, so the channel manager offers it
  // again.
  SetOptions([](auto& o) { o.drop.kinds = channelsim::kReport; });
  Retrieve();
  SetOptions([](auto&) {});
  const Strings stored = Bookings();
  const Strings guests = Rows("SELECT * FROM GuestName ORDER BY rowid");
  ASSERT_EQ(stored.size(), 1u);

  std::string changed = reservation;
  // Each case changes the first place its text appears; the assertion makes sure it appears at
  // all.
  const size_t at = changed.find(GetParam().from);
  ASSERT_NE(at, std::string::npos);
  changed.replace(at, std::string(GetParam().from).size(), GetParam().to);
  Offer({changed});
  for (int poll = 2; poll <= 3; ++poll) {
    SCOPED_TRACE(poll);
    // The changed offer is refused with 403 on every poll, and neither the booking rows nor the
    // guest rows take the change.
    EXPECT_EQ(Retrieve().reports, Strings{"CM-1 error 403"});
    EXPECT_EQ(Bookings(), stored);
    EXPECT_EQ(Rows("SELECT * FROM GuestName ORDER BY rowid"), guests);
  }
}

// One case per stored value; UniqueIdType changes only the UniqueID whose ID is the bare channel
// id, and Units asks for two rooms instead of one.
INSTANTIATE_TEST_SUITE_P(
    EachStoredValue, ChangedReofferTest,
    ::testing::Values(Change{"GivenName", ">Maren<", ">Marin<"}, Change{"Surname", ">Oakhurst<", ">Oakhirst<"},
                      Change{"Telephone", "7946 0321", "7946 0322"}, Change{"Email", "maren@", "maren2@"},
                      Change{"AddressLine", "12 Linden", "14 Linden"}, Change{"City", ">Bristol<", ">Bath<"},
                      Change{"State", ">Avon<", ">Somerset<"}, Change{"PostalCode", "BS1 4QA", "BS1 4QB"},
                      Change{"Country", "United Kingdom", "Ireland"}, Change{"Adults", "\"10\" Count=\"2\"", "\"10\" Count=\"3\""},
                      Change{"Children", "\"8\" Count=\"1\"", "\"8\" Count=\"2\""},
                      Change{"Total", "357.00", "358.00"}, Change{"Currency", "\"EUR\"", "\"GBP\""},
                      Change{"RatePlan", "\"BAR\"", "\"NRF\""}, Change{"Units", "Units=\"1\"", "Units=\"2\""},
                      Change{"Comments", "Late arrival", "Early arrival"},
                      Change{"ArrivalTime", "15:30:00", "18:00:00"}, Change{"Agent", "AGENT-7", "AGENT-8"},
                      Change{"BookingNumber", "ID=\"WEB-CM-1\"", "ID=\"WEB-CM-9\""},
                      Change{"UniqueIdType", "Type=\"14\" ID=\"CM-1\"", "Type=\"15\" ID=\"CM-1\""},
                      Change{"HotelReservationId", "ResID_Value=\"WEB-1\"", "ResID_Value=\"WEB-2\""},
                      Change{"Arrival", "2027-03-05", "2027-03-04"}, Change{"Departure", "2027-03-08", "2027-03-09"},
                      Change{"RoomType", "\"DBL\"", "\"STE\""}),
    [](const ::testing::TestParamInfo<Change>& param) { return std::string(param.param.name); });

TEST_F(ReofferedReservationTest, AnUnchangedReofferIsConfirmedAndStoresNothing) {
  // Two stays give two booking rows under one reservation.
  Offer({ReservationXml({"CM-1"}, StayXml("DBL") + StayXml("SGL"))});
  SetOptions([](auto& o) { o.drop.kinds = channelsim::kReport; });
  Retrieve();
  SetOptions([](auto&) {});
  const Strings stored = Bookings();
  ASSERT_EQ(stored.size(), 2u);
  // The unchanged re-offer is confirmed once, then no longer offered, and no row is added or
  // rewritten.
  EXPECT_EQ(Retrieve().reports, Strings{"CM-1 success"});
  EXPECT_EQ(Retrieve().reports, Strings{});
  EXPECT_EQ(Bookings(), stored);
}

// ---- a group offered again -----------------------------------------------------------

// DBL, DBL and SGL, the SGL unmapped at the first retrieval and mapped before
// the re-offer: one group, and the rows of the first retrieval as they were.
TEST_F(ReofferedReservationTest, ANewStayOfAReofferedGroupJoinsItsGroup) {
  Offer({ReservationXml({"CM-1"}, StayXml("DBL") + StayXml("DBL") + StayXml("SGL"))});
  // Clearing Type1 leaves SGL unmapped, so the first retrieval stores the two DBL stays in group 1
  // and refuses the reservation with 402.
  SetString(std::string(CorvennaKey), "Type1", "");
  EXPECT_EQ(Retrieve().reports, Strings{"CM-1 error 402"});
  const Strings bookings = Bookings();
  const Strings groups = Rows("SELECT * FROM \"Group\" ORDER BY rowid");
  ASSERT_EQ(Rows("SELECT GuestID, GuestGroup FROM GuestData ORDER BY GuestID"), (Strings{"1|1", "2|1"}));

  // Mapping SGL again lets the re-offer store only the missing stay.
  SetString(std::string(CorvennaKey), "Type1", "SGL");
  EXPECT_EQ(Retrieve().reports, Strings{"CM-1 success"});
  EXPECT_EQ(Retrieve().reports, Strings{});
  const Strings after = Bookings();
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(Strings(after.begin(), after.begin() + 2), bookings) << "the first retrieval's rows are not rewritten";
  // All three rows share group 1 and one guest code, so the new stay joined the group of the first
  // two.
  EXPECT_EQ(Rows("SELECT GuestID, GuestGroup, GuestCode FROM GuestData ORDER BY GuestID"),
            (Strings{"1|1|000002", "2|1|000002", "3|1|000002"}));
  const Strings groupsAfter = Rows("SELECT * FROM \"Group\" ORDER BY rowid");
  // The re-offer adds one Group row and leaves the earlier ones as they were; both rows name group
  // 1.
  ASSERT_EQ(groupsAfter.size(), groups.size() + 1);
  EXPECT_EQ(Strings(groupsAfter.begin(), groupsAfter.begin() + static_cast<long>(groups.size())), groups);
  EXPECT_EQ(Rows("SELECT GroupID, MainID FROM \"Group\" ORDER BY rowid"), (Strings{"1|2", "1|3"}));
}

// ---- a stay without an arrival or a departure ---------------------------------------

TEST_F(ReofferedReservationTest, AStayWhoseArrivalOrDepartureTheReplyDidNotGiveIsRefused) {
  struct Case {
    const char* name;
    std::string timeSpan;
    const char* report;
  };
  // A Start three days back is relative to today, so it stays in the past whenever the test runs.
  const std::string threeDaysBack = "Start=\"" + XsDateFromToday(-3) + "\"";
  // Only the last case gives both a Start and an End; each other lacks one of them, a Duration not
  // counting as an End, and is refused with 403 on every poll.
  const Case cases[] = {
      {"no End, Start three days back", threeDaysBack, "error 403"},
      {"no End, Start ahead", R"(Start="2027-03-05")", "error 403"},
      {"a Duration and no End", threeDaysBack + R"( Duration="P2N")", "error 403"},
      {"no TimeSpan attributes", "", "error 403"},
      {"no Start, End ahead", R"(End="2027-03-08")", "error 403"},
      {"an End, Start three days back", threeDaysBack + " End=\"" + XsDateFromToday(1) + "\"", "success"},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string id = "CM-" + std::to_string(++number);
    Offer({ReservationXml({id}, StayXml("STE", c.timeSpan))});
    const int64_t before = host.StoredBookings();
    // A stored stay is confirmed once and not offered again; a refused one comes back with the
    // same report.
    const bool stored = std::string(c.report) == "success";
    EXPECT_EQ(Retrieve().reports, Strings{id + " " + c.report});
    for (int poll = 2; poll <= 3; ++poll)
      EXPECT_EQ(Retrieve().reports, stored ? Strings{} : Strings{id + " " + c.report}) << poll;
    EXPECT_EQ(host.StoredBookings(), before + (stored ? 1 : 0));
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM Occupancy WHERE OccDate <> CAST(OccDate AS INTEGER)"), Strings{"0"})
        << "no night on a fractional date";
  }
}

// ---- an import record without the digest columns ------------------------------------

// The table gains the missing columns; its rows without a reservation digest
// are no record of the reservation as first offered, so it is a changed one
// and nothing is stored twice.
TEST_F(ReofferedReservationTest, ARecordWithoutTheDigestColumnsGainsThemAndStoresNothingTwice) {
  // Two older shapes of the import record: one without StayDigest, one whose StayDigest holds the
  // same fixed value in every row; both then lose ReservationDigest.
  const char* downgrades[] = {"ALTER TABLE OtaImport DROP COLUMN StayDigest; ",
                              "UPDATE OtaImport SET StayDigest = '0123456789abcdef'; "};
  for (const char* downgrade : downgrades) {
    SCOPED_TRACE(downgrade);
    TDatabase database("ReofferDowngrade");
    database.SetDatabaseFileName(host.DatabaseFile().string());
    database.Open();
    // Each pass starts with no import table and no booking rows, so the retrieval below creates
    // the current table and stores CM-1 again.
    database.Execute("DROP TABLE IF EXISTS OtaImport; DELETE FROM GuestData; DELETE FROM GuestName; DELETE FROM Occupancy");
    database.Close();
    host.sim->ResetDelivered();
    Offer({ReservationXml({"CM-1"}, StayXml("DBL"))});
    // Dropped reports leave CM-1 stored but unconfirmed, to be offered again after the downgrade.
    SetOptions([](auto& o) { o.drop.kinds = channelsim::kReport; });
    Retrieve();
    SetOptions([](auto&) {});
    const Strings stored = Bookings();
    database.Open();
    database.Execute(std::string(downgrade) + "ALTER TABLE OtaImport DROP COLUMN ReservationDigest");
    database.Close();
    ASSERT_EQ(Rows("SELECT COUNT(*) FROM pragma_table_info('OtaImport') WHERE name = 'ReservationDigest'"),
              Strings{"0"});

    // The re-offer is refused with 403 and the booking rows stay as stored.
    EXPECT_EQ(Retrieve().reports, Strings{"CM-1 error 403"});
    EXPECT_EQ(Bookings(), stored);
    // The retrieval added back both digest columns.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM pragma_table_info('OtaImport') WHERE name IN ('StayDigest', "
                   "'ReservationDigest')"),
              Strings{"2"});
    // The table keeps only its OtaImport_Key index besides itself.
    EXPECT_EQ(Rows("SELECT name FROM sqlite_master WHERE tbl_name = 'OtaImport' ORDER BY name"),
              (Strings{"OtaImport", "OtaImport_Key"}));
  }
}

}  // namespace
}  // namespace corvenna::test
