/*
 * Checks BuildOccInventory, which turns each night's available count per room type in Occupancy
 * into OccInventory rows, one row per run of consecutive nights with equal availability. The
 * fixture adds rooms of several kinds. Each test writes nights through Night or AddOccupancy,
 * builds over a day range, and reads the rows back in ID order through Runs. The tests pin capping
 * to the counted rooms, full counts on nights without a row, rebuilds that replace every row,
 * rollback after a failure, and which rooms the room type query holds.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "data/HostDataFixture.h"
#include "data/OtaOpenTables.h"
#include "platform/Errors.h"

namespace corvenna {
namespace {

using test::HostDataTest;

// One OccInventory row as the tests compare it; operator<< prints the dates as ISO days so a
// failed EXPECT_EQ shows readable runs rather than TDateTime values.
struct InventoryRun {
  int64_t type;
  TDateTime from, to;
  int64_t available;
  friend bool operator==(const InventoryRun&, const InventoryRun&) = default;
  friend std::ostream& operator<<(std::ostream& out, const InventoryRun& r) {
    return out << "{type " << r.type << ", " << FormatIsoDate(r.from) << ".." << FormatIsoDate(r.to) << ", "
               << r.available << "}";
  }
};

// Type 1: two rooms; type 2: five rooms and one more whose CalOccupancy is "X";
// type 3: rooms all "N"; type 4: CalOccupancy NULL; type 17; a room without type.
class InventoryTest : public HostDataTest {
 protected:
  // The expectations count six rooms for type 2, so room 206 with "X" counts like the five rooms
  // added without a CalOccupancy argument, while types 3, 4, 17 and the typeless room never appear
  // in a run.
  InventoryTest() {
    hotel->AddRoom("101", 1);
    hotel->AddRoom("102", 1);
    for (int n = 1; n <= 5; ++n) hotel->AddRoom("20" + std::to_string(n), 2);
    hotel->AddRoom("206", 2, "X");
    hotel->AddRoom("301", 3, "N");
    hotel->AddRoom("401", 4, std::nullopt);
    hotel->AddRoom("1701", 17);
    hotel->AddRoom("999", std::nullopt);
    OpenModule();
  }

  // Writes one Occupancy row for the day with the given available count per type and an empty
  // occupied map.
  void Night(int day, std::map<int, int32_t> available) {
    hotel->AddOccupancy({Day(day), 0, 0, {}, std::move(available)});
  }

  // The expectations rely on ID order: a build writes type 1's runs before type 2's, each in date
  // order.
  std::vector<InventoryRun> Runs() {
    std::vector<InventoryRun> runs;
    for (const auto& row : hotel->Rows("SELECT Type, OccFromDate, OccToDate, Available FROM OccInventory ORDER BY ID"))
      runs.push_back({row[0].integer(), row[1].real(), row[2].real(), row[3].integer()});
    return runs;
  }
};

// Type 2 goes 6, 6, 3, 3, 6 over days 1 to 5, so it splits into three runs (1..2 at 6, 3..4 at 3,
// 5..5 at 6), while type 1, at 2 every night, stays one run from 1 to 5.
TEST_F(InventoryTest, RunsOfEqualAvailabilityBecomeOneRowEach) {
  const std::vector<int32_t> type2 = {6, 6, 3, 3, 6};
  for (int day = 1; day <= 5; ++day) Night(day, {{1, 2}, {2, type2[static_cast<size_t>(day - 1)]}});
  BuildOccInventory(Day(1), Day(5));
  EXPECT_EQ(Runs(),
            (std::vector<InventoryRun>{
                {1, Day(1), Day(5), 2}, {2, Day(1), Day(2), 6}, {2, Day(3), Day(4), 3}, {2, Day(5), Day(5), 6}}));
  // The allocation cap of the availability update: distinct (RoomType, CalOccupancy) pairs.
  EXPECT_TRUE(DM().qryRoomType.Active());
  // Three pairs: types 1 and 2 with the default CalOccupancy, and type 2 with "X"; the build
  // leaves this query and the one over the five nights open.
  EXPECT_EQ(DM().qryRoomType.RecordCount(), 3);
  EXPECT_TRUE(DM().qryOccupancy.Active());
  EXPECT_EQ(DM().qryOccupancy.RecordCount(), 5);
}

// Stored values are clamped into 0 to the room count before runs are merged: type 1's 0 and -3
// both become 0 and form one run 1..2, type 2's 9 becomes 6 and joins day 2's 6, and day 3's -1
// becomes 0.
TEST_F(InventoryTest, ValuesAreCappedAtTheRoomCountAndNeverNegative) {
  Night(1, {{1, 0}, {2, 9}});
  Night(2, {{1, -3}, {2, 6}});
  Night(3, {{1, 1}, {2, -1}});
  // Day 4 has no row: full counts.
  BuildOccInventory(Day(1), Day(4));
  EXPECT_EQ(Runs(), (std::vector<InventoryRun>{{1, Day(1), Day(2), 0},
                                               {1, Day(3), Day(3), 1},
                                               {1, Day(4), Day(4), 2},
                                               {2, Day(1), Day(2), 6},
                                               {2, Day(3), Day(3), 0},
                                               {2, Day(4), Day(4), 6}}));
}

// Type 2 counts six rooms today. A night's stored value was written with the
// counts of its last booking, so the rooms occupied bound it too.
TEST_F(InventoryTest, ANightOffersNoMoreThanTheCountedRoomsLessThoseOccupied) {
  struct Case {
    const char* what;
    int32_t stored;
    std::optional<int32_t> occupied;
    int64_t offered;
  };
  // Each expected value is min(stored, 6 − occupied), kept within 0 to 6: 6 with 1 occupied gives
  // 5, 9 with −2 occupied gives 8 capped to 6, and 4 with 8 occupied gives −2 raised to 0.
  const std::vector<Case> cases{
      {"a room left since: one fewer", 6, 1, 5},
      {"stored lower than the rooms left", 3, 1, 3},
      {"occupied NULL reads as 0", 6, std::nullopt, 6},
      {"a negative occupied offers no more than the rooms", 9, -2, 6},
      {"more occupied than rooms", 4, 8, 0},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    std::map<int, int32_t> occupied;
    if (cases[i].occupied) occupied[2] = *cases[i].occupied;
    // Cases go on odd days 1, 3, 5, 7 and 9, so each sits between nights without a row, which
    // offer the full six.
    hotel->AddOccupancy({Day(static_cast<int>(i) * 2 + 1), 0, 0, occupied, {{1, 2}, {2, cases[i].stored}}});
  }
  BuildOccInventory(Day(1), Day(static_cast<int>(cases.size()) * 2));
  const std::vector<InventoryRun> runs = Runs();
  for (size_t i = 0; i < cases.size(); ++i) {
    const TDateTime night = Day(static_cast<int>(i) * 2 + 1);
    // The night is found by range, not by position, because a case offering 6 merges with the
    // full-count nights around it into one longer run.
    const auto run = std::find_if(runs.begin(), runs.end(), [&](const InventoryRun& r) {
      return r.type == 2 && r.from <= night && night <= r.to;
    });
    ASSERT_NE(run, runs.end()) << cases[i].what;
    EXPECT_EQ(run->available, cases[i].offered) << cases[i].what;
  }
}

// Night 2 holds zeros but lies outside every range below, so each build sees only full counts, 2
// and 6; each build also leaves only its own rows, since Runs compares the whole table.
TEST_F(InventoryTest, RangesWithoutOccupancyGiveFullCountsAcrossTheWholeRange) {
  Night(2, {{1, 0}, {2, 0}});  // outside the ranges below
  struct Case {
    const char* name;
    int first, last;
    int from, to;
  };
  // A range whose last day precedes its first is expected to cover as many nights as it spans,
  // counted from the first: 5 to 3 gives 5 to 7.
  for (const Case& c : std::vector<Case>{{"ten days", 10, 19, 10, 19},
                                         {"one day", 10, 10, 10, 10},
                                         {"reversed: walked forward from the first day", 5, 3, 5, 7}}) {
    BuildOccInventory(Day(c.first), Day(c.last));
    EXPECT_EQ(Runs(), (std::vector<InventoryRun>{{1, Day(c.from), Day(c.to), 2}, {2, Day(c.from), Day(c.to), 6}}))
        << c.name;
  }
}

TEST_F(InventoryTest, TwoRebuildsInARowGiveTheSameRowsWithNewIds) {
  // Type 1 goes 1, 0, 1, so each build writes several runs whose IDs can be compared.
  for (int day = 1; day <= 3; ++day) Night(day, {{1, day % 2}, {2, 4}});
  BuildOccInventory(Day(1), Day(3));
  const std::vector<InventoryRun> first = Runs();
  const int64_t firstMaxId = hotel->Int("SELECT max(ID) FROM OccInventory");
  BuildOccInventory(Day(1), Day(3));
  EXPECT_EQ(Runs(), first);
  // Every ID of the second build lies above the first build's largest, so rows are deleted and
  // inserted anew rather than updated in place.
  EXPECT_GT(hotel->Int("SELECT min(ID) FROM OccInventory"), firstMaxId);
}

TEST_F(InventoryTest, AFailureHalfWayLeavesThePreviousInventoryWhole) {
  for (int day = 1; day <= 5; ++day) Night(day, {{1, day % 2}, {2, day}});
  BuildOccInventory(Day(1), Day(5));
  const auto before = hotel->Rows("SELECT * FROM OccInventory ORDER BY ID");
  ASSERT_FALSE(before.empty());

  // Setting type 2 to 1 on every night makes the failing rebuild write rows that differ from the
  // snapshot, so a partial write would show.
  hotel->Exec("UPDATE Occupancy SET Type2Available = 1");
  // The throw must leave the table as it was before the call, so the emptying and the three rows
  // roll back together, and the table dataset must not stay in insert or edit state.
  DM().Quendale.FailAfterWrites(4);  // the emptying, then three rows
  EXPECT_THROW(BuildOccInventory(Day(1), Day(5)), EDatabaseError);
  EXPECT_EQ(hotel->Rows("SELECT * FROM OccInventory ORDER BY ID"), before);
  EXPECT_EQ(DM().tblOccInventory.State(), TDataSetState::dsBrowse);

  BuildOccInventory(Day(1), Day(5));
  // With type 2 at 1 on every night, its last run covers days 1 to 5.
  EXPECT_EQ(Runs().back(), (InventoryRun{2, Day(1), Day(5), 1}));
}

// The query is expected to hold only the counted rooms of types 1 and 2, including 206 with "X",
// ordered by RoomType; the room numbers are sorted because their order within a type is not
// pinned.
TEST_F(InventoryTest, RoomTypeQueryHoldsEveryChannelRoomByType) {
  OpenRoomTypeQuery();
  TQuery& query = DM().qryRoomType;
  std::vector<std::string> rooms;
  int previous = 0;
  for (; !query.Eof(); query.Next()) {
    EXPECT_GE(query.FieldByName("RoomType").AsInteger(), previous);
    previous = query.FieldByName("RoomType").AsInteger();
    rooms.push_back(query.FieldByName("RoomNo").AsString());
  }
  std::sort(rooms.begin(), rooms.end());
  EXPECT_EQ(rooms, (std::vector<std::string>{"101", "102", "201", "202", "203", "204", "205", "206"}));
}

}  // namespace
}  // namespace corvenna
