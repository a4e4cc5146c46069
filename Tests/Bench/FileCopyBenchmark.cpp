// File copy benchmark: copies a folder tree with the installer's file copy and, in the same run,
// with a plain loop of CopyFileW over the same files (the baseline), each into a fresh folder,
// best of several runs. Prints MiB/s and the ratios to the baseline.
//   FileCopyBenchmark.exe SOURCE DESTROOT [RUNS] [TOOLSFOLDER]
// With TOOLSFOLDER (a folder holding OvTools.dll and ProductInfo.ini) the copier is timed a
// second time with the tools library loaded, so that every decision line goes to the log file.

#include "Core/Runtime/OvProductLibraries.h"
#include "Core/Runtime/OvProductPaths.h"
#include "Core/Text/OvStringFormat.h"
#include "Install/Engine/CFileCopier.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// One item of the source tree: its path relative to the source root (folders end with a backslash)
// and, for files only, the size in bytes.
struct Entry {
    OvString relative;
    bool folder;
    uint64_t size;
};

// Appends everything below root+relative, one folder level at a time. A folder's own entry is
// pushed before the recursion lists its contents, so the baseline loop can create each folder
// before copying into it.
void List(const OvString& root, const OvString& relative, std::vector<Entry>& entries)
{
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(root + relative + L"*", &data);
    if (find == INVALID_HANDLE_VALUE) return;
    std::vector<OvString> folders;
    do {
        OvString name(data.cFileName);
        if (name.Equals(L".") || name.Equals(L"..")) continue;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            folders.push_back(relative + name + L"\\");
            entries.push_back({relative + name + L"\\", true, 0});
        } else {
            // The 64-bit size is built from the two halves; for example, high 1 and low 0 give
            // 4294967296 bytes.
            entries.push_back({relative + name, false,
                               (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow});
        }
    } while (FindNextFileW(find, &data));
    FindClose(find);
    for (const OvString& f : folders) List(root, f, entries);
}

// Deletes the files and subfolders, then the folder itself; folder must end with a backslash, and
// failures are ignored.
void RemoveTree(const OvString& folder)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(folder + L"*", &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            OvString name(found.cFileName);
            if (name.Equals(L".") || name.Equals(L"..")) continue;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveTree(folder + name + L"\\");
            else DeleteFileW(folder + name);
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    RemoveDirectoryW(folder);
}

// A progress sink for the copier that ignores range and position but counts pump calls and
// dispatches waiting messages, so pumping is part of the measured time.
class PumpingProgress : public ICopyProgress {
public:
    int pumps = 0;
    void SetProgressRange(int) override {}
    void SetProgressPosition(int) override {}
    void PumpMessages() override
    {
        ++pumps;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
};

double Seconds(LARGE_INTEGER a, LARGE_INTEGER b, LARGE_INTEGER f)
{
    return static_cast<double>(b.QuadPart - a.QuadPart) / static_cast<double>(f.QuadPart);
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3) {
        fwprintf(stderr, L"usage: FileCopyBenchmark SOURCE DESTROOT [RUNS] [TOOLSFOLDER]\n");
        return 2;
    }
    OvString source(argv[1]);
    if (!source.EndsWith(L"\\")) source += L'\\';
    OvString destRoot(argv[2]);
    if (!destRoot.EndsWith(L"\\")) destRoot += L'\\';
    const int runs = argc > 3 ? _wtoi(argv[3]) : 3;
    const OvString tools = argc > 4 ? OvString(argv[4]) : OvString();

    std::vector<Entry> entries;
    List(source, L"", entries);
    uint64_t bytes = 0;
    int files = 0;
    for (const Entry& e : entries)
        if (!e.folder) {
            bytes += e.size;
            ++files;
        }
    const double mib = static_cast<double>(bytes) / 1048576.0;
    wprintf(L"tree: %d files, %.1f MiB\n", files, mib);
    // Left(Length() - 1) drops the trailing backslash before the folder is created.
    CreateDirectoryW(destRoot.Left(destRoot.Length() - 1), nullptr);

    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    // Numbers the destination folders across all timings (run1, run2, ...), so each run copies
    // into a folder not used before.
    int counter = 0;
    // Holds the pump count of the most recent copier run, printed with the first ratio.
    int pumps = 0;

    auto baseline = [&](const OvString& dest) {
        // The entries list parents before children, so each CreateDirectoryW finds its parent
        // present; the first CopyFileW that fails ends the run as failed.
        CreateDirectoryW(dest.Left(dest.Length() - 1), nullptr);
        for (const Entry& e : entries) {
            if (e.folder) CreateDirectoryW(dest + e.relative, nullptr);
            else if (!CopyFileW(source + e.relative, dest + e.relative, FALSE)) return false;
        }
        return true;
    };
    auto copier = [&](const OvString& dest) {
        InstallConfiguration config;
        config.installDirectory = dest;
        CFileCopier fileCopier(config);
        PumpingProgress progress;
        OvStringArray pending;
        const bool ok = fileCopier.CopyFolderTree(kCopyAlwaysOverwrite, &progress, source, dest, &pending);
        pumps = progress.pumps;
        return ok;
    };
    // Times the copy runs times into fresh folders and keeps the shortest. Each copy is removed
    // after its timing, outside the measured span, and any failed copy ends the program with exit
    // code 1. The speed is mib / bestTime; for example, 200 MiB in 0.5 s prints 400 MiB/s.
    auto best = [&](const wchar_t* name, auto copy) {
        double bestTime = 1e9;
        for (int i = 0; i < runs; ++i) {
            const OvString dest = destRoot + OvFormat(L"run%d\\", ++counter);
            LARGE_INTEGER t0, t1;
            QueryPerformanceCounter(&t0);
            const bool ok = copy(dest);
            QueryPerformanceCounter(&t1);
            if (!ok) {
                wprintf(L"%ls: copy failed\n", name);
                exit(1);
            }
            const double s = Seconds(t0, t1, frequency);
            if (s < bestTime) bestTime = s;
            RemoveTree(dest);
        }
        wprintf(L"%-36ls best %7.3f s  %8.1f MiB/s  %6.3f ms/file\n", name, bestTime, mib / bestTime,
                bestTime * 1000.0 / files);
        return bestTime;
    };

    const double base = best(L"baseline: CopyFileW loop", baseline);
    const double quiet = best(L"CFileCopier, log kept in memory", copier);
    // A ratio above 1 means the copier is faster: base 2 s and quiet 1.6 s print 1.250.
    wprintf(L"ratio CFileCopier / baseline speed: %.3f (message pumps per tree copy: %d)\n", base / quiet, pumps);
    if (!tools.IsEmpty()) {
        // Loading the tools library from TOOLSFOLDER makes the copier write its decision lines to
        // the log file, so this second timing includes that logging.
        SetLibrariesFolder(tools);
        if (!LoadToolsModule(L"")) {
            wprintf(L"tools library not loaded from %ls\n", tools.c_str());
            return 1;
        }
        const double logged = best(L"CFileCopier, log file", copier);
        wprintf(L"ratio CFileCopier with log file / baseline speed: %.3f\n", base / logged);
        UnloadProductLibraries(true);
    }
    return 0;
}
