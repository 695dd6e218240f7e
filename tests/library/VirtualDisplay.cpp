#include "VirtualDisplay.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace corvenna::test {

VirtualDisplay::VirtualDisplay() {
  int number[2];
  if (pipe(number) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    close(number[0]);
    const std::string fd = std::to_string(number[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "1024x768x24",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(number[1]);
  // The server writes the number, then a line break; closing before the
  // break arrives would end it.
  std::string text;
  char c = 0;
  pollfd wait{number[0], POLLIN, 0};
  while (pid_ > 0 && text.size() < 16 && poll(&wait, 1, 10'000) == 1 && read(number[0], &c, 1) == 1 && c != '\n')
    text += c;
  if (c == '\n' && !text.empty()) display_ = ":" + text;
  close(number[0]);
}

VirtualDisplay::~VirtualDisplay() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

}  // namespace corvenna::test
