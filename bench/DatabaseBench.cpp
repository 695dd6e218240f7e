// The host-database paths: the inventory rebuild, the room overlap search and
// a booking's occupancy, on a 300-room hotel.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>

#include "data/OtaDataCheck.h"
#include "data/OtaDataModule.h"
#include "data/OtaOpenTables.h"
#include "platform/DateTime.h"
#include "support/HostDatabaseFixture.h"
#include "support/ScratchHome.h"

namespace corvenna {
namespace {

constexpr int kRooms = 300;
constexpr int kTypes = 16;
constexpr int kNights = 365;
constexpr int kBookings = 100'000;

std::string RoomNo(int room) { return std::to_string(1000 + room); }

// A hotel in a scratch home, opened by DM as the dialog leaves it.
struct BenchHotel {
  BenchHotel() : hotel(home.Documents() / "Quendale" / "Database") {
    hotel.Exec("BEGIN");
    for (int room = 0; room < kRooms; ++room) hotel.AddRoom(RoomNo(room), room % kTypes + 1);
    hotel.Exec("COMMIT");
  }

  void Open() {
    scope = std::make_unique<TDMScope>();
    OpenHostDatabase();
    SetTablesActive(true);
  }

  test::ScratchHome home;
  test::HostDatabaseFixture hotel;
  std::unique_ptr<TDMScope> scope;
  const TDateTime today = EncodeDate(2026, 6, 1);
};

void BM_BuildOccInventory_Year(benchmark::State& state) {
  BenchHotel bench;
  std::mt19937 random(1209);
  bench.hotel.Exec("BEGIN");
  for (int night = 0; night < kNights; ++night) {
    test::OccupancyRow row{bench.today + night, 0, 0, {}, {}};
    for (int type = 1; type <= kTypes; ++type) {
      row.occupied[type] = static_cast<int32_t>(random() % 6);
      row.available[type] = 19 - row.occupied[type];
    }
    bench.hotel.AddOccupancy(row);
  }
  bench.hotel.Exec("COMMIT");
  bench.Open();
  for (auto _ : state) BuildOccInventory(bench.today, bench.today + kNights - 1);
  state.counters["rows"] = static_cast<double>(bench.hotel.Count("OccInventory"));
}
BENCHMARK(BM_BuildOccInventory_Year)->Unit(benchmark::kMillisecond);

// Three years of stays ending two months ahead: each room is booked about
// every third night. Every `longEvery`-th stay (none when 0) lasts 30 to 399
// nights instead.
void AddBookings(BenchHotel& bench, int longEvery) {
  const std::string nights = longEvery == 0
                                 ? "1 + (i % 3)"
                                 : "Iif(i % " + std::to_string(longEvery) + " = 0, 30 + (i * 7919) % 370, 1 + (i % 3))";
  bench.hotel.Exec(
      "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(kBookings - 1) +
      ") INSERT INTO GuestData (GuestCode, RoomNumber, ArrivalDate, DepartureDate, Cancelled, Gurantee) "
      "SELECT printf('%06d', i % 5000), CAST(1000 + i % " +
      std::to_string(kRooms) + " AS TEXT), " + "d, d + " + nights + ", i % 17 = 0, 9 FROM (SELECT i, " +
      std::to_string(bench.today + 60) + " - 1000 + (i / " + std::to_string(kRooms) + ") * 3 AS d FROM n)");
}

// RoomIsBooked for three nights from today, room after room.
void SearchRooms(benchmark::State& state, int longEvery, bool departureIndex) {
  BenchHotel bench;
  AddBookings(bench, longEvery);
  if (!departureIndex) bench.hotel.Exec("DROP INDEX GuestData_Room_Departure");
  bench.Open();
  int room = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(RoomIsBooked(RoomNo(room), 0, bench.today, bench.today + 3));
    room = (room + 7) % kRooms;
  }
}

void BM_RoomIsBooked_100kBookings(benchmark::State& state) { SearchRooms(state, 0, true); }
BENCHMARK(BM_RoomIsBooked_100kBookings)->Unit(benchmark::kMicrosecond);

// One stay in 53 is a long one: about 1900, 400 of them on the nights searched.
void BM_RoomIsBooked_100kBookingsWithLongStays(benchmark::State& state) { SearchRooms(state, 53, true); }
BENCHMARK(BM_RoomIsBooked_100kBookingsWithLongStays)->Unit(benchmark::kMicrosecond);

// A host database made before it had the index on departures: the search
// walks every earlier booking of the room.
void BM_RoomIsBooked_100kBookingsWithLongStaysWithoutDepartureIndex(benchmark::State& state) {
  SearchRooms(state, 53, false);
}
BENCHMARK(BM_RoomIsBooked_100kBookingsWithLongStaysWithoutDepartureIndex)->Unit(benchmark::kMicrosecond);

void BM_UpdateOccupancy_SevenNights(benchmark::State& state) {
  BenchHotel bench;
  bench.Open();
  for (int room = 0; room < kRooms; room += 3) UpdateOccupancy(RoomNo(room), true, bench.today, bench.today + 30);
  bool add = true;
  for (auto _ : state) {
    UpdateOccupancy(RoomNo(1), add, bench.today + 10, bench.today + 17);
    add = !add;
  }
}
BENCHMARK(BM_UpdateOccupancy_SevenNights)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace corvenna
