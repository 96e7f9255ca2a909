/*
 * Gives a blob or text field the interface of a QIODevice. A read stream is a plain buffer filled
 * with a copy of the value. A write stream gathers bytes in memory and changes the field when it
 * closes, provided the table still stands on the record it had at opening. Wide text is turned
 * into UTF-16LE on the way out and back on the way in.
 */
#include "blobstream.h"

#include "dataset.h"

#include <QBuffer>
#include <QtEndian>

namespace kv::dataset {

namespace {

// Wide text travels as UTF-16LE bytes; everything else as the stored bytes.
QByteArray fieldBytes(const Field &field)
{
    if (!isWideType(field.type()))
        return field.asBytes();
    // Two bytes go out for each UTF-16 unit, low byte first: "ab" becomes 61 00 62 00 on a machine
    // of either byte order.
    const QString text = field.asString();
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    qToLittleEndian<quint16>(text.utf16(), text.size(), bytes.data());
    return bytes;
}

void setFieldBytes(Field &field, const QByteArray &bytes)
{
    if (!isWideType(field.type())) {
        field.setBytes(bytes);
        return;
    }
    // Halving the size drops an odd last byte: 5 bytes give 2 units.
    QString text(bytes.size() / 2, Qt::Uninitialized);
    qFromLittleEndian<quint16>(bytes.constData(), text.size(), text.data());
    field.setString(text);
}

// Collects what is written and hands it to the field of the record it was opened on when closed.
class BlobWriteStream final : public QBuffer {
public:
    explicit BlobWriteStream(Field field) : m_field(field), m_record(field.dataSet()->bookmark()) {}
    ~BlobWriteStream() override
    {
        // An exception must not leave a destructor, so a failed write is logged here. Callers who
        // need to see the error have to call close() themselves.
        try {
            close();
        } catch (const DataSetError &e) {
            qWarning("Blob stream on field \"%s\": %s", qPrintable(m_field.name()), e.what());
        }
    }

    void close() override
    {
        // Makes a second close do nothing, so the destructor does not write again after an
        // explicit close.
        if (!isOpen())
            return;
        const QByteArray written = buffer();
        QBuffer::close();
        DataSet &table = *m_field.dataSet();
        if (table.isOpen() && table.bookmark() != m_record)
            throw DataSetError(
                QStringLiteral("%1: The stream on field \"%2\" was opened on another record")
                    .arg(table.name().isEmpty() ? QStringLiteral("Table") : table.name(), m_field.name()));
        setFieldBytes(m_field, written); // raises on a closed table
    }

private:
    Field m_field;
    Bookmark m_record;
};

} // namespace

std::unique_ptr<QIODevice> createBlobStream(Field field, QIODevice::OpenMode mode)
{
    if (!field.isValid())
        throw DataSetError(QStringLiteral("A blob stream needs a field"));
    const FieldType t = field.type();
    if (t != FieldType::Blob && !isTextType(t))
        throw DataSetError(QStringLiteral("Field \"%1\" is of type %2; a blob stream needs a blob or text field")
                               .arg(field.name(), fieldTypeName(t)));

    if (!(mode & QIODevice::WriteOnly)) {
        auto stream = std::make_unique<QBuffer>();
        // The data goes in before the open because QBuffer ignores setData on an open buffer.
        stream->setData(fieldBytes(field));
        stream->open(QIODevice::ReadOnly);
        return stream;
    }
    auto stream = std::make_unique<BlobWriteStream>(field);
    // Read-write and append keep the current value; write-only starts empty.
    if ((mode & (QIODevice::ReadOnly | QIODevice::Append)) && !(mode & QIODevice::Truncate))
        stream->setData(fieldBytes(field));
    stream->open(mode & ~QIODevice::Truncate);
    if (mode & QIODevice::Append)
        stream->seek(stream->size());
    return stream;
}

} // namespace kv::dataset
