#pragma once
// A growable block of bytes: the memory sink of the file loader.

#include <cstdint>

class OvByteBuffer {
public:
    OvByteBuffer() = default;
    ~OvByteBuffer();
    OvByteBuffer(const OvByteBuffer&) = delete;
    OvByteBuffer& operator=(const OvByteBuffer&) = delete;

    const unsigned char* Data() const { return data_; }
    int64_t Length() const { return length_; }
    int64_t Capacity() const { return capacity_; }

    // Room for count more bytes at the end: the length grows by count and the room is returned
    // (null when the memory cannot be had). Shrink gives back what a writer did not fill.
    unsigned char* Reserve(int64_t count);
    void Shrink(int64_t newLength);
    // Makes the capacity at least count bytes without changing the length.
    bool EnsureCapacity(int64_t count);
    void Append(const void* bytes, int64_t count);
    // Empties the buffer and frees its memory.
    void Clear();

    // Writes the bytes to a file (replacing it).
    bool SaveToFile(const wchar_t* path) const;
    // Reads a file through a file loader (size limit 2147483647 bytes, no wait message).
    bool LoadFromFile(const wchar_t* path);

private:
    unsigned char* data_ = nullptr;
    int64_t length_ = 0;
    int64_t capacity_ = 0;
};
