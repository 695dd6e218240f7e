/*
 * Checks the occupancy code against a fixture hotel. It covers RoomIsBooked, which tells whether a
 * room has a GuestData booking overlapping a stay; CountRoomsByType; and UpdateOccupancy, which
 * adds or takes away one booked room on each night of a stay in the Occupancy table. The tests
 * write rooms and bookings straight into the host database through hotel, call the function, and
 * read one night's row back through Field. They pin day-based overlap, odd host rows, which rooms
 * count, insertion and deletion of night rows, and that a failed or abandoned update changes no
 * night.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "data/Constants.h"
#include "data/HostDataFixture.h"
#include "data/OtaDataCheck.h"
#include "platform/Errors.h"
#include "support/RegistryFixture.h"

namespace corvenna {
namespace {

using test::HostDataTest;

// Counted rooms: 101, 102 (type 1), 900 (NULL type, counted as type 1),
// 201 (type 2), 1701 (type 17): TotalRooms 5, TypeRooms 3 / 1.
// Not counted by the query: 202 (NULL CalOccupancy, type 2), 301 ("N", type 3).
class OccupancyTest : public HostDataTest {
 protected:
  OccupancyTest() {
    hotel->AddRoom("101", 1);
    hotel->AddRoom("102", 1);
    hotel->AddRoom("900", std::nullopt);
    hotel->AddRoom("201", 2);
    hotel->AddRoom("202", 2, std::nullopt);
    hotel->AddRoom("301", 3, "N");
    hotel->AddRoom("1701", 17);
    hotel->AddRoom("12A", 1, "N");
    OpenModule();
  }

  // Reads one column of a night's row, giving -1000 for a missing row and -999 for NULL, so both
  // stay apart from any real count.
  int64_t Field(TDateTime day, const std::string& name) {
    const auto row = hotel->OccupancyOn(day);
    if (row.empty()) return -1000;
    const TVariant& value = row.at(name);
    return value.IsNull() ? -999 : value.integer();
  }
};

// The value Field gives for a NULL column.
constexpr int64_t Null = -999;

TEST_F(OccupancyTest, RoomIsBookedByOverlappingBookingsOnly) {
  struct Case {
    const char* name;
    int arrival, departure;
    std::optional<bool> cancelled;
    int first, last;
    bool booked;
  };
  // The expected answers fit one rule: the room is booked when a booking not cancelled (NULL
  // counts as not cancelled) arrives before the stay's last day and departs after its first. So a
  // same-day stay on day 10 is held only by a booking spanning 9 to 11, and a booking departing on
  // day 10 never holds a stay that starts on day 10.
  const std::vector<Case> cases = {
      {"departs on the first day", 8, 10, false, 10, 12, false},
      {"arrives on the last day", 12, 14, false, 10, 12, false},
      {"arrives on the first day", 10, 11, false, 10, 12, true},
      {"departs on the last day", 11, 12, false, 10, 12, true},
      {"spans the stay", 9, 13, false, 10, 12, true},
      {"same-day stay inside a booking", 9, 11, false, 10, 10, true},
      {"same-day stay on a booking's arrival", 10, 11, false, 10, 10, false},
      {"same-day stay on a booking's departure", 9, 10, false, 10, 10, false},
      {"cancelled", 9, 13, true, 10, 12, false},
      {"cancelled NULL counts", 9, 13, std::nullopt, 10, 12, true},
      {"arrived 31 days before", -21, 13, false, 10, 12, true},
      {"arrived 32 days before", -22, 13, false, 10, 12, true},
      {"arrived 400 days before, departs after the stay", -390, 30, false, 10, 12, true},
      {"arrived 400 days before, departs on the first day", -390, 10, false, 10, 12, false},
      {"arrived 400 days before, departs the day after the first", -390, 11, false, 10, 12, true},
      {"arrived 400 days before, cancelled", -390, 30, true, 10, 12, false},
      {"arrived 400 days before, cancelled NULL counts", -390, 30, std::nullopt, 10, 12, true},
      {"same-day stay inside a long booking", -390, 30, false, 10, 10, true},
      {"arrives during the stay for a year", 11, 376, false, 10, 12, true},
      {"arrives on the last day for a year", 12, 377, false, 10, 12, false},
  };
  // Case days are relative to base, with IncDay(base, n - 1) as day n, so arrival -21 lies 31 days
  // before the first day 10, as that case's name says.
  const TDateTime base = Day(1);
  // The same answers from a host database without the index on departures.
  for (const bool departureIndex : {true, false}) {
    // The second pass drops the index once and reruns every case, so the answers must not depend
    // on it.
    if (!departureIndex) hotel->Exec("DROP INDEX GuestData_Room_Departure");
    for (const Case& c : cases) {
      hotel->Exec("DELETE FROM GuestData");
      hotel->AddBooking("101", IncDay(base, c.arrival - 1), IncDay(base, c.departure - 1), c.cancelled);
      EXPECT_EQ(RoomIsBooked("101", 0, Day(c.first), Day(c.last)), c.booked)
          << c.name << (departureIndex ? "" : ", without the index");
      // RoomIsBooked closes its guest query again before it returns.
      EXPECT_FALSE(DM().qryGuestData.Active());
    }
  }
}

TEST_F(OccupancyTest, RoomIsBookedComparesByDayAndIgnoresOtherRoomsAndItsOwnBooking) {
  // Room numbers match with case, so "12a" finds no booking of "12A"; passing the booking's own id
  // as the second argument leaves that booking out.
  const int64_t own = hotel->AddBooking("12A", Day(9), Day(13));
  EXPECT_FALSE(RoomIsBooked("12a", 0, Day(10), Day(12)));
  EXPECT_TRUE(RoomIsBooked("12A", 0, Day(10), Day(12)));
  EXPECT_FALSE(RoomIsBooked("12A", static_cast<int32_t>(own), Day(10), Day(12)));

  // The booking departs on day 10, so a stay from day 10 is free and one from day 9 overlaps the
  // night of day 9.
  hotel->AddBooking("101", Day(8) + 0.6, Day(10) + 0.4);  // times of day do not count
  EXPECT_FALSE(RoomIsBooked("101", 0, Day(10) + 0.5, Day(12)));
  EXPECT_TRUE(RoomIsBooked("101", 0, Day(9) + 0.9, Day(12)));
}

TEST_F(OccupancyTest, RoomIsBookedSeesALongBookingWhateverMaxNoNightsSays) {
  // The booking began 300 days before day 1 and runs to day 20; every stored MaxNoNights, down to
  // 0, must still leave it found.
  const int64_t own = hotel->AddBooking("101", IncDay(Day(1), -300), Day(20));
  for (int32_t maxNoNights : {32, 9, 1, 0}) {
    test::SetDword(std::string(PreferenceKey), "MaxNoNights", maxNoNights);
    EXPECT_TRUE(RoomIsBooked("101", 0, Day(10), Day(12))) << maxNoNights;
    EXPECT_FALSE(RoomIsBooked("101", static_cast<int32_t>(own), Day(10), Day(12))) << maxNoNights;
  }
}

// Rows a front desk tool may leave: none of them fails the search, and one
// that arrives during the stay holds the room whatever its departure.
TEST_F(OccupancyTest, RoomIsBookedTakesOddRowsWithoutFailing) {
  struct Case {
    const char* name;
    std::string guestId, arrival, departure;
    bool booked;
  };
  // Each value is pasted into the SQL text, so a day becomes its numeric literal and the others
  // are SQL NULL, text or blob literals, rows that AddBooking would not write.
  const auto day = [](int d) { return std::to_string(Day(d)); };
  // No arrival, or an arrival before the stay without a usable departure, never holds the room; an
  // arrival inside the stay does, even when the departure is missing, a text, a blob, or earlier
  // than the arrival.
  const std::vector<Case> cases = {
      {"no arrival", "NULL", "NULL", day(13), false},
      {"no departure, arrived before", "NULL", day(9), "NULL", false},
      {"no departure, arrives in the stay", "NULL", day(11), "NULL", true},
      {"departs before it arrives, in the stay", "NULL", day(11), day(5), true},
      {"a text for the arrival", "NULL", "'soon'", day(13), false},
      {"a text for the departure, arrived before", "NULL", day(9), "'later'", false},
      {"a text for the departure, arrives in the stay", "NULL", day(11), "'later'", true},
      {"a blob for the departure, arrives in the stay", "NULL", day(11), "X'00'", true},
      {"a GuestID beyond 32 bits", "5000000000", day(9), day(13), true},
  };
  for (const Case& c : cases) {
    hotel->Exec("DELETE FROM GuestData");
    hotel->Exec("INSERT INTO GuestData (GuestID, RoomNumber, ArrivalDate, DepartureDate) VALUES (" + c.guestId +
                ", '101', " + c.arrival + ", " + c.departure + ")");
    // booked starts opposite to the expectation, so a throw also fails the comparison below.
    bool booked = !c.booked;
    EXPECT_NO_THROW(booked = RoomIsBooked("101", 0, Day(10), Day(12))) << c.name;
    EXPECT_EQ(booked, c.booked) << c.name;
  }
}

TEST_F(OccupancyTest, CountRoomsByTypeCountsWhatTheQuerySelects) {
  // The total of 5 is 101, 102, 900, 201 and 1701. Type 1 has 3 because room 900 without a type
  // counts there, while 1701 is in the total but counts under no type.
  CountRoomsByType();
  EXPECT_EQ(TotalRooms(), 5);
  EXPECT_EQ(TypeRooms(1), 3);
  EXPECT_EQ(TypeRooms(2), 1);
  EXPECT_EQ(TypeRooms(3), 0);
  EXPECT_EQ(TypeRooms(17), 0);
  // The room type query is closed again after counting.
  EXPECT_FALSE(DM().qryRoomType.Active());
}

TEST_F(OccupancyTest, UnderARoomCountHoldARoomAddedByAnotherConnectionIsCounted) {
  // While the hold lives, a room added by another connection is still counted. After 103, type 1
  // has 4 rooms and the total is 6, so the second booked room leaves 6 − 2 = 4 available and type
  // 1 4 − 2 = 2; without it these would be 3 and 1.
  const TRoomCountHold hold;
  UpdateOccupancy("101", true, Day(10), Day(11));
  EXPECT_EQ(Field(Day(10), "RoomsAvailable"), 4);
  hotel->AddRoom("103", 1);
  UpdateOccupancy("102", true, Day(10), Day(11));
  EXPECT_EQ(Field(Day(10), "RoomsAvailable"), 4);
  EXPECT_EQ(Field(Day(10), "Type1Available"), 2);
}

TEST_F(OccupancyTest, FirstBookingOfANightInsertsItsRow) {
  // A stay from day 10 to 13 books nights 10, 11 and 12, and the departure day gets no row. Each
  // new night starts from the counts: 5 − 1 available, type 1 3 − 1, type 2 its 1 room, types
  // without rooms 0, and the occupied columns of other types left NULL.
  UpdateOccupancy("101", true, Day(10), Day(13));
  EXPECT_EQ(hotel->Count("Occupancy"), 3);
  EXPECT_TRUE(hotel->OccupancyOn(Day(13)).empty());
  for (int day = 10; day <= 12; ++day) {
    EXPECT_EQ(Field(Day(day), "RoomsOccupied"), 1);
    EXPECT_EQ(Field(Day(day), "RoomsAvailable"), 4);
    EXPECT_EQ(Field(Day(day), "Type1Occupied"), 1);
    EXPECT_EQ(Field(Day(day), "Type1Available"), 2);
    EXPECT_EQ(Field(Day(day), "Type2Available"), 1);
    EXPECT_EQ(Field(Day(day), "Type16Available"), 0);
    EXPECT_EQ(Field(Day(day), "Type2Occupied"), Null);
  }
  // A new row's CompanyCode is the empty string, not NULL.
  EXPECT_EQ(hotel->Rows("SELECT CompanyCode FROM Occupancy LIMIT 1"), (std::vector<std::vector<TVariant>>{{""}}));

  UpdateOccupancy("102", true, Day(14), Day(14));  // a same-day stay counts one night
  EXPECT_EQ(Field(Day(14), "RoomsOccupied"), 1);
  EXPECT_EQ(hotel->Count("Occupancy"), 4);
}

TEST_F(OccupancyTest, LaterBookingsUpdateTheNightAndTheLastOneTakenAwayDeletesIt) {
  UpdateOccupancy("101", true, Day(10), Day(11));
  UpdateOccupancy("201", true, Day(10), Day(11));
  EXPECT_EQ(Field(Day(10), "RoomsOccupied"), 2);
  EXPECT_EQ(Field(Day(10), "RoomsAvailable"), 3);
  EXPECT_EQ(Field(Day(10), "Type1Available"), 2);
  EXPECT_EQ(Field(Day(10), "Type2Occupied"), 1);
  EXPECT_EQ(Field(Day(10), "Type2Available"), 0);

  // Taking away the type 2 booking sets Type2Occupied to 0 rather than NULL and gives its room
  // back.
  UpdateOccupancy("201", false, Day(10), Day(11));
  EXPECT_EQ(Field(Day(10), "RoomsOccupied"), 1);
  EXPECT_EQ(Field(Day(10), "Type2Occupied"), 0);
  EXPECT_EQ(Field(Day(10), "Type2Available"), 1);
  UpdateOccupancy("101", false, Day(10), Day(11));
  // Taking away the last booked room deletes the night's row instead of keeping one at zero.
  EXPECT_EQ(hotel->Count("Occupancy"), 0);
  UpdateOccupancy("101", false, Day(10), Day(11));  // nothing to take away
  EXPECT_EQ(hotel->Count("Occupancy"), 0);
}

TEST_F(OccupancyTest, RoomsOutsideTheSixteenTypesChangeOnlyTheTotals) {
  struct Case {
    const char* room;
    int64_t roomsOccupied;  // after the booking
  };
  // 1701: type 17; 900: NULL type read as 0; 202: NULL CalOccupancy is booked though not counted.
  for (const Case& c : std::vector<Case>{{"1701", 1}, {"900", 1}}) {
    // Each room starts from an empty table. Type 17 and the typeless 900 change only RoomsOccupied
    // and RoomsAvailable, so Type1Available stays at its 3 counted rooms and Type1Occupied stays
    // NULL, even though 900 is counted under type 1.
    hotel->Exec("DELETE FROM Occupancy");
    UpdateOccupancy(c.room, true, Day(10), Day(11));
    EXPECT_EQ(Field(Day(10), "RoomsOccupied"), c.roomsOccupied) << c.room;
    EXPECT_EQ(Field(Day(10), "RoomsAvailable"), 4) << c.room;
    EXPECT_EQ(Field(Day(10), "Type1Available"), 3) << c.room;
    EXPECT_EQ(Field(Day(10), "Type1Occupied"), Null) << c.room;
    // On an existing night the sixteen availabilities are rewritten from the counts.
    hotel->Exec("UPDATE Occupancy SET Type1Available = 77");
    // A second booking of the same room on the same night adds to RoomsOccupied, giving 2, and
    // overwrites the planted 77 with the counted 3.
    UpdateOccupancy(c.room, true, Day(10), Day(11));
    EXPECT_EQ(Field(Day(10), "RoomsOccupied"), 2) << c.room;
    EXPECT_EQ(Field(Day(10), "Type1Available"), 3) << c.room;
    EXPECT_EQ(Field(Day(10), "Type1Occupied"), Null) << c.room;
  }

  hotel->Exec("DELETE FROM Occupancy");
  // Room 202 is not counted, yet its booking is charged to type 2: its one counted room, 201,
  // gives Type2Available 1 − 1 = 0 and the total gives 5 − 1 = 4.
  UpdateOccupancy("202", true, Day(10), Day(11));
  EXPECT_EQ(Field(Day(10), "Type2Occupied"), 1);
  EXPECT_EQ(Field(Day(10), "Type2Available"), 0);
  EXPECT_EQ(Field(Day(10), "RoomsAvailable"), 4);
}

TEST_F(OccupancyTest, UncountedAndUnknownRoomsChangeNothing) {
  // Room 301 is marked "N", 999 does not exist, and "12a" matches no room since numbers compare
  // with case; none of them writes a row.
  UpdateOccupancy("301", true, Day(10), Day(12));
  UpdateOccupancy("999", true, Day(10), Day(12));
  UpdateOccupancy("12a", true, Day(10), Day(12));  // "12A" is an "N" room; "12a" none
  EXPECT_EQ(hotel->Count("Occupancy"), 0);
}

TEST_F(OccupancyTest, AFailureHalfWayLeavesNoNightCounted) {
  UpdateOccupancy("102", true, Day(11), Day(12));
  // The stay from day 10 to 14 touches four nights; failing after two writes must undo them all
  // and leave only day 11's row with its one room.
  DM().Quendale.FailAfterWrites(2);
  EXPECT_THROW(UpdateOccupancy("101", true, Day(10), Day(14)), EDatabaseError);
  EXPECT_EQ(hotel->Count("Occupancy"), 1);
  EXPECT_EQ(Field(Day(11), "RoomsOccupied"), 1);
  // The table dataset is left browsing, not in insert or edit state, so the next call can write.
  EXPECT_EQ(DM().tblOccupancy.State(), TDataSetState::dsBrowse);

  // Day 11 then holds both bookings, 2 occupied, and the four nights 10 to 13 exist.
  UpdateOccupancy("101", true, Day(10), Day(14));  // the next call writes normally
  EXPECT_EQ(hotel->Count("Occupancy"), 4);
  EXPECT_EQ(Field(Day(11), "RoomsOccupied"), 2);
}

TEST_F(OccupancyTest, UpdateOccupancyJoinsTheCallersTransaction) {
  {
    // The update writes inside the caller's open transaction: destroying it without Commit removes
    // the nights, and committing keeps the two nights 10 and 11.
    TTransaction booking(DM().Quendale);
    UpdateOccupancy("101", true, Day(10), Day(12));
  }  // the caller gives up: its nights go too
  EXPECT_EQ(hotel->Count("Occupancy"), 0);
  {
    TTransaction booking(DM().Quendale);
    UpdateOccupancy("101", true, Day(10), Day(12));
    booking.Commit();
  }
  EXPECT_EQ(hotel->Count("Occupancy"), 2);
}

}  // namespace
}  // namespace corvenna
