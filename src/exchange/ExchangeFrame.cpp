/*
 * Provides the frame that every exchange shares. A run reads the connection settings and opens the
 * day log, runs its body under a catch that turns any exception into a stop, joins its failures
 * with "; " and publishes them to LastRunFailure at End. Requests get a SOAP envelope with a
 * username token and an OTA root. SealRequest keeps the text to be sent and then masks the
 * password in the document that is copied and logged. PostRequest loads the reply into that same
 * document and masks payment-card values before anything saves or logs it. Log entries are capped
 * and written as CR LF lines under a time line.
 */
#include "exchange/ExchangeFrame.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "data/Constants.h"
#include "data/OtaDataModule.h"
#include "data/OtaGfgIni.h"
#include "exchange/CorvennaMessages.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/HttpRequest.h"
#include "platform/PrivateFile.h"
#include "platform/RegularFile.h"
#include "platform/RegistryCall.h"
#include "platform/Text.h"
#include "platform/XmlCharacters.h"

namespace corvenna {

bool SilentRun = false;

// Every value is trimmed. The registry check comes after the five reads, so a store failure met
// during them stops the run before it is built.
TExchangeSettings ReadExchangeSettings() {
  TExchangeSettings settings;
  settings.UserName = Trim(ReadUserName());
  settings.Password = Trim(ReadPassword());
  settings.HotelCode = Trim(ReadHotelCode());
  settings.RequestorID = Trim(ReadRequestorID());
  settings.Endpoint = Trim(ReadCorvennaAvailReqUlr());
  RequireReadableRegistry();
  return settings;
}

void RequireXmlSetting(const std::string& name, const std::string& value) {
  if (!IsXmlText(value))
    throw Exception(Format("The setting %s holds a character that XML cannot carry", name.c_str()));
}

// Endpoint is left out because it only goes to the HTTP post and is never written into XML.
void RequireXmlSettings(const TExchangeSettings& settings) {
  RequireXmlSetting("UserName", settings.UserName);
  RequireXmlSetting("Password", settings.Password);
  RequireXmlSetting("HotelCode", settings.HotelCode);
  RequireXmlSetting("RequestorID", settings.RequestorID);
}

// ---- the day log -------------------------------------------------------------

std::string DayLogName(TDateTime date, const TFormatSettings& settings) {
  // For day 5 of a month whose short name is "Mar.", this gives "OTA05Mar.log". The dots are
  // removed, and at() raises when the month has no name. The same day and month of another year
  // share the file, which is opened for appending.
  int year = 0, month = 0, day = 0;
  DecodeDate(date, year, month, day);
  const std::string monthName = ReplaceAll(settings.ShortMonthNames.at(static_cast<size_t>(month - 1)), ".", "");
  return Format("OTA%02d", day) + monthName + ".log";
}

std::string DayLogPath() { return GetMyDocumentsPath() + std::string(OtaLogSubPath) + DayLogName(Now()); }

void TDayLog::Closer::operator()(std::FILE* file) const { std::fclose(file); }

TDayLog::TDayLog(const std::string& path) : path_(path), file_(OpenPrivateFileForAppend(path)) {
  if (!file_)
    throw EOSError(
        Format("Cannot open the exchange log \"%s\": %s", path.c_str(), PrivateFileErrorText(path, errno).c_str()));
}

TDayLog::~TDayLog() = default;

void TDayLog::Write(const std::string& text) {
  if (!file_) throw EOSError(Format("The exchange log \"%s\" is closed", path_.c_str()));
  // Each write is flushed, so a block already written stays in the file even if the run fails
  // later.
  if (std::fwrite(text.data(), 1, text.size(), file_.get()) != text.size() || std::fflush(file_.get()) != 0)
    throw EOSError(Format("Cannot write the exchange log \"%s\": %s", path_.c_str(), std::strerror(errno)));
}

void TDayLog::Close() {
  if (!file_) return;
  // Releasing before closing stops the Closer from closing the file a second time. Afterwards a
  // second Close does nothing, and Write raises.
  if (std::fclose(file_.release()) != 0)
    throw EOSError(Format("Cannot close the exchange log \"%s\": %s", path_.c_str(), std::strerror(errno)));
}

// ---- log entries and the log block ---------------------------------------------

namespace {

// The bytes an entry takes in the log: every line break becomes CR LF, and
// the entry's last line gets one too.
size_t WrittenSize(std::string_view entry) {
  // For "a\nb" this gives 3 + 1 + 2 = 6, the size of "a\r\nb\r\n". It counts a closing break or an
  // existing CR in full, so it never falls below what AppendEntryLines writes.
  return entry.size() + static_cast<size_t>(std::count(entry.begin(), entry.end(), '\n')) + 2;
}

// The longest start of the text that leaves room for the cut line, then the cut line.
std::string CutLogEntry(std::string text) {
  const std::string_view cutLine(LogEntryCutLine);
  // Room for the cut line and its CR LF, and for the CR LF after the kept text. With a 100-byte
  // cap and a 10-byte cut line, the budget is 100 - 12 - 2 = 86.
  const size_t budget = MaxLogEntryBytes - (cutLine.size() + 2) - 2;
  size_t end = 0, used = 0;
  while (end < text.size() && used + (text[end] == '\n' ? 2 : 1) <= budget) used += text[end++] == '\n' ? 2 : 1;
  // The kept length is whatever Utf8Left returns for the first `end` bytes.
  text.resize(Utf8Left(text, end).size());
  text.append("\n").append(cutLine);
  return text;
}

}  // namespace

std::string LoggedXml(const XmlDocument& doc) {
  XmlExcerpt xml = doc.IndentedXmlExcerpt(MaxLogEntryBytes);
  // The text is kept whole only when the excerpt was not cut and its CR LF form fits the cap.
  if (!xml.cut && WrittenSize(xml.text) <= MaxLogEntryBytes) return std::move(xml.text);
  return CutLogEntry(std::move(xml.text));
}

void TLogLines::AddDocument(const std::string& marker, const XmlDocument& doc) {
  Add(marker);
  Add(std::string());
  Add(LoggedXml(doc));
}

std::string LogTimeLine() { return "<--" + FormatDateTime(FormatSettings().LongTimeFormat, Now()) + "-->"; }

namespace {

// An entry gives one line per line break it holds; a closing break adds none.
void AppendEntryLines(std::string& out, std::string_view entry) {
  // Only one closing break is dropped. An empty entry still yields one blank line, which is how
  // the Add(std::string()) entries become blank lines.
  if (!entry.empty() && entry.back() == '\n') entry.remove_suffix(1);
  while (true) {
    const size_t end = entry.find('\n');
    std::string_view line = entry.substr(0, end);
    // A CR before the break is stripped, so CR LF input is not written with a doubled CR.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.append(line).append("\r\n");
    if (end == std::string_view::npos) break;
    entry.remove_prefix(end + 1);
  }
}

}  // namespace

std::string LogBlockText(const std::string& timeLine, const std::vector<std::string>& entries) {
  // A request of a year's availability logs megabytes: grow the block once.
  size_t size = timeLine.size() + 2;
  // The reserve is only an estimate, about one extra byte for every eight, for the CRs; the string
  // still grows if the entries need more.
  for (const std::string& entry : entries) size += entry.size() + entry.size() / 8 + 2;
  std::string out;
  out.reserve(size);
  AppendEntryLines(out, timeLine);
  for (const std::string& entry : entries) AppendEntryLines(out, entry);
  return out;
}

// ---- the run -----------------------------------------------------------------------

namespace {

// A writer's message names only the value; the store's own failure says why.
std::string FailureText(const std::exception& error) {
  // The store's failure is added only to an ERegistryException whose text differs from it. For
  // example, "Cannot write X" with the store failure "access denied" gives "Cannot write X: access
  // denied".
  const std::string store = RegistryCallFailure();
  if (store.empty() || store == error.what() || dynamic_cast<const ERegistryException*>(&error) == nullptr)
    return error.what();
  return std::string(error.what()) + ": " + store;
}

}  // namespace

TExchangeRun::TExchangeRun() : settings_(ReadExchangeSettings()), log_(), dayLog_(DayLogPath()) {}

int TExchangeRun::Guarded(const std::function<void()>& body) {
  try {
    // A new echo token is made for each guarded body. The settings are checked inside the catch,
    // so a character that XML cannot carry ends the run with 0.
    echoToken_ = NewGuidString();
    RequireXmlSettings(settings_);
    body();
    return 1;
  } catch (const std::exception& error) {
    // Entries collected before the failure are dropped and never reach the day log.
    log_.Clear();
    NoteStop(FailureText(error));
    return 0;
  }
}

void TExchangeRun::NoteFailure(const std::string& why) {
  // "A" and then "B" give "A; B".
  if (!failure_.empty()) failure_ += "; ";
  failure_ += why;
}

void TExchangeRun::NoteStop(const std::string& why) {
  NoteFailure(why);
  stopped_ = true;
}

void TExchangeRun::WriteLogBlock() { dayLog_.Write(LogBlockText(LogTimeLine(), log_.Entries())); }

void TExchangeRun::End() {
  // Publishes the empty text when nothing failed. The day log's Close can still raise here.
  LastRunFailure = failure_;
  log_.Clear();
  dayLog_.Close();
}

// ---- the request frame and the transport ----------------------------------------------

std::string OtaTimeStamp() { return FormatUtcTimeStamp(NowUTC()); }

XmlNode BuildRequestFrame(XmlDocument& doc, const std::string& rootName, const TExchangeSettings& settings,
                          const std::string& echoToken, bool withPos) {
  doc.InsertDeclaration();
  XmlNode envelope = doc.AppendElement("soap:Envelope");
  envelope.SetAttribute("xmlns:soap", SoapEnvelopeNamespace);

  XmlNode security = envelope.AppendElement("soap:Header").AppendElement("wsse:Security");
  security.SetAttribute("soap:mustUnderstand", "1")
      .SetAttribute("xmlns:wsse", WsseNamespace)
      .SetAttribute("xmlns:soap", SoapEnvelopeNamespace);
  XmlNode token = security.AppendElement("wsse:UsernameToken");
  token.AppendElement("wsse:Username").SetText(settings.UserName);
  token.AppendElement("wsse:Password").SetAttribute("Type", PasswordTextType).SetText(settings.Password);

  XmlNode root = envelope.AppendElement("soap:Body").AppendElement(rootName);
  root.SetAttribute("xmlns", OtaNamespace)
      .SetAttribute("Version", "1.0")
      .SetAttribute("TimeStamp", OtaTimeStamp())
      .SetAttribute("EchoToken", echoToken);
  // Reports pass false, so they carry no POS.
  if (withPos) {
    root.AppendElement("POS").AppendElement("Source").AppendElement("RequestorID")
        .SetAttribute("Type", "22")
        .SetAttribute("ID", settings.RequestorID);
  }
  return root;
}

std::string SealRequest(XmlDocument& doc) {
  if (!doc.HoldsOnlyXmlText())
    throw EXmlError("The request holds a character that XML cannot carry: it is not sent");
  // The text to be sent is taken before masking, so it holds the real password while the document
  // keeps only MaskedPassword for its copy and the log.
  std::string wireText = doc.Xml();
  for (XmlNode password : doc.GetElementsByTagName("wsse:Password")) password.SetText(MaskedPassword);
  return wireText;
}

namespace {

// The OTA root under the body, as BuildRequestFrame made it.
std::string RequestName(const XmlDocument& request) {
  // Takes the first child element of the first soap:Body; the result is empty when there is no
  // body or the body has no child.
  for (const XmlNode& body : request.DocumentElement().ChildElements()) {
    if (body.NodeName() != "soap:Body") continue;
    const std::vector<XmlNode> roots = body.ChildElements();
    return roots.empty() ? std::string() : roots.front().NodeName();
  }
  return std::string();
}

// Each notification is answered by its own name with RS for RQ.
std::string ResponseNameOf(const std::string& requestName) {
  // OTA_ReadRQ is answered by OTA_ResRetrieveRS, and OTA_HotelAvailNotifRQ by
  // OTA_HotelAvailNotifRS; a name that does not end in RQ comes back unchanged.
  if (requestName == "OTA_ReadRQ") return "OTA_ResRetrieveRS";
  if (requestName.size() > 2 && requestName.compare(requestName.size() - 2, 2, "RQ") == 0)
    return requestName.substr(0, requestName.size() - 2) + "RS";
  return requestName;
}

}  // namespace

TPostedReply PostRequest(XmlDocument& doc, const std::string& endpoint, const std::string& wireText) {
  // Worked out before LoadXml replaces the request with the reply.
  TPostedReply expected{ResponseNameOf(RequestName(doc))};
  // Settings read as defaults for want of the store never go out.
  RequireReadableRegistry();
  HttpReply reply = HttpPostXmlReply(endpoint, wireText);
  expected.httpStatus = reply.status;
  // From here the document holds the reply, so any copy of the request must already have been
  // saved.
  doc.LoadXml(reply.body);
  // Masks the reply before any caller can save or log it.
  MaskPaymentCards(doc);
  return expected;
}

// ---- payment cards ------------------------------------------------------------------------

namespace {

// Card numbers have 12 to 19 digits; only of those are the last four kept.
constexpr size_t ShortestCardNumber = 12;
constexpr size_t CardNumberKeptTail = 4;

using TCardMask = std::string (*)(const std::string&);

// Replaces the whole value: " 123 " becomes "***".
std::string MaskedWhole(const std::string& text) { return std::string(Trim(text).size(), '*'); }

// The number is the element's text, or that of its PlainText children where
// it has elements inside.
void MaskCardElement(XmlNode element, TCardMask mask) {
  const std::vector<XmlNode> children = element.ChildElements();
  for (XmlNode child : children)
    if (child.LocalName() == "PlainText") child.SetText(mask(child.Text()));
  // Where the element has children, only its PlainText children are masked; otherwise a non-empty
  // text is replaced whole.
  if (children.empty() && !element.Text().empty()) element.SetText(mask(element.Text()));
}

void MaskCardAttribute(XmlNode card, const char* name, TCardMask mask) {
  const std::string value = card.Attribute(name);
  // An absent or empty attribute is left as it is.
  if (!value.empty()) card.SetAttribute(name, mask(value));
}

}  // namespace

std::string MaskedCardNumber(const std::string& number) {
  const std::string trimmed = Trim(number);
  // Numbers are trimmed first. A 16-digit number keeps its last four digits behind twelve stars;
  // an 11-digit one becomes eleven stars.
  const size_t kept = trimmed.size() >= ShortestCardNumber ? CardNumberKeptTail : 0;
  return std::string(trimmed.size() - kept, '*') + trimmed.substr(trimmed.size() - kept);
}

void MaskPaymentCards(XmlDocument& doc) {
  // Matches by local name, so any prefix is found, and masks both the attribute forms and the
  // child-element forms.
  for (XmlNode card : doc.GetElementsByLocalName("PaymentCard")) {
    MaskCardAttribute(card, "CardNumber", MaskedCardNumber);
    MaskCardAttribute(card, "SeriesCode", MaskedWhole);
    for (XmlNode child : card.ChildElements()) {
      const std::string name = child.LocalName();
      if (name == "CardNumber") MaskCardElement(child, MaskedCardNumber);
      if (name == "SeriesCode") MaskCardElement(child, MaskedWhole);
    }
  }
}

// ---- message copies and the message dialog ------------------------------------------------

std::string MessageCopyPath(const std::string& name) { return GetMyDocumentsPath() + std::string(TempSubPath) + name; }

void RequireCopyPlace(const std::string& name) {
  const std::string path = MessageCopyPath(name);
  struct stat status {};
  // The copy may go ahead when nothing is at the path, or when it holds a regular file or a
  // symbolic link; any other kind of entry raises, naming its kind.
  if (::lstat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode) || S_ISLNK(status.st_mode)) return;
  throw EOSError(
      Format("Cannot write the message copy \"%s\": %s", path.c_str(), NotRegularFileText(status.st_mode).c_str()));
}

void DeleteMessageCopy(const std::string& name) {
  RequireCopyPlace(name);
  const std::string path = MessageCopyPath(name);
  std::error_code error;
  // A missing file is not an error here, so deleting a copy that was never made passes.
  std::filesystem::remove(path, error);
  if (error) throw EOSError(Format("Cannot delete the message copy \"%s\": %s", path.c_str(), error.message().c_str()));
}

void SaveMessageCopy(const XmlDocument& doc, const std::string& name) { doc.Save(MessageCopyPath(name)); }

bool ExchangeMessage(TExchangeRun& run, XmlDocument& doc, const TMessageNames& names) {
  // The request is sealed before it is copied or logged, so neither holds the password.
  const std::string wireText = SealRequest(doc);
  DeleteMessageCopy(names.requestCopy);
  SaveMessageCopy(doc, names.requestCopy);
  run.Log().AddDocument(names.requestMarker, doc);

  // The reply path is checked before the post, but the old reply copy is deleted only after a
  // reply has loaded.
  RequireCopyPlace(names.replyCopy);
  const TPostedReply expected = PostRequest(doc, run.Settings().Endpoint, wireText);
  DeleteMessageCopy(names.replyCopy);
  RequireAnswer(doc, expected);
  // The reply copy and its log entry are written only after RequireAnswer and this check return. A
  // refusing reply is still copied and logged, and false is returned to the caller.
  const bool accepted = CheckResponseErrors(doc);
  SaveMessageCopy(doc, names.replyCopy);
  run.Log().AddDocument(names.replyMarker, doc);
  return accepted;
}

void ShowExchangeMessage(TaskIcon icon, const std::string& title, const std::string& instruction,
                         const std::string& content, const std::string& expanded) {
  // A silent run shows nothing.
  if (SilentRun) return;
  TaskMessage message;
  message.title = title;
  message.icon = icon;
  message.instruction = instruction;
  message.content = content;
  message.expanded = expanded;
  message.button = MsgClose;
  ShowTaskMessage(message);
}

}  // namespace corvenna
