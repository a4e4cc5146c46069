/*
 * Builds an in-memory zip archive whose entries are all stored uncompressed. Each (name, bytes)
 * pair gets a local header followed by its name and bytes. A matching central-directory record for
 * each pair is collected separately and appended after all the data, then closed by the
 * end-of-central-directory record. Sizes, counts and offsets are written only as 16- or 32-bit
 * fields.
 */
#pragma once
// Test support: a small zip archive with stored entries, written from (name, bytes) pairs; a
// name ending in '/' is a folder entry.

#include <zlib.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

inline std::string MakeStoredZip(const std::vector<std::pair<std::string, std::string>>& entries)
{
    auto put16 = [](std::string& out, uint32_t v) {
        out += static_cast<char>(v & 0xFF);
        out += static_cast<char>((v >> 8) & 0xFF);
    };
    auto put32 = [&](std::string& out, uint32_t v) {
        put16(out, v & 0xFFFF);
        put16(out, v >> 16);
    };
    std::string data, directory;
    for (const auto& [name, bytes] : entries) {
        // The entry's local header starts at this offset, and its central record stores the same
        // offset.
        const uint32_t offset = static_cast<uint32_t>(data.size());
        const uint32_t crc = static_cast<uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
        const uint32_t size = static_cast<uint32_t>(bytes.size());
        put32(data, 0x04034b50);
        // These fields are version 20, no flags, method 0 (stored), then fixed time and date
        // fields; the compressed and uncompressed sizes below are therefore equal.
        put16(data, 20), put16(data, 0), put16(data, 0), put16(data, 0), put16(data, 0x21);
        put32(data, crc), put32(data, size), put32(data, size);
        put16(data, static_cast<uint32_t>(name.size())), put16(data, 0);
        data += name + bytes;
        put32(directory, 0x02014b50);
        put16(directory, 20), put16(directory, 20), put16(directory, 0), put16(directory, 0), put16(directory, 0),
            put16(directory, 0x21);
        put32(directory, crc), put32(directory, size), put32(directory, size);
        put16(directory, static_cast<uint32_t>(name.size())), put16(directory, 0), put16(directory, 0);
        put16(directory, 0), put16(directory, 0), put32(directory, 0), put32(directory, offset);
        directory += name;
    }
    std::string out = data + directory;
    put32(out, 0x06054b50);
    put16(out, 0), put16(out, 0);
    put16(out, static_cast<uint32_t>(entries.size())), put16(out, static_cast<uint32_t>(entries.size()));
    // The directory's offset is the data's length, because the directory directly follows every
    // local entry.
    put32(out, static_cast<uint32_t>(directory.size())), put32(out, static_cast<uint32_t>(data.size()));
    put16(out, 0);
    return out;
}
