/*
 * Tests saving a parsed reservation into the hotel tables and choosing the next free guest code.
 * The first fixture fills the shared ParsedGuest and ParsedStay records with FirstStay and
 * NextStay, much as the parser does. Save then bundles them into a reservation with a first-offer
 * judgement, calls SaveReservation, and writes the report row from its callback. The tests read
 * GuestData, GuestName, Group, Occupancy and OtaResponse through ExchangeFixture. Because the
 * import state is global, each test starts an import before building stays. The second fixture
 * checks FirstFreeGuestNumber against a loop that looks up one number at a time.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>

#include "data/Constants.h"
#include "data/OtaDataModule.h"
#include "data/OtaGfgIni.h"
#include "exchange/BookingImport.h"
#include "exchange/GuestNumbers.h"
#include "exchange/ImportRecord.h"
#include "exchange/ImportReport.h"
#include "exchange/ReofferJudgement.h"
#include "platform/Errors.h"
#include "support/ExchangeFixture.h"
#include "support/RegistryFixture.h"

namespace corvenna {
namespace {

using test::ExchangeFixture;

// Copied into a std::string because test::SetDword and test::SetDouble take the preference section
// in that form.
const std::string kPreference(PreferenceKey);

// Every stay falls in May 2027. For example, May(1) to May(4) is three nights, and no Occupancy
// row is written for the departure day.
TDateTime May(int day) { return EncodeDate(2027, 5, day); }

// Rooms 101, 102 (type 1), 201, 202 (type 2), 701 (type 7); slot codes DBL,
// SGL and the shared TWIN of slots 3 and 7.
class SaveReservationTest : public ::testing::Test {
 protected:
  // The rooms are numbered so that the first free room of a type is the lowest one, for example
  // 101 for DBL. No room has type 3, so TWIN can only be booked in 701.
  void SetUp() override {
    for (const char* room : {"101", "102"}) fx.hotel->AddRoom(room, 1, "Y", std::string("S") + room);
    for (const char* room : {"201", "202"}) fx.hotel->AddRoom(room, 2, "Y", std::string("S") + room);
    fx.hotel->AddRoom("701", 7, "Y", "S701");
    WriteType(1, "DBL");
    WriteType(2, "SGL");
    WriteType(3, "TWIN");
    WriteType(7, "TWIN");
    // Clears counters, group state and hints that an earlier test may have left, before
    // StartImport begins a fresh import.
    ResetImportStateForTesting();
    StartImport();
    // Group detection compares against PrevArrivalDate, so it starts at a known value. One test
    // overrides it.
    PrevArrivalDate = ExchangeFixture::FixedLocalNow();
  }
  // The import state is global, so it is cleared after each test as well.
  // RoomStaysThatAreNotStored also calls this between its cases to reset the counters.
  void TearDown() override { ResetImportStateForTesting(); }

  // The first room stay of a reservation with its own hotel reservation id, as
  // the parser leaves it in ParsedGuest and ParsedStay.
  static void FirstStay(const std::string& id, const std::string& code, TDateTime arrival, TDateTime departure,
                        const std::string& given = "Anna", const std::string& family = "Berg") {
    StartReservation();
    // Drops stays left by a reservation that was built but never saved, so they cannot join this
    // one.
    EarlierStays().clear();
    ParsedGuest.GivenName = given;
    ParsedGuest.FamilyName = family;
    ParsedGuest.Email = given + "@example.org";
    ParsedStay.CorvennaID = id;
    ParsedStay.TravelTypeID = "14";
    ParsedStay.ResID_Type = "14";
    // For id "CV1" this gives "H-CV1", which appears as the last text column of the OtaResponse
    // row.
    ParsedStay.ResID_Value = "H-" + id;
    SetStayFields(code, arrival, departure);
  }
  // A later room stay of the same reservation: the one in ParsedStay is
  // complete, the next starts from the reservation's values.
  static void NextStay(const std::string& code, TDateTime arrival, TDateTime departure) {
    // Keeps a copy of the finished stay. The fields not reset here, such as CorvennaID,
    // TravelAgent and RatePlanCode, carry into the next stay.
    EarlierStays().push_back(ParsedStay);
    ParsedStay.NoRooms = 1;
    ParsedStay.NoAdults = 1;
    ParsedStay.NoChildren = 0;
    SetStayFields(code, arrival, departure);
  }
  // Saves the reservation of the room stays read since FirstStay as a first
  // offer, and writes its report as the import does.
  static int32_t Save() {
    // The earlier stays come first and the stay still in ParsedStay is appended last, so the stays
    // keep the order they were read in.
    TParsedReservation reservation{ParsedGuest, ParsedStay, EarlierStays()};
    reservation.stays.push_back(ParsedStay);
    // Emptied before SaveReservation runs, so the vector is empty even when the save throws.
    EarlierStays().clear();
    const TGuestDataRec& v = reservation.values;
    TJudgement firstOffer;
    // One entry per stay, all empty, so that no stay counts as stored before.
    firstOffer.storedBookings.resize(reservation.stays.size());
    // Numbering of the new stays continues from the highest stay number already recorded for this
    // CorvennaID, agent and booking number.
    firstOffer.lastStayNo = RecordOfReservation({v.CorvennaID, v.TravelAgent, v.TravelBookingNo, 0}, "").highestStayNo;
    // One empty digest per stay plus an empty reservation digest.
    const TReservationDigests digests{std::vector<std::string>(reservation.stays.size()), ""};
    TWrittenReservation written;
    written.place = 1;
    written.values = v;
    // The callback writes the OtaResponse row with the outcome's validity code and guest id. The
    // returned count is the number of stays stored, which is 0 when the reservation was refused.
    return SaveReservation(reservation, firstOffer, digests, [&](const TSaveOutcome& outcome) {
             ReportReservation(written, outcome.valid, outcome.guestId);
           }).stored;
  }
  static void SetStayFields(const std::string& code, TDateTime arrival, TDateTime departure) {
    ParsedStay.RoomTypeCode = code;
    ParsedStay.ArrivalDate = arrival;
    ParsedStay.DepartureDate = departure;
  }
  static std::vector<TGuestDataRec>& EarlierStays() {
    static std::vector<TGuestDataRec> stays;
    return stays;
  }

  // Expects exactly one row. When there is none, it returns an empty vector so that the comparison
  // fails instead of reading past the end.
  std::vector<TVariant> Row(const std::string& sql) {
    const auto rows = fx.hotel->Rows(sql);
    EXPECT_EQ(rows.size(), 1u) << sql;
    return rows.empty() ? std::vector<TVariant>{} : rows.front();
  }
  std::string Text(const std::string& sql) {
    const auto row = Row(sql);
    return row.empty() ? std::string() : row.front().text();
  }

  ExchangeFixture fx;
};

TEST_F(SaveReservationTest, StoresTheBookingItsGuestItsNightsAndItsOutcome) {
  FirstStay("CV1", "DBL", May(1), May(4));
  ParsedGuest = {"Anna", "Berg", "", "Main St 1", "Flat 2", "Graz", "Styria", "+43 1", "anna@example.org",
                 "8010", "Austria"};
  ParsedStay.TravelAgent = "AGENT";
  ParsedStay.TravelBookingNo = "TB1";
  ParsedStay.RatePlanCode = "BAR";
  ParsedStay.NoAdults = 2;
  ParsedStay.NoChildren = 1;
  ParsedStay.Notes = "Late arrival";
  ParsedStay.RoomRateQuoted = Currency::FromDouble(100.5);
  ParsedStay.ArrivalTime = EncodeTime(14, 0, 0, 0);

  EXPECT_EQ(Save(), 1);

  // GuestCode "000002" is the first free code in an empty GuestName table. Room 101 is the first
  // free DBL room. NoNights is 3 for May 1 to May 4, and the booking is neither checked in nor
  // out.
  const std::vector<TVariant> expected{"000002", nullptr, ExchangeFixture::FixedLocalNow(), May(1), May(4), "101",
                                       "S101", "1", "AGENT", "TB1", 100.5, 1, 9, 2, 1,
                                       EncodeTime(14, 0, 0, 0), "BAR", 1, "Late arrival", 3, 0, 0};
  EXPECT_EQ(Row("SELECT GuestCode, GuestGroup, BookingDate, ArrivalDate, DepartureDate, RoomNumber, RoomSortNo, "
                "RoomType, TravelAgent, TravelBookingNo, RoomRateQuoted, InclGST, Gurantee, NumberAdults, "
                "NumberChildren, Arrivaltime, TariffCode, LockRoomRate, SpecRequirements, NoNights, CheckedIn, "
                "CheckedOut FROM GuestData"),
            expected);
  EXPECT_EQ(Row("SELECT * FROM GuestName"),
            (std::vector<TVariant>{"000002", "Anna", "Berg", "", "Main St 1", "Flat 2", "Graz", "Styria", "+43 1",
                                   "anna@example.org", "8010", "Austria"}));
  EXPECT_EQ(Row("SELECT * FROM OtaResponse"), (std::vector<TVariant>{"CV1", "14", "1", "14", "H-CV1", 0}));
  for (int day = 1; day <= 3; ++day) {
    auto night = fx.hotel->OccupancyOn(May(day));
    EXPECT_EQ(night["RoomsOccupied"], TVariant(1)) << day;
    EXPECT_EQ(night["Type1Occupied"], TVariant(1)) << day;
  }
  // The departure day holds no occupancy.
  EXPECT_TRUE(fx.hotel->OccupancyOn(May(4)).empty());
  EXPECT_EQ(NewReservationCount, 1);
  EXPECT_EQ(RejectedReservationCount, 0);
  // A stored reservation leaves both parsed records empty for the next one.
  EXPECT_TRUE(ParsedStay.CorvennaID.empty() && ParsedGuest.GivenName.empty()) << "the record is cleared";
}

TEST_F(SaveReservationTest, TheHighestMatchingSlotGivesTheRoomType) {
  // TWIN is the code of slots 3 and 7. Only type 7 has a room, so the booking must land in 701.
  FirstStay("CV1", "TWIN", May(1), May(4));
  EXPECT_EQ(Save(), 1);
  EXPECT_EQ(Text("SELECT RoomNumber FROM GuestData"), "701");
  EXPECT_EQ(fx.hotel->OccupancyOn(May(1))["Type7Occupied"], TVariant(1));
}

TEST_F(SaveReservationTest, RoomStaysThatAreNotStored) {
  struct Case {
    const char* name;
    std::string code;
    TDateTime departure;
    bool bookBothDoubles;
    int32_t valid;
    // The room query is read back after Save. Closing and clearing its SQL before each case keeps
    // the previous case's text from counting.
    bool searched;  // a room is searched only for a matched slot and dates that can be booked
  };
  // Slot codes match only as exact text, so case and a trailing blank both count as unknown. In
  // "every room taken", 101 is booked May 2 to 3 and 102 May 3 to 5, so both overlap May 1 to 4. A
  // departure at 18:00 of the arrival day gives no night, so no room is searched.
  const Case cases[] = {
      {"unknown code", "QUAD", May(4), false, ValidNoRoomType, false},
      {"empty code", "", May(4), false, ValidNoRoomType, false},
      {"code in other case", "dbl", May(4), false, ValidNoRoomType, false},
      {"code with a blank", "DBL ", May(4), false, ValidNoRoomType, false},
      {"every room taken", "DBL", May(4), true, ValidNoRoom, true},
      {"arrival and departure on one day", "DBL", May(1) + 0.75, false, ValidNoRoom, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    // Clears the rows of the previous case so that each count and the single-row reads see only
    // this case.
    fx.hotel->Exec("DELETE FROM GuestData; DELETE FROM Occupancy; DELETE FROM OtaResponse");
    DM().qryRoomType.Close();
    DM().qryRoomType.SQL().Clear();
    if (c.bookBothDoubles) {
      fx.hotel->AddBooking("101", May(2), May(3));
      fx.hotel->AddBooking("102", May(3), May(5));
    }
    const int64_t bookingsBefore = fx.hotel->Count("GuestData");
    StartImport();
    FirstStay("CV1", c.code, May(1), c.departure);

    EXPECT_EQ(Save(), 0);

    EXPECT_EQ(fx.hotel->Count("GuestData"), bookingsBefore);
    EXPECT_EQ(fx.hotel->Count("Occupancy"), 0);
    // A refused stay is still reported, but without a guest id.
    EXPECT_EQ(Row("SELECT GuestID, Valid FROM OtaResponse"), (std::vector<TVariant>{"", c.valid}));
    EXPECT_EQ(NewReservationCount, 0);
    EXPECT_EQ(RejectedReservationCount, 1);
    const bool searched = DM().qryRoomType.SQL().Text().find("Where RoomType = :RoomType") != std::string::npos;
    EXPECT_EQ(searched, c.searched);
  }
}

// A stay the host could not hold whole is refused like a stay without a room.
TEST_F(SaveReservationTest, StaysWithImpossibleDatesAreRefused) {
  // With 14 allowed, May 1 to May 15 is exactly 14 nights and is stored, while May 1 to May 16 is
  // 15 nights and is refused.
  test::SetDword(kPreference, "MaxNoNights", 14);
  struct Case {
    const char* name;
    TDateTime arrival, departure;
    int32_t valid;
  };
  const TDateTime now = ExchangeFixture::FixedLocalNow();  // the departure of a stay without End
  const Case cases[] = {
      {"End before Start", May(10), May(1), ValidNoRoom},
      {"no End", May(10), now, ValidNoRoom},
      {"from 1015 to 2031", EncodeDate(1015, 5, 1), EncodeDate(2031, 5, 1), ValidNoRoom},
      {"MaxNoNights + 1 nights", May(1), May(16), ValidNoRoom},
      {"exactly MaxNoNights nights", May(1), May(15), ValidStored},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fx.hotel->Exec("DELETE FROM GuestData; DELETE FROM Occupancy; DELETE FROM OtaResponse");
    StartImport();
    FirstStay("CV1", "DBL", c.arrival, c.departure);

    EXPECT_EQ(Save(), c.valid == ValidStored ? 1 : 0);

    EXPECT_EQ(Row("SELECT Valid FROM OtaResponse"), (std::vector<TVariant>{c.valid}));
    EXPECT_EQ(fx.hotel->Count("GuestData"), c.valid == ValidStored ? 1 : 0);
    // A stored case has one room over 14 nights, which gives 14 Occupancy rows.
    EXPECT_EQ(fx.hotel->Count("Occupancy"), c.valid == ValidStored ? 14 : 0);
    EXPECT_EQ(RejectedReservationCount, c.valid == ValidStored ? 0 : 1);
  }
}

TEST_F(SaveReservationTest, NewGuestsTakeTheFirstFreeCodeAboveLastAutoGenNo) {
  struct Case {
    int32_t lastAutoGenNo;
    std::vector<std::string> taken;
    const char* expected;
  };
  // Only the exact six-digit text of a number marks it taken. With 0, the rows "2" and "0000002"
  // leave 2 free, so the answer is "000002". With 999999, "01000002" is not the text of 1000002,
  // so that number is still free. The duplicate "000006" still blocks only 6.
  const Case cases[] = {
      {41, {"000042", "000043"}, "000044"},
      {1, {}, "000002"},
      {0, {"000001", "2", "0000002", "ABC"}, "000002"},
      {999998, {"999999"}, "1000000"},
      {999999, {"1000000", "1000001", "01000002"}, "1000002"},
      {5, {"000006", "000006", "000008"}, "000007"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    fx.hotel->Exec("DELETE FROM GuestName");
    for (const std::string& code : c.taken) fx.hotel->Exec("INSERT INTO GuestName (GuestCode) VALUES ('" + code + "')");
    test::SetDword(kPreference, "LastAutoGenNo", c.lastAutoGenNo);
    StartImport();
    // The expected code is used as the family name so that the new guest row can be found. The
    // case index keeps the CorvennaIDs distinct.
    FirstStay("CV" + std::to_string(&c - cases), "DBL", May(1), May(4), "Guest", c.expected);
    Save();
    EXPECT_EQ(Text("SELECT GuestCode FROM GuestName WHERE FamilyName = '" + std::string(c.expected) + "'"),
              c.expected);
  }
}

TEST_F(SaveReservationTest, AGuestWithTheSameNamesAndEmailIsReused) {
  // 000009 differs only in the letter case of its email. The test expects 000007, and no fourth
  // guest row is added.
  fx.hotel->Exec(
      "INSERT INTO GuestName (GuestCode, GivenName, FamilyName, Email) VALUES "
      "('000009', 'Anna', 'Berg', 'ANNA@example.org'), ('000007', 'Anna', 'Berg', 'Anna@example.org'), "
      "('000003', 'Anna', 'Berg', 'Anna@example.org')");
  FirstStay("CV1", "DBL", May(1), May(4));
  EXPECT_EQ(Save(), 1);
  EXPECT_EQ(Text("SELECT GuestCode FROM GuestData"), "000007");
  EXPECT_EQ(fx.hotel->Count("GuestName"), 3);
}

// Both stays share the guest and the group number 1, which is the GuestID of the first booking.
// Only one OtaResponse row is written for the reservation.
TEST_F(SaveReservationTest, TwoRoomStaysOfOneDateMakeAGroup) {
  FirstStay("CV1", "DBL", May(1), May(4));
  NextStay("SGL", May(1), May(4));
  // The second stay's adult count, which appears in the Group row.
  ParsedStay.NoAdults = 2;
  ASSERT_EQ(Save(), 2);

  EXPECT_EQ(fx.hotel->Rows("SELECT GuestID, GuestCode, GuestGroup, RoomNumber FROM GuestData ORDER BY GuestID"),
            (std::vector<std::vector<TVariant>>{{1, "000002", 1, "101"}, {2, "000002", 1, "201"}}));
  EXPECT_EQ(Row("SELECT * FROM \"Group\""), (std::vector<TVariant>{"201", May(1), 2, 0, "Anna", "Berg", 1, 2}));
  EXPECT_EQ(fx.hotel->Count("GuestName"), 1);
  EXPECT_EQ(fx.hotel->Count("OtaResponse"), 1);
  EXPECT_EQ(GroupMainGuestID, 1);
  EXPECT_EQ(fx.hotel->OccupancyOn(May(2))["RoomsOccupied"], TVariant(2));
}

TEST_F(SaveReservationTest, AGroupCandidateWithoutAMainBookingOfThisImportIsAnOrdinaryBooking) {
  struct Case {
    const char* name;
    std::function<void()> before;
  };
  // Each case prepares a different history before a lone SGL stay with the same dates. In every
  // case that stay is expected to become an ordinary booking.
  const Case cases[] = {
      {"first room stay of the import", [] {}},
      {"the room stay before was not stored",
       [] {
         FirstStay("CV0", "QUAD", May(1), May(4), "Otto", "Rejected");
         Save();
       }},
      {"a group left open by an earlier import",
       [] {
         FirstStay("CV0", "DBL", May(1), May(4), "Otto", "Earlier");
         NextStay("DBL", May(1), May(4));
         Save();
         // A new import begins after the earlier group was saved.
         StartImport();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fx.hotel->Exec(
        "DELETE FROM GuestData; DELETE FROM GuestName; DELETE FROM \"Group\"; DELETE FROM Occupancy; DELETE FROM OtaImport");
    ResetImportStateForTesting();
    StartImport();
    PrevArrivalDate = May(2);
    c.before();
    const int64_t groupsBefore = fx.hotel->Count("Group");

    // A new reservation without FirstStay. Only the names and the stay fields are set here.
    StartReservation();
    ParsedGuest.GivenName = "Mia";
    ParsedGuest.FamilyName = "Candidate";
    SetStayFields("SGL", May(1), May(4));
    EXPECT_EQ(Save(), 1);

    // A null GuestGroup means the booking was not joined to any group.
    EXPECT_EQ(Row("SELECT GuestGroup FROM GuestData WHERE RoomNumber = '201'"), std::vector<TVariant>{nullptr});
    EXPECT_EQ(Text("SELECT N.FamilyName FROM GuestData D JOIN GuestName N ON N.GuestCode = D.GuestCode "
                   "WHERE D.RoomNumber = '201'"),
              "Candidate");
    EXPECT_EQ(fx.hotel->Count("Group"), groupsBefore);
    EXPECT_EQ(GroupMainGuestID, 0);
  }
}

TEST_F(SaveReservationTest, ALaterRoomStayOutsideTheGroupKeepsTheReservationsGuest) {
  FirstStay("CV1", "DBL", May(1), May(4));
  // Different dates, so the second stay is not grouped, but it still uses the reservation's guest.
  NextStay("SGL", May(10), May(12));
  ASSERT_EQ(Save(), 2);
  EXPECT_EQ(fx.hotel->Rows("SELECT GuestCode, GuestGroup FROM GuestData ORDER BY GuestID"),
            (std::vector<std::vector<TVariant>>{{"000002", nullptr}, {"000002", nullptr}}));
  EXPECT_EQ(fx.hotel->Count("GuestName"), 1);
  EXPECT_EQ(fx.hotel->Count("Group"), 0);
}

TEST_F(SaveReservationTest, TravelAgentAndBookingNumberCarryOverToLaterStaysAndRetrievals) {
  FirstStay("CV1", "DBL", May(1), May(4));
  ParsedStay.TravelAgent = "AGENT-A";
  ParsedStay.TravelBookingNo = "TB-1";
  Save();
  // CV2 sets no agent or booking number, yet both are expected to come from CV1. After the next
  // StartImport, CV3 still gets the agent but keeps its own booking number TB-3.
  FirstStay("CV2", "DBL", May(10), May(12), "Ben");
  Save();
  StartImport();
  FirstStay("CV3", "DBL", May(20), May(22), "Cleo");
  ParsedStay.TravelBookingNo = "TB-3";
  Save();
  EXPECT_EQ(fx.hotel->Rows("SELECT TravelAgent, TravelBookingNo FROM GuestData ORDER BY GuestID"),
            (std::vector<std::vector<TVariant>>{{"AGENT-A", "TB-1"}, {"AGENT-A", "TB-1"}, {"AGENT-A", "TB-3"}}));
}

TEST_F(SaveReservationTest, AnArrivalTimeOfMidnightGivesTheHostsDefault) {
  const TDateTime fifteen = EncodeTime(15, 0, 0, 0);
  test::SetDouble(kPreference, "DefaultArrival", fifteen);
  // 0 and 1.0 are both midnight and become the default of 15:00. 1.0 plus half an hour is not
  // midnight, so it is stored unchanged.
  const std::pair<TDateTime, TDateTime> cases[] = {
      {0, fifteen},
      {1.0, fifteen},
      {EncodeTime(14, 0, 0, 0), EncodeTime(14, 0, 0, 0)},
      {1.0 + EncodeTime(0, 30, 0, 0), 1.0 + EncodeTime(0, 30, 0, 0)},
  };
  int day = 1;
  for (const auto& [parsed, stored] : cases) {
    FirstStay("CV" + std::to_string(day), "DBL", May(day), May(day + 1));
    ParsedStay.ArrivalTime = parsed;
    ASSERT_EQ(Save(), 1);
    EXPECT_EQ(Row("SELECT Arrivaltime FROM GuestData WHERE ArrivalDate = " + std::to_string(May(day))),
              std::vector<TVariant>{stored})
        << parsed;
    // Stepping two days keeps the one-night stays apart, so each ArrivalDate query finds exactly
    // one row.
    day += 2;
  }
}

// A write that fails anywhere in a reservation's save leaves none of its rows,
// nor the main booking's mark, and the import's memory as it was: the same
// save then succeeds as if nothing had happened. The reservation stored before
// stays as it was.
TEST_F(SaveReservationTest, AFailedSaveRollsBackTheWholeReservationAndTheImportState) {
  FirstStay("CV0", "DBL", May(10), May(12), "Otto", "Earlier");
  ASSERT_EQ(Save(), 1);
  const TDateTime prevArrivalBefore = PrevArrivalDate;

  int failures = 0;
  // Each pass lets the save make one more write before the database fails. This moves the failure
  // through every write until a save completes, and the bound of 80 stops the loop if none ever
  // does.
  for (int writes = 0;; ++writes) {
    FirstStay("CV1", "DBL", May(1), May(4));
    NextStay("SGL", May(1), May(4));
    DM().Quendale.FailAfterWrites(writes);
    try {
      Save();
      break;
    } catch (const EDatabaseError&) {
      ++failures;
      SCOPED_TRACE(writes);
      // Only the booking saved before the loop may remain. A group main booking would carry a
      // group number.
      EXPECT_EQ(fx.hotel->Rows("SELECT GuestID, GuestGroup FROM GuestData"),
                (std::vector<std::vector<TVariant>>{{1, nullptr}}));
      EXPECT_EQ(fx.hotel->Count("GuestName"), 1);
      EXPECT_EQ(fx.hotel->Count("Group"), 0);
      EXPECT_EQ(fx.hotel->Count("OtaImport"), 1);
      EXPECT_TRUE(fx.hotel->OccupancyOn(May(1)).empty());
      EXPECT_EQ(NewReservationCount, 1);
      EXPECT_EQ(GroupMainGuestID, 0);
      EXPECT_EQ(PrevArrivalDate, prevArrivalBefore);
      // A failed save leaves the parsed records as the save found them, so the same reservation
      // can be saved again.
      EXPECT_EQ(ParsedStay.RoomTypeCode, "SGL") << "the record stays as the save found it";
      EXPECT_EQ(ParsedGuest.GivenName, "Anna");
    }
    ASSERT_LT(writes, 80);
  }
  // Turns the failure injection off for the rest of the test.
  DM().Quendale.FailAfterWrites(-1);
  EXPECT_GE(failures, 9) << "guest, two bookings, mark, group row, six nights, two records";
  EXPECT_EQ(fx.hotel->Rows("SELECT GuestID, GuestGroup FROM GuestData ORDER BY GuestID"),
            (std::vector<std::vector<TVariant>>{{1, nullptr}, {2, 2}, {3, 2}}));
  EXPECT_EQ(fx.hotel->Count("Group"), 1);
  EXPECT_EQ(fx.hotel->OccupancyOn(May(1))["RoomsOccupied"], TVariant(2));
  // One from the earlier save plus two stays of the grouped reservation.
  EXPECT_EQ(NewReservationCount, 3);
}

// ---- the free guest number ------------------------------------------------------------

class SaveReservationGuestNumber : public ::testing::Test {
 protected:
  // Forgets any hint an earlier test left, so each search starts without the import's shortcut.
  void SetUp() override { ForgetGuestNumberHint(); }
  void TearDown() override { ForgetGuestNumberHint(); }

  // The host's loop, one look-up per number.
  int64_t LoopAnswer(int64_t lastAutoGenNo) {
    int64_t number = lastAutoGenNo;
    do {
      ++number;
    } while (fx.hotel->Int("SELECT count(*) FROM GuestName WHERE GuestCode = :Code",
                           {{"Code", GuestCodeText(number)}}) > 0);
    return number;
  }
  // Codes written by another connection, as the host writes them.
  void Take(const std::vector<std::string>& codes) {
    // Written in one transaction through the fixture's connection rather than the import's table.
    std::string sql = "BEGIN;";
    for (const std::string& code : codes) sql += "INSERT INTO GuestName (GuestCode) VALUES ('" + code + "');";
    fx.hotel->Exec(sql + "COMMIT;");
  }
  // A code written by the import's own connection.
  static void TakeOurselves(const std::string& code) {
    TTable& guests = DM().tblGuestName;
    guests.Append();
    guests.FieldByName("GuestCode").SetAsString(code);
    guests.Post();
  }

  ExchangeFixture fx;
};

// Numbers are zero-padded to six digits, longer numbers are written in full, and the sign of a
// negative number comes before the padding.
TEST_F(SaveReservationGuestNumber, CodesHaveAtLeastSixDigits) {
  EXPECT_EQ(GuestCodeText(0), "000000");
  EXPECT_EQ(GuestCodeText(44), "000044");
  EXPECT_EQ(GuestCodeText(999999), "999999");
  EXPECT_EQ(GuestCodeText(1234567), "1234567");
  EXPECT_EQ(GuestCodeText(-4), "-000004");
}

// Random hotels with runs of taken codes on both sides of 999999, codes that
// no number writes (short, long with zeros in front, letters, blanks) and
// duplicates: the search gives the loop's answer every time.
TEST_F(SaveReservationGuestNumber, EqualsTheLoopOnRandomHotels) {
  // A fixed seed makes the random hotels the same on every run.
  std::mt19937 random(20261209);
  const int64_t starts[] = {-3, 0, 1, 40, 999990, 999999, 1999990};
  for (int round = 0; round < 40; ++round) {
    fx.hotel->Exec("DELETE FROM GuestName");
    const int64_t start = starts[random() % std::size(starts)];
    // These texts never equal GuestCodeText of any number, so they must not block one.
    std::vector<std::string> codes{"42", "0000041", "01000000", "ABC", " 000041", "000041 ", "1e3", "-1"};
    for (int64_t n = start - 5; n < start + 40; ++n)
      if (random() % 5 != 0) codes.push_back(GuestCodeText(n));
    codes.push_back(GuestCodeText(start + static_cast<int64_t>(random() % 10)));
    Take(codes);
    // The hint is dropped because the codes were written outside the import.
    ForgetGuestNumberHint();
    SCOPED_TRACE(start);
    EXPECT_EQ(FirstFreeGuestNumber(start), LoopAnswer(start));
    EXPECT_EQ(FirstFreeGuestNumber(start - 1), LoopAnswer(start - 1));
  }
}

// The import's shortcut past the codes it took itself holds only while no one
// else writes to the file: a code freed by the host is taken again at once.
TEST_F(SaveReservationGuestNumber, TheImportsShortcutNeverSkipsACodeFreedMeanwhile) {
  std::vector<std::string> codes;
  // Codes 2 to 500 are taken, so the first free number above 1 is 501. Five rounds take 501 to
  // 505, and each one is remembered as a hint.
  for (int n = 2; n <= 500; ++n) codes.push_back(GuestCodeText(n));
  Take(codes);
  int64_t last = 0;
  for (int i = 0; i < 5; ++i) {
    last = FirstFreeGuestNumber(1);
    ASSERT_EQ(last, LoopAnswer(1));
    TakeOurselves(GuestCodeText(last));
    RememberGuestNumberTaken(1, last);
  }
  EXPECT_EQ(last, 505);
  // The host frees 300 below the remembered numbers, and the next search must find it instead of
  // continuing past 505.
  fx.hotel->Exec("DELETE FROM GuestName WHERE GuestCode = '000300'");
  EXPECT_EQ(FirstFreeGuestNumber(1), 300);
}

}  // namespace
}  // namespace corvenna
