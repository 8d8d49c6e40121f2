// The thread checker sees only the locks of code built with it; the races below are the C
// library's and Qt's own, behind locks and atomics of their own, so the thread checker of the
// sanitizer build skips them, and the thread after them, which a test may leave running. Every
// test executable of that build carries this list.
//  - The C library guards its time zone with a lock, and Qt sets the zone up again at each
//    local time asked for, so update logs stamping their lines on several threads look like
//    a race on the zone's text.
//  - libnolmak is loaded at run time, so its thread-local variables live in blocks the C
//    library allocates for each thread that touches them. An ended thread's blocks are freed
//    later by whichever thread next trims the library's cache of thread stacks, under the
//    cache's lock, which looks like a race with the ended thread's last write.
//  - Qt is not built with the thread checker: when a worker thread drops its share of a string
//    and the user-interface thread then drops the last one, the checker sees the worker's atomic
//    count and Qt's free, but not Qt's own atomic count between them.
//  - A KORDEX V2 search's worker thread is left to end on its own when the waiter has what it
//    needs (a follow that saw its camera), and may still be asking another camera for its
//    information when a test ends; the connection's receiver thread that it opened has then
//    ended but is not yet joined when the process exits, which is reported as a leaked thread.
extern "C" __attribute__((used, visibility("default"))) const char* __tsan_default_suppressions() {
  return "race:tzset_internal\n"
         "race:_dl_deallocate_tls\n"
         "race:QArrayData::deref\n"
         "thread:TDiscoverThread::Search\n";
}
