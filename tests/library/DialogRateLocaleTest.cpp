// A hotel abroad types a rate into the dialog of the library the host loaded
// and sends a rate update: the field shows the rate as money of the user's
// currency, with that currency's decimals, and the channel manager gets the
// amount the field shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "LibraryHarness.h"
#include "VirtualDisplay.h"
#include "platform/ScopedEnv.h"
#include "support/HostDatabaseFixture.h"
#include "support/UserLocale.h"

namespace corvenna::test {
namespace {

struct RateCase {
  const char* locale;
  const char* loaded;  // the host's rate of 12000
  const char* typed;   // 1234.6 as the user types it
  const char* shown;   // once the field is left
  const char* sent;
};

void PrintTo(const RateCase& tested, std::ostream* out) { *out << tested.locale; }

// What the user saw of the first rate field.
struct RateField {
  std::string loaded, entered, shown;
};

std::string TextOf(const QLineEdit& field) { return field.text().toStdString(); }

// Clicks into the rate field, types, tabs on, chooses the rate update and
// clicks Send; then closes the dialog.
RateField TypeAndSend(QDialog& dialog, const std::string& typed) {
  RateField field;
  auto* rate = dialog.findChild<QLineEdit*>("edtRate1");
  auto* rateUpdate = dialog.findChild<QRadioButton*>("rgActionItem2");
  auto* send = dialog.findChild<QPushButton*>("btnSend");
  if (rate == nullptr || rateUpdate == nullptr || send == nullptr) {
    ADD_FAILURE() << "the dialog lacks its first rate field, the rate update or Send";
    dialog.reject();
    return field;
  }
  field.loaded = TextOf(*rate);
  QTest::mouseClick(rate, Qt::LeftButton, {}, rate->rect().center());
  field.entered = TextOf(*rate);
  QTest::keyClicks(rate, QString::fromStdString(typed));
  QTest::keyClick(rate, Qt::Key_Tab);
  field.shown = TextOf(*rate);
  // On its round knob: the button is wider than its caption.
  const int knob = rateUpdate->height() / 2;
  QTest::mouseClick(rateUpdate, Qt::LeftButton, {}, QPoint(knob, knob));
  QTest::mouseClick(send, Qt::LeftButton, {}, send->rect().center());
  dialog.reject();
  return field;
}

std::string AmountSentFor(const std::string& request, const std::string& roomCode) {
  const std::regex amount("InvTypeCode=\"" + roomCode + "\"[\\s\\S]*?AmountAfterTax=\"([^\"]*)\"");
  std::smatch match;
  return std::regex_search(request, match, amount) ? match[1].str() : "(none)";
}

class DialogRateLocaleTest : public ::testing::TestWithParam<RateCase> {};

TEST_P(DialogRateLocaleTest, TheRateFieldShowsAndSendsTheCurrencysDecimals) {
  const RateCase& c = GetParam();
  ASSERT_FALSE(LoadedLibrary::IsLoaded()) << "the library reads the locale when it loads";
  VirtualDisplay display;
  if (display.Name().empty()) GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh installs it)";
  ScopedEnv screen("DISPLAY", display.Name());
  ScopedEnv platform("QT_QPA_PLATFORM", "xcb");
  UserLocale user(c.locale);
  int argc = 1;
  char name[] = "host";
  char* argv[] = {name, nullptr};
  QApplication application(argc, argv);
  LibraryHost host(false);
  {
    HostDatabaseFixture hotel(host.Documents() / "Quendale" / "Database");
    hotel.AddRoom("101", 1, "Y", "", 12000);
    hotel.AddRoom("201", 2, "Y", "", 80);
  }
  LoadedLibrary library;
  StderrCapture err;

  std::optional<RateField> field;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || dialog->objectName() != "dlgCorvenna" || !dialog->isActiveWindow()) return;
    poll.stop();
    field = TypeAndSend(*dialog, c.typed);
  });
  poll.start(50);
  QTimer::singleShot(60'000, &application, [] {
    if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
  });
  library.ShowDialog();

  EXPECT_STREQ(library.LastError(), "") << err.Text();
  ASSERT_TRUE(field.has_value()) << "the dialog never opened";
  EXPECT_EQ(field->loaded, c.loaded);
  EXPECT_EQ(field->entered, "12000");
  EXPECT_EQ(field->shown, c.shown);
  const std::vector<std::string> requests = host.BodiesOf("OTA_HotelRateAmountNotifRQ");
  ASSERT_EQ(requests.size(), 1u) << err.Text();
  EXPECT_EQ(AmountSentFor(requests[0], "SGL"), c.sent) << requests[0];
  EXPECT_EQ(AmountSentFor(requests[0], "DBL"), "80.00");
}

INSTANTIATE_TEST_SUITE_P(
    Locales, DialogRateLocaleTest,
    ::testing::Values(RateCase{"ja_JP.UTF-8", "￥12,000", "1234.6", "￥1,235", "1235.00"},
                      RateCase{"ko_KR.UTF-8", "₩12,000", "1234.6", "₩1,235", "1235.00"},
                      RateCase{"en_US.UTF-8", "$12,000.00", "1234.6", "$1,234.60", "1234.60"},
                      RateCase{"de_DE.UTF-8", "12.000,00 €", "1234,6", "1.234,60 €", "1234.60"}),
    [](const ::testing::TestParamInfo<RateCase>& tested) {
      return std::string(tested.param.locale).substr(0, 5);
    });

}  // namespace
}  // namespace corvenna::test
