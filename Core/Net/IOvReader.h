#pragma once
// A reader of the product's reader library (OvReader.dll): a source named by a URL or a local
// path, read block by block, or a local file written as an output. Made by the library's
// "CreateInternetReaderDLL" and "CreateGenericReaderDLL" and freed by it through Release.
//
// Options are one text "name|value|name|value...". Names the readers know:
//   RANGE_START   a byte offset: the source is asked for the bytes from there on (HTTP "Range")
//   INFO_HEADERS  extra request header lines, separated by line feeds
//   USE_CACHE     "1": the system's cache may answer; otherwise every request goes to the server
//   METHOD        the HTTP method ("GET" when absent; "HEAD" asks for the length only)
//   ACCESS        "write": a local file is opened for reading and writing (an output to resume)
// Information values: "Location" (the final URL or path), "AllHeaders", "StatusCode",
// "StatusText", "ContentEncoding", "ContentRange", "Error" (the system's text of the last failure).

#include "Core/Runtime/OvToolsInterface.h"

#include <cstdint>

struct IOvReader {
    virtual void Release() = 0;
    virtual void SetTimeout(int milliseconds) = 0;
    virtual void SetOptions(const wchar_t* options) = 0;
    // Opens the source (for an output: an existing file). False when it cannot be read; an HTTP
    // answer outside 200-299 is a failure whose status stays readable.
    virtual bool Open() = 0;
    // The number of bytes the open source will deliver; negative when unknown.
    virtual int64_t GetTotalLength() = 0;
    // Fills the block unless the data end first: the count read, 0 at the end, -1 on an error.
    virtual int Read(void* block, int size) = 0;
    // The count written, less than size on an error.
    virtual int Write(const void* block, int size) = 0;
    // Creates the output file empty (replacing one that exists) and opens it for writing.
    virtual bool PrepareOutput() = 0;
    virtual int64_t GetPosition() = 0;
    virtual bool Seek(int64_t position) = 0;
    // Ends the transfer; may be called from another thread to make a blocked read return.
    virtual void Close() = 0;
    virtual bool IsClosed() = 0;
    virtual void QueryInfo(const wchar_t* name, OvDllString& value) = 0;

    OvString GetInfo(const wchar_t* name)
    {
        OvString value;
        OvDllString receiver(value);
        QueryInfo(name, receiver);
        return value;
    }
};
