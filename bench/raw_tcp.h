// The raw baseline of the update benchmarks: a file sent with sendfile() on one TCP
// connection over the lab's link to a receiver on the camera host that drains it into a
// reused buffer and answers with one byte once the sender has shut its side.
#ifndef BENCH_RAW_TCP_H
#define BENCH_RAW_TCP_H

#include <sys/types.h>

#include <cstddef>
#include <string>

// The receiver, listening at ip; runs until it is killed. Gives 1 when it cannot listen.
int rawSink(const char *ip);

// Starts `self --sink ip` in the camera host's namespace, as the receiver; its process id.
pid_t startRawSink(const char *self, const char *camNs, const char *ip);

// Milliseconds of one raw transfer of the file's first `size` bytes to the receiver at ip,
// or a negative value.
double rawTransfer(const char *ip, const std::string &file, size_t size);

#endif
