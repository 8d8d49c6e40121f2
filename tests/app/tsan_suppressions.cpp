// The C library guards its time zone with a lock of its own that the thread checker cannot
// see; Qt sets the zone up again at each local time asked for, so update logs that stamp
// their lines on several threads at once look like a race on the zone's text. That is the
// system's, not ours, so the thread checker of the sanitizer build skips it.
extern "C" __attribute__((used, visibility("default"))) const char* __tsan_default_suppressions() {
  return "race:tzset_internal\n";
}
