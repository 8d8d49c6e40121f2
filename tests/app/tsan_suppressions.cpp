// The thread checker sees only the locks of code built with it. The C library guards its time
// zone with a lock of its own, which Qt sets up again at each local time asked for, so update
// logs stamping their lines on several threads look like a race on the zone's text; and Qt,
// not built with the checker, guards the event queue of a thread with its own mutex, so an
// object freed later by the thread that owns it looks like a race inside Qt. Both are the
// system's, not ours, so the thread checker of the sanitizer build skips them.
extern "C" __attribute__((used, visibility("default"))) const char* __tsan_default_suppressions() {
  return "race:tzset_internal\n"
         "race:libQt6Core.so\n";
}
