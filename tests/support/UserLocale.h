#pragma once
// Plays a user of one locale: LC_ALL names it while the object lives. A locale
// the machine lacks is compiled with localedef from the system's locale
// sources (package "locales") into a scratch folder of its own, and LOCPATH
// names that folder meanwhile; an installed locale is used as it is.
#include <filesystem>
#include <optional>
#include <string>

#include "platform/FormatSettings.h"
#include "platform/ScopedEnv.h"

namespace corvenna::test {

class UserLocale {
 public:
  // `name` as "ja_JP.UTF-8"; "C" and an installed locale compile nothing.
  // Raises std::runtime_error with localedef's message when it cannot compile.
  explicit UserLocale(const std::string& name);
  ~UserLocale();
  UserLocale(const UserLocale&) = delete;
  UserLocale& operator=(const UserLocale&) = delete;

 private:
  std::filesystem::path folder_;  // empty when nothing was compiled
  std::optional<ScopedEnv> locpath_;
  std::optional<ScopedEnv> all_;
};

// The format settings the library reads at load for a user of `name`.
TFormatSettings FormatSettingsOfUser(const std::string& name);

}  // namespace corvenna::test
