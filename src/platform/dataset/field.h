#pragma once

#include "fielddef.h"

#include <QDateTime>
#include <QVariant>

namespace kv::dataset {

class DataSet;

// A real as a field gives it as text: plain C-locale form, 15 significant digits.
QString numberText(double d);

// A field of a table's current record. A light handle: copy it freely while the
// table's structure stays; it always reads and writes the record the cursor is on.
class Field {
public:
    Field() = default;
    Field(DataSet *ds, int index) : m_ds(ds), m_index(index) {}

    bool isValid() const { return m_ds != nullptr && m_index >= 0; }
    int index() const { return m_index; }
    DataSet *dataSet() const { return m_ds; }
    const FieldDef &def() const;
    const QString &name() const { return def().name; }
    FieldType type() const { return def().type; }
    int size() const { return def().size; }

    bool isNull() const;
    QVariant value() const;   // invalid when null
    QString asString() const; // "" when null; numbers in plain C-locale form
    qint32 asInteger() const; // 0 when null; text converted when it is a number
    qint64 asLargeInt() const;
    double asFloat() const;
    bool asBoolean() const;
    QDateTime asDateTime() const;
    QByteArray asBytes() const;  // the stored bytes: UTF-8 for 8-bit text, blob bytes
    QString displayText() const; // through the field's text handler when one is set

    // Writing needs the table in edit or insert state. Text longer than the
    // field's WIDTH is cut at a character boundary.
    void setValue(const QVariant &v);
    void setString(const QString &s);
    void setInteger(qint32 v);
    void setLargeInt(qint64 v);
    void setFloat(double v);
    void setBoolean(bool v);
    void setDateTime(const QDateTime &v);
    void setBytes(const QByteArray &b);
    void clear();

private:
    DataSet *m_ds = nullptr;
    int m_index = -1;
};

} // namespace kv::dataset
