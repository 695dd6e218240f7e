// A host whose event loop runs timers calls an export while another export of
// the library is running: during the event processing that ends an exchange,
// or while the dialog is open. The later call does nothing and says so; the
// call that was running keeps its own result.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <optional>

#include "LibraryHarness.h"
#include "VirtualDisplay.h"

namespace corvenna::test {
namespace {

// The exact text of a refusal: each refused nested call must leave it as its last error and write
// it to standard error after its export's name.
constexpr const char* Refusal =
    "Another call of this library is still running in this process (the dialog is open, or an exchange is "
    "running): nothing was done";

struct Export {
  const char* name;
  // The retrieval's count; 0 for the others, which return nothing.
  std::function<int32_t(LoadedLibrary&)> call;
};

// ExpectRefused and the host checks tell the retrieval apart by address, so only this object
// counts as the retrieval, never a copy of it.
const Export Retrieval{"CorvennaBookingRetrival", [](LoadedLibrary& l) { return l.BookingRetrival(0); }};
const Export Availability{"CorvennaAvailUpdate", [](LoadedLibrary& l) {
                            l.AvailUpdate(47000, 47010);
                            return 0;
                          }};
const Export Dialog{"CorvennaShowDialog", [](LoadedLibrary& l) {
                      l.ShowDialog();
                      return 0;
                    }};

// ran stays false unless the timer callback got to make the call, so a timer that never fired
// fails ExpectRefused instead of passing on defaults.
struct Outcome {
  bool ran = false;
  int32_t result = 0;
  std::string message;
};

Outcome CallNow(LoadedLibrary& library, const Export& nested) {
  Outcome outcome{true, nested.call(library), library.LastError()};
  return outcome;
}

void ExpectRefused(const Export& nested, const Outcome& outcome) {
  SCOPED_TRACE(std::string("nested ") + nested.name);
  EXPECT_TRUE(outcome.ran) << "the host's timer never fired during the call";
  EXPECT_EQ(outcome.result, &nested == &Retrieval ? -1 : 0);
  EXPECT_EQ(outcome.message, Refusal);
}

// argc, name and argv are declared before application, so they are built first and outlive it, as
// QApplication needs of its arguments.
class NestedCallTest : public ::testing::Test {
 protected:
  NestedCallTest() : application(argc, argv) {}
  int argc = 1;
  char name[5] = "host";
  char* argv[2] = {name, nullptr};
  QApplication application;  // the host's, on the offscreen platform the tests run with
  LoadedLibrary library;
};

TEST_F(NestedCallTest, DuringAnExchangeTheHostsTimerCallIsRefusedAndTheExchangeKeepsItsResult) {
  const struct {
    const Export& outer;
    int32_t result;
  } outers[] = {{Retrieval, 2}, {Availability, 0}};
  for (const auto& outer : outers) {
    for (const Export* nested : {&Retrieval, &Availability, &Dialog}) {
      SCOPED_TRACE(std::string(outer.outer.name) + " with " + nested->name);
      // A new host and capture for each pair, so request counts, stored bookings and standard
      // error cover only that pair.
      LibraryHost host;
      StderrCapture err;
      Outcome outcome;
      // A zero-delay single shot fires only when an event loop runs, so the nested call happens
      // inside the outer one, during its event processing.
      QTimer::singleShot(0, &application, [&] { outcome = CallNow(library, *nested); });
      EXPECT_EQ(outer.outer.call(library), outer.result);
      EXPECT_STREQ(library.LastError(), "") << "the outer call went through";
      ExpectRefused(*nested, outcome);
      EXPECT_EQ(err.LinesStartingWith(std::string(nested->name) + ": " + Refusal).size(), 1u) << err.Text();
      EXPECT_EQ(host.BodiesOf("OTA_ReadRQ").size(), &outer.outer == &Retrieval ? 1u : 0u);
      EXPECT_EQ(host.BodiesOf("OTA_HotelAvailNotifRQ").size(), &outer.outer == &Availability ? 1u : 0u);
      EXPECT_EQ(host.StoredBookings(), outer.result);
      EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
    }
  }
  // After every pair, a retrieval on a new host still stores two, so no refusal left the library
  // marked as running.
  LibraryHost host;
  StderrCapture quiet;
  EXPECT_EQ(library.BookingRetrival(0), 2) << "a refused call leaves nothing held";
}

TEST(NestedCallDialogTest, WhileTheDialogIsOpenTheHostsTimerCallsAreRefused) {
  VirtualDisplay display;
  if (display.Name().empty()) GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh installs it)";
  // The display and the xcb platform are set before QApplication is built, since Qt picks its
  // platform then.
  setenv("DISPLAY", display.Name().c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  int argc = 1;
  char name[] = "host";
  char* argv[] = {name, nullptr};
  QApplication application(argc, argv);
  LoadedLibrary library;
  LibraryHost host;
  StderrCapture err;

  std::vector<std::pair<const Export*, Outcome>> nested;
  QTimer poll;
  // Every 50 ms the poll waits for the library's modal dialog, then stops, makes all three calls
  // from inside the dialog's event loop and rejects the dialog so ShowDialog returns.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || dialog->objectName() != "dlgCorvenna") return;
    poll.stop();
    for (const Export* call : {&Retrieval, &Availability, &Dialog}) nested.emplace_back(call, CallNow(library, *call));
    dialog->reject();
  });
  poll.start(50);
  // A one-minute guard closes any modal window still open, so a dialog that never matched cannot
  // hang the test; the size check below then fails.
  QTimer::singleShot(60'000, &application, [] {
    if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
  });
  library.ShowDialog();

  EXPECT_STREQ(library.LastError(), "") << err.Text();
  ASSERT_EQ(nested.size(), 3u) << "the dialog never opened";
  for (const auto& [call, outcome] : nested) ExpectRefused(*call, outcome);
  EXPECT_TRUE(host.sim->Received().empty());
  EXPECT_EQ(host.StoredBookings(), 0);
  EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
}

}  // namespace
}  // namespace corvenna::test
