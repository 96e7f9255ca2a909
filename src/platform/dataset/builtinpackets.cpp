#include "builtinpackets.h"

#include <QFile>
#include <mutex>

// The packets are made at build time from resources/packets/*.kvp. The resource objects
// normally register themselves; initialising them here as well costs nothing and keeps
// the lookup working should a linker ever drop the self-registration.
static void initBuiltinPacketResources()
{
    Q_INIT_RESOURCE(builtin_packets);
}

namespace kv::dataset {

QByteArray builtinPacket(int number)
{
    static std::once_flag once;
    std::call_once(once, initBuiltinPacketResources);

    if (number < 90 || number > 95)
        throw DataSetError(QStringLiteral("there is no built-in packet %1").arg(number));
    QFile file(QStringLiteral(":/packets/%1").arg(number));
    if (!file.open(QIODevice::ReadOnly))
        throw DataSetError(QStringLiteral("built-in packet %1 is missing from the program's resources").arg(number));
    return file.readAll();
}

void loadBuiltinPacket(int number, DataSet &table)
{
    table.setData(builtinPacket(number));
    table.setLogChanges(false);
}

} // namespace kv::dataset
