// Reading the retrieval reply into reservations as the channel wrote them:
// four finders over the children of one HotelReservation and four walkers
// over any depth, each walker handling an element's descendants before the
// element itself. Nothing here depends on a setting or the locale.
#include <climits>
#include <new>
#include <utility>
#include <vector>

#include "exchange/BookingImport.h"
#include "exchange/WrittenReservation.h"
#include "platform/Errors.h"
#include "platform/Text.h"
#include "platform/XmlCharacters.h"
#include "platform/XmlDocument.h"
#include "platform/XsDate.h"

namespace corvenna {

TDateTime XSDateToDateTime(const std::string& text) { return ParseXsDate(text); }

EUnreadableValue::EUnreadableValue(const std::string& name, const std::string& text)
    : Exception(name + " " + QuotedExcerpt(text)) {}

namespace {

inline constexpr size_t MaxNotesUnits = 255;

using TNodeList = std::vector<XmlNode>;

bool IsElement(const XmlNode& node) { return node.NodeType() == XmlNode::Element; }

// The value converted, or EUnreadableValue naming it.
template <typename Convert>
auto ReadValue(const std::string& name, const std::string& text, const Convert& convert) {
  try {
    return convert(text);
  } catch (const EConvertError&) {
    throw EUnreadableValue(name, text);
  }
}

TDateTime ReadDate(const char* name, const std::string& value) {
  return ReadValue(std::string("TimeSpan ") + name, Trim(value), XSDateToDateTime);
}

int32_t ReadInteger(const std::string& name, const std::string& value) {
  return ReadValue(name, Trim(value), [](const std::string& text) { return StrToInt(text); });
}

// A count below zero stands for no number of people or rooms.
int32_t ReadCount(const std::string& name, const std::string& value) {
  const int32_t count = ReadInteger(name, value);
  if (count < 0) throw EUnreadableValue(name, Trim(value));
  return count;
}

std::string TextOf(const XmlNode& element) { return ValidUtf8(Trim(element.Text())); }

template <typename OnElement>
void WalkElements(const TNodeList& nodes, const OnElement& onElement) {
  for (const XmlNode& node : nodes) {
    if (!IsElement(node)) continue;
    WalkElements(node.ChildNodes(), onElement);
    onElement(node);
  }
}

// ---- the walkers -------------------------------------------------------------------

void ParseRequestorID(const TNodeList& nodes) {
  WalkElements(nodes, [](const XmlNode& element) {
    if (element.NodeName() != "RequestorID") return;
    for (const auto& [name, value] : element.Attributes())
      if (name == "ID") ParsedStay.TravelAgent = TrimBlanks(value);
  });
}

void ReadGuestElement(const XmlNode& element) {
  TGuestNameRec& g = ParsedGuest;
  const std::string name = element.NodeName();
  const std::pair<const char*, std::string*> lastWins[] = {
      {"Email", &g.Email},         {"CityName", &g.City},      {"StateProv", &g.State},
      {"PostalCode", &g.PostCode}, {"CountryName", &g.Country}};
  for (const auto& [elementName, field] : lastWins) {
    if (name == elementName) *field = TextOf(element);
  }
  if (name == "GivenName" && g.GivenName.empty()) g.GivenName = TextOf(element);
  if (name == "Surname" && g.FamilyName.empty()) g.FamilyName = TextOf(element);
  if (name == "AddressLine") (g.Address1.empty() ? g.Address1 : g.Address2) = TextOf(element);
  if (name == "Telephone") {
    for (const auto& [attribute, value] : element.Attributes())
      if (attribute == "PhoneNumber") g.PhoneNumber = ValidUtf8(Trim(value));
  }
}

void ParseGuestProfile(const TNodeList& nodes) { WalkElements(nodes, ReadGuestElement); }

void ParseHotelReservationID(const TNodeList& nodes) {
  WalkElements(nodes, [](const XmlNode& element) {
    if (element.NodeName() != "HotelReservationID") return;
    for (const auto& [name, value] : element.Attributes()) {
      if (name == "ResID_Type") ParsedStay.ResID_Type = TrimBlanks(value);
      if (name == "ResID_Value") ParsedStay.ResID_Value = TrimBlanks(value);
    }
  });
}

// The dates of one node list of a room stay, by which its Total is divided;
// none stands for the walk's "now".
struct TStayDates {
  std::optional<TDateTime> start;
  std::optional<TDateTime> end;
};

void ReadTimeSpan(const XmlNode& element, TStayDates& dates, TWrittenStay& stay) {
  for (const auto& [name, value] : element.Attributes()) {
    if (name == "Start") dates.start = stay.arrival = ReadDate("Start", value);
    if (name == "End") dates.end = stay.departure = ReadDate("End", value);
  }
}

void ReadRoomRate(const XmlNode& element, TWrittenStay& stay) {
  for (const auto& [name, value] : element.Attributes()) {
    if (name == "RoomTypeCode") stay.roomTypeCode = ValidUtf8(Trim(value));
    if (name == "RatePlanCode") stay.ratePlanCode = ValidUtf8(Trim(value));
    if (name == "NumberOfUnits") stay.units = ReadInteger("NumberOfUnits", value);
  }
}

void ReadGuestCount(const XmlNode& element, TWrittenStay& stay) {
  std::string code;
  std::string countText;
  int32_t count = 0;
  for (const auto& [name, value] : element.Attributes()) {
    if (name == "AgeQualifyingCode") code = Trim(value);
    if (name != "Count") continue;
    countText = value;
    count = ReadCount("GuestCount Count", value);
  }
  if (code == "10") stay.adults = count;
  if (code == "8") stay.children = count;
  if (code != "7") return;
  const int64_t children = int64_t{stay.children} + count;
  if (children > INT32_MAX)
    throw EUnreadableValue("children's GuestCount Count", IntToStr(stay.children) + " + " + Trim(countText));
  stay.children = static_cast<int32_t>(children);
}

// Both amounts are kept as written: which of them is the rate, and how it is
// read, are the hotel's settings of the day it is stored.
void ReadTotal(const XmlNode& element, const TStayDates& dates, TWrittenStay& stay) {
  for (const auto& [name, value] : element.Attributes()) {
    if (name == "CurrencyCode") stay.currencyCode = ValidUtf8(Trim(value));
    if (name == "AmountAfterTax") stay.afterTax = TWrittenAmount{Trim(value), dates.start, dates.end};
    if (name == "AmountBeforeTax") stay.beforeTax = TWrittenAmount{Trim(value), dates.start, dates.end};
  }
}

void ReadRoomStayElement(const XmlNode& element, TStayDates& dates, TWrittenStay& stay) {
  const std::string name = element.NodeName();
  if (name == "Text") stay.notes = Utf16Left(ReplaceAll(TextOf(element), "\r\n", " "), MaxNotesUnits);
  if (name == "TimeSpan") ReadTimeSpan(element, dates, stay);
  if (name == "RoomRate") ReadRoomRate(element, stay);
  if (name == "GuestCount") ReadGuestCount(element, stay);
  if (name == "Total") ReadTotal(element, dates, stay);
}

// Each node list has its own dates: a Total is divided only by a TimeSpan
// that stands before it in the same list.
void ParseRoomStay(const TNodeList& nodes, TWrittenStay& stay) {
  TStayDates dates;
  for (const XmlNode& node : nodes) {
    if (!IsElement(node)) continue;
    ParseRoomStay(node.ChildNodes(), stay);
    ReadRoomStayElement(node, dates, stay);
  }
}

// ---- the finders, over the children of one HotelReservation ------------------------

// Ids lose only their blanks: any other character is part of the id that a
// report must name.
void ReadUniqueID(const XmlNode& element, bool& idMet) {
  for (const auto& [name, value] : element.Attributes()) {
    if (name == "Type") ParsedStay.TravelTypeID = TrimBlanks(value);
    if (name != "ID") continue;
    (idMet ? ParsedStay.CorvennaID : ParsedStay.TravelBookingNo) = TrimBlanks(value);
    idMet = true;
  }
}

void ParsePOSAndUniqueID(const TNodeList& children) {
  bool idMet = false;
  for (const XmlNode& child : children) {
    if (!IsElement(child)) continue;
    const std::string name = child.NodeName();
    if (name == "POS") {
      for (const XmlNode& source : child.ChildNodes()) ParseRequestorID(source.ChildNodes());
    }
    if (name == "UniqueID") ReadUniqueID(child, idMet);
  }
}

// Runs `walker` on the child nodes of every child of each element named `name`.
void ForGrandchildren(const TNodeList& children, const char* name, void (*walker)(const TNodeList&)) {
  for (const XmlNode& child : children) {
    if (!IsElement(child) || child.NodeName() != name) continue;
    for (const XmlNode& grandchild : child.ChildNodes()) walker(grandchild.ChildNodes());
  }
}

void ParseResGuests(const TNodeList& children) { ForGrandchildren(children, "ResGuests", ParseGuestProfile); }

void ParseResGlobalInfo(const TNodeList& children) {
  ForGrandchildren(children, "ResGlobalInfo", ParseHotelReservationID);
}

void ParseRoomStays(const TNodeList& children, std::vector<TWrittenStay>& stays) {
  for (const XmlNode& child : children) {
    if (!IsElement(child) || child.NodeName() != "RoomStays") continue;
    for (const XmlNode& stay : child.ChildNodes()) {
      if (!IsElement(stay)) continue;
      ParseRoomStay(stay.ChildNodes(), stays.emplace_back());
    }
  }
}

std::string OwnArrivalTime(const TNodeList& children) {
  for (const XmlNode& child : children) {
    if (!IsElement(child) || child.NodeName() != "ResGuests") continue;
    for (const XmlNode& guest : child.ChildNodes())
      if (IsElement(guest) && guest.NodeName() == "ResGuest") return Trim(guest.Attribute("ArrivalTime"));
  }
  return std::string();
}

// ---- one reservation -----------------------------------------------------------------

void ReadReservationValues(const XmlNode& element, TWrittenReservation& reservation) {
  const TNodeList children = element.ChildNodes();
  reservation.resStatus = Trim(element.Attribute("ResStatus"));
  ParsePOSAndUniqueID(children);
  ParseResGuests(children);
  ParseResGlobalInfo(children);
  reservation.arrivalTime = OwnArrivalTime(children);
  ParseRoomStays(children, reservation.stays);
}

// Whatever reading one reservation raises refuses that reservation alone:
// what was read of it (its ids) still names it.
TWrittenReservation ReadReservation(const XmlNode& element, int32_t place) {
  StartReservation();
  TWrittenReservation reservation;
  reservation.place = place;
  try {
    ReadReservationValues(element, reservation);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const EUnreadableValue& unreadable) {
    reservation.unreadable = std::string("its ").append(unreadable.what()).append(" cannot be read");
  } catch (const std::exception& error) {
    reservation.unreadable = std::string("its values cannot be read: ").append(BareExcerpt(error.what()));
  }
  reservation.guest = ParsedGuest;
  reservation.values = ParsedStay;
  return reservation;
}

}  // namespace

std::vector<TWrittenReservation> ReadReservations(const XmlDocument& doc) {
  std::vector<TWrittenReservation> reservations;
  int32_t place = 0;
  for (const XmlNode& element : doc.GetElementsByTagName("HotelReservation"))
    reservations.push_back(ReadReservation(element, ++place));
  return reservations;
}

}  // namespace corvenna
