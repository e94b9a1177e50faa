/* The upload floor: each file named in LIST (one path a line) into a new row of TABLE, column
 * `v`, through one prepared INSERT whose value goes as long data in pieces of 1 MiB (the piece
 * size the program uses against a server that takes 1 GiB packets). Empty files add no row.
 *   floor_upload DATABASE TABLE LIST */
#define _GNU_SOURCE
#include "floor_common.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum { Piece = 1024 * 1024 };

int main(int argc, char** argv)
{
    if (argc != 4)
        die("usage: floor_upload DATABASE TABLE LIST");
    MYSQL* mysql = floor_connect(argv[1]);
    FILE* list = fopen(argv[3], "r");
    if (!list)
        die("open %s: %s", argv[3], strerror(errno));

    char sql[512];
    snprintf(sql, sizeof sql, "INSERT INTO `%s` (`v`) VALUES (?)", argv[2]);
    MYSQL_STMT* insert = mysql_stmt_init(mysql);
    if (!insert || mysql_stmt_prepare(insert, sql, strlen(sql)))
        die("%s", insert ? mysql_stmt_error(insert) : mysql_error(mysql));
    static char nothing;
    MYSQL_BIND param;
    memset(&param, 0, sizeof param);
    param.buffer_type = MYSQL_TYPE_LONG_BLOB;
    param.buffer = &nothing;
    if (mysql_stmt_bind_param(insert, &param))
        die("%s", mysql_stmt_error(insert));

    char* piece = malloc(Piece);
    char path[4096];
    if (!piece)
        die("out of memory");
    while (fgets(path, sizeof path, list)) {
        path[strcspn(path, "\n")] = 0;
        if (!*path)
            continue;
        const int fd = open(path, O_RDONLY | O_CLOEXEC);
        struct stat st;
        if (fd < 0 || fstat(fd, &st))
            die("open %s: %s", path, strerror(errno));
        if (st.st_size == 0) {
            close(fd);
            continue;
        }
        for (off_t left = st.st_size; left > 0;) {
            const ssize_t got = read(fd, piece, left < Piece ? (size_t)left : Piece);
            if (got <= 0)
                die("read %s: %s", path, got < 0 ? strerror(errno) : "the file got shorter");
            if (mysql_stmt_send_long_data(insert, 0, piece, (unsigned long)got))
                die("%s", mysql_stmt_error(insert));
            left -= got;
        }
        close(fd);
        if (mysql_stmt_execute(insert))
            die("%s", mysql_stmt_error(insert));
    }
    free(piece);
    fclose(list);
    mysql_stmt_close(insert);
    mysql_close(mysql);
    return 0;
}
