/*
 * Checks money helpers against registry and format settings. It covers AddTaxes, which adds the
 * configured taxes to a price; CurrencyToText and TextToCurrency, which lay out and read back
 * amounts by the current TFormatSettings; and the small helpers IsLightColor and NewGuidString.
 * Each tax case gets its own scratch home, so the registry values TaxSetup::Store writes do not
 * reach the next case. Each format case puts its settings in place through a ScopedFormatSettings
 * that lasts for that case only.
 */
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <set>

#include "data/Constants.h"
#include "data/OtaGfgIni.h"
#include "platform/Errors.h"
#include "platform/FormatSettings.h"
#include "support/RegistryFixture.h"
#include "support/ScratchHome.h"
#include "support/UserLocale.h"

namespace corvenna {
namespace {

// Builds a Currency from a decimal amount; expectations are written this way and compared with
// results.
Currency Money(long double amount) { return Currency::FromDouble(amount); }

// The host's tax settings as the registry holds them.
struct TaxSetup {
  // The defaults describe an exclusive price with a 10 % GST and the fixed tax added first, as a
  // percentage, with each tax taken on the amount taxed so far.
  bool inclusive = false;
  double r1 = 10, r5 = 0, r6 = 0;
  bool addTax2 = false, addTax3 = false, addTax4 = false, alwaysAddFixedTax = false;
  double fixedTax = 0;
  bool fixedTaxFirst = true, cumulative = true, fixedInPercent = true;

  void Store() const {
    const std::string settings(GSTSettingsKey), codes(GSTCodeKey);
    test::SetDword(settings, "GSTInclusive", inclusive);
    test::SetDword(settings, "AlwaysAddFixedTax", alwaysAddFixedTax);
    test::SetDword(settings, "FixedTaxFirst", fixedTaxFirst);
    test::SetDword(settings, "CumulativeTax", cumulative);
    test::SetDword(settings, "FixedInPercent", fixedInPercent);
    // Only GSTRate1, GSTRate5 and GSTRate6 carry a rate; slots 2 to 4 are stored as 0, and every
    // slot gets the code "C".
    const double rates[6] = {r1, 0, 0, 0, r5, r6};
    for (int slot = 1; slot <= 6; ++slot) {
      test::SetString(codes, "GSTCode" + std::to_string(slot), "C");
      test::SetDouble(codes, "GSTRate" + std::to_string(slot), rates[slot - 1]);
    }
    test::SetDword(codes, "AddTax2", addTax2);
    test::SetDword(codes, "AddTax3", addTax3);
    test::SetDword(codes, "AddTax4", addTax4);
    // The fixed tax is stored under the label key, not the code key.
    test::SetDouble(std::string(GSTLabelKey), "FixedTax", fixedTax);
  }
};

TEST(TaxCurrencyTest, AddTaxesLeavesAnInclusivePriceAlone) {
  test::ScratchHome home;
  EXPECT_EQ(AddTaxes(Money(100)), Money(100)) << "GSTInclusive defaults to true";
  TaxSetup setup;
  setup.inclusive = true;
  setup.addTax2 = setup.addTax3 = setup.addTax4 = true;
  setup.Store();
  // Stored as inclusive, the price is still unchanged even though the second, third and fixed
  // taxes are switched on.
  EXPECT_EQ(AddTaxes(Money(100)), Money(100));
}

TEST(TaxCurrencyTest, AddTaxesFollowsItsSteps) {
  struct Case {
    const char* what;
    std::function<void(TaxSetup&)> configure;
    Currency amount, expected;
  };
  // From 100 with 10 % GST: a 5 % fixed tax first gives 105 plus 10.5 GST, 115.5; not cumulative,
  // both taxes are taken on 100, 115; not first, the 5 is taken on 100 after the GST, 115; a 5 %
  // second tax on 110 gives 115.5 and a 10 % third tax on that gives 127.05; a fixed 2 added after
  // 121 gives 123, and added first gives 102 × 1.1 × 1.1 = 123.42.
  const std::vector<Case> cases = {
      {"GST only, cumulative", [](TaxSetup&) {}, Money(100), Money(110)},
      {"fixed 5 % first, cumulative", [](TaxSetup& s) { s.addTax4 = true, s.fixedTax = 5; }, Money(100), Money(115.5)},
      {"fixed 5 % first, not cumulative", [](TaxSetup& s) { s.addTax4 = true, s.fixedTax = 5, s.cumulative = false; },
       Money(100), Money(115)},
      {"fixed 5 % not first, cumulative",
       [](TaxSetup& s) { s.addTax4 = true, s.fixedTax = 5, s.fixedTaxFirst = false; }, Money(100), Money(115)},
      {"no GST rate, fixed amount always added",
       [](TaxSetup& s) { s.r1 = 0, s.alwaysAddFixedTax = true, s.fixedTax = 2, s.fixedInPercent = false; }, Money(100),
       Money(102)},
      {"no GST rate, extra taxes switched off",
       [](TaxSetup& s) {
         // With the GST rate at 0 and AlwaysAddFixedTax off, neither the fixed tax nor the
         // switched-on extra taxes are added.
         s.r1 = 0, s.r5 = 5, s.r6 = 5, s.fixedTax = 3;
         s.addTax2 = s.addTax3 = s.addTax4 = true;
       },
       Money(100), Money(100)},
      {"second tax on the taxed amount", [](TaxSetup& s) { s.addTax2 = true, s.r5 = 5; }, Money(100), Money(115.5)},
      {"third tax on everything before it", [](TaxSetup& s) { s.addTax2 = s.addTax3 = true, s.r5 = 5, s.r6 = 10; },
       Money(100), Money(127.05)},
      {"every tax on the untaxed amount",
       [](TaxSetup& s) { s.addTax2 = s.addTax3 = true, s.r5 = 5, s.r6 = 10, s.cumulative = false; }, Money(100),
       Money(125)},
      {"third tax and a fixed tax not added first",
       [](TaxSetup& s) {
         s.addTax3 = s.addTax4 = true, s.r6 = 10, s.fixedTax = 2, s.fixedInPercent = false, s.fixedTaxFirst = false;
       },
       Money(100), Money(123)},
      {"third tax and a fixed tax added first",
       [](TaxSetup& s) { s.addTax3 = s.addTax4 = true, s.r6 = 10, s.fixedTax = 2, s.fixedInPercent = false; },
       Money(100), Money(123.42)},
      {"tax rounds half to even, down", [](TaxSetup& s) { s.r1 = 50; }, Currency::FromRaw(1), Currency::FromRaw(1)},
      {"tax rounds half to even, up", [](TaxSetup& s) { s.r1 = 50; }, Currency::FromRaw(3), Currency::FromRaw(5)},
  };
  // In the two rounding cases a 50 % tax on a raw 1 is half a raw unit, rounded to the even 0, and
  // on a raw 3 it is 1.5, rounded to 2, which gives 5.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScratchHome home;
    TaxSetup setup;
    c.configure(setup);
    setup.Store();
    // Raw values are compared, so a difference too small to show when printed still fails.
    EXPECT_EQ(AddTaxes(c.amount).raw, c.expected.raw);
  }
}

// A copy of base with only the currency layout and the number of decimals changed.
TFormatSettings Locale(TFormatSettings base, int format, int decimals) {
  base.CurrencyFormat = format;
  base.CurrencyDecimals = decimals;
  return base;
}

struct FormatCase {
  TFormatSettings settings;
  long double amount;
  std::string text;
};

TEST(TaxCurrencyTest, CurrencyToTextLaysOutByTheLocale) {
  const auto en = EnglishFormatSettings();
  const auto de = GermanFormatSettings();
  // Formats 0 to 3 put the currency string before, after, before with a space, and after with a
  // space. With no decimals, halves round to even: 2.5 to 2 and 3.5 to 4. At one decimal, 999.96
  // carries to 1,000.0 and gains a separator, and a negative sign goes before the currency.
  const std::vector<FormatCase> cases = {
      {Locale(en, 0, 2), 1234.5, "$1,234.50"},
      {Locale(en, 1, 2), 1234.5, "1,234.50$"},
      {Locale(en, 2, 2), 1234.5, "$ 1,234.50"},
      {Locale(en, 3, 2), 1234.5, "1,234.50 $"},
      {Locale(en, 0, 2), 0, "$0.00"},
      {Locale(en, 0, 0), 2.5, "$2"},
      {Locale(en, 0, 0), 3.5, "$4"},
      {Locale(en, 0, 0), 1234567.5, "$1,234,568"},
      {Locale(en, 0, 4), 1.2345, "$1.2345"},
      {Locale(en, 0, 1), 999.96, "$1,000.0"},
      {Locale(en, 0, 2), -5, "-$5.00"},
      {Locale(de, 3, 2), 1234.5, "1.234,50 €"},
      {Locale(de, 0, 2), 1234.5, "€1.234,50"},
      {Locale(de, 1, 2), 1234.5, "1.234,50€"},
      {Locale(de, 2, 2), 1234.5, "€ 1.234,50"},
      {Locale(de, 3, 0), 1234567.5, "1.234.568 €"},
  };
  for (const auto& c : cases) {
    ScopedFormatSettings locale(c.settings);
    EXPECT_EQ(CurrencyToText(Money(c.amount)), c.text) << c.text;
  }
}

// The currency string holds characters that format patterns give meaning to, # 0 . and quotes, and
// it must come out and be read back unchanged.
TEST(TaxCurrencyTest, CurrencyStringIsTakenLiterally) {
  auto settings = Locale(EnglishFormatSettings(), 3, 2);
  settings.CurrencyString = "#0.\"'";
  ScopedFormatSettings locale(settings);
  EXPECT_EQ(CurrencyToText(Money(7)), "7.00 #0.\"'");
  EXPECT_EQ(TextToCurrency("7.00 #0.\"'"), Money(7));
}

struct ParseCase {
  TFormatSettings settings;
  std::string text;
  long double amount;
  std::string error;  // empty: parses
};

TEST(TaxCurrencyTest, TextToCurrencyDropsCurrencyAndThousandSeparators) {
  const auto en = EnglishFormatSettings();
  const auto de = GermanFormatSettings();
  // Empty text and the bare currency string read as 0, and the error quotes the text left once the
  // currency string is removed, so "$abc" gives 'abc'. An English "12,5" and a German "12.5" are
  // expected to fail rather than have the separator dropped.
  const std::vector<ParseCase> cases = {
      {Locale(en, 0, 2), "1,234,567.89", 1234567.89, ""},
      {Locale(en, 0, 2), "", 0, ""},
      {Locale(en, 0, 2), "$", 0, ""},
      {Locale(en, 0, 2), "$1,234.50", 1234.5, ""},
      {Locale(en, 0, 0), "1,234", 1234, ""},
      {Locale(en, 0, 2), "12,5", 0, "'12,5' is not a valid floating point value"},
      {Locale(en, 0, 2), "$abc", 0, "'abc' is not a valid floating point value"},
      {Locale(de, 2, 2), "€ 1.234,50", 1234.5, ""},
      {Locale(de, 3, 2), "1.234,50 €", 1234.5, ""},
      {Locale(de, 3, 2), "1.234.567", 1234567, ""},
      {Locale(de, 3, 2), "12.5", 0, "'12.5' is not a valid floating point value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ScopedFormatSettings locale(c.settings);
    // A case with an error expects the throw; if it parses instead, the empty-error check fails
    // it, and an exception of any other type escapes and fails the test.
    try {
      EXPECT_EQ(TextToCurrency(c.text), Money(c.amount));
      EXPECT_EQ(c.error, "");
    } catch (const EConvertError& error) {
      EXPECT_EQ(error.what(), c.error);
    }
  }
}

TEST(TaxCurrencyTest, FormattedTextConvertsBackToTheRoundedAmount) {
  for (const auto& base : {EnglishFormatSettings(), GermanFormatSettings()}) {
    for (int format = 0; format <= 3; ++format) {
      for (const int decimals : {0, 2}) {
        ScopedFormatSettings locale(Locale(base, format, decimals));
        // Every layout and decimals count must read back as the amount rounded half to even to the
        // shown decimals: at no decimals, 0.5 reads back as 0, 7.25 as 7 and 1234567.89 as
        // 1234568.
        for (const long double amount : {0.0L, 0.5L, 7.25L, 1234.5L, 1234567.89L}) {
          const std::string text = CurrencyToText(Money(amount));
          const long double scale = decimals == 2 ? 100.0L : 1.0L;
          EXPECT_EQ(TextToCurrency(text), Money(static_cast<long double>(RoundHalfEven(amount * scale)) / scale))
              << text;
        }
      }
    }
  }
}

// The money texts of the user's real locale, as the library reads it at load.
TEST(TaxCurrencyTest, MoneyHasTheDecimalsOfTheUsersCurrency) {
  struct Case {
    const char* locale;
    const char* twelveThousand;
    const char* typedRate;  // 1234.6
    long double readBack;
  };
  // Yen, won and dong show no decimals, so 1234.6 is shown rounded to 1,235 and reads back as
  // 1235; the Finnish amounts group their thousands with a narrow no-break space.
  for (const Case& c : {Case{"ja_JP.UTF-8", "￥12,000", "￥1,235", 1235}, Case{"ko_KR.UTF-8", "₩12,000", "₩1,235", 1235},
                        Case{"vi_VN.UTF-8", "12.000₫", "1.235₫", 1235},
                        Case{"en_US.UTF-8", "$12,000.00", "$1,234.60", 1234.6},
                        Case{"de_DE.UTF-8", "12.000,00 €", "1.234,60 €", 1234.6},
                        Case{"fi_FI.UTF-8", "12\u202F000,00 €", "1\u202F234,60 €", 1234.6}}) {
    SCOPED_TRACE(c.locale);
    const ScopedFormatSettings locale(test::FormatSettingsOfUser(c.locale));
    EXPECT_EQ(CurrencyToText(Money(12000)), c.twelveThousand);
    EXPECT_EQ(CurrencyToText(Money(1234.6)), c.typedRate);
    EXPECT_EQ(TextToCurrency(c.typedRate), Money(c.readBack));
    EXPECT_EQ(TextToCurrency(c.twelveThousand), Money(12000));
  }
}

TEST(TaxCurrencyTest, IsLightColorWeighsRedGreenBlue) {
  // Grey at 128 on each channel counts as dark and 130, 130, 129 as light, so the boundary lies
  // between them; clWindow is expected light and clWindowText dark.
  const std::vector<std::pair<TColor, bool>> cases = {
      {clWhite, true},
      {clBlack, false},
      {clLime, true},
      {clRed, false},
      {clCream, true},
      {clWindow, true},
      {clWindowText, false},
      {RgbColor(128, 128, 128), false},
      {RgbColor(130, 130, 129), true},
  };
  // On failure the colour is printed in hex.
  for (const auto& [color, light] : cases) EXPECT_EQ(IsLightColor(color), light) << std::hex << color;
}

TEST(TaxCurrencyTest, NewGuidStringGivesFreshRegistryForms) {
  // Each result must be 32 uppercase hex digits in braces, grouped 8-4-4-4-12, and three calls
  // must give three different strings.
  const std::regex form("\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}");
  std::set<std::string> seen;
  for (int i = 0; i < 3; ++i) {
    const std::string guid = NewGuidString();
    EXPECT_TRUE(std::regex_match(guid, form)) << guid;
    seen.insert(guid);
  }
  EXPECT_EQ(seen.size(), 3u);
}

}  // namespace
}  // namespace corvenna
