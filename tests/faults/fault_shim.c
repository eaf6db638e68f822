/* A fault injector for the program's own file I/O, loaded with LD_PRELOAD.
 *
 * It counts the calls of one kind that the program makes on its output
 * files (FAULT_OP: open, write, fsync, rename or close) and makes the N-th
 * of them (FAULT_N, from 1) fail with FAULT_ERRNO (default ENOSPC) without
 * doing it; without FAULT_OP it only counts. At the end the counts of every
 * kind ("count OP N"), and the file the failure struck ("struck OP PATH"),
 * go to FAULT_REPORT.
 *
 * An output file is a file opened for writing under the working folder (a
 * relative path, or one below the working folder): the libraries' own files
 * (caches, fonts, the error stream) are left alone, so that every failure
 * injected is one the program itself must see and tell. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#define MAX_FDS 1024

static int op_kind = -1; /* 0 open, 1 write, 2 fsync, 3 rename, 4 close */
static long fail_at = 0;
static int fail_errno = ENOSPC;
static long counts[5];
static const char *kinds[] = {"open", "write", "fsync", "rename", "close"};
static char struck[PATH_MAX + 16];
static char cwd[PATH_MAX];
static size_t cwd_len = 0;
static char tracked[MAX_FDS];
static char *names[MAX_FDS];

static int (*real_open)(const char *, int, ...);
static int (*real_openat)(int, const char *, int, ...);
static ssize_t (*real_write)(int, const void *, size_t);
static ssize_t (*real_pwrite)(int, const void *, size_t, off_t);
static int (*real_fsync)(int);
static int (*real_rename)(const char *, const char *);
static int (*real_close)(int);

static void report(void) {
  const char *path = getenv("FAULT_REPORT");
  if (!path) return;
  int fd = real_open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  char line[PATH_MAX + 256];
  int n = snprintf(line, sizeof line, "count open %ld\ncount write %ld\ncount fsync %ld\n"
                   "count rename %ld\ncount close %ld\n%s",
                   counts[0], counts[1], counts[2], counts[3], counts[4], struck);
  if (n > 0) (void)!real_write(fd, line, (size_t)n);
  real_close(fd);
}

__attribute__((constructor)) static void init(void) {
  real_open = dlsym(RTLD_NEXT, "open");
  real_openat = dlsym(RTLD_NEXT, "openat");
  real_write = dlsym(RTLD_NEXT, "write");
  real_pwrite = dlsym(RTLD_NEXT, "pwrite");
  real_fsync = dlsym(RTLD_NEXT, "fsync");
  real_rename = dlsym(RTLD_NEXT, "rename");
  real_close = dlsym(RTLD_NEXT, "close");
  const char *op = getenv("FAULT_OP");
  for (int i = 0; op && i < 5; ++i)
    if (strcmp(op, kinds[i]) == 0) op_kind = i;
  const char *n = getenv("FAULT_N");
  if (n) fail_at = atol(n);
  const char *e = getenv("FAULT_ERRNO");
  if (e) fail_errno = atoi(e);
  if (getcwd(cwd, sizeof cwd)) cwd_len = strlen(cwd);
  atexit(report);
}

static int under_cwd(const char *path) {
  if (!path) return 0;
  if (path[0] != '/') return 1;
  return cwd_len > 0 && strncmp(path, cwd, cwd_len) == 0 &&
         (path[cwd_len] == '/' || path[cwd_len] == 0);
}

/* Whether this call of kind `kind` on `path` is the one to fail. */
static int strike(int kind, const char *path) {
  ++counts[kind];
  if (kind != op_kind || counts[kind] != fail_at) return 0;
  snprintf(struck, sizeof struck, "struck %s %s\n", kinds[kind], path ? path : "?");
  errno = fail_errno;
  return 1;
}

static int writing(int flags) { return (flags & (O_WRONLY | O_RDWR | O_CREAT)) != 0; }

static int track(int fd, const char *path) {
  if (fd >= 0 && fd < MAX_FDS) {
    tracked[fd] = 1;
    free(names[fd]);
    names[fd] = strdup(path);
  }
  return fd;
}

int open(const char *path, int flags, ...) {
  mode_t mode = 0;
  if (flags & (O_CREAT | __O_TMPFILE)) {
    va_list ap;
    va_start(ap, flags);
    mode = va_arg(ap, mode_t);
    va_end(ap);
  }
  if (!real_open) real_open = dlsym(RTLD_NEXT, "open");
  const int ours = writing(flags) && under_cwd(path);
  if (ours && strike(0, path)) return -1;
  const int fd = real_open(path, flags, mode);
  /* A file without a name (O_TMPFILE) is the program's look at a folder,
   * not an output: its open may fail, its close is nobody's loss. */
  return ours && (flags & __O_TMPFILE) != __O_TMPFILE ? track(fd, path) : fd;
}

int open64(const char *path, int flags, ...) {
  mode_t mode = 0;
  if (flags & (O_CREAT | __O_TMPFILE)) {
    va_list ap;
    va_start(ap, flags);
    mode = va_arg(ap, mode_t);
    va_end(ap);
  }
  return open(path, flags, mode);
}

int openat(int dirfd, const char *path, int flags, ...) {
  mode_t mode = 0;
  if (flags & (O_CREAT | __O_TMPFILE)) {
    va_list ap;
    va_start(ap, flags);
    mode = va_arg(ap, mode_t);
    va_end(ap);
  }
  if (!real_openat) real_openat = dlsym(RTLD_NEXT, "openat");
  const int ours = dirfd == AT_FDCWD && writing(flags) && under_cwd(path);
  if (ours && strike(0, path)) return -1;
  const int fd = real_openat(dirfd, path, flags, mode);
  return ours && (flags & __O_TMPFILE) != __O_TMPFILE ? track(fd, path) : fd;
}

static const char *name_of(int fd) {
  return fd >= 0 && fd < MAX_FDS && tracked[fd] ? names[fd] : NULL;
}

ssize_t write(int fd, const void *buf, size_t n) {
  if (!real_write) real_write = dlsym(RTLD_NEXT, "write");
  const char *name = name_of(fd);
  if (name && strike(1, name)) return -1;
  return real_write(fd, buf, n);
}

ssize_t pwrite(int fd, const void *buf, size_t n, off_t at) {
  if (!real_pwrite) real_pwrite = dlsym(RTLD_NEXT, "pwrite");
  const char *name = name_of(fd);
  if (name && strike(1, name)) return -1;
  return real_pwrite(fd, buf, n, at);
}

ssize_t pwrite64(int fd, const void *buf, size_t n, off_t at) { return pwrite(fd, buf, n, at); }

int fsync(int fd) {
  if (!real_fsync) real_fsync = dlsym(RTLD_NEXT, "fsync");
  const char *name = name_of(fd);
  if (name && strike(2, name)) return -1;
  return real_fsync(fd);
}

int rename(const char *from, const char *to) {
  if (!real_rename) real_rename = dlsym(RTLD_NEXT, "rename");
  if (under_cwd(to) && strike(3, to)) return -1;
  return real_rename(from, to);
}

int close(int fd) {
  if (!real_close) real_close = dlsym(RTLD_NEXT, "close");
  const char *name = name_of(fd);
  if (name) {
    tracked[fd] = 0;
    /* Linux frees the descriptor even when close fails: so does the shim. */
    if (strike(4, name)) {
      real_close(fd);
      errno = fail_errno;
      return -1;
    }
  }
  return real_close(fd);
}
