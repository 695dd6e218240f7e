// With UseDot, as the hotel has it by default, an amount the channel writes as
// a plain decimal number is that number under every locale of the host, also
// where the locale writes its thousands with a dot; other forms are read as
// the locale's separators make them. Each retrieval is a run of quendale-host
// under the locale of its environment.
#include <gtest/gtest.h>

#include "ReofferFixture.h"
#include "data/Constants.h"
#include "support/InstalledLocale.h"
#include "support/RegistryFixture.h"

namespace corvenna::test {
namespace {

struct Amount {
  const char* written;
  int nights;
  const char* perNight;  // RoomRateQuoted as stored
};

std::string WithTotal(const std::string& id, const Amount& amount, int firstDay) {
  const std::string timeSpan = "Start=\"2027-03-" + std::to_string(firstDay) + "\" End=\"2027-03-" +
                               std::to_string(firstDay + amount.nights) + "\"";
  std::string reservation = ReservationXml({id}, StayXml("DBL", timeSpan));
  const std::string total = "AmountAfterTax=\"357.00\"";
  return reservation.replace(reservation.find(total), total.size(),
                             std::string("AmountAfterTax=\"") + amount.written + "\"");
}

const std::vector<Amount> kPlainAmounts = {
    {"300.000", 3, "100"}, {"1234.5678", 1, "1234.5678"}, {"0.125", 1, "0.125"}};

class DotAmountRetrievalTest : public ReofferFixture {
 protected:
  void SetUp() override {
    ReofferFixture::SetUp();
    SetDword(std::string(CorvennaKey), "UseDot", 1);
  }

  // The plain amounts and the locale's own forms, one reservation each, in one
  // retrieval under the locale.
  void ExpectStoredPerNight(const char* locale, const std::vector<Amount>& ownForms) {
    if (!LocaleInstalled(locale)) FAIL() << locale << " is not installed (scripts/install-deps.sh generates it)";
    std::vector<Amount> amounts = kPlainAmounts;
    amounts.insert(amounts.end(), ownForms.begin(), ownForms.end());
    Strings reservations, reports, stored;
    for (size_t i = 0; i < amounts.size(); ++i) {
      const std::string id = "CM-" + std::to_string(i + 1);
      reservations.push_back(WithTotal(id, amounts[i], static_cast<int>(10 + 4 * i)));
      reports.push_back(id + " success");
      stored.push_back("WEB-" + id + "|" + amounts[i].perNight);
    }
    Offer(reservations);
    const Retrieval run = RetrieveThroughHost({{"LC_ALL", locale}});
    EXPECT_EQ(run.result, static_cast<int>(amounts.size())) << run.error;
    EXPECT_EQ(run.reports, reports);
    EXPECT_EQ(Rows("SELECT TravelBookingNo, RoomRateQuoted FROM GuestData ORDER BY GuestID"), stored);
  }
};

// The locale writes its thousands with a dot: three decimals are no thousands.
TEST_F(DotAmountRetrievalTest, PlainAmountsUnderAGermanLocale) {
  ExpectStoredPerNight("de_DE.UTF-8", {{"1.234.50", 1, "1234.5"}, {"\xE2\x82\xAC" "1.500", 2, "750"}});
}

TEST_F(DotAmountRetrievalTest, PlainAmountsUnderAnAmericanLocale) {
  ExpectStoredPerNight("en_US.UTF-8", {{"1,234.50", 1, "1234.5"}, {"$1,500", 2, "750"}});
}

}  // namespace
}  // namespace corvenna::test
