#pragma once
// A reservation of the retrieval reply as the channel wrote it: what no
// setting, locale or time zone of the hotel changes is read (texts trimmed,
// dates by day, whole numbers), the amounts and the arrival time stay texts.
// The import judges a reservation by this record, so that a reservation the
// hotel holds is recognised whatever the hotel changed since.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "exchange/BookingImport.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"

namespace corvenna {

class XmlDocument;

// One amount attribute of a room stay's Total, and the dates its node list
// held when it was met, by which it is divided into a rate per night (none:
// the walk's "now").
struct TWrittenAmount {
  std::string text;  // trimmed
  std::optional<TDateTime> start;
  std::optional<TDateTime> end;
};

struct TWrittenStay {
  std::optional<TDateTime> arrival;  // by day; none when no TimeSpan gave a Start
  std::optional<TDateTime> departure;
  std::string roomTypeCode;
  std::string ratePlanCode;
  int32_t units = 1;
  int32_t adults = 1;
  int32_t children = 0;
  std::optional<TWrittenAmount> afterTax;  // none when no Total had the attribute
  std::optional<TWrittenAmount> beforeTax;
  std::string currencyCode;
  std::string notes;
};

struct TWrittenReservation {
  int32_t place = 0;  // 1, 2, ... in the reply
  std::string resStatus;
  TGuestNameRec guest;
  // Its own values as its own elements gave them (before the fill-ins): the
  // ids, the travel agent and the hotel reservation id; the rest of the
  // record as the clear routine leaves it.
  TGuestDataRec values;
  std::string arrivalTime;  // of its own first ResGuest, trimmed
  std::vector<TWrittenStay> stays;
  // Why a value of it cannot be read; empty when every value can.
  std::string unreadable;

  bool IsCancellation() const { return resStatus == "Cancel" || resStatus == "Cancelled"; }
  // The booking number the run's messages name it by; empty for none.
  const std::string& BookingNumber() const { return values.CorvennaID.empty() ? values.TravelBookingNo : values.CorvennaID; }
};

// A value of the reply that the import cannot read. It refuses the reservation
// that holds it, and that reservation alone.
class EUnreadableValue : public Exception {
 public:
  EUnreadableValue(const std::string& name, const std::string& text);
};

// Every HotelReservation of the reply, in document order. One whose values
// cannot be read comes with the reason and with what was read of it.
std::vector<TWrittenReservation> ReadReservations(const XmlDocument& doc);

}  // namespace corvenna
