// The viewer's entry point.
#include <cstdio>

int main()
{
    std::fprintf(stderr,
                 "Orbel: the main window is not built yet. The engine, codecs and library can be\n"
                 "tried with orbel-cli (see README.md).\n");
    return 0;
}
