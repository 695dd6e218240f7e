/*
 * Tests AvailabilityUpdate(silent, from, to), which turns the free rooms of each mapped room type
 * into one OTA_HotelAvailNotifRQ and posts it to the fixture's simulated channel. It keeps masked
 * copies of the request and the reply and appends a block to the day log. Each test builds its
 * hotel through the ExchangeFixture and maps room types with WriteType, WriteCode and
 * WriteStopSale. It sets AutoStop, MaxAllocation and the credentials, runs the update, and checks
 * the copies, the bodies the simulator received, the day log, the registry and the shown messages.
 * A run that reaches the channel returns 1 even on a faulty reply; failures after the log is
 * opened return 0 and leave the log empty; a missing log folder throws before anything is sent.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>

#include "data/OtaGfgIni.h"
#include "exchange/AvailabilityRules.h"
#include "exchange/CorvennaMessages.h"
#include "platform/Errors.h"
#include "platform/HttpRequest.h"
#include "support/ExchangeFixture.h"
#include "support/OtaSchema.h"
#include "support/XmlOutline.h"

namespace corvenna {
namespace {
namespace fs = std::filesystem;

// 10 to 14 December 2026 (as literals: no date routine runs before main).
constexpr TDateTime kFrom = 46366;
// Both ends count: the expected request's last messages end on this day, and a closed type gets
// one message from kFrom's day to kTo's day.
constexpr TDateTime kTo = 46370;

// The run's EchoToken (a GUID) in place of its value, so that outlines compare.
std::string WithoutEchoToken(const std::string& outline) {
  // Only an uppercase, braced 8-4-4-4-12 GUID is replaced; a token of any other shape stays as it
  // is, and the outline comparison then fails.
  static const std::regex token("EchoToken=\"\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}\"");
  return std::regex_replace(outline, token, "EchoToken=\"{GUID}\"");
}

// Each test gets a fresh fixture; the helpers here only prepare data and never run an update.
class AvailUpdate : public ::testing::Test {
 protected:
  // Types 1 (2 rooms), 2 (3 rooms) and 3 (1 room) in use: a cap of 3 when
  // MaxAllocation is 0. Type 1 has 0 free on the 11th and 1 on the 12th,
  // type 2 has 1 free on the 12th.
  void SeedOccupancy() {
    fx.SeedSmallHotel();
    // Trace of the expected request for type 1 (2 rooms, cap 3, threshold 0): the 10th gives
    // min(2, 3) = 2 and the 11th, with 0 free, gives 0 and Close. The 12th gives 1, and the 13th
    // and 14th both give 2, so they merge into one message.
    fx.hotel->AddOccupancy({EncodeDate(2026, 12, 11), 2, 4, {{1, 2}}, {{1, 0}, {2, 3}, {3, 1}}});
    // Type 2 has stop-sale threshold 1 from MapTypes. Its 3 free rooms on the 10th and 11th merge
    // into one message of 3. Its 1 free room on the 12th is at the threshold, so it becomes 0 with
    // Close.
    fx.hotel->AddOccupancy({EncodeDate(2026, 12, 12), 3, 3, {{1, 1}, {2, 2}}, {{1, 1}, {2, 1}, {3, 1}}});
  }
  // Codes are trimmed, so "  RT2\t" is sent as RT2. Type 3's code is blank after trimming, so type
  // 3 gets no message although it has a rate plan code. Type 2 has no rate plan code, so its
  // messages carry RatePlanCode="".
  void MapTypes() {
    WriteType(1, "RT1");
    WriteCode(1, "BAR");
    WriteType(2, "  RT2\t");
    WriteStopSale(2, 1);
    WriteType(3, "   ");
    WriteCode(3, "BAR");
  }

  // Holds the hotel database, the channel simulator, the captured messages, the registry and the
  // folders that a run writes to.
  test::ExchangeFixture fx;
};

// Outline of the expected request copy: the password is masked and the EchoToken is the
// placeholder from WithoutEchoToken. Type 1's messages come before type 2's, and neighbouring days
// with equal limit and status share one StatusApplicationControl.
const char* const kAvailRequest =
    "soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"\n"
    "  soap:Header\n"
    "    wsse:Security soap:mustUnderstand=\"1\" "
    "xmlns:wsse=\"http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd\" "
    "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"\n"
    "      wsse:UsernameToken\n"
    "        wsse:Username = \"frontdesk\"\n"
    "        wsse:Password Type=\"http://docs.oasis-open.org/wss/2004/01/"
    "oasis-200401-wss-username-token-profile-1.0#PasswordText\" = \"********\"\n"
    "  soap:Body\n"
    "    OTA_HotelAvailNotifRQ xmlns=\"http://www.opentravel.org/OTA/2003/05\" Version=\"1.0\" "
    "TimeStamp=\"2026-12-09T13:30:05Z\" EchoToken=\"{GUID}\"\n"
    "      POS\n"
    "        Source\n"
    "          RequestorID Type=\"22\" ID=\"REQ7\"\n"
    "      AvailStatusMessages HotelCode=\"HOTEL42\"\n"
    "        AvailStatusMessage BookingLimit=\"2\"\n"
    "          StatusApplicationControl End=\"2026-12-10\" Start=\"2026-12-10\" InvTypeCode=\"RT1\" "
    "RatePlanCode=\"BAR\"\n"
    "          RestrictionStatus Status=\"Open\"\n"
    "        AvailStatusMessage BookingLimit=\"0\"\n"
    "          StatusApplicationControl End=\"2026-12-11\" Start=\"2026-12-11\" InvTypeCode=\"RT1\" "
    "RatePlanCode=\"BAR\"\n"
    "          RestrictionStatus Status=\"Close\"\n"
    "        AvailStatusMessage BookingLimit=\"1\"\n"
    "          StatusApplicationControl End=\"2026-12-12\" Start=\"2026-12-12\" InvTypeCode=\"RT1\" "
    "RatePlanCode=\"BAR\"\n"
    "          RestrictionStatus Status=\"Open\"\n"
    "        AvailStatusMessage BookingLimit=\"2\"\n"
    "          StatusApplicationControl End=\"2026-12-14\" Start=\"2026-12-13\" InvTypeCode=\"RT1\" "
    "RatePlanCode=\"BAR\"\n"
    "          RestrictionStatus Status=\"Open\"\n"
    "        AvailStatusMessage BookingLimit=\"3\"\n"
    "          StatusApplicationControl End=\"2026-12-11\" Start=\"2026-12-10\" InvTypeCode=\"RT2\" "
    "RatePlanCode=\"\"\n"
    "          RestrictionStatus Status=\"Open\"\n"
    "        AvailStatusMessage BookingLimit=\"0\"\n"
    "          StatusApplicationControl End=\"2026-12-12\" Start=\"2026-12-12\" InvTypeCode=\"RT2\" "
    "RatePlanCode=\"\"\n"
    "          RestrictionStatus Status=\"Close\"\n"
    "        AvailStatusMessage BookingLimit=\"3\"\n"
    "          StatusApplicationControl End=\"2026-12-14\" Start=\"2026-12-13\" InvTypeCode=\"RT2\" "
    "RatePlanCode=\"\"\n"
    "          RestrictionStatus Status=\"Open\"\n";

// With AutoStop on, every positive limit carries Status="Open"; the request copy and the single
// received body come from the same run.
TEST_F(AvailUpdate, RequestDocumentWithCapThresholdsAndSkippedTypes) {
  SeedOccupancy();
  MapTypes();
  WriteAutoStop(true);
  fx.WriteCredentials();

  EXPECT_EQ(AvailabilityUpdate(false, kFrom, kTo), 1);

  // The TimeStamp in the expected text is the same in every run of this fixture, so only the
  // EchoToken has to be replaced.
  EXPECT_EQ(WithoutEchoToken(test::XmlOutline(fx.Copy("AvailNotifRQ.xml"))), kAvailRequest);
  ASSERT_EQ(fx.ReceivedBodies().size(), 1u);
  EXPECT_EQ(fx.sim->Received()[0].rootName, "OTA_HotelAvailNotifRQ");
}

// Needs the OTA schema files and is skipped without xmllint. Both AutoStop settings are posted, so
// messages with and without a Status value are validated. RACK gives type 2 a rate plan code as
// well.
TEST_F(AvailUpdate, RequestsValidateAgainstTheOtaSchema) {
  REQUIRE_OTA_FILES();
  if (!test::XmllintAvailable()) GTEST_SKIP() << "xmllint missing";
  SeedOccupancy();
  MapTypes();
  WriteCode(2, "RACK");
  fx.WriteCredentials();
  for (const bool autoStop : {true, false}) {
    WriteAutoStop(autoStop);
    ASSERT_EQ(AvailabilityUpdate(true, kFrom, kTo), 1);
  }
  // Each of the two runs posted one body, so both forms are validated.
  for (const std::string& body : fx.ReceivedBodies()) {
    const test::SchemaCheck check = test::ValidateOtaElement(body);
    EXPECT_TRUE(check.valid) << check.output;
  }
}

// The limit is min(available, cap), set to 0 when it is at or below the threshold. For example,
// available 9, cap 2, threshold 2 gives min 2, which is at the threshold, so 0. A limit of 0 is
// always Close; a positive limit is Open only with AutoStop and otherwise has no status. The
// negative row gives min(5, -1) = -1, which is above -3 and is sent as it is.
TEST(AvailUpdateRules, BookingLimitsAndRestrictions) {
  struct {
    int32_t available, cap, threshold;
    int32_t limit;
    const char* withAutoStop;
    const char* withoutAutoStop;
  } cases[] = {
      {0, 5, 0, 0, "Close", "Close"}, {4, 5, 0, 4, "Open", ""},  {9, 5, 0, 5, "Open", ""},
      {2, 5, 2, 0, "Close", "Close"}, {3, 5, 2, 3, "Open", ""},  {9, 2, 2, 0, "Close", "Close"},
      {5, -1, -3, -1, "", ""},  // negative settings: the limit is sent as it is, without a restriction
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.available << " " << c.cap << " " << c.threshold);
    EXPECT_EQ(BookingLimit(c.available, c.cap, c.threshold), c.limit);
    EXPECT_EQ(RestrictionStatus(c.limit, true), c.withAutoStop);
    EXPECT_EQ(RestrictionStatus(c.limit, false), c.withoutAutoStop);
  }
}

// Type 1 is the only mapped type and has 10 rooms. With MaxAllocation 0 the cap is the room-type
// query's row count, 3 here. With 5, the cap cuts the 10 free rooms to 5. With 12, the 10 free
// rooms stay below the cap.
TEST_F(AvailUpdate, CapIsMaxAllocationOrTheRoomTypeQueryRowCount) {
  fx.AddRooms(1, 10);
  fx.AddRooms(2, 1);
  fx.AddRooms(5, 4);
  fx.AddRooms(6, 3, "N");
  fx.AddRooms(17, 8);
  WriteType(1, "RT1");
  struct {
    int32_t maxAllocation;
    const char* limit;
  } cases[] = {{0, "3"}, {5, "5"}, {12, "10"}};
  // Each case rewrites MaxAllocation and runs again; the request copy is overwritten, so the
  // search sees only this run's limit.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.maxAllocation);
    WriteMaxAllocation(c.maxAllocation);
    ASSERT_EQ(AvailabilityUpdate(true, kFrom, kTo), 1);
    EXPECT_NE(fx.Copy("AvailNotifRQ.xml").find(std::string("BookingLimit=\"") + c.limit + "\""), std::string::npos);
  }
}

// A mapped type without a counted room is one message over the range: neither
// the cap, nor its threshold, nor AutoStop change it, and the rows its rooms
// without a number give add none.
TEST_F(AvailUpdate, AClosedTypeIsOneMessageOfLimitZeroWhateverTheSettings) {
  fx.SeedSmallHotel();  // type 4: one room, out of service
  fx.hotel->AddRoom("", 5);
  WriteType(1, "RT1");
  WriteType(4, "RT4");
  WriteType(5, "RT5");
  fx.WriteCredentials();
  // The expected lines of a closed type: one message from the 10th to the 14th with limit 0,
  // status Close and no rate plan code.
  const auto closed = [](const std::string& code) {
    return "        AvailStatusMessage BookingLimit=\"0\"\n"
           "          StatusApplicationControl End=\"2026-12-14\" Start=\"2026-12-10\" InvTypeCode=\"" +
           code + "\" RatePlanCode=\"\"\n          RestrictionStatus Status=\"Close\"\n";
  };
  struct {
    int32_t maxAllocation, stopSale;
    bool autoStop;
  } cases[] = {{0, 0, true}, {0, 0, false}, {-1, -3, true}, {5, 9, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.maxAllocation << " " << c.stopSale << " " << c.autoStop);
    WriteMaxAllocation(c.maxAllocation);
    // Both closed types get the same stop-sale value in each case.
    for (int slot : {4, 5}) WriteStopSale(slot, c.stopSale);
    WriteAutoStop(c.autoStop);
    ASSERT_EQ(AvailabilityUpdate(true, kFrom, kTo), 1);
    const std::string outline = test::XmlOutline(fx.Copy("AvailNotifRQ.xml"));
    const std::string closedTypes = closed("RT4") + closed("RT5");
    ASSERT_NE(outline.find(closedTypes), std::string::npos) << outline;
    // The closed types' messages must end the outline, after type 1's.
    EXPECT_EQ(outline.substr(outline.find(closedTypes)), closedTypes) << "after the rows of type 1, nothing else";
  }
}

TEST_F(AvailUpdate, NothingMappedStillPostsAnEmptyMessageList) {
  fx.SeedSmallHotel();
  fx.WriteCredentials();
  // A run with no mapped type still posts and returns 1.
  EXPECT_EQ(AvailabilityUpdate(true, kFrom, kTo), 1);
  const std::string outline = test::XmlOutline(fx.Copy("AvailNotifRQ.xml"));
  // The message list keeps its HotelCode attribute and has no child element.
  EXPECT_EQ(outline.substr(outline.find("      AvailStatusMessages")), "      AvailStatusMessages HotelCode=\"HOTEL42\"\n");
  EXPECT_EQ(fx.ReceivedBodies().size(), 1u);
}

// The day log lines one run adds: each marker followed by the content of its copy, as the fixture
// builds them.
std::vector<std::string> ExpectedBlock(const test::ExchangeFixture& fx) {
  return fx.ExpectedLogBlock({{"<--AvailNotifRQ-->", "AvailNotifRQ.xml"}, {"<--AvailNotifRS-->", "AvailNotifRS.xml"}});
}

TEST_F(AvailUpdate, CopiesAndLogBlockSilentOrNot) {
  fx.SeedSmallHotel();
  MapTypes();
  fx.WriteCredentials();
  // The log is removed before each pass, so each pass is compared with exactly one block;
  // SilentRun follows the argument of the last call.
  for (const bool silent : {false, true}) {
    SCOPED_TRACE(silent);
    fs::remove(fx.DayLogFile());
    ASSERT_EQ(AvailabilityUpdate(silent, kFrom, kTo), 1);
    EXPECT_EQ(SilentRun, silent);
    EXPECT_NE(fx.Copy("AvailNotifRQ.xml").find("OTA_HotelAvailNotifRQ"), std::string::npos);
    EXPECT_NE(fx.Copy("AvailNotifRS.xml").find("OTA_HotelAvailNotifRS"), std::string::npos);
    EXPECT_EQ(fx.DayLogLines(), ExpectedBlock(fx));
  }
  // This run keeps the previous log, so the file now holds two blocks.
  ASSERT_EQ(AvailabilityUpdate(true, kFrom, kTo), 1);
  EXPECT_EQ(fx.DayLogLines().size(), 2 * ExpectedBlock(fx).size()) << "a second run appends its block";
  // Successful runs, silent or not, show no message.
  EXPECT_TRUE(fx.messages.tasks.empty());
}

TEST_F(AvailUpdate, PasswordMaskedOnDiskAndInTheLogButRealOnTheWire) {
  fx.SeedSmallHotel();
  MapTypes();
  // The password holds XML special characters, so the wire check shows it arrives whole after
  // escaping.
  fx.WriteCredentials("frontdesk", "s3cret&<pw>");
  ASSERT_EQ(AvailabilityUpdate(false, kFrom, kTo), 1);

  const std::string wire = test::XmlOutline(fx.ReceivedBodies().at(0));
  EXPECT_NE(wire.find("= \"s3cret&<pw>\""), std::string::npos) << wire;
  std::string masked = wire;
  // 11 is the length of "s3cret&<pw>"; the copy must equal the wire outline with only this value
  // replaced by eight asterisks.
  masked.replace(masked.find("s3cret&<pw>"), 11, "********");
  EXPECT_EQ(test::XmlOutline(fx.Copy("AvailNotifRQ.xml")), masked);
  // Neither the request copy nor the day log holds any part of the real password.
  for (const std::string& text : {fx.Copy("AvailNotifRQ.xml"), fx.DayLog()}) {
    EXPECT_EQ(text.find("s3cret"), std::string::npos);
    EXPECT_NE(text.find("********"), std::string::npos);
  }
}

TEST_F(AvailUpdate, EveryRunCarriesItsOwnEchoToken) {
  fx.SeedSmallHotel();
  ASSERT_EQ(AvailabilityUpdate(true, kFrom, kTo), 1);
  ASSERT_EQ(AvailabilityUpdate(true, kFrom, kTo), 1);
  // 36 characters inside the braces: 32 hex digits and 4 hyphens.
  const std::regex token("EchoToken=\"(\\{[0-9A-F-]{36}\\})\"");
  std::smatch first, second;
  const std::vector<std::string> bodies = fx.ReceivedBodies();
  ASSERT_TRUE(std::regex_search(bodies.at(0), first, token));
  ASSERT_TRUE(std::regex_search(bodies.at(1), second, token));
  EXPECT_NE(first[1].str(), second[1].str());
  // The timestamp stays fixed across both runs while the token changes.
  EXPECT_NE(fx.sim->Received()[0].body.find("TimeStamp=\"2026-12-09T13:30:05Z\""), std::string::npos);
}

TEST_F(AvailUpdate, FaultyReplyIsReportedAndTheRunStillEnds) {
  fx.SeedSmallHotel();
  MapTypes();
  channelsim::Options options;
  // A fault and OTA errors in one reply, under an error status that the run does not look at.
  options.httpStatus = {channelsim::kAll, 500,
                        "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Body>"
                        "<SOAP-ENV:Fault><faultcode>SOAP-ENV:Client</faultcode>"
                        "<faultstring>Authentication failed</faultstring></SOAP-ENV:Fault>"
                        "<Errors><Error Type=\"3\" Code=\"402\">Cannot find room</Error></Errors>"
                        "</SOAP-ENV:Body></SOAP-ENV:Envelope>"};
  fx.sim->SetOptions(options);

  // The run returns 1 even though the status is 500 and the reply reports errors.
  EXPECT_EQ(AvailabilityUpdate(false, kFrom, kTo), 1);
  // One task per problem: the fault string is the first task's content and the OTA error is the
  // second task's instruction. The registry keeps the fault string as the last error.
  ASSERT_EQ(fx.messages.tasks.size(), 2u);
  EXPECT_EQ(fx.messages.tasks[0].content, "Authentication failed");
  EXPECT_EQ(fx.messages.tasks[1].instruction, "Error - Type 3 Code:402");
  EXPECT_TRUE(fx.RegistryBool("CorvennaHasError"));
  EXPECT_EQ(fx.RegistryText("CorvennaErrorMsg"), "Authentication failed");
  EXPECT_TRUE(fx.CopyExists("AvailNotifRS.xml"));
  // The faulty reply is still copied and logged as one ordinary block.
  EXPECT_EQ(fx.DayLogLines().size(), ExpectedBlock(fx).size());

  fx.messages.tasks.clear();
  // A silent run with the same faulty reply shows nothing.
  EXPECT_EQ(AvailabilityUpdate(true, kFrom, kTo), 1);
  EXPECT_TRUE(fx.messages.tasks.empty());
}

TEST_F(AvailUpdate, FailuresAfterTheLogIsOpenGiveZeroAndLogNothing) {
  fx.SeedSmallHotel();
  MapTypes();
  struct {
    const char* what;
    std::function<void()> arrange;
    // requestCopy tells whether the request copy exists, oldReplyCopyKept whether "<earlier/>"
    // survives, and posted whether the simulator received the request.
    bool requestCopy, oldReplyCopyKept, posted;
  } cases[] = {
      {"reply is no XML",
       [&] {
         channelsim::Options options;
         options.nonXml.kinds = channelsim::kAll;
         fx.sim->SetOptions(options);
       },
       true, false, true},
      {"endpoint unreachable", [&] { WriteCorvennaAvailReqUlr("http://127.0.0.1:1/relayport/services"); }, true, true,
       false},
      {"reply slower than the time-out",
       [&] {
         channelsim::Options options;
         options.delay = {channelsim::kAll, 3000};
         fx.sim->SetOptions(options);
         SetHttpTimeouts({1, 1});
       },
       true, true, true},
      {"message copy folder missing", [&] { fs::remove_all(fx.TempDir()); }, false, false, false},
  };
  // Saved once, so each case can restore the timeouts it changed.
  const HttpTimeouts timeouts = GetHttpTimeouts();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Recreates the copy folder in case an earlier case removed it, plants an old reply copy and
    // clears everything the checks look at.
    fs::create_directories(fx.TempDir());
    test::WriteFileText(fx.TempDir() / "AvailNotifRS.xml", "<earlier/>");
    fs::remove(fx.TempDir() / "AvailNotifRQ.xml");
    fs::remove(fx.DayLogFile());
    fx.sim->ClearReceived();
    WriteCorvennaErrorMsg("earlier");
    // The arrangement runs after the reset, so it is the only thing that differs between the
    // cases.
    c.arrange();

    EXPECT_EQ(AvailabilityUpdate(false, kFrom, kTo), 0);
    // The log file is opened before the failure, yet it gets no lines.
    EXPECT_TRUE(fx.DayLogExists());
    EXPECT_EQ(fx.DayLog(), "");
    EXPECT_EQ(fx.CopyExists("AvailNotifRQ.xml"), c.requestCopy);
    EXPECT_EQ(fx.Copy("AvailNotifRS.xml") == "<earlier/>", c.oldReplyCopyKept);
    if (!c.oldReplyCopyKept) {
      EXPECT_FALSE(fx.CopyExists("AvailNotifRS.xml"));
    }
    // These failures leave the stored error message as it was and show no message.
    EXPECT_EQ(fx.RegistryText("CorvennaErrorMsg"), "earlier");
    EXPECT_EQ(!fx.sim->Received().empty(), c.posted);
    EXPECT_TRUE(fx.messages.tasks.empty());

    // Undoes every arrangement, so the next case starts from the working setup.
    fx.sim->SetOptions({});
    SetHttpTimeouts(timeouts);
    WriteCorvennaAvailReqUlr(fx.sim->Url());
  }
}

TEST_F(AvailUpdate, MissingLogFolderReachesTheCallerBeforeAnythingIsSent) {
  fx.SeedSmallHotel();
  MapTypes();
  // Removes the day log's folder, so the log cannot be opened.
  fs::remove_all(fx.OtaDir());
  EXPECT_THROW(AvailabilityUpdate(true, kFrom, kTo), EOSError);
  EXPECT_TRUE(fx.sim->Received().empty());
  EXPECT_FALSE(fx.CopyExists("AvailNotifRQ.xml"));
  // The run does not create the folder again.
  EXPECT_FALSE(fs::exists(fx.OtaDir()));
  EXPECT_GT(fx.hotel->Count("OccInventory"), 0) << "the inventory is rebuilt before the log is opened";
}

}  // namespace
}  // namespace corvenna
