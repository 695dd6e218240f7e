// What the channel manager hears of a reservation is what the hotel holds of
// it: a reply that holds it in several versions is reported as its last
// version left it, and one without any id is stored once. Through
// `quendale-host retrieve`, with a channel manager that offers a reservation
// again until a success report for it arrives.
#include <gtest/gtest.h>

#include "ReofferFixture.h"

namespace corvenna::test {
namespace {

const std::string kMarch5 = R"(Start="2027-03-05" End="2027-03-08")";
const std::string kMarch6 = R"(Start="2027-03-06" End="2027-03-08")";

std::string Version(const std::string& stays) { return ReservationXml({"CM-1"}, stays); }

class VersionsInOneReplyTest : public ReofferFixture {
 protected:
  VersionsInOneReplyTest() { throughHostProgram = true; }

  Strings StoredStays() const { return Rows("SELECT RoomNumber, ArrivalDate FROM GuestData ORDER BY GuestID"); }
};

// The first version names a room type the hotel has not mapped, so nothing of
// it is stored; the second is stored as a first offer, and that is what the
// channel manager hears, also when both come again after a lost report.
TEST_F(VersionsInOneReplyTest, ARefusedVersionThenABookableOneIsReportedAsStored) {
  Offer({Version(StayXml("XXL")), Version(StayXml("DBL"))});
  EXPECT_EQ(RetrieveLosingReports().reports, Strings{"CM-1 success"});
  EXPECT_EQ(host.StoredBookings(), 1);
  const Strings tables = HostTables();

  const Retrieval again = Retrieve();
  EXPECT_EQ(again.result, 0);
  EXPECT_EQ(again.reports, Strings{"CM-1 success"}) << "the refused first version is now a changed one";
  EXPECT_EQ(HostTables(), tables);
  EXPECT_EQ(Retrieve().reports, Strings{}) << "delivered";
  EXPECT_EQ(host.StoredBookings(), 1);
}

// A changed last version is told as changed, however its first version fared,
// and nothing of it is stored; the last version the same as what is stored is
// told as stored.
TEST_F(VersionsInOneReplyTest, TheLastVersionDecidesTheReport) {
  const std::string stored = Version(StayXml("DBL", kMarch5));
  const std::string changed = Version(StayXml("DBL", kMarch6));
  Offer({stored, changed});
  for (int poll = 1; poll <= 2; ++poll) {
    SCOPED_TRACE(poll);
    const Retrieval run = Retrieve();
    EXPECT_EQ(run.result, poll == 1 ? 1 : 0);
    EXPECT_EQ(run.reports, Strings{"CM-1 error 403"});
    EXPECT_EQ(StoredStays(), Strings{"201|05/03/2027"}) << "the first version, unchanged";
  }
  const Strings tables = HostTables();

  Offer({changed, stored});
  const Retrieval run = Retrieve();
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.reports, Strings{"CM-1 success"});
  EXPECT_EQ(HostTables(), tables);
}

// The channel manager keeps offering the last version until its data is
// mended: it never hears the first version's success.
TEST_F(VersionsInOneReplyTest, AnUnreadableLastVersionIsNotReported) {
  std::string unreadable = Version(StayXml("DBL", kMarch5, "two"));
  Offer({Version(StayXml("DBL", kMarch5)), unreadable});
  const std::string named =
      "Reservation 2 of the reply (booking number CM-1) cannot be imported: its NumberOfUnits \"two\" cannot be read";
  for (int poll = 1; poll <= 2; ++poll) {
    SCOPED_TRACE(poll);
    const Retrieval run = Retrieve();
    EXPECT_EQ(run.result, -1);
    EXPECT_NE(run.error.find(named), std::string::npos) << run.error;
    EXPECT_EQ(run.reports, Strings{});
    EXPECT_EQ(host.StoredBookings(), 1) << "nothing doubled";
  }
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM OtaImport"), Strings{"1"});

  // The other way round, the readable last version is reported.
  Offer({unreadable, Version(StayXml("DBL", kMarch5))});
  const Retrieval run = Retrieve();
  EXPECT_EQ(run.result, -1);
  EXPECT_EQ(run.reports, Strings{"CM-1 success"});
  EXPECT_EQ(host.StoredBookings(), 1);
}

// Without any UniqueID a reservation is reported to nobody and comes on every
// retrieval: its whole content recognises it. One that differs in any value
// is another reservation.
TEST_F(VersionsInOneReplyTest, AReservationWithoutIdsIsStoredOnce) {
  const auto withoutIds = [](const std::string& givenName) {
    std::string reservation = ReservationXml({"CM-1", "14", "WEB-1", givenName}, StayXml("DBL"));
    for (const std::string id : {"<UniqueID Type=\"14\" ID=\"WEB-CM-1\"/>", "<UniqueID Type=\"14\" ID=\"CM-1\"/>"})
      reservation.erase(reservation.find(id), id.size());
    return reservation;
  };
  Offer({withoutIds("Maren")});
  for (int poll = 1; poll <= 3; ++poll) {
    SCOPED_TRACE(poll);
    const Retrieval run = Retrieve();
    EXPECT_EQ(run.result, poll == 1 ? 1 : 0);
    EXPECT_EQ(run.reports, Strings{});
  }
  EXPECT_EQ(host.StoredBookings(), 1);

  Offer({withoutIds("Jonas"), withoutIds("Maren")});
  EXPECT_EQ(Retrieve().result, 1);
  EXPECT_EQ(Retrieve().result, 0);
  EXPECT_EQ(Rows("SELECT N.GivenName, D.RoomNumber FROM GuestData D JOIN GuestName N ON N.GuestCode = D.GuestCode "
                 "ORDER BY D.GuestID"),
            (Strings{"Maren|201", "Jonas|202"}));
}

}  // namespace
}  // namespace corvenna::test
