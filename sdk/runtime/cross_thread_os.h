/* The operating system's threads under the runtime's thread functions: start, join, detach
 * and exit. cross_sys.cpp holds the runtime's logic once; cross_thread_os.cpp (POSIX threads)
 * or cross_thread_os_win.cpp (the Windows C runtime's threads) gives it these calls. The
 * Windows build does not use MinGW's POSIX threads here: a thread that they start and that is
 * detached before it first runs can be handed another thread's start data or none. */
#ifndef NOLMAK_RUNTIME_CROSS_THREAD_OS_H
#define NOLMAK_RUNTIME_CROSS_THREAD_OS_H

#ifndef _WIN32
#include <pthread.h>
#endif

namespace cross_thread_os {

#ifdef _WIN32
typedef void *Thread; /* the thread's handle */
#else
typedef pthread_t Thread;
#endif

typedef void *(*Entry)(void *arg);

/* 0, or the system's error number when no thread was started. */
int start(Thread *thread, Entry entry, void *arg);
/* Waits for the thread's end and releases it: 0, or the system's error number. */
int join(Thread thread);
/* The thread releases itself when it ends. */
void detach(Thread thread);
/* Ends the calling thread, which this layer started. */
[[noreturn]] void exit(void *value);

} // namespace cross_thread_os

#endif
