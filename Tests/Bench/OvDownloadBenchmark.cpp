// Downloads a URL to a file with the file loader a number of times and prints the best time
// (run by scripts/bench-download.sh, which times curl on the same server in the same run).
// Usage: OvDownloadBenchmark <libraries folder> <url> <file> [runs]

#include "Core/Files/OvFileSystem.h"
#include "Core/Net/CFileLoader.h"
#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Runtime/OvProductPaths.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

int wmain(int argc, wchar_t** argv)
{
    if (argc < 4) {
        std::fwprintf(stderr, L"usage: OvDownloadBenchmark <libraries folder> <url> <file> [runs]\n");
        return 2;
    }
    SetLibrariesFolder(argv[1]);
    LoadToolsModule(L"");
    const int runs = argc > 4 ? _wtoi(argv[4]) : 3;
    double best = 1e30;
    int64_t size = 0;
    for (int run = 0; run < runs; ++run) {
        OvDeleteFile(argv[3]);
        CFileLoader loader;
        OvFileLocation target;
        target.SetPlainPath(argv[3]);
        LARGE_INTEGER frequency, start, end;
        QueryPerformanceFrequency(&frequency);
        QueryPerformanceCounter(&start);
        const bool ok = loader.DownloadToFile(OvFileLocation(argv[2]), target, CFileLoader::kPlain);
        QueryPerformanceCounter(&end);
        if (!ok) {
            std::fwprintf(stderr, L"download failed (status %ls)\n", loader.GetStatusCode().c_str());
            return 1;
        }
        size = GetLocalFileSize(argv[3]);
        const double seconds = static_cast<double>(end.QuadPart - start.QuadPart) / frequency.QuadPart;
        if (seconds < best) best = seconds;
    }
    std::wprintf(L"%lld %.4f\n", static_cast<long long>(size), best);
    UnloadProductLibraries(true);
    return 0;
}
