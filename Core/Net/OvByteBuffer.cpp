/*
 * Implements the growable byte buffer. Reserve grows the malloc'd block through EnsureCapacity and
 * hands out room at the end; a writer fills it and Shrink gives back what it left unused.
 * SaveToFile writes the bytes in chunks and deletes a partly written file, and LoadFromFile reads
 * through a file loader.
 */
#include "Core/Net/OvByteBuffer.h"

#include "Core/Files/OvFileLocation.h"
#include "Core/Files/OvFileSystem.h"
#include "Core/Net/CFileLoader.h"

#include <windows.h>

#include <climits>
#include <cstdlib>
#include <cstring>

OvByteBuffer::~OvByteBuffer()
{
    std::free(data_);
}

bool OvByteBuffer::EnsureCapacity(int64_t count)
{
    // A count of INT_MAX or less always fits once the loop ends: asked for 10000 with no block
    // yet, the capacity goes 4096, 8192, 16384, and near the top each step clamps at INT_MAX.
    if (count <= capacity_) return true;
    if (count > INT_MAX) return false;
    int64_t capacity = capacity_ ? capacity_ : 4096;
    while (capacity < count) capacity = capacity * 2 > INT_MAX ? INT_MAX : capacity * 2;
    // When realloc fails, the old block, data_ and capacity_ stay as they were and the caller gets
    // false.
    void* data = std::realloc(data_, static_cast<size_t>(capacity));
    if (!data) return false;
    data_ = static_cast<unsigned char*>(data);
    capacity_ = capacity;
    return true;
}

unsigned char* OvByteBuffer::Reserve(int64_t count)
{
    // A negative count or failed growth returns null and leaves the length unchanged, so Append
    // then copies nothing.
    if (count < 0 || !EnsureCapacity(length_ + count)) return nullptr;
    unsigned char* room = data_ + length_;
    length_ += count;
    return room;
}

void OvByteBuffer::Shrink(int64_t newLength)
{
    if (newLength >= 0 && newLength < length_) length_ = newLength;
}

void OvByteBuffer::Append(const void* bytes, int64_t count)
{
    if (unsigned char* room = Reserve(count)) std::memcpy(room, bytes, static_cast<size_t>(count));
}

void OvByteBuffer::Clear()
{
    std::free(data_);
    data_ = nullptr;
    length_ = capacity_ = 0;
}

bool OvByteBuffer::SaveToFile(const wchar_t* path) const
{
    HANDLE file = CreateFileW(WithLongPathPrefix(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    int64_t done = 0;
    bool ok = true;
    while (ok && done < length_) {
        // At most 1 MiB per WriteFile call, so each part fits a DWORD whatever the total length.
        const DWORD part = static_cast<DWORD>(length_ - done > (1 << 20) ? (1 << 20) : length_ - done);
        DWORD written = 0;
        ok = WriteFile(file, data_ + done, part, &written, nullptr) && written == part;
        done += written;
    }
    CloseHandle(file);
    // A failed write leaves no truncated file behind.
    if (!ok) OvDeleteFile(path);
    return ok;
}

bool OvByteBuffer::LoadFromFile(const wchar_t* path)
{
    CFileLoader loader;
    loader.SetSizeLimit(2147483647);
    OvFileLocation location;
    location.SetPlainPath(path);
    return loader.LoadToBuffer(location, *this);
}
