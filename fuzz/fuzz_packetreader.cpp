// Feeds arbitrary bytes to the packet reader. A packet that loads must be held in little more
// than its own size, and must write back and read again to the same packet.

#include "dataset/packet.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace kv::dataset;

// Under libFuzzer, returning 0 means the input was handled, while an abort or an exception that
// escapes ends the run as a finding.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::shared_ptr<TableStore> store;
    try {
        store = readPacket(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    } catch (const DataSetError &) {
        // Refusing the bytes is a valid outcome here, so this DataSetError is dropped. The second
        // try block treats the same exception as a failure, because by then the packet has loaded
        // once.
        return 0;
    }
    // A packet may not make the reader hold much more than its own size.
    if (store->memoryBytes() > loadMemoryLimit(size)) {
        std::fprintf(stderr, "a packet of %zu bytes is held in %zu bytes\n", size, store->memoryBytes());
        std::abort();
    }

    try {
        const QByteArray written = writePacket(*store);
        const std::shared_ptr<TableStore> again = readPacket(written);
        const QByteArray rewritten = writePacket(*again);
        // The first output is compared with the second, not with the input, so input bytes that
        // load but are laid out differently from what writePacket produces are not reported. Equal
        // row and field counts are also what lets the loops below index again by the sizes of
        // store.
        if (rewritten != written || again->natural.size() != store->natural.size() ||
            again->fields.size() != store->fields.size()) {
            std::fprintf(stderr, "round trip changed the packet\n");
            std::abort();
        }
        for (qsizetype c = 0; c < store->fields.size(); ++c) {
            const FieldDef &fa = store->fields[c], &fb = again->fields[c];
            if (fa.name != fb.name || fa.type != fb.type || fa.size != fb.size || fa.required != fb.required ||
                fa.readOnly != fb.readOnly || fa.fixedChar != fb.fixedChar) {
                std::fprintf(stderr, "round trip changed column %lld\n", static_cast<long long>(c));
                std::abort();
            }
            const Column &a = *store->columns[std::size_t(c)];
            const Column &b = *again->columns[std::size_t(c)];
            const bool real = fa.type == FieldType::Float || fa.type == FieldType::DateTime;
            for (std::size_t i = 0; i < store->natural.size(); ++i) {
                // Rows are paired by their place in natural, so the two stores need not give a row
                // the same id.
                const RowId ra = store->natural[i], rb = again->natural[i];
                // Two nulls match without their values being read.
                bool same = a.isNull(ra) == b.isNull(rb);
                if (same && !a.isNull(ra)) {
                    if (real) {
                        // Compared bit for bit: NaN must survive too.
                        const double da = static_cast<const NumericColumn<double> &>(a).get(ra);
                        const double db = static_cast<const NumericColumn<double> &>(b).get(rb);
                        // With == a NaN would differ from itself, and a 0.0 that came back as -0.0
                        // would pass unseen.
                        same = std::memcmp(&da, &db, sizeof(double)) == 0;
                    } else {
                        same = a.value(ra) == b.value(rb);
                    }
                }
                if (!same) {
                    std::fprintf(stderr, "round trip changed row %zu, column %lld\n", i, static_cast<long long>(c));
                    std::abort();
                }
            }
        }
    } catch (const DataSetError &e) {
        std::fprintf(stderr, "a loaded packet failed to round trip: %s\n", e.what());
        std::abort();
    }
    return 0;
}
