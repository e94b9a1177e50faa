/* Turns the mariadb client's batch output into one file per row, as the download writes them:
 * FOLDER/f<n>.bin, n counting rows from 1, a NULL using up its number, each file written as an
 * unnamed file and linked under its name when complete. The client escapes NUL, tab, newline
 * and backslash in batch mode; they are turned back here.
 *   split_rows FOLDER PROGRAM ARGUMENTS...   (runs the client itself and reads its output) */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

enum { BufferSize = 1024 * 1024 };

static void die(const char* what, const char* detail)
{
    fprintf(stderr, "split_rows: %s: %s\n", what, detail);
    exit(1);
}

static const char* folder;
static unsigned long number;
static char out[BufferSize];
static size_t pending; /* bytes of the row in out[] */
static size_t flushed; /* bytes of the row already in its file */
static int file = -1;

static void flush_row(void)
{
    if (file < 0) {
        file = open(folder, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (file < 0)
            die(folder, strerror(errno));
    }
    for (size_t done = 0; done < pending;) {
        const ssize_t written = write(file, out + done, pending - done);
        if (written < 0 && errno != EINTR)
            die("write", strerror(errno));
        if (written > 0)
            done += (size_t)written;
    }
    flushed += pending;
    pending = 0;
}

static void end_row(void)
{
    ++number;
    const int null = flushed == 0 && pending == 4 && memcmp(out, "NULL", 4) == 0;
    if (!null) {
        flush_row();
        char path[4096], self[64];
        snprintf(path, sizeof path, "%s/f%lu.bin", folder, number);
        snprintf(self, sizeof self, "/proc/self/fd/%d", file);
        if (linkat(AT_FDCWD, self, AT_FDCWD, path, AT_SYMLINK_FOLLOW))
            die(path, strerror(errno));
    }
    if (file >= 0)
        close(file);
    file = -1;
    pending = flushed = 0;
}

static void put(char c)
{
    if (pending == BufferSize)
        flush_row();
    out[pending++] = c;
}

int main(int argc, char** argv)
{
    if (argc < 3)
        die("usage", "split_rows FOLDER PROGRAM ARGUMENTS...");
    folder = argv[1];
    int channel[2];
    if (pipe2(channel, O_CLOEXEC))
        die("pipe", strerror(errno));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, channel[1], 1);
    pid_t client;
    const int spawned = posix_spawnp(&client, argv[2], &actions, NULL, argv + 2, environ);
    if (spawned)
        die(argv[2], strerror(spawned));
    close(channel[1]);

    static char in[BufferSize];
    int escaped = 0;
    for (;;) {
        const ssize_t got = read(channel[0], in, sizeof in);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            die("read", strerror(errno));
        if (got == 0)
            break;
        for (ssize_t i = 0; i < got; ++i) {
            const char c = in[i];
            if (escaped) {
                put(c == '0' ? '\0' : c == 'n' ? '\n' : c == 't' ? '\t' : c);
                escaped = 0;
            } else if (c == '\\') {
                escaped = 1;
            } else if (c == '\n') {
                end_row();
            } else {
                put(c);
            }
        }
    }
    int status = 0;
    waitpid(client, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        die(argv[2], "failed");
    return 0;
}
