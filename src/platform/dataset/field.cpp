/*
 * Reads and writes one column of a cursor's current record, converting between the stored type and
 * the type the caller asks for. The row is looked up anew at each access, so a handle follows the
 * cursor as it moves. Getters turn null, or the lack of a current record, into an empty or zero
 * result. Among the setters, setValue passes text to setString, which parses it for number, date
 * and boolean columns and hands the typed value back; bytes go through setBytes. Cells are written
 * only after the cursor's writeCheck has passed.
 */
#include "field.h"

#include "dataset.h"
#include "tablestore.h"

#include <cmath>

namespace kv::dataset {

// Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 gives "0.3", where seventeen
// digits would give "0.30000000000000004".
QString numberText(double d)
{
    return QString::number(d, 'g', 15);
}

namespace {

// Copies `s` into `out` when every character is ASCII.
bool asciiInto(const QString &s, char *out)
{
    const char16_t *p = reinterpret_cast<const char16_t *>(s.constData()); // utf16() would copy a literal
    const qsizetype n = s.size();
    char16_t any = 0;
    for (qsizetype i = 0; i < n; ++i) {
        // All code units are merged so that one comparison after the loop finds any at 0x80 or
        // above. On a false result `out` holds cut-down characters and must be discarded.
        any |= p[i];
        out[i] = char(p[i]);
    }
    return any < 0x80;
}
} // namespace

const FieldDef &Field::def() const
{
    if (!isValid())
        throw DataSetError(QStringLiteral("Field not found"));
    // Definitions belong to the cursor, not to the shared rows. The reference points into its
    // list, so it must not be kept across a change of the fields.
    return m_ds->m_fieldDefs[m_index];
}

bool Field::isNull() const
{
    if (!isValid())
        throw DataSetError(QStringLiteral("Field not found"));
    const std::uint32_t r = m_ds->currentRowId();
    // With no current record the field counts as null. This test must come first, as kNoRow is no
    // row of the column.
    return r == DataSet::kNoRow || m_ds->columnsStore()->columns[std::size_t(m_index)]->isNull(r);
}

QVariant Field::value() const
{
    if (isNull())
        return {};
    // Goes through asString so that the padding is stripped here too.
    if (def().fixedChar)
        return asString();
    return m_ds->columnsStore()->columns[std::size_t(m_index)]->value(m_ds->currentRowId());
}

QByteArray Field::asBytes() const
{
    if (isNull())
        return {};
    const Column &c = *m_ds->columnsStore()->columns[std::size_t(m_index)];
    const RowId r = m_ds->currentRowId();
    if (auto *b = dynamic_cast<const BytesColumn *>(&c))
        return b->bytes(r);
    // Text is given as UTF-8 whichever way the column stores it. Unlike asString, this method does
    // not itself strip the padding of a fixed-length text.
    if (auto *w = dynamic_cast<const WideColumn *>(&c))
        return w->get(r).toUtf8();
    return asString().toUtf8();
}

QString Field::asString() const
{
    if (isNull())
        return {};
    const Column &c = *m_ds->columnsStore()->columns[std::size_t(m_index)];
    const RowId r = m_ds->currentRowId();
    switch (c.type()) {
    case FieldType::String:
        // A fixed-length text is padded with blanks; they are not part of its value.
        if (def().fixedChar) {
            // "AB   " reads as "AB". A value of blanks alone reads as an empty string, though
            // isNull stays false for it.
            QByteArrayView b = static_cast<const BytesColumn &>(c).get(r);
            while (!b.isEmpty() && b.back() == ' ')
                b.chop(1);
            return QString::fromUtf8(b);
        }
        return QString::fromUtf8(static_cast<const BytesColumn &>(c).get(r));
    case FieldType::Memo:
    case FieldType::Blob:
        return QString::fromUtf8(static_cast<const BytesColumn &>(c).get(r));
    case FieldType::WideString:
    case FieldType::WideMemo:
        return static_cast<const WideColumn &>(c).get(r);
    case FieldType::Boolean:
        return c.value(r).toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Float:
        return numberText(c.value(r).toDouble());
    case FieldType::DateTime:
        // Fractions of a second are left out: 12:30:15.250 reads as 12:30:15.
        return c.value(r).toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    default:
        return QString::number(c.value(r).toLongLong());
    }
}

qint64 Field::asLargeInt() const
{
    if (!isValid())
        throw DataSetError(QStringLiteral("Field not found"));
    const std::uint32_t r = m_ds->currentRowId();
    if (r == DataSet::kNoRow)
        return 0;
    const Column &c = *m_ds->columnsStore()->columns[std::size_t(m_index)];
    if (c.isNull(r))
        return 0;
    // A column that can give an integer directly answers here, without the cost of a QVariant. The
    // other types are converted below.
    qint64 n = 0;
    if (c.integerAt(r, n))
        return n;
    const QVariant v = value();
    switch (type()) {
    case FieldType::Float:
        // Rounds to nearest, halves away from zero: 2.5 gives 3 and -2.5 gives -3.
        return qint64(std::llround(v.toDouble()));
    case FieldType::String:
    case FieldType::WideString:
    case FieldType::Memo:
    case FieldType::WideMemo: {
        bool ok = false;
        // Surrounding blanks are allowed, but "12.5" or blank text raises. Only a null reads as 0.
        const QString s = v.toString().trimmed();
        const qint64 parsed = s.toLongLong(&ok);
        if (!ok)
            throw DataSetError(QStringLiteral("'%1' is not a valid integer value for field '%2'").arg(s, name()));
        return parsed;
    }
    case FieldType::Boolean:
        return v.toBool() ? 1 : 0;
    default:
        return v.toLongLong();
    }
}

qint32 Field::asInteger() const
{
    // Keeps the low 32 bits: 4294967297 comes back as 1. Larger values need asLargeInt.
    return qint32(asLargeInt());
}

double Field::asFloat() const
{
    if (isNull())
        return 0;
    if (isTextType(type())) {
        bool ok = false;
        const QString s = asString().trimmed();
        const double d = s.toDouble(&ok);
        if (!ok)
            throw DataSetError(
                QStringLiteral("'%1' is not a valid floating point value for field '%2'").arg(s, name()));
        return d;
    }
    // A date and time as a number is its count of milliseconds; asDateTime turns a Float column
    // back the same way.
    if (type() == FieldType::DateTime)
        return dateTimeToMs(value().toDateTime());
    return value().toDouble();
}

bool Field::asBoolean() const
{
    if (isNull())
        return false;
    if (isTextType(type())) {
        const QString s = asString().trimmed();
        // Any other text is false and raises nothing, unlike the number getters: "yes" reads as
        // false.
        return s.compare(u"true", Qt::CaseInsensitive) == 0 || s == u"1";
    }
    return value().toBool();
}

QDateTime Field::asDateTime() const
{
    if (isNull())
        return {};
    if (type() == FieldType::DateTime)
        return value().toDateTime();
    if (type() == FieldType::Float)
        return msToDateTime(value().toDouble());
    // Text that is not an ISO date gives an invalid QDateTime instead of raising.
    return QDateTime::fromString(asString(), Qt::ISODate);
}

QString Field::displayText() const
{
    // Held while it runs: it may replace itself, or destroy its table.
    const auto handler = m_ds->heldTextHandler(m_index);
    // The handler is asked about null values as well; without one, null shows as empty text.
    if (handler)
        return (*handler)(*this);
    return asString();
}

void Field::setValue(const QVariant &v)
{
    if (!isValid())
        throw DataSetError(QStringLiteral("Field not found"));
    if (!v.isValid() || v.isNull()) {
        clear();
        return;
    }
    switch (type()) {
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::WideString:
    case FieldType::WideMemo:
        if (v.metaType().id() == QMetaType::QByteArray)
            setBytes(v.toByteArray());
        else
            setString(v.toString());
        return;
    case FieldType::Blob:
        setBytes(v.metaType().id() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8());
        return;
    default:
        // setString parses the text and calls back with a typed value, which passes this test, so
        // the two do not call each other endlessly.
        if (v.metaType().id() == QMetaType::QString) {
            setString(v.toString());
            return;
        }
        break;
    }
    m_ds->writeCheck(m_index);
    m_ds->columnsStore()->columns[std::size_t(m_index)]->setValue(m_ds->currentRowId(), v);
}

void Field::setString(const QString &s)
{
    if (!isValid())
        throw DataSetError(QStringLiteral("Field not found"));
    const FieldDef &d = def();
    switch (d.type) {
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::Blob: {
        // Short plain ASCII, as most words and keys are, is its own UTF-8: no conversion buffer.
        char ascii[64];
        qsizetype n = s.size();
        // The length is tested first because asciiInto has no bound of its own.
        if (n <= qsizetype(sizeof ascii) && asciiInto(s, ascii)) {
            // One ASCII character is one byte, so the cut cannot split a character: size 3 turns
            // "ABCD" into "ABC". Memo and Blob are not cut.
            if (d.type == FieldType::String && d.size > 0 && n > d.size)
                n = d.size;
            m_ds->writeCheck(m_index);
            auto &c = static_cast<BytesColumn &>(*m_ds->columnsStore()->columns[std::size_t(m_index)]);
            c.set(m_ds->currentRowId(), QByteArrayView(ascii, n));
            return;
        }
        setBytes(s.toUtf8());
        return;
    }
    case FieldType::WideString:
    case FieldType::WideMemo: {
        m_ds->writeCheck(m_index);
        auto &c = static_cast<WideColumn &>(*m_ds->columnsStore()->columns[std::size_t(m_index)]);
        // The size counts bytes and a UTF-16 unit takes two, so size 20 gives a limit of 10. A
        // size of 0 sets no limit.
        c.set(m_ds->currentRowId(), d.type == FieldType::WideString && d.size > 0 ? truncateUtf16(s, d.size / 2) : s);
        return;
    }
    default: {
        const QString t = s.trimmed();
        // Blank text means null for number, date and boolean fields, whereas text fields take the
        // blanks as given.
        if (t.isEmpty()) {
            clear();
            return;
        }
        bool ok = false;
        QVariant v;
        if (d.type == FieldType::Boolean) {
            // This conversion cannot fail: whatever is not "true" or "1" is stored as false.
            v = t.compare(u"true", Qt::CaseInsensitive) == 0 || t == u"1";
            ok = true;
        } else if (d.type == FieldType::Float) {
            v = t.toDouble(&ok);
        } else if (d.type == FieldType::DateTime) {
            const QDateTime dt = QDateTime::fromString(t, Qt::ISODate);
            ok = dt.isValid();
            v = dt;
        } else {
            v = t.toLongLong(&ok);
        }
        // Raised before anything is written, so the field keeps its old value.
        if (!ok)
            throw DataSetError(QStringLiteral("'%1' is not a valid value for field '%2'").arg(s, d.name));
        setValue(v);
    }
    }
}

void Field::setBytes(const QByteArray &b)
{
    if (!isValid())
        throw DataSetError(QStringLiteral("Field not found"));
    const FieldDef &d = def();
    if (isWideType(d.type)) {
        setString(QString::fromUtf8(b));
        return;
    }
    if (!isBytesType(d.type)) {
        // The bytes are taken as text to be parsed. setString comes back here only for String,
        // Memo and Blob, so this ends.
        setString(QString::fromUtf8(b));
        return;
    }
    m_ds->writeCheck(m_index); // a closed table has no columns
    auto &c = static_cast<BytesColumn &>(*m_ds->columnsStore()->columns[std::size_t(m_index)]);
    c.set(m_ds->currentRowId(), d.type == FieldType::String && d.size > 0 ? truncateUtf8(b, d.size) : b);
}

void Field::setInteger(qint32 v)
{
    setLargeInt(v);
}

void Field::setLargeInt(qint64 v)
{
    const FieldDef &d = def();
    // Text and Blob columns receive the digits, 42 as "42"; the rest take the integer without a
    // QVariant.
    if (isTextType(d.type) || d.type == FieldType::Blob) {
        setValue(QVariant(v));
        return;
    }
    m_ds->writeCheck(m_index);
    m_ds->columnsStore()->columns[std::size_t(m_index)]->setInteger(m_ds->currentRowId(), v);
}

void Field::setFloat(double v)
{
    setValue(QVariant(v));
}
void Field::setBoolean(bool v)
{
    setValue(QVariant(v));
}
void Field::setDateTime(const QDateTime &v)
{
    // An invalid date and time clears the field.
    setValue(v.isValid() ? QVariant(v) : QVariant());
}

void Field::clear()
{
    if (!isValid())
        throw DataSetError(QStringLiteral("Field not found"));
    m_ds->writeCheck(m_index);
    // An empty QVariant is how null is stored. The column is written directly, since
    // Field::setValue would only call clear again.
    m_ds->columnsStore()->columns[std::size_t(m_index)]->setValue(m_ds->currentRowId(), QVariant());
}

} // namespace kv::dataset
