#pragma once
// A display of its own for the dialog, which is never shown where nobody can
// see it: an X server without a screen, when one is installed.
#include <sys/types.h>

#include <string>

namespace corvenna::test {

class VirtualDisplay {
 public:
  VirtualDisplay();
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // ":N", or empty when no server started.
  const std::string& Name() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace corvenna::test
