/* An LD_PRELOAD shim for the end-to-end tests: a write() to a file whose
   path contains $DWORP_FAIL_WRITE lets the first few bytes of the file
   through and then fails with "No space left on device", as a disk that
   fills up in the middle of a save. Every other write goes through. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { BytesLetThrough = 10 };

ssize_t write(int fd, const void* buffer, size_t count)
{
    static ssize_t (*real)(int, const void*, size_t);
    if (!real) {
        void* address = dlsym(RTLD_NEXT, "write");
        memcpy(&real, &address, sizeof real);
    }
    const char* match = getenv("DWORP_FAIL_WRITE");
    if (match && *match) {
        char link[64], path[4096];
        snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        const ssize_t n = readlink(link, path, sizeof path - 1);
        if (n > 0) {
            path[n] = '\0';
            if (strstr(path, match)) {
                const off_t written = lseek(fd, 0, SEEK_CUR);
                if (written >= 0 && written < BytesLetThrough) {
                    const size_t room = (size_t)(BytesLetThrough - written);
                    return real(fd, buffer, count < room ? count : room);
                }
                errno = ENOSPC;
                return -1;
            }
        }
    }
    return real(fd, buffer, count);
}
