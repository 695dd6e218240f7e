// The import of one retrieval reply, one way through: read every reservation
// as the channel wrote it, plan which version of each is judged (its last),
// judge it against the import record, convert and store what is to be
// stored, and write its report; nothing for what was passed over.
#include <new>
#include <optional>
#include <vector>

#include "data/OtaDataCheck.h"
#include "data/OtaDataModule.h"
#include "exchange/BookingImport.h"
#include "exchange/ExchangeFrame.h"
#include "exchange/ImportPlan.h"
#include "exchange/ImportRecord.h"
#include "exchange/ImportReport.h"
#include "exchange/ReofferJudgement.h"
#include "exchange/ReservationConversion.h"
#include "exchange/ReservationDigest.h"
#include "exchange/WrittenReservation.h"
#include "platform/Errors.h"
#include "platform/Text.h"
#include "platform/XmlCharacters.h"
#include "platform/XmlDocument.h"

namespace corvenna {
namespace {

std::string BookingNumberList() {
  std::string list;
  TTable& responses = DM().tblOtaResponse;
  for (responses.First(); !responses.Eof(); responses.Next())
    list += MsgBookingNo + " - " + responses.FieldByName("BookingNo").AsString() + "\n\r";
  return list;
}

std::string ResultText() {
  std::string text = IntToStr(NewReservationCount) + " - " + MsgNewReservRecorded;
  if (RejectedReservationCount > 0) text += " (" + IntToStr(RejectedReservationCount) + " - " + MsgError + ")";
  return text;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
  return text;
}

// The reservation's values read under today's settings, for the stays to be
// stored; none when one of them cannot be read or converted, which refuses
// the reservation alone.
std::optional<TParsedReservation> Convert(const TWrittenReservation& reservation, const TJudgement& judgement,
                                          const TConversionSettings& settings, TImportFailures& failures) {
  try {
    return ConvertReservation(reservation, judgement.StaysToStore(), settings);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const EUnreadableValue& unreadable) {
    failures.refusedReservations.push_back(
        ImportRefusalText(reservation, std::string("its ").append(unreadable.what()).append(" cannot be read")));
  } catch (const std::exception& error) {
    failures.refusedReservations.push_back(ImportRefusalText(
        reservation, std::string("its values cannot be read: ").append(BareExcerpt(error.what()))));
  }
  return std::nullopt;
}

void Store(const TWrittenReservation& reservation, const TReservationDigests& digests, const TJudgement& judgement,
           const TConversionSettings& settings, TImportFailures& failures) {
  const std::optional<TParsedReservation> converted = Convert(reservation, judgement, settings, failures);
  if (!converted) return;
  // A first offer without any room stay stores nothing and is told nothing.
  SaveReservation(*converted, judgement, digests, [&](const TSaveOutcome& outcome) {
    ReportReservation(reservation, outcome.valid, outcome.guestId);
  });
}

// Nothing of a changed reservation is stored; it is refused.
void RefuseChanged(const TWrittenReservation& reservation) {
  TakeFillIns(reservation.values);
  RejectedReservationCount += static_cast<int32_t>(reservation.stays.size());
  ReportReservation(reservation, ValidNoRoom, std::string());
}

// A cancellation is confirmed only while the hotel holds no live booking of it.
void AnswerCancellation(const TWrittenReservation& reservation, const TJudgement& judgement,
                        TImportFailures& failures) {
  TakeFillIns(reservation.values);
  if (judgement.liveBookings.empty())
    ReportReservation(reservation, ValidStored, std::string());
  else
    failures.heldCancellations.push_back(HeldCancellationText(reservation, judgement.liveBookings));
}

void ImportReservation(const TWrittenReservation& reservation, const TConversionSettings& settings,
                       TImportFailures& failures) {
  if (!reservation.unreadable.empty()) {
    failures.refusedReservations.push_back(ImportRefusalText(reservation, reservation.unreadable));
    return;
  }
  const TReservationDigests digests = DigestReservation(reservation);
  const TGuestDataRec& v = reservation.values;
  const TRecord record = RecordOfReservation(TStayKey{v.CorvennaID, v.TravelAgent, v.TravelBookingNo, 0},
                                             digests.reservation);
  const TJudgement judgement = JudgeReservation(reservation, digests, record);
  switch (judgement.kind) {
    case TJudgement::TKind::Store:
      Store(reservation, digests, judgement, settings, failures);
      break;
    case TJudgement::TKind::Changed:
      RefuseChanged(reservation);
      break;
    case TJudgement::TKind::Cancellation:
      AnswerCancellation(reservation, judgement, failures);
      break;
  }
}

void ImportReply(const XmlDocument& doc, TImportFailures& failures) {
  const std::vector<TWrittenReservation> reservations = ReadReservations(doc);
  if (reservations.empty()) {
    ShowExchangeMessage(TaskIcon::Information, MsgInformation, MsgNoreservation, MsgNoNewReservation);
    return;
  }
  const TConversionSettings settings = ReadConversionSettings();
  for (const TWrittenReservation* reservation : PlanImport(reservations))
    ImportReservation(*reservation, settings, failures);
  ShowExchangeMessage(TaskIcon::Information, MsgInformation, MsgNewReservation, ResultText(), BookingNumberList());
  std::vector<std::string> notes = failures.refusedReservations;
  notes.insert(notes.end(), failures.heldCancellations.begin(), failures.heldCancellations.end());
  if (!notes.empty()) ShowExchangeMessage(TaskIcon::Error, MsgError, MsgError, JoinLines(notes));
}

}  // namespace

TImportFailures ParseReservations(XmlDocument& Doc) {
  EnsureImportRecord();
  EnsureRoomSearchIndex();
  DM().tblOtaResponse.EmptyTable();
  StartImport();
  ForgetReplyPositions();
  // The import writes no room: the rooms are counted once, not for every booking.
  const TRoomCountHold roomCounts;
  TImportFailures failures;
  try {
    ImportReply(Doc, failures);
  } catch (const std::exception& error) {
    ShowExchangeMessage(TaskIcon::Error, MsgError, MsgError, error.what());
    failures.stopError = error.what();
  }
  return failures;
}

}  // namespace corvenna
