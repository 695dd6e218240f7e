/*
 * Builds and sends the availability notification: one AvailStatusMessage for each inventory row of
 * a slot that has counted rooms, and one range-wide closing message for each slot that is closed.
 * AvailabilityUpdate refuses a backward range, then reads AutoStop, the slot codes, the stop-sale
 * thresholds and the cap. It builds the occupancy inventory and lets SlotMessages choose each
 * slot's treatment, all before the exchange run opens. Inside the guarded run, the inventory table
 * is walked in the order it returns rows, and closed slots are slotted in by slot number through a
 * shared cursor. A reply that refuses the request becomes a run failure, but the log block is
 * still written.
 */
#include <array>

#include "data/OtaDataModule.h"
#include "data/OtaGfgIni.h"
#include "data/OtaOpenTables.h"
#include "exchange/AvailabilityRules.h"
#include "exchange/CorvennaMessages.h"
#include "exchange/ExchangeFrame.h"
#include "exchange/SlotCodes.h"
#include "platform/Errors.h"
#include "platform/Text.h"

namespace corvenna {

// Caps first, then applies the stop-sale threshold. With cap 10 and threshold 2: available 12
// gives 10, available 5 gives 5, and available 2 or -1 gives 0.
int32_t BookingLimit(int32_t available, int32_t cap, int32_t threshold) {
  const int32_t capped = available > cap ? cap : available;
  return capped <= threshold ? 0 : capped;
}

// A negative limit, or a positive one without AutoStop, gives the empty text, so
// AppendStatusMessage writes no RestrictionStatus element.
std::string RestrictionStatus(int32_t limit, bool autoStop) {
  if (limit == 0) return "Close";
  if (limit > 0 && autoStop) return "Open";
  return std::string();
}

std::array<TSlotMessages, LastSlot + 1> SlotMessages(const TSlotCodes& codes, const TRoomCounts& roomCounts) {
  const auto hasRooms = [&](int slot) { return roomCounts[static_cast<size_t>(slot)] > 0; };
  // Also checks the slot itself, but it is only asked about a slot without rooms, so only another
  // slot that has rooms and the same Type code can match.
  const auto codeSoldElsewhere = [&](int slot) {
    for (int other = FirstSlot; other <= LastSlot; ++other)
      if (hasRooms(other) && codes.Type[other] == codes.Type[slot]) return true;
    return false;
  };
  // Value-initialised to None, so entries below FirstSlot never ask for a message.
  std::array<TSlotMessages, LastSlot + 1> messages{};
  for (int slot = FirstSlot; slot <= LastSlot; ++slot) {
    // For example, slots 3 and 5 both carry the code "DBL" and only slot 3 has rooms: slot 3 gets
    // Inventory and slot 5 gets None. If neither has rooms, both are Closed and the code is closed
    // twice.
    if (codes.Type[slot].empty())
      messages[slot] = TSlotMessages::None;
    else if (hasRooms(slot))
      messages[slot] = TSlotMessages::Inventory;
    else
      messages[slot] = codeSoldElsewhere(slot) ? TSlotMessages::None : TSlotMessages::Closed;
  }
  return messages;
}

namespace {

// The settings of the update itself, read before the frame opens the run.
struct TAvailSettings {
  bool autoStop = false;
  TSlotCodes codes;
  // A per-slot threshold: a capped availability at or below it is sent as 0.
  std::array<int32_t, LastSlot + 1> stopSale{};
  // When the allocation setting is 0, this holds the record count of qryRoomType.
  int32_t cap = 0;
  std::array<TSlotMessages, LastSlot + 1> slotMessages{};
  // The span of the inventory build; closing messages cover it whole.
  TDateTime firstNight = 0;
  TDateTime lastNight = 0;
};

// The fields of an inventory row, looked up once for the whole walk.
struct TInventoryFields {
  // The references stay bound while the cursor moves, so each As... read gives the value in the
  // current row.
  explicit TInventoryFields(TDataSet& inventory)
      : type(inventory.FieldByName("Type")),
        available(inventory.FieldByName("Available")),
        fromDate(inventory.FieldByName("OccFromDate")),
        toDate(inventory.FieldByName("OccToDate")) {}
  TField& type;
  TField& available;
  TField& fromDate;
  TField& toDate;
};

void AppendStatusMessage(XmlNode messages, const TAvailSettings& settings, int slot, int32_t limit, TDateTime from,
                         TDateTime to) {
  // Runs before any element of the message is appended.
  RequireXmlSlotCodes(settings.codes, slot);
  XmlNode message = messages.AppendElement("AvailStatusMessage");
  message.SetAttribute("BookingLimit", IntToStr(limit));
  message.AppendElement("StatusApplicationControl")
      .SetAttribute("End", FormatIsoDate(to))
      .SetAttribute("Start", FormatIsoDate(from))
      .SetAttribute("InvTypeCode", settings.codes.Type[slot])
      .SetAttribute("RatePlanCode", settings.codes.Code[slot]);
  const std::string status = RestrictionStatus(limit, settings.autoStop);
  // Only a non-empty status adds the RestrictionStatus child.
  if (!status.empty()) message.AppendElement("RestrictionStatus").SetAttribute("Status", status);
}

void AppendRowMessage(XmlNode messages, const TAvailSettings& settings, int slot, const TInventoryFields& row) {
  // Each row uses its own slot's threshold and the shared cap.
  const int32_t limit = BookingLimit(row.available.AsInteger(), settings.cap, settings.stopSale[slot]);
  AppendStatusMessage(messages, settings, slot, limit, row.fromDate.AsDateTime(), row.toDate.AsDateTime());
}

// Sends the closed slots after `sentThrough` up to `slot`, so that each stands
// in its place among the inventory's types.
void AppendClosedThrough(XmlNode messages, const TAvailSettings& settings, int& sentThrough, int slot) {
  // The cursor is passed by reference, so across calls each slot is visited once. From 0, a first
  // row of slot 3 visits slots 1 to 3. A later row of slot 3, or of a lower slot, visits none.
  for (; sentThrough < slot; ++sentThrough) {
    const int next = sentThrough + 1;
    if (settings.slotMessages[next] == TSlotMessages::Closed)
      AppendStatusMessage(messages, settings, next, 0, settings.firstNight, settings.lastNight);
  }
}

// One AvailStatusMessage per inventory row of a mapped room type, in the order
// the table returns them, and one for each closed room type.
void AppendAvailStatusMessages(XmlNode root, const std::string& hotelCode, const TAvailSettings& settings) {
  XmlNode messages = root.AppendElement("AvailStatusMessages");
  messages.SetAttribute("HotelCode", hotelCode);
  TDataSet& inventory = DM().tblOccInventory;
  inventory.First();
  const TInventoryFields row(inventory);
  // 0 means no slot has been visited yet.
  int closedThrough = 0;
  for (; !inventory.Eof(); inventory.Next()) {
    const int32_t slot = row.type.AsInteger();
    // Rows whose Type is not a slot neither send a message nor move the cursor.
    if (!IsSlot(slot)) continue;
    AppendClosedThrough(messages, settings, closedThrough, slot);
    // Rows of a Closed slot are skipped because its one range message already stands for them;
    // rows of a None slot are skipped too.
    if (settings.slotMessages[slot] == TSlotMessages::Inventory) AppendRowMessage(messages, settings, slot, row);
  }
  // Flushes the closed slots after the last row's slot, or every closed slot when the table has no
  // row.
  AppendClosedThrough(messages, settings, closedThrough, LastSlot);
}

void ExchangeAvailability(TExchangeRun& run, const TAvailSettings& settings) {
  XmlDocument doc;
  const TExchangeSettings& frame = run.Settings();
  XmlNode root = BuildRequestFrame(doc, "OTA_HotelAvailNotifRQ", frame, run.EchoToken());
  AppendAvailStatusMessages(root, frame.HotelCode, settings);
  // A refusing reply is noted without stopping, so the log block below still records the request
  // and the reply.
  if (!ExchangeMessage(run, doc, {"AvailNotifRQ.xml", "<--AvailNotifRQ-->", "AvailNotifRS.xml", "<--AvailNotifRS-->"}))
    run.NoteFailure(ResponseErrorText(doc));
  run.WriteLogBlock();
}

// Walked forward from the first night, such a range would read no booking at
// all and offer every room.
void RefuseBackwardRange(TDateTime firstNight, TDateTime lastNight) {
  // The comparison is by day, so a first night equal to the last night is a one-night range and
  // passes.
  if (CompareDateByDay(lastNight, firstNight) >= 0) return;
  throw Exception("The last night " + FormatIsoDate(lastNight) + " comes before the first night " +
                  FormatIsoDate(firstNight) + ": nothing was sent");
}

}  // namespace

int AvailabilityUpdate(bool Silent, TDateTime FromDate, TDateTime ToDate) {
  // Raises before SilentRun or LastRunFailure is touched, so the previous run's failure text
  // survives.
  RefuseBackwardRange(FromDate, ToDate);
  SilentRun = Silent;
  LastRunFailure.clear();
  TAvailSettings settings;
  settings.autoStop = ReadAutoStop();
  settings.codes = ReadSlotCodes();
  settings.stopSale = ReadStopSales();
  // Provides the per-slot room counts and the first and last nights used by the closing messages.
  const TInventoryBuild inventory = BuildOccInventory(FromDate, ToDate);
  settings.slotMessages = SlotMessages(settings.codes, inventory.roomCounts);
  settings.firstNight = inventory.firstNight;
  settings.lastNight = inventory.lastNight;
  settings.cap = ReadMaxAllocation();
  if (settings.cap == 0) settings.cap = DM().qryRoomType.RecordCount();

  // Reads the connection settings and opens the day log; a failure here reaches the caller instead
  // of becoming a return of 0.
  TExchangeRun run;
  const int result = run.Guarded([&] { ExchangeAvailability(run, settings); });
  // Must follow Guarded: it publishes the run's failures to LastRunFailure and closes the day log.
  run.End();
  return result;
}

}  // namespace corvenna
