/* Preloaded into a program to make it run as on a file system without
 * unnamed files (vfat, NFS, many FUSE file systems): every openat with
 * O_TMPFILE fails with EOPNOTSUPP, as the kernel answers there, and every
 * other open goes on to the C library. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>

typedef int (*OpenAt)(int, const char*, int, ...);

static int forward(const char* name, int folder, const char* path, int flags, mode_t mode) {
    if ((flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
    }
    OpenAt next = (OpenAt)dlsym(RTLD_NEXT, name);
    if (next == 0) {
        errno = ENOSYS;
        return -1;
    }
    return next(folder, path, flags, mode);
}

static mode_t modeArgument(int flags, va_list arguments) {
    const int needsMode = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
    return needsMode ? (mode_t)va_arg(arguments, int) : 0;
}

int openat(int folder, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeArgument(flags, arguments);
    va_end(arguments);
    return forward("openat", folder, path, flags, mode);
}

int openat64(int folder, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeArgument(flags, arguments);
    va_end(arguments);
    return forward("openat64", folder, path, flags, mode);
}
