/*
 * Keeps the ring inside a shared byte block. Both indices are little-endian 32-bit values at
 * offsets 4 and 8. Every data byte is addressed modulo kDataSize from kHeaderSize, so records wrap
 * past the end. Append publishes a record by storing the write index only after the record's
 * bytes. TakeRecord validates a record before moving the read index past it, and Withdraw and
 * DropUnread move one index onto the other.
 */
#include "Core/Ipc/OvStringRing.h"

namespace {

constexpr uint32_t kReadOffset = 4;
constexpr uint32_t kWriteOffset = 8;
const uint8_t kMagic[4] = {'O', 'v', 'P', 'S'};

}  // namespace

uint32_t OvStringRing::Load32(uint32_t offset) const
{
    uint32_t value = 0;
    // Bytes are combined one at a time, low byte first: 10 00 00 00 reads as 16, with no alignment
    // needed.
    for (int i = 3; i >= 0; --i) value = (value << 8) | block_[offset + i];
    return value;
}

void OvStringRing::Store32(uint32_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i) block_[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

void OvStringRing::CopyOut(uint32_t position, void* to, uint32_t count) const
{
    uint8_t* out = static_cast<uint8_t*>(to);
    // For example position 16382 with count 4 reads data bytes 16382, 16383, 0 and 1.
    for (uint32_t i = 0; i < count; ++i) out[i] = block_[kHeaderSize + (position + i) % kDataSize];
}

void OvStringRing::CopyIn(uint32_t position, const void* from, uint32_t count)
{
    const uint8_t* in = static_cast<const uint8_t*>(from);
    for (uint32_t i = 0; i < count; ++i) block_[kHeaderSize + (position + i) % kDataSize] = in[i];
}

void OvStringRing::Initialize()
{
    Store32(kReadOffset, 0);
    Store32(kWriteOffset, 0);
    for (int i = 0; i < 4; ++i) block_[i] = kMagic[i];
}

bool OvStringRing::HasMagic() const
{
    for (int i = 0; i < 4; ++i)
        if (block_[i] != kMagic[i]) return false;
    return true;
}

bool OvStringRing::ReadIndices(uint32_t& read, uint32_t& write) const
{
    read = Load32(kReadOffset);
    write = Load32(kWriteOffset);
    return read < kDataSize && write < kDataSize;
}

uint32_t OvStringRing::FreeSpace(uint32_t read, uint32_t write)
{
    // Read 0 and write 0 give 16383; read 10 and write 4 give 5. Keeping one byte unused means
    // read equal to write always means empty.
    return write < read ? read - write - 1 : read - write + kDataSize - 1;
}

bool OvStringRing::Append(const OvStringRecordHeader& header, const void* text, uint32_t* start, uint32_t* end)
{
    uint32_t read, write;
    if (!ReadIndices(read, write)) return false;
    // Widened to 64 bits so a huge textBytes cannot wrap around and pass the room check.
    const uint64_t size = uint64_t(kRecordHeaderSize) + header.textBytes;
    if (size > FreeSpace(read, write)) return false;
    CopyIn(write, &header, kRecordHeaderSize);
    CopyIn(write + kRecordHeaderSize, text, header.textBytes);
    const uint32_t next = static_cast<uint32_t>((write + size) % kDataSize);
    // The record bytes must be visible before the new write index announces them.
    MemoryBarrier();
    Store32(kWriteOffset, next);
    if (start) *start = write;
    if (end) *end = next;
    return true;
}

bool OvStringRing::Withdraw(uint32_t start, uint32_t end)
{
    uint32_t read, write;
    // Refused when a later record follows (write has moved past end) or when the record was
    // already read (read has reached end).
    if (!ReadIndices(read, write) || start >= kDataSize || write != end || read == end) return false;
    Store32(kWriteOffset, start);
    return true;
}

OvStringRing::Take OvStringRing::TakeRecord(OvStringRecordHeader& header, std::wstring& text, const wchar_t** reason)
{
    auto damaged = [&](const wchar_t* why) {
        if (reason) *reason = why;
        return Take::kDamaged;
    };
    text.clear();
    if (!HasMagic()) return damaged(L"the block does not begin with \"OvPS\"");
    uint32_t read, write;
    if (!ReadIndices(read, write)) return damaged(L"an index lies outside the ring");
    const uint32_t used = UsedSpace(read, write);
    if (used == 0) return Take::kEmpty;
    if (used < kRecordHeaderSize) return damaged(L"fewer bytes than a record header");
    CopyOut(read, &header, kRecordHeaderSize);
    if (header.message != kMessage) return damaged(L"the record's message number is wrong");
    if (header.transport != kTransportText && header.transport != kTransportFile)
        return damaged(L"unknown transport");
    // Needs at least one UTF-16 unit (the terminator), an even byte count, and no more than the
    // bytes written after the header; used is at least kRecordHeaderSize here, so the subtraction
    // cannot wrap.
    if (header.textBytes < 2 || header.textBytes % 2 != 0 || header.textBytes > used - kRecordHeaderSize)
        return damaged(L"the text length does not fit the bytes written");
    const uint32_t units = header.textBytes / 2;
    text.resize(units);
    CopyOut(read + kRecordHeaderSize, &text[0], header.textBytes);
    if (text[units - 1] != L'\0') return damaged(L"the text is not zero-terminated");
    // An embedded zero cuts the text short at that point.
    text.resize(wcslen(text.c_str()));
    MemoryBarrier();
    Store32(kReadOffset, (read + kRecordHeaderSize + header.textBytes) % kDataSize);
    return Take::kRecord;
}

uint32_t OvStringRing::DropUnread()
{
    uint32_t read, write;
    if (!ReadIndices(read, write)) {
        Initialize();
        // Bad indices give no count of unread bytes, so the whole data area is reported as
        // dropped.
        return kDataSize;
    }
    Store32(kReadOffset, write);
    return UsedSpace(read, write);
}
