/*
 * Sets LC_ALL to a locale while a UserLocale lives, first compiling any locale newlocale cannot
 * load into a fresh temporary folder that LOCPATH names. LOCPATH is set before compiling so the
 * load check after localedef searches the new folder.
 */
#include "support/UserLocale.h"

#include <cstdlib>
#include <stdexcept>

#include "support/InstalledLocale.h"
#include "support/ScratchHome.h"

namespace corvenna::test {
namespace fs = std::filesystem;

namespace {

fs::path NewFolder() {
  // mkdtemp overwrites the trailing XXXXXX in place, so the buffer must be writable.
  std::string pattern = (fs::temp_directory_path() / "corvenna-locale-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

// "ja_JP.UTF-8" from the sources ja_JP and UTF-8 into folder/ja_JP.UTF-8.
void Compile(const std::string& name, const fs::path& folder) {
  const size_t dot = name.find('.');
  if (dot == std::string::npos) throw std::runtime_error("A locale to compile names its character set: " + name);
  const fs::path messages = folder / "localedef.txt";
  const std::string command = "localedef -i '" + name.substr(0, dot) + "' -f '" + name.substr(dot + 1) + "' '" +
                              (folder / name).string() + "' >'" + messages.string() + "' 2>&1";
  // A zero exit is not enough; the locale must also load through LOCPATH.
  if (std::system(command.c_str()) != 0 || !LocaleInstalled(name.c_str())) {
    throw std::runtime_error("localedef cannot compile the locale " + name +
                             " (scripts/install-deps.sh installs its sources): " + ReadFileText(messages));
  }
}

}  // namespace

UserLocale::UserLocale(const std::string& name) {
  if (!LocaleInstalled(name.c_str())) {
    folder_ = NewFolder();
    locpath_.emplace("LOCPATH", folder_.string());
    try {
      Compile(name, folder_);
    } catch (...) {
      locpath_.reset();
      fs::remove_all(folder_);
      throw;
    }
  }
  all_.emplace("LC_ALL", name);
}

UserLocale::~UserLocale() {
  // Undoes construction in reverse: LC_ALL, then LOCPATH, then the folder.
  all_.reset();
  locpath_.reset();
  std::error_code ignored;
  if (!folder_.empty()) fs::remove_all(folder_, ignored);
}

TFormatSettings FormatSettingsOfUser(const std::string& name) {
  // The environment stays set until the settings are read.
  const UserLocale user(name);
  return FormatSettingsFromLocale();
}

}  // namespace corvenna::test
