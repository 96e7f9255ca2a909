#include "nestedpacket.h"

namespace kv::dataset {

void saveToBlob(DataSet &source, Field blob)
{
    if (!source.isOpen())
        return;
    blob.setBytes(source.data());
}

void loadFromBlob(const Field &blob, DataSet &target)
{
    // Read before closing: the blob may belong to a cursor on the target's own rows.
    const QByteArray packet = blob.asBytes();
    target.close();
    if (packet.isEmpty())
        return;
    target.setData(packet);
    target.setLogChanges(false);
}

} // namespace kv::dataset
