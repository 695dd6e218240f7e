#pragma once
// The amount text of a rate: rounded half away from zero at the second decimal
// or the 8th significant digit, whichever comes first, written without
// thousand separators, in exponent form above 8 integer digits.
#include <optional>
#include <string>
#include <string_view>

#include "platform/Currency.h"
#include "platform/FormatSettings.h"

namespace corvenna {

// With the given decimal separator ("1234.50", "1.2345679E08", "2E08").
std::string AmountText(Currency amount, const std::string& decimalSeparator);
// A dot when useDot, else the settings' decimal separator; the settings
// themselves are never touched.
std::string RateAmountText(Currency amount, bool useDot, const TFormatSettings& settings = FormatSettings());

// A sign, digits, at most one dot, digits, and a digit on at least one side of
// the dot ("-0.125", "12.", ".5"): written so, the dot can be nothing but the
// decimal point, under every locale. Its parts; none for any other text.
struct TPlainDecimal {
  bool negative = false;
  std::string_view whole;     // the digits before the dot
  std::string_view fraction;  // the digits after it
};
std::optional<TPlainDecimal> PlainDecimalOf(std::string_view text);

// A reply's amount written with a dot ("1,234.50", "1.234.50", "$1,234.50")
// made readable by StrToFloat under the settings: trimmed and made valid UTF-8.
// A plain decimal number ("300.000", "-0.125", "12.", ".5") keeps its digits:
// it means the same under every locale. Any other text has the currency
// string taken out, then each thousand separator, first to last, taken out
// while it stands before the last CurrencyDecimals characters (counted in
// UTF-16 units). Then each "." is made the decimal separator. Linear in the
// length.
std::string DotAmountText(const std::string& value, const TFormatSettings& settings = FormatSettings());

}  // namespace corvenna
