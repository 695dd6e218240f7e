// What the availability update offers the channel once the hotel's rooms have
// changed, and which ranges it refuses, through quendale-host against
// channel-sim: rooms that left after a night was booked, room types left
// without rooms, a range whose last night comes before its first.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "LibraryHarness.h"
#include "ReofferFixture.h"
#include "support/RegistryFixture.h"
#include "support/XmlOutline.h"

namespace corvenna::test {
namespace {

using ::testing::HasSubstr;

constexpr const char* PluginKey = "Software\\Quendale\\Corvenna";

ProgramRun Host(std::vector<std::string> args) {
  args.insert(args.begin(), QUENDALE_HOST_PATH);
  return RunProgram(args);
}

// Each AvailStatusMessage of a request as "CODE first..last limit [status]".
Strings SentMessages(const std::string& body) {
  static const std::regex limit(R"re(^ *AvailStatusMessage BookingLimit="([^"]*)"$)re");
  static const std::regex control(R"re(^ *StatusApplicationControl End="([^"]*)" Start="([^"]*)" InvTypeCode="([^"]*)")re");
  static const std::regex status(R"re(^ *RestrictionStatus Status="([^"]*)"$)re");
  Strings messages;
  std::istringstream lines(XmlOutline(body));
  std::string line, bookingLimit;
  std::smatch match;
  while (std::getline(lines, line)) {
    if (std::regex_match(line, match, limit))
      bookingLimit = match[1];
    else if (std::regex_search(line, match, control))
      messages.push_back(match[3].str() + " " + match[2].str() + ".." + match[1].str() + " " + bookingLimit);
    else if (std::regex_match(line, match, status))
      messages.back().append(" ").append(match[1].str());
  }
  return messages;
}

// The library host's hotel (SGL 101-102, DBL 201-202, STE 301-302, each
// mapped), whose rooms a case changes with SQL, and the commands of the host.
class Hotel {
 public:
  Hotel() {
    fs::create_directories(Folder());
    host.ServeReservations(Folder());
  }

  void Exec(const std::string& sql) const {
    TDatabase database("OfferExec");
    database.SetDatabaseFileName(host.DatabaseFile().string());
    database.Open();
    database.Execute(sql);
  }

  // One reservation of one room, stored by `quendale-host retrieve`.
  void Book(const std::string& roomType, const std::string& timeSpan) {
    WriteFileText(Folder() / "reply.xml", ReplyXml({ReservationXml({.channelId = "CH-1"}, StayXml(roomType, timeSpan))}));
    const ProgramRun run = Host({"retrieve"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_EQ(run.out, "1\n");
  }

  // `quendale-host avail first last`; the messages of the request it sent.
  Strings Avail(const std::string& first, const std::string& last) {
    host.sim->ClearReceived();
    const ProgramRun run = Host({"avail", first, last});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const Strings bodies = host.BodiesOf("OTA_HotelAvailNotifRQ");
    if (bodies.size() != 1) {
      ADD_FAILURE() << bodies.size() << " requests sent";
      return {};
    }
    return SentMessages(bodies[0]);
  }

  fs::path Folder() const { return host.home.Root() / "reservations"; }
  // Every day log, joined.
  std::string DayLogs() const {
    std::string text;
    for (const fs::directory_entry& log : fs::directory_iterator(host.OtaDir())) text += ReadFileText(log.path());
    return text;
  }

  LibraryHost host;
};

const char* const kTwoNights = R"(Start="2027-03-05" End="2027-03-07")";

// Four doubles (201-204); the import books 201 for the nights of 5 and 6 March,
// then the hotel changes its rooms.
TEST(AvailabilityOfferTest, ANightOffersNoRoomThatLeftAfterItWasBooked) {
  const struct {
    const char* what;
    const char* before;  // the rooms the booking finds
    const char* bookedType;
    const char* after;  // the change after the booking
    Strings sent;
  } cases[] = {
      {"a double taken out of service", "", "DBL", "UPDATE RoomType SET CalOccupancy = 'N' WHERE RoomNo = '204'",
       {"SGL 2027-03-04..2027-03-08 2", "DBL 2027-03-04..2027-03-04 3", "DBL 2027-03-05..2027-03-06 2",
        "DBL 2027-03-07..2027-03-08 3", "STE 2027-03-04..2027-03-08 2"}},
      {"a double removed", "", "DBL", "DELETE FROM RoomType WHERE RoomNo = '204'",
       {"SGL 2027-03-04..2027-03-08 2", "DBL 2027-03-04..2027-03-04 3", "DBL 2027-03-05..2027-03-06 2",
        "DBL 2027-03-07..2027-03-08 3", "STE 2027-03-04..2027-03-08 2"}},
      // The suites' nights were written with two suites: the third is offered
      // once a booking writes them again.
      {"a double re-typed as a suite", "", "DBL", "UPDATE RoomType SET RoomType = 3 WHERE RoomNo = '204'",
       {"SGL 2027-03-04..2027-03-08 2", "DBL 2027-03-04..2027-03-04 3", "DBL 2027-03-05..2027-03-06 2",
        "DBL 2027-03-07..2027-03-08 3", "STE 2027-03-04..2027-03-04 3", "STE 2027-03-05..2027-03-06 2",
        "STE 2027-03-07..2027-03-08 3"}},
      {"a double re-typed to 17", "", "DBL", "UPDATE RoomType SET RoomType = 17 WHERE RoomNo = '204'",
       {"SGL 2027-03-04..2027-03-08 2", "DBL 2027-03-04..2027-03-04 3", "DBL 2027-03-05..2027-03-06 2",
        "DBL 2027-03-07..2027-03-08 3", "STE 2027-03-04..2027-03-08 2"}},
      {"two doubles leaving", "", "DBL",
       "UPDATE RoomType SET CalOccupancy = 'N' WHERE RoomNo = '203'; DELETE FROM RoomType WHERE RoomNo = '204'",
       {"SGL 2027-03-04..2027-03-08 2", "DBL 2027-03-04..2027-03-04 2", "DBL 2027-03-05..2027-03-06 1",
        "DBL 2027-03-07..2027-03-08 2", "STE 2027-03-04..2027-03-08 2"}},
      // The bookkeeping counts a room without a type among the singles, the
      // inventory does not: three singles, one booked, two free.
      {"a room without a type beside three singles",
       "INSERT INTO RoomType (RoomNo, RoomType, CalOccupancy) VALUES ('103', 1, 'Y'), ('100', NULL, 'Y')", "SGL", "",
       {"SGL 2027-03-04..2027-03-04 3", "SGL 2027-03-05..2027-03-06 2", "SGL 2027-03-07..2027-03-08 3",
        "DBL 2027-03-04..2027-03-08 3", "STE 2027-03-04..2027-03-08 2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Hotel hotel;
    hotel.Exec("INSERT INTO RoomType (RoomNo, RoomType, CalOccupancy) VALUES ('203', 2, 'Y'), ('204', 2, 'Y')");
    if (*c.before) hotel.Exec(c.before);
    hotel.Book(c.bookedType, kTwoNights);
    if (*c.after) hotel.Exec(c.after);
    EXPECT_EQ(hotel.Avail("2027-03-04", "2027-03-08"), c.sent);
  }
}

TEST(AvailabilityOfferTest, AMappedTypeWithoutRoomsIsClosedOverTheWholeRange) {
  const struct {
    const char* what;
    const char* change;
    std::map<std::string, std::string> settings;
    Strings sent;  // "+" stands for " Open" with AutoStop set
  } cases[] = {
      {"every suite out of service", "UPDATE RoomType SET CalOccupancy = 'N' WHERE RoomType = 3", {},
       {"SGL 2027-03-04..2027-03-08 2+", "DBL 2027-03-04..2027-03-08 2+", "STE 2027-03-04..2027-03-08 0 Close"}},
      {"every double removed", "DELETE FROM RoomType WHERE RoomType = 2", {},
       {"SGL 2027-03-04..2027-03-08 2+", "DBL 2027-03-04..2027-03-08 0 Close", "STE 2027-03-04..2027-03-08 2+"}},
      {"every single re-typed to 17", "UPDATE RoomType SET RoomType = 17 WHERE RoomType = 1", {},
       {"SGL 2027-03-04..2027-03-08 0 Close", "DBL 2027-03-04..2027-03-08 2+", "STE 2027-03-04..2027-03-08 2+"}},
      // Four doubles, and two room types in use: an allocation cap of 2.
      {"every suite re-typed as a double", "UPDATE RoomType SET RoomType = 2 WHERE RoomType = 3", {},
       {"SGL 2027-03-04..2027-03-08 2+", "DBL 2027-03-04..2027-03-08 2+", "STE 2027-03-04..2027-03-08 0 Close"}},
      // Counted, but the inventory's room-type query leaves such rooms out: nothing is sent.
      {"every suite without a CalOccupancy", "UPDATE RoomType SET CalOccupancy = NULL WHERE RoomType = 3", {},
       {"SGL 2027-03-04..2027-03-08 2+", "DBL 2027-03-04..2027-03-08 2+"}},
      {"a mapped type that never had a room", "", {{"Type4", "FAM"}, {"Type5", "LOFT"}},
       {"SGL 2027-03-04..2027-03-08 2+", "DBL 2027-03-04..2027-03-08 2+", "STE 2027-03-04..2027-03-08 2+",
        "FAM 2027-03-04..2027-03-08 0 Close", "LOFT 2027-03-04..2027-03-08 0 Close"}},
      {"an empty type sold under the doubles' code", "", {{"Type4", "DBL"}},
       {"SGL 2027-03-04..2027-03-08 2+", "DBL 2027-03-04..2027-03-08 2+", "STE 2027-03-04..2027-03-08 2+"}},
      {"an emptied type sold under the doubles' code", "DELETE FROM RoomType WHERE RoomType = 3", {{"Type3", "DBL"}},
       {"SGL 2027-03-04..2027-03-08 2+", "DBL 2027-03-04..2027-03-08 2+"}},
  };
  for (const auto& c : cases) {
    for (const bool autoStop : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (autoStop ? ", AutoStop set" : ", AutoStop clear"));
      Hotel hotel;
      if (*c.change) hotel.Exec(c.change);
      for (const auto& [name, value] : c.settings) SetString(PluginKey, name, value);
      SetDword(PluginKey, "AutoStop", autoStop ? 1 : 0);
      Strings sent;
      for (std::string message : c.sent) {
        if (message.back() == '+') message = message.substr(0, message.size() - 1) + (autoStop ? " Open" : "");
        sent.push_back(message);
      }
      EXPECT_EQ(hotel.Avail("2027-03-04", "2027-03-08"), sent);
    }
  }
}

TEST(AvailabilityOfferTest, ARangeWhoseLastNightComesFirstIsRefusedBeforeAnythingIsBuiltOrSent) {
  Hotel hotel;
  hotel.Book("DBL", kTwoNights);
  ASSERT_EQ(hotel.Avail("2027-03-01", "2027-03-03").size(), 3u);
  const fs::path copy = hotel.host.Documents() / "Quendale" / "Temp" / "AvailNotifRQ.xml";
  const std::string copyBefore = ReadFileText(copy);
  const int64_t inventoryBefore = hotel.host.Count("SELECT max(ID) FROM OccInventory");
  const std::string logsBefore = hotel.DayLogs();
  const struct {
    const char* first;
    const char* last;
    const char* message;
  } cases[] = {
      {"2027-03-10", "2027-03-01", "The last night 2027-03-01 comes before the first night 2027-03-10: nothing was sent"},
      {"2027-03-06", "2027-03-05", "The last night 2027-03-05 comes before the first night 2027-03-06: nothing was sent"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " to " + c.last);
    hotel.host.sim->ClearReceived();
    const ProgramRun run = Host({"avail", c.first, c.last});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.err, HasSubstr(std::string("quendale-host: CorvennaAvailUpdate failed: ") + c.message + "\n"));
    EXPECT_TRUE(hotel.host.sim->Received().empty());
    EXPECT_EQ(ReadFileText(copy), copyBefore);
    EXPECT_EQ(hotel.host.Count("SELECT max(ID) FROM OccInventory"), inventoryBefore) << "the inventory was rebuilt";
    EXPECT_TRUE(hotel.DayLogs() == logsBefore) << "a log block was written";
  }

  EXPECT_EQ(hotel.Avail("2027-03-05", "2027-03-05"),
            (Strings{"SGL 2027-03-05..2027-03-05 2", "DBL 2027-03-05..2027-03-05 1", "STE 2027-03-05..2027-03-05 2"}))
      << "one night";
}

}  // namespace
}  // namespace corvenna::test
