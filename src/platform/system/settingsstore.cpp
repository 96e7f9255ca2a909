/*
 * Keeps yes/no values in a QSettings storage whose groups are spelled from registry-style keys.
 * The constructor picks the storage once: the override file if one is set, else the user's own
 * settings. Reads and writes build their entry name through the same helpers, so both spellings of
 * a key reach one entry. Changes are synced at once, and the status after that decides the result.
 */
#include "settingsstore.h"

#include <QSettings>
#include <QVariant>

namespace kv::system {

namespace {

QString &overrideFile()
{
    static QString path;
    return path;
}

// Turns backslashes into slashes and strips them at both ends: "\SOFTWARE\Kovaren\" gives
// "SOFTWARE/Kovaren", and "\" gives an empty group.
QString group(const QString &key)
{
    QString g = key;
    g.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (g.startsWith(QLatin1Char('/')))
        g.remove(0, 1);
    while (g.endsWith(QLatin1Char('/')))
        g.chop(1);
    return g;
}

QString path(const QString &key, const QString &value)
{
    const QString g = group(key);
    return g.isEmpty() ? value : g + QLatin1Char('/') + value;
}

} // namespace

SettingsStore::SettingsStore()
    : m_settings(overrideFile().isEmpty()
                     ? std::make_unique<QSettings>(QStringLiteral("Kovaren"), QStringLiteral("Kovaren"))
                     : std::make_unique<QSettings>(overrideFile(), QSettings::IniFormat))
{}

SettingsStore::SettingsStore(const QString &iniFile)
    : m_settings(std::make_unique<QSettings>(iniFile, QSettings::IniFormat))
{}

SettingsStore::~SettingsStore() = default;

// Must run before the stores it is meant for are built; an existing store keeps the file it
// opened.
void SettingsStore::setOverrideFile(const QString &iniFile)
{
    overrideFile() = iniFile;
}

bool SettingsStore::readBool(const QString &key, const QString &value, bool &out) const
{
    const QVariant v = m_settings->value(path(key, value));
    if (!v.isValid())
        return false;
    if (v.typeId() == QMetaType::Bool) {
        out = v.toBool();
        return true;
    }
    // An INI file gives its values back as text, so the number is parsed from the string: "1" and
    // " 2 " read as true, "0" as false.
    bool ok = false;
    const int n = v.toString().trimmed().toInt(&ok);
    if (!ok)
        return false;
    out = n != 0;
    return true;
}

bool SettingsStore::writeBool(const QString &key, const QString &value, bool v)
{
    // A file QSettings could not parse is never written over.
    if (m_settings->status() != QSettings::NoError)
        return false;
    m_settings->setValue(path(key, value), v ? 1 : 0);
    // setValue only changes QSettings' memory; without the sync, the status could not show a
    // failed write.
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

bool SettingsStore::removeKey(const QString &key)
{
    const QString g = group(key);
    // An empty group is refused because QSettings::remove with an empty name would clear the whole
    // storage.
    if (g.isEmpty() || m_settings->status() != QSettings::NoError)
        return false;
    m_settings->remove(g);
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

} // namespace kv::system
