#pragma once
// The string ring of a posting channel, laid over a shared block of kBlockSize bytes:
//   0  "OvPS"            4  read index (advanced by the receiver)
//   8  write index       12 ring data (kDataSize bytes)
// and the records written into it as one unit each:
//   0 transport (0: the text follows, 1: the path of a file holding the text follows)
//   4 message number     8 first message parameter     12 second message parameter
//   16 byte length of the text with its terminating zero      20 the text, UTF-16LE
//
// The block is shared with other processes, so every field read from it is checked: indices are
// read once and must lie inside the ring, a record length must fit the bytes written, and every
// access goes through the ring modulo, so nothing outside the block is ever touched.
// Callers hold the channel's lock around every operation.

#include <windows.h>

#include <cstdint>
#include <string>

struct OvStringRecordHeader {
    uint32_t transport;
    uint32_t message;
    uint32_t firstParameter;
    uint32_t secondParameter;
    uint32_t textBytes;
};
static_assert(sizeof(OvStringRecordHeader) == 20);

class OvStringRing {
public:
    static constexpr uint32_t kDataSize = 16384;
    static constexpr uint32_t kHeaderSize = 12;
    static constexpr uint32_t kBlockSize = kHeaderSize + kDataSize;   // 16396
    static constexpr uint32_t kRecordHeaderSize = sizeof(OvStringRecordHeader);
    static constexpr uint32_t kMessage = 34768;
    static constexpr uint32_t kTransportText = 0;
    static constexpr uint32_t kTransportFile = 1;

    explicit OvStringRing(void* block) : block_(static_cast<volatile uint8_t*>(block)) {}

    // Magic "OvPS" and both indices 0.
    void Initialize();
    bool HasMagic() const;
    // Both indices as they stand; false when either lies outside the ring.
    bool ReadIndices(uint32_t& read, uint32_t& write) const;
    // Bytes that can still be written (one byte always stays free).
    static uint32_t FreeSpace(uint32_t read, uint32_t write);
    // Bytes written and not yet read.
    static uint32_t UsedSpace(uint32_t read, uint32_t write) { return (write + kDataSize - read) % kDataSize; }

    // Writes a record (header and text bytes) as one unit. False, with nothing written, when the
    // ring is damaged or has less room than the record. start and end receive its positions.
    bool Append(const OvStringRecordHeader& header, const void* text, uint32_t* start = nullptr,
                uint32_t* end = nullptr);
    // Takes back the record written at [start, end) when it is still the last one and unread.
    bool Withdraw(uint32_t start, uint32_t end);

    enum class Take { kEmpty, kRecord, kDamaged };
    // Reads the record at the read index and advances past it. kDamaged when the indices or the
    // record cannot be right; the read index is then left alone (see DropUnread). reason tells why.
    Take TakeRecord(OvStringRecordHeader& header, std::wstring& text, const wchar_t** reason = nullptr);
    // Gives up everything written and not read (after damage): the read index joins the write
    // index, or both restart at 0 when the indices themselves are damaged. Answers the bytes dropped.
    uint32_t DropUnread();

private:
    uint32_t Load32(uint32_t offset) const;
    void Store32(uint32_t offset, uint32_t value);
    void CopyOut(uint32_t position, void* to, uint32_t count) const;
    void CopyIn(uint32_t position, const void* from, uint32_t count);

    volatile uint8_t* block_;
};
