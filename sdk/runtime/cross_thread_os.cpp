// POSIX threads under the runtime's thread functions.
#include "runtime/cross_thread_os.h"

namespace cross_thread_os {

int start(Thread *thread, Entry entry, void *arg)
{
    return pthread_create(thread, nullptr, entry, arg);
}

int join(Thread thread)
{
    return pthread_join(thread, nullptr);
}

void detach(Thread thread)
{
    pthread_detach(thread);
}

void exit(void *value)
{
    pthread_exit(value);
}

} // namespace cross_thread_os
