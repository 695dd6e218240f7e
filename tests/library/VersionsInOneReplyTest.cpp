// A reply is the channel's queue of changes: of several versions of one
// reservation in it, the last is the channel's word, judged as a single one
// would be; the others are passed over. One without any id is stored once.
// Through `quendale-host retrieve`, with a channel manager that offers a
// reservation again until a success report for it arrives.
#include <gtest/gtest.h>

#include "ReofferFixture.h"

namespace corvenna::test {
namespace {

const std::string kMarch5 = R"(Start="2027-03-05" End="2027-03-08")";
const std::string kMarch6 = R"(Start="2027-03-06" End="2027-03-08")";

std::string Version(const std::string& stays) { return ReservationXml({"CM-1"}, stays); }
const std::string kBooked = Version(StayXml("DBL", kMarch5));
const std::string kChanged = Version(StayXml("DBL", kMarch6));
const std::string kRefused = Version(StayXml("XXL", kMarch5));
const std::string kUnreadable = Version(StayXml("DBL", kMarch5, "two"));
const std::string kWithoutStays = Version("");

// The run's message, without the line end quendale-host writes after it.
std::string MessageOf(const Retrieval& run) { return run.error.substr(0, run.error.find('\n')); }

const std::string kUnreadableNamed =
    "Reservation 2 of the reply (booking number CM-1) cannot be imported: its NumberOfUnits \"two\" cannot be read";

class VersionsInOneReplyTest : public ReofferFixture {
 protected:
  VersionsInOneReplyTest() { throughHostProgram = true; }

  Strings StoredStays() const { return Rows("SELECT RoomNumber, ArrivalDate FROM GuestData ORDER BY GuestID"); }
  void StartAfresh() {
    Exec("DELETE FROM GuestData; DELETE FROM GuestName; DELETE FROM \"Group\"; DELETE FROM Occupancy; "
         "DELETE FROM OtaImport");
    host.sim->ResetDelivered();
  }
};

struct Versions {
  const char* name;
  Strings held;  // stored by an earlier retrieval whose report was lost; empty for none
  Strings reply;
  int result;
  Strings reports;
  Strings stays;  // what the hotel holds afterwards
  std::string error;
};

void PrintTo(const Versions& c, std::ostream* out) { *out << c.name; }

class LastVersionTest : public VersionsInOneReplyTest, public ::testing::WithParamInterface<Versions> {};

// Judged as the last version alone would be, and so again when the same reply
// comes once more (its report lost): the same report, nothing changed.
TEST_P(LastVersionTest, IsJudgedAsASingleOneWouldBe) {
  const Versions& c = GetParam();
  if (!c.held.empty()) {
    Offer(c.held);
    ASSERT_EQ(RetrieveLosingReports().reports, Strings{"CM-1 success"});
  }
  Offer(c.reply);
  const Retrieval first = Retrieve();
  EXPECT_EQ(first.result, c.result);
  EXPECT_EQ(first.reports, c.reports);
  EXPECT_EQ(MessageOf(first), c.error);
  EXPECT_EQ(StoredStays(), c.stays);
  const Strings tables = HostTables();

  host.sim->ResetDelivered();
  const Retrieval again = Retrieve();
  EXPECT_EQ(again.result, c.result < 0 ? -1 : 0);
  EXPECT_EQ(again.reports, c.reports);
  EXPECT_EQ(HostTables(), tables);
}

INSTANTIATE_TEST_SUITE_P(
    EachOrder, LastVersionTest,
    ::testing::Values(
        Versions{"RefusedThenBooked", {}, {kRefused, kBooked}, 1, {"CM-1 success"}, {"201|05/03/2027"}, ""},
        Versions{"BookedThenRefused", {}, {kBooked, kRefused}, 0, {"CM-1 error 402"}, {}, ""},
        Versions{"BookedThenChanged", {}, {kBooked, kChanged}, 1, {"CM-1 success"}, {"201|06/03/2027"}, ""},
        Versions{"ChangedThenBooked", {}, {kChanged, kBooked}, 1, {"CM-1 success"}, {"201|05/03/2027"}, ""},
        Versions{"BookedThenUnreadable", {}, {kBooked, kUnreadable}, -1, {}, {}, kUnreadableNamed},
        Versions{"UnreadableThenBooked", {}, {kUnreadable, kBooked}, 1, {"CM-1 success"}, {"201|05/03/2027"}, ""},
        Versions{"BookedThenWithoutStays", {}, {kBooked, kWithoutStays}, 0, {}, {}, ""},
        Versions{"WithoutStaysThenBooked", {}, {kWithoutStays, kBooked}, 1, {"CM-1 success"}, {"201|05/03/2027"}, ""},
        Versions{"HeldThenBookedAndWithoutStays",
                 {kBooked}, {kBooked, kWithoutStays}, 0, {"CM-1 error 403"}, {"201|05/03/2027"}, ""},
        Versions{"HeldThenChangedAndBooked",
                 {kBooked}, {kChanged, kBooked}, 0, {"CM-1 success"}, {"201|05/03/2027"}, ""},
        Versions{"HeldThenBookedAndChanged",
                 {kBooked}, {kBooked, kChanged}, 0, {"CM-1 error 403"}, {"201|05/03/2027"}, ""},
        Versions{"HeldThenBookedAndUnreadable",
                 {kBooked}, {kBooked, kUnreadable}, -1, {}, {"201|05/03/2027"}, kUnreadableNamed}),
    [](const ::testing::TestParamInfo<Versions>& param) { return std::string(param.param.name); });

// The database ends the walk before the last version of CM-1 is judged: the
// first version's success is never sent, so the channel offers CM-1 again.
TEST_F(VersionsInOneReplyTest, AWalkEndedEarlyReportsOnlyWhatItJudged) {
  Exec("CREATE TRIGGER FailOnCM3 BEFORE INSERT ON GuestData WHEN NEW.TravelBookingNo = 'WEB-CM-3' "
       "BEGIN SELECT RAISE(ABORT, 'the disk is full'); END");
  Offer({kBooked, ReservationXml({"CM-2"}, StayXml("SGL")), ReservationXml({"CM-3"}, StayXml("STE")), kChanged});
  const Retrieval run = Retrieve();
  EXPECT_EQ(run.result, -1);
  EXPECT_NE(run.error.find("The import of the reply stopped: "), std::string::npos) << run.error;
  EXPECT_NE(run.error.find("the disk is full"), std::string::npos) << run.error;
  EXPECT_EQ(run.reports, Strings{"CM-2 success"});
  EXPECT_EQ(Rows("SELECT TravelBookingNo FROM GuestData"), Strings{"WEB-CM-2"});

  Exec("DROP TRIGGER FailOnCM3");
  const Retrieval again = Retrieve();
  EXPECT_EQ(again.result, 2);
  EXPECT_EQ(again.reports, (Strings{"CM-3 success", "CM-1 success"}));
  EXPECT_EQ(Rows("SELECT TravelBookingNo, ArrivalDate FROM GuestData WHERE TravelBookingNo = 'WEB-CM-1'"),
            Strings{"WEB-CM-1|06/03/2027"});
}

std::string WithoutIds(const std::string& givenName, const std::string& stays = StayXml("DBL")) {
  std::string reservation = ReservationXml({"CM-1", "14", "WEB-1", givenName}, stays);
  for (const std::string id : {"<UniqueID Type=\"14\" ID=\"WEB-CM-1\"/>", "<UniqueID Type=\"14\" ID=\"CM-1\"/>"})
    reservation.erase(reservation.find(id), id.size());
  return reservation;
}

// Without any UniqueID a reservation is reported to nobody and comes on every
// retrieval: its whole content recognises it. One that differs in any value
// is another reservation.
TEST_F(VersionsInOneReplyTest, AReservationWithoutIdsIsStoredOnce) {
  Offer({WithoutIds("Maren")});
  for (int poll = 1; poll <= 3; ++poll) {
    SCOPED_TRACE(poll);
    const Retrieval run = Retrieve();
    EXPECT_EQ(run.result, poll == 1 ? 1 : 0);
    EXPECT_EQ(run.reports, Strings{});
  }
  EXPECT_EQ(host.StoredBookings(), 1);

  Offer({WithoutIds("Jonas"), WithoutIds("Maren"), WithoutIds("Jonas")});
  EXPECT_EQ(Retrieve().result, 1);
  EXPECT_EQ(Retrieve().result, 0);
  EXPECT_EQ(Rows("SELECT N.GivenName, D.RoomNumber FROM GuestData D JOIN GuestName N ON N.GuestCode = D.GuestCode "
                 "ORDER BY D.GuestID"),
            (Strings{"Maren|201", "Jonas|202"}));
}

// Without a booking number the message names it by its place in the reply.
TEST_F(VersionsInOneReplyTest, AReservationWithoutABookingNumberIsNamedByItsPlace) {
  Offer({kBooked, WithoutIds("Maren", StayXml("DBL", kMarch5, "two"))});
  const Retrieval run = Retrieve();
  EXPECT_EQ(run.result, -1);
  EXPECT_EQ(MessageOf(run),
            "Reservation 2 of the reply cannot be imported: its NumberOfUnits \"two\" cannot be read; "
            "1 booking was stored");
}

}  // namespace
}  // namespace corvenna::test
