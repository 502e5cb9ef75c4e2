/*
 * Compresses a byte array in memory with zlib in a single call, ending the test program if zlib
 * reports a failure.
 */
#pragma once

#include <QByteArray>

#include <zlib.h>

namespace merdiva::test {

// `plain` compressed as one gzip member, as a server sends it.
inline QByteArray gzip(const QByteArray &plain)
{
    z_stream stream {};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own
    // format.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, MAX_WBITS + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        qFatal("deflateInit2 failed");
    // deflateBound gives the largest possible output, so one deflate call can finish; the array is
    // cut to the real size afterwards.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(plain.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(plain.data()));
    stream.avail_in = uInt(plain.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END)
        qFatal("deflate did not finish");
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

} // namespace merdiva::test
