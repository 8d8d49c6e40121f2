// The thread checker sees only the locks of code built with it. The C library guards its time
// zone with a lock of its own, which Qt sets up again at each local time asked for, so update
// logs stamping their lines on several threads look like a race on the zone's text. That is
// the system's, not ours, so the thread checker of the sanitizer build skips it.
extern "C" __attribute__((used, visibility("default"))) const char* __tsan_default_suppressions() {
  return "race:tzset_internal\n";
}
