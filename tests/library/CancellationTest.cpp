// The system applies no cancellation, but never books one and never confirms
// one while the hotel holds any of it: the front desk cancels the bookings,
// and the next retrieval confirms it. Through `quendale-host retrieve`, with
// a channel manager that offers a reservation again until a success report
// for it arrives; for both words channels use.
#include <gtest/gtest.h>

#include "ReofferFixture.h"

namespace corvenna::test {
namespace {

std::string Cancellation(const std::string& word, const std::string& stays) {
  std::string reservation = ReservationXml({"CM-1"}, stays);
  const std::string book = "ResStatus=\"Book\"";
  return reservation.replace(reservation.find(book), book.size(), "ResStatus=\"" + word + "\"");
}

std::string MessageOf(const Retrieval& run) { return run.error.substr(0, run.error.find('\n')); }

class CancellationTest : public ReofferFixture, public ::testing::WithParamInterface<const char*> {
 protected:
  CancellationTest() { throughHostProgram = true; }
  std::string Word() const { return GetParam(); }
};

// Never seen, with or without room stays, or booked and cancelled in one
// reply: nothing is stored and the cancellation is confirmed.
TEST_P(CancellationTest, OfAReservationTheHotelNeverHeldIsConfirmedAndNothingIsStored) {
  const Strings replies[] = {
      {Cancellation(Word(), StayXml("DBL"))},
      {Cancellation(Word(), "")},
      {ReservationXml({"CM-1"}, StayXml("DBL")), Cancellation(Word(), StayXml("DBL"))},
  };
  for (const Strings& reply : replies) {
    SCOPED_TRACE(reply.size());
    host.sim->ResetDelivered();
    Offer(reply);
    const Retrieval run = Retrieve();
    EXPECT_EQ(run.result, 0) << run.error;
    EXPECT_EQ(run.reports, Strings{"CM-1 success"});
    EXPECT_EQ(HostTables(), Strings{});
  }
}

// Held (its report lost), then cancelled: unconfirmed and unchanged until the
// front desk has cancelled or deleted every booking of it, one at a time.
TEST_P(CancellationTest, OfAReservationTheHotelHoldsWaitsForTheFrontDesk) {
  Offer({ReservationXml({"CM-1"}, StayXml("DBL", R"(Start="2027-03-05" End="2027-03-08")", "2"))});
  ASSERT_EQ(RetrieveLosingReports().reports, Strings{"CM-1 success"});
  ASSERT_EQ(Rows("SELECT RoomNumber FROM GuestData ORDER BY GuestID"), (Strings{"201", "202"}));
  const Strings held = HostTables();

  const std::string named = "Reservation 1 of the reply (booking number CM-1) is cancelled by the channel manager: ";
  for (const std::string& stays : {StayXml("DBL", R"(Start="2027-03-05" End="2027-03-08")", "2"), std::string()}) {
    SCOPED_TRACE(stays.empty() ? "without room stays" : "with its room stays");
    Offer({Cancellation(Word(), stays)});
    const Retrieval run = Retrieve();
    EXPECT_EQ(run.result, -1);
    EXPECT_EQ(MessageOf(run), named + "cancel its bookings in rooms 201 and 202 (arriving 2027-03-05); it is "
                                      "confirmed once they are cancelled");
    EXPECT_EQ(run.reports, Strings{});
    EXPECT_EQ(HostTables(), held);
  }

  Exec("UPDATE GuestData SET Cancelled = 1 WHERE RoomNumber = '201'");
  const Retrieval oneLeft = Retrieve();
  EXPECT_EQ(oneLeft.result, -1);
  EXPECT_EQ(MessageOf(oneLeft),
            named + "cancel its booking in room 202 (arriving 2027-03-05); it is confirmed once it is cancelled");
  EXPECT_EQ(oneLeft.reports, Strings{});

  Exec("DELETE FROM GuestData WHERE RoomNumber = '202'");
  const Retrieval confirmed = Retrieve();
  EXPECT_EQ(confirmed.result, 0) << confirmed.error;
  EXPECT_EQ(confirmed.reports, Strings{"CM-1 success"});
  EXPECT_EQ(Retrieve().reports, Strings{}) << "delivered";
}

// A cancellation holds up no other reservation of the reply.
TEST_P(CancellationTest, HoldsUpNoOtherReservation) {
  Offer({ReservationXml({"CM-1"}, StayXml("DBL"))});
  ASSERT_EQ(RetrieveLosingReports().reports, Strings{"CM-1 success"});

  Offer({ReservationXml({"CM-2"}, StayXml("SGL")), Cancellation(Word(), StayXml("DBL")),
         ReservationXml({"CM-3"}, StayXml("STE"))});
  const Retrieval run = Retrieve();
  EXPECT_EQ(run.result, -1);
  EXPECT_EQ(MessageOf(run),
            "Reservation 2 of the reply (booking number CM-1) is cancelled by the channel manager: cancel its booking "
            "in room 201 (arriving 2027-03-05); it is confirmed once it is cancelled; 2 bookings were stored");
  EXPECT_EQ(run.reports, (Strings{"CM-2 success", "CM-3 success"}));
  EXPECT_EQ(host.StoredBookings(), 3);
}

INSTANTIATE_TEST_SUITE_P(BothWords, CancellationTest, ::testing::Values("Cancel", "Cancelled"));

}  // namespace
}  // namespace corvenna::test
