/* The sample distribution's shared system libraries: plain libraries that carry a version
   resource, so that the version rules of the file copy decide over them. */
#include <windows.h>

__declspec(dllexport) int OvSystemLibraryVersion(void)
{
    return OV_LIBRARY_MAJOR;
}
