#pragma once

// The program's few remembered values, kept with QSettings under the registry's key and value
// names: key "SOFTWARE\Kovaren" becomes the group "SOFTWARE/Kovaren".

#include <QString>

#include <memory>

class QSettings;

namespace kv::system {

inline constexpr char kKovarenKey[] = "SOFTWARE\\Kovaren";
inline constexpr char kTryHomeNetworkValue[] = "TryHomeNetwork";

class SettingsStore {
public:
    // The user's settings (organisation and application "Kovaren"), or the file set by
    // setOverrideFile.
    SettingsStore();
    // An INI file of its own; tests use this so that the real user settings stay untouched.
    explicit SettingsStore(const QString &iniFile);
    ~SettingsStore();

    SettingsStore(const SettingsStore &) = delete;
    SettingsStore &operator=(const SettingsStore &) = delete;

    // Makes every store built with the default constructor use this INI file; empty restores
    // the user's settings.
    static void setOverrideFile(const QString &iniFile);

    // Booleans are stored as the integers 0 and 1. False when the key or value is missing or
    // the stored value is not an integer; out is then left alone.
    bool readBool(const QString &key, const QString &value, bool &out) const;
    // True when the value reached the storage.
    bool writeBool(const QString &key, const QString &value, bool v);
    // Removes the key with all its values; true when the storage has no such key afterwards.
    bool removeKey(const QString &key);

private:
    std::unique_ptr<QSettings> m_settings;
};

} // namespace kv::system
