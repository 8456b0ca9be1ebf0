/*
 * Packs a string into one gzip member in memory: a fixed header, a raw deflate stream, then the
 * checksum and length of the unpacked bytes.
 */
#include "tools/gzip_writer.h"

#include <cstdint>
#include <zlib.h>

namespace {
void put_le32(std::string* out, uint32_t v) {
    for (int i = 0; i < 4; i++) *out += char(v >> (8 * i));
}
}  // namespace

std::string gzip_compress(const std::string& bytes) {
    // Magic, deflate, no flags, time 0, best compression, system unknown.
    std::string out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\xff", 10);
    z_stream z{};
    // Negative window bits leave out zlib's own header and trailer, as the gzip ones are added by
    // hand.
    deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // The bound leaves room for one deflate call to finish the stream.
    std::string packed(deflateBound(&z, uLong(bytes.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = uInt(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(packed.data());
    z.avail_out = uInt(packed.size());
    deflate(&z, Z_FINISH);
    packed.resize(z.total_out);
    deflateEnd(&z);
    out += packed;
    put_le32(&out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size()))));
    put_le32(&out, uint32_t(bytes.size()));
    return out;
}
