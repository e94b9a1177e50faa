/* Runs a program to its end and prints, on one line, its wall time, user and system CPU in
 * seconds, its peak resident memory in KiB and its exit status. Being small itself, it lets
 * the peak belong to the program alone: a child forked from a large process would start with
 * that process's peak. The program's own output goes to standard error.
 *   measure [--limit SECONDS] PROGRAM ARGUMENTS...
 * With a limit, a program still running then is killed with every process it started, and the
 * status is 124. */
#define _GNU_SOURCE
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static pid_t child;
static volatile sig_atomic_t over;

static void on_alarm(int sig)
{
    (void)sig;
    over = 1;
    kill(-child, SIGKILL);
}

/* Ctrl-C or a stop from the benchmark: the program's own process group goes with us. */
static void on_stop(int sig)
{
    kill(-child, SIGKILL);
    signal(sig, SIG_DFL);
    raise(sig);
}

static double now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

static double seconds(struct timeval t)
{
    return (double)t.tv_sec + (double)t.tv_usec / 1e6;
}

int main(int argc, char** argv)
{
    unsigned limit = 0;
    if (argc > 3 && strcmp(argv[1], "--limit") == 0) {
        limit = (unsigned)atoi(argv[2]);
        argv += 2;
        argc -= 2;
    }
    if (argc < 2) {
        fprintf(stderr, "usage: measure [--limit SECONDS] PROGRAM ARGUMENTS...\n");
        return 2;
    }
    const double start = now();
    child = fork();
    if (child == 0) {
        if (limit)
            setpgid(0, 0); /* so that the limit reaches the program's own children too */
        dup2(2, 1);
        execvp(argv[1], argv + 1);
        fprintf(stderr, "measure: %s: %s\n", argv[1], strerror(errno));
        _exit(127);
    }
    if (child > 0 && limit) {
        setpgid(child, child);
        signal(SIGINT, on_stop);
        signal(SIGTERM, on_stop);
        signal(SIGALRM, on_alarm);
        alarm(limit);
    }
    int status = 0;
    struct rusage usage;
    memset(&usage, 0, sizeof usage);
    int waited = -1;
    while (child > 0 && (waited = wait4(child, &status, 0, &usage)) < 0 && errno == EINTR)
        ;
    if (waited < 0) {
        fprintf(stderr, "measure: %s\n", strerror(errno));
        return 2;
    }
    const double wall = now() - start;
    const int code = over ? 124 : WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    printf("%.6f %.6f %.6f %ld %d\n", wall, seconds(usage.ru_utime), seconds(usage.ru_stime), usage.ru_maxrss, code);
    return 0;
}
