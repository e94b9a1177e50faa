/* The download floor: every value of `v` into FOLDER/f<n>.bin, n counting rows from 1, a NULL
 * using up its number. Rows are fetched unbuffered and each value is written from where the
 * client library holds it, through an unnamed file linked under its name when complete.
 *   floor_download DATABASE TABLE FOLDER */
#define _GNU_SOURCE
#include "floor_common.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

static void write_all(int fd, const char* data, unsigned long size, const char* path)
{
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            die("write %s: %s", path, strerror(errno));
        }
        data += written;
        size -= (unsigned long)written;
    }
}

int main(int argc, char** argv)
{
    if (argc != 4)
        die("usage: floor_download DATABASE TABLE FOLDER");
    const char* folder = argv[3];
    MYSQL* mysql = floor_connect(argv[1]);
    char sql[512];
    snprintf(sql, sizeof sql, "SELECT `v` FROM `%s`", argv[2]);
    if (mysql_real_query(mysql, sql, strlen(sql)))
        die("%s", mysql_error(mysql));
    MYSQL_RES* result = mysql_use_result(mysql);
    if (!result)
        die("%s", mysql_error(mysql));

    char path[4096];
    char self[64];
    unsigned long number = 0;
    MYSQL_ROW row;
    while ((row = mysql_fetch_row(result))) {
        ++number;
        if (!row[0])
            continue;
        const unsigned long length = mysql_fetch_lengths(result)[0];
        snprintf(path, sizeof path, "%s/f%lu.bin", folder, number);
        const int fd = open(folder, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd < 0)
            die("open %s: %s", folder, strerror(errno));
        write_all(fd, row[0], length, path);
        snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
        if (linkat(AT_FDCWD, self, AT_FDCWD, path, AT_SYMLINK_FOLLOW))
            die("link %s: %s", path, strerror(errno));
        close(fd);
    }
    if (mysql_errno(mysql))
        die("%s", mysql_error(mysql));
    mysql_free_result(result);
    mysql_close(mysql);
    return 0;
}
