/* baseline INPUT OUTPUT: the section filter done the classic way, to measure
 * report-filter against.  It reads pieces of at most 127 bytes with fgets,
 * looks for each heading in turn with strstr and writes with fputs.  On
 * reports whose lines fit in 127 bytes and hold no NUL byte it makes the same
 * copy as report-filter. */
#include <stdio.h>
#include <string.h>

int main(int argc, char **argv) {
    char line[128];
    int suppress = 0;
    FILE *input;
    FILE *output;

    if (argc < 3) {
        fputs("usage: baseline INPUT OUTPUT\n", stderr);
        return 2;
    }
    input = fopen(argv[1], "r");
    if (input == NULL) {
        perror(argv[1]);
        return 1;
    }
    output = fopen(argv[2], "w");
    if (output == NULL) {
        perror(argv[2]);
        return 1;
    }
    while (fgets(line, sizeof line, input) != NULL) {
        if (strstr(line, "COMPONENTS IN SOUNDING FORMAT") != NULL) {
            if (!suppress)
                fputs(line, output);
            suppress = 1;
            /* The units line after the heading passes unexamined. */
            if (fgets(line, sizeof line, input) != NULL)
                fputs(line, output);
        } else if (strstr(line, "COMPONENTS IN PROFILE FORMAT") != NULL) {
            suppress = 0;
            fputs(line, output);
        } else if (strstr(line, "APPARENT RESISTIVITIES") != NULL) {
            if (!suppress)
                fputs(line, output);
            suppress = 1;
        } else if (!suppress) {
            fputs(line, output);
        }
    }
    fclose(input);
    return fclose(output) == 0 ? 0 : 1;
}
