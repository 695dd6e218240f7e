// Leaks the sanitizer build would report that are not ours. Every test
// program has this list: the support library asks the linker for it.
extern "C" const char* __lsan_default_suppressions() {
  return
      // Qt's X11 platform asks the session bus for accessibility and themes;
      // the bus library keeps a buffer for good when there is no session bus.
      "leak:libdbus-1.so\n"
      // glibc's newlocale keeps the search path it makes of LOCPATH, which
      // the tests set that play a user of a locale compiled for them.
      "leak:__argz_add_sep\n";
}
