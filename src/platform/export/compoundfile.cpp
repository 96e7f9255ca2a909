/*
 * Lays out the whole file in memory in one pass: a header sector, then the stream, one directory
 * sector, the FAT, and DIFAT sectors when the header cannot list the whole FAT. The sizes are
 * settled first, because each part's start follows from the length of the parts before it. The
 * buffer is then allocated once and the parts are written in place by sector number.
 */
#include "compoundfile.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace kv::exporting {

namespace {
constexpr qsizetype kSector = 512;
constexpr quint32 kFreeSect = 0xFFFFFFFF;
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFatSect = 0xFFFFFFFD;
constexpr quint32 kDifSect = 0xFFFFFFFC;
constexpr quint32 kNoStream = 0xFFFFFFFF;
constexpr qsizetype kMiniStreamCutoff = 4096;
// The header lists FAT sectors from byte 76 to its end: 76 + 4 * 109 = 512.
constexpr qsizetype kHeaderDifat = 109;
constexpr qsizetype kEntriesPerSector = kSector / 4;

void put16(char *p, quint16 v)
{
    qToLittleEndian(v, p);
}
void put32(char *p, quint32 v)
{
    qToLittleEndian(v, p);
}

// One 128-byte directory entry; start and size only for a stream.
void putEntry(char *p, const QString &name, quint8 type, quint32 child, quint32 start, quint32 size)
{
    std::memset(p, 0, 128);
    // At most 31 units, so the name and its closing zero fit in 64 bytes. The length counts that
    // zero: "Root Entry" gives (10 + 1) * 2 = 22.
    const QString n = name.left(31);
    for (qsizetype i = 0; i < n.size(); ++i)
        put16(p + 2 * i, n.at(i).unicode());
    put16(p + 64, quint16((n.size() + 1) * 2));
    p[66] = char(type);
    p[67] = 1; // black: a tree of one node per level is valid as it is
    put32(p + 68, kNoStream);
    put32(p + 72, kNoStream);
    put32(p + 76, child);
    put32(p + 116, start);
    put32(p + 120, size);
}

void putUnusedEntry(char *p)
{
    std::memset(p, 0, 128);
    put32(p + 68, kNoStream);
    put32(p + 72, kNoStream);
    put32(p + 76, kNoStream);
}
} // namespace

QByteArray compoundFile(const QString &streamName, const QByteArray &stream)
{
    // The directory records this padded size, so a shorter stream reads back with zeros at its
    // end. One of 5,000 bytes keeps its size and takes 10 sectors.
    const qsizetype streamSize = std::max(stream.size(), kMiniStreamCutoff);
    const qsizetype streamSectors = (streamSize + kSector - 1) / kSector;
    const qsizetype dirSectors = 1;

    // The FAT must also cover its own sectors and the DIFAT's.
    qsizetype fatSectors = 1;
    qsizetype difatSectors = 0;
    // Each FAT sector added also needs an entry, so the total is worked out again each time. With
    // 127 stream sectors, one FAT sector makes 129 sectors for 128 entries; a second makes 130 for
    // 256, which fits.
    for (;;) {
        difatSectors = fatSectors > kHeaderDifat ? (fatSectors - kHeaderDifat + 126) / 127 : 0;
        const qsizetype total = streamSectors + dirSectors + fatSectors + difatSectors;
        if (fatSectors * kEntriesPerSector >= total)
            break;
        ++fatSectors;
    }
    const qsizetype dirStart = streamSectors;
    const qsizetype fatStart = dirStart + dirSectors;
    const qsizetype difatStart = fatStart + fatSectors;
    const qsizetype totalSectors = difatStart + difatSectors;

    // Filled with zeros, which supplies the stream's padding.
    QByteArray out((1 + totalSectors) * kSector, '\0');
    char *const file = out.data();
    // Sector 0 comes after the header, hence the 1.
    const auto sector = [&](qsizetype n) { return file + kSector * (1 + n); };

    // Header.
    static const unsigned char signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(file, signature, 8);
    put16(file + 24, 0x003E); // minor version
    put16(file + 26, 0x0003); // major version 3
    put16(file + 28, 0xFFFE); // little-endian
    put16(file + 30, 9);      // 512-byte sectors
    put16(file + 32, 6);      // 64-byte mini sectors
    put32(file + 44, quint32(fatSectors));
    put32(file + 48, quint32(dirStart));
    put32(file + 56, quint32(kMiniStreamCutoff));
    put32(file + 60, kEndOfChain); // no mini FAT
    put32(file + 64, 0);
    put32(file + 68, difatSectors ? quint32(difatStart) : kEndOfChain);
    put32(file + 72, quint32(difatSectors));
    for (qsizetype i = 0; i < kHeaderDifat; ++i)
        put32(file + 76 + 4 * i, i < fatSectors ? quint32(fatStart + i) : kFreeSect);

    // The stream.
    std::memcpy(sector(0), stream.constData(), size_t(stream.size()));

    // Directory: the root storage and the stream.
    char *dir = sector(dirStart);
    // The child 1 is the position of the stream's entry in this sector.
    putEntry(dir, QStringLiteral("Root Entry"), 5, 1, kEndOfChain, 0);
    putEntry(dir + 128, streamName, 2, kNoStream, 0, quint32(streamSize));
    putUnusedEntry(dir + 256);
    putUnusedEntry(dir + 384);

    // FAT.
    const auto setFat = [&](qsizetype n, quint32 v) {
        put32(sector(fatStart + n / kEntriesPerSector) + 4 * (n % kEntriesPerSector), v);
    };
    // Marked free first, so that entries past the last sector stay free once the rest are
    // overwritten.
    for (qsizetype n = 0; n < fatSectors * kEntriesPerSector; ++n)
        setFat(n, kFreeSect);
    // Each stream sector names the next: three sectors give 1, 2, end.
    for (qsizetype n = 0; n < streamSectors; ++n)
        setFat(n, n + 1 < streamSectors ? quint32(n + 1) : kEndOfChain);
    setFat(dirStart, kEndOfChain);
    for (qsizetype n = 0; n < fatSectors; ++n)
        setFat(fatStart + n, kFatSect);
    for (qsizetype n = 0; n < difatSectors; ++n)
        setFat(difatStart + n, kDifSect);

    // DIFAT sectors: 127 FAT sector numbers each, then the next DIFAT sector.
    for (qsizetype d = 0; d < difatSectors; ++d) {
        char *p = sector(difatStart + d);
        for (qsizetype k = 0; k < 127; ++k) {
            // The header holds FAT sectors 0 to 108, so the first DIFAT sector starts at 109.
            const qsizetype fat = kHeaderDifat + d * 127 + k;
            put32(p + 4 * k, fat < fatSectors ? quint32(fatStart + fat) : kFreeSect);
        }
        put32(p + 508, d + 1 < difatSectors ? quint32(difatStart + d + 1) : kEndOfChain);
    }
    return out;
}

} // namespace kv::exporting
