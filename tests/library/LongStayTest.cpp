// A long stay keeps its rooms: the room search sees every booking that still
// holds a room, however long ago it arrived. Through `quendale-host retrieve`,
// with a channel manager that offers a reservation until a success report for
// it arrives.
#include <gtest/gtest.h>

#include "ReofferFixture.h"
#include "data/Constants.h"
#include "support/RegistryFixture.h"

namespace corvenna::test {
namespace {

class LongStayTest : public ReofferFixture {
 protected:
  LongStayTest() { throughHostProgram = true; }

  void AddDoubleRooms(const Strings& rooms) {
    for (const std::string& room : rooms)
      Exec("INSERT INTO RoomType (RoomNo, RoomType, CalOccupancy) VALUES ('" + room + "', 2, 'Y')");
  }
  Strings BookedRooms() const { return Rows("SELECT RoomNumber FROM GuestData ORDER BY GuestID"); }
};

std::string Nights(int fromToday, int toToday) {
  return "Start=\"" + XsDateFromToday(fromToday) + "\" End=\"" + XsDateFromToday(toToday) + "\"";
}

// ---- a stay stored before the hotel lowered MaxNoNights --------------------------------

struct Lowered {
  const char* name;
  Strings moreDoubleRooms;  // beside 201 and 202
  const char* report;
  Strings bookedRooms;
};

void PrintTo(const Lowered& c, std::ostream* out) { *out << c.name; }

class LoweredMaxNoNightsTest : public LongStayTest, public ::testing::WithParamInterface<Lowered> {};

// Four double rooms for 20 nights; then MaxNoNights goes down to 7 and a
// double room is asked for on nights 11 to 13 of that stay.
TEST_P(LoweredMaxNoNightsTest, TheStayKeepsItsFourRooms) {
  const Lowered& c = GetParam();
  AddDoubleRooms(c.moreDoubleRooms);
  Offer({ReservationXml({"CM-1"}, StayXml("DBL", Nights(30, 50), "4"))});
  ASSERT_EQ(Retrieve().reports, Strings{"CM-1 success"});
  SetDword(std::string(PreferenceKey), "MaxNoNights", 7);

  Offer({ReservationXml({"CM-2", "14", "WEB-2", "Jonas"}, StayXml("DBL", Nights(40, 43)))});
  const Retrieval run = Retrieve();

  EXPECT_EQ(run.reports, Strings{c.report});
  EXPECT_EQ(BookedRooms(), c.bookedRooms);
}

INSTANTIATE_TEST_SUITE_P(
    EachHotel, LoweredMaxNoNightsTest,
    ::testing::Values(Lowered{"NoOtherRoom", {"203", "204"}, "CM-2 error 403", {"201", "202", "203", "204"}},
                      Lowered{
                          "AFifthRoom", {"203", "204", "205"}, "CM-2 success", {"201", "202", "203", "204", "205"}}),
    [](const ::testing::TestParamInfo<Lowered>& param) { return std::string(param.param.name); });

// ---- a long stay the front desk booked -----------------------------------------------

struct FrontDesk {
  const char* name;
  int departureOf202;  // days from today; 201 is held from 40 days ago to 120 days ahead
  const char* cancelledOf202;
  bool departureIndex;  // the host database has GuestData_Room_Departure before the retrieval adds it
  const char* report;
  Strings bookedRooms;
};

void PrintTo(const FrontDesk& c, std::ostream* out) { *out << c.name; }

// A guest in the house, as the host writes the booking: days from today.
std::string FrontDeskStay(const std::string& room, int arrival, int departure, const std::string& cancelled) {
  const auto day = [](int fromToday) {
    return "julianday('now', 'localtime', 'start of day', '" + std::to_string(fromToday) + " days') - 2415018.5";
  };
  return "('00007" + room.substr(2) + "', " + day(arrival) + ", " + day(departure) + ", " +
         std::to_string(departure - arrival) + ", '" + room + "', '2', 1, " + cancelled + ", 9)";
}

class FrontDeskLongStayTest : public LongStayTest, public ::testing::WithParamInterface<FrontDesk> {};

// Both double rooms hold guests who arrived long before MaxNoNights (32) days
// ahead of the stay asked for, nights 40 to 43 from today.
TEST_P(FrontDeskLongStayTest, KeepsItsRoom) {
  const FrontDesk& c = GetParam();
  if (!c.departureIndex) Exec("DROP INDEX GuestData_Room_Departure");
  Exec(
      "INSERT INTO GuestData (GuestCode, ArrivalDate, DepartureDate, NoNights, RoomNumber, RoomType, CheckedIn, "
      "Cancelled, Gurantee) VALUES " +
      FrontDeskStay("201", -40, 120, "NULL") + ", " + FrontDeskStay("202", -200, c.departureOf202, c.cancelledOf202));
  Offer({ReservationXml({"CM-1"}, StayXml("DBL", Nights(40, 43)))});

  EXPECT_EQ(Retrieve().reports, Strings{c.report});
  EXPECT_EQ(BookedRooms(), c.bookedRooms);
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = 'GuestData_Room_Departure'"),
            Strings{"1"});
}

INSTANTIATE_TEST_SUITE_P(
    EachStay, FrontDeskLongStayTest,
    ::testing::Values(
        FrontDesk{"BothRoomsHeld", 45, "0", true, "CM-1 error 403", {"201", "202"}},
        FrontDesk{"BothRoomsHeldWithoutTheDepartureIndex", 45, "NULL", false, "CM-1 error 403", {"201", "202"}},
        FrontDesk{"OneDepartsOnTheArrivalDay", 40, "0", true, "CM-1 success", {"201", "202", "202"}},
        FrontDesk{"OneCancelled", 45, "1", true, "CM-1 success", {"201", "202", "202"}},
        FrontDesk{"OneCancelledWithoutTheDepartureIndex", 45, "1", false, "CM-1 success", {"201", "202", "202"}}),
    [](const ::testing::TestParamInfo<FrontDesk>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace corvenna::test
