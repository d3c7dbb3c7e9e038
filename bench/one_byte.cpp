// A program that writes one byte to its standard output, built and linked as
// talwnd is: on a terminal, the least any program that shows something pays
// beyond the empty program, which the small-log settings print beside it.

#include <unistd.h>

int main() { return ::write(1, "\n", 1) == 1 ? 0 : 1; }
