/* A minimal library whose only purpose is its version resource (or the lack of one). */
#include <windows.h>

__declspec(dllexport) int VersionFixtureMarker(void)
{
    return 1;
}
