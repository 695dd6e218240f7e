#pragma once
// Whether this machine has a locale, for the tests that play a user of it
// (scripts/install-deps.sh generates the ones they use).
#include <locale.h>

namespace corvenna::test {

inline bool LocaleInstalled(const char* name) {
  locale_t locale = newlocale(LC_ALL_MASK, name, nullptr);
  if (locale == nullptr) return false;
  freelocale(locale);
  return true;
}

}  // namespace corvenna::test
