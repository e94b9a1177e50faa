/* What the reference programs share: the login from the environment and a way to give up.
 * Kept to plain C on Connector/C so that they show what the client library itself costs. */
#ifndef FLOOR_COMMON_H
#define FLOOR_COMMON_H

#include <mysql.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

static void die(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vfprintf(stderr, format, args);
    va_end(args);
    fputc('\n', stderr);
    exit(1);
}

static const char* env_or(const char* name, const char* fallback)
{
    const char* value = getenv(name);
    return value && *value ? value : fallback;
}

/* FERROWIND_TEST_HOST, _PORT, _USER and _PASSWORD describe the server, as for the tests. */
static MYSQL* floor_connect(const char* database)
{
    MYSQL* mysql = mysql_init(NULL);
    const unsigned long max_packet = 1024UL * 1024 * 1024;
    if (!mysql)
        die("out of memory");
    mysql_options(mysql, MYSQL_OPT_MAX_ALLOWED_PACKET, &max_packet);
    if (!mysql_real_connect(mysql, env_or("FERROWIND_TEST_HOST", "127.0.0.1"), env_or("FERROWIND_TEST_USER", ""),
                            env_or("FERROWIND_TEST_PASSWORD", ""), database,
                            (unsigned)atoi(env_or("FERROWIND_TEST_PORT", "0")), NULL, 0))
        die("%s", mysql_error(mysql));
    return mysql;
}

#endif
