#pragma once

#include "platform/user_defaults.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <type_traits>
#include <utility>

namespace vantle {

// One user-defaults key with its type and its default, declared once in
// `SettingsKeys`. What is stored under the key is read and written through
// it: a value that is absent, of another type or (an enumeration, stored by
// its raw value) no known case reads as the default. Safe from any thread, as
// the defaults are.
template <typename T>
class Setting {
public:
    using ToRaw = QString (*)(T);
    using FromRaw = std::optional<T> (*)(const QString&);

    Setting(QString key, T defaultValue) requires(!std::is_enum_v<T>)
        : m_key(std::move(key)), m_default(std::move(defaultValue)) {}
    Setting(QString key, T defaultValue, ToRaw toRaw, FromRaw fromRaw) requires std::is_enum_v<T>
        : m_key(std::move(key)), m_default(defaultValue), m_toRaw(toRaw), m_fromRaw(fromRaw) {}

    const QString& key() const { return m_key; }
    // The key, for code that handles the stored form itself (the tests, the
    // configuration export).
    operator const QString&() const { return m_key; }
    const T& defaultValue() const { return m_default; }

    T value() const { return stored().value_or(m_default); }
    // The stored value; nothing when it would read as the default.
    std::optional<T> stored() const;
    // Whether anything is stored under the key, of whatever type.
    bool isStored() const { return defaults().contains(m_key); }
    using Persist = platform::UserDefaults::Persist;
    void set(const T& value, Persist persist = Persist::soon) const;
    void remove() const { defaults().remove(m_key); }

    // An enumeration's stored text as it is, known case or not; the default's
    // raw value while no text is stored.
    QString storedText() const requires std::is_enum_v<T> {
        return defaults().stringValue(m_key).value_or(m_toRaw(m_default));
    }
    QString rawValue(T value) const requires std::is_enum_v<T> { return m_toRaw(value); }

    // Calls `onChange` after each write or removal of the key: with the new
    // value when it takes one, on the writer's thread, or queued to the
    // context's thread when that is another; the call ends with the context.
    template <typename F>
    QMetaObject::Connection onChange(const QObject* context, F onChange) const {
        return QObject::connect(&defaults(), &platform::UserDefaults::changed, context,
                                [key = m_key, onChange = std::move(onChange), setting = *this](const QString& changed) {
                                    if (changed != key) return;
                                    if constexpr (std::is_invocable_v<F, T>) {
                                        onChange(setting.value());
                                    } else {
                                        onChange();
                                    }
                                });
    }

private:
    static platform::UserDefaults& defaults() { return platform::UserDefaults::shared(); }

    QString m_key;
    T m_default;
    ToRaw m_toRaw = nullptr;
    FromRaw m_fromRaw = nullptr;
};

// Keys made of a prefix and a name (a panel's, a section's, a network's), all
// of one type and default.
template <typename T>
class SettingFamily {
public:
    SettingFamily(QString prefix, T defaultValue) : m_prefix(std::move(prefix)), m_default(std::move(defaultValue)) {}

    Setting<T> operator()(const QString& name) const { return Setting<T>(m_prefix + name, m_default); }
    const QString& prefix() const { return m_prefix; }
    const T& defaultValue() const { return m_default; }

private:
    QString m_prefix;
    T m_default;
};

// Calls `onChange` (no arguments) after a write of any of the settings, under
// the same rules as `Setting::onChange`; a null context makes a direct call on
// the writer's thread that lasts as long as the program.
template <typename F, typename... T>
QMetaObject::Connection onAnySettingChange(const QObject* context, F onChange, const Setting<T>&... settings) {
    const QStringList keys{settings.key()...};
    const auto filter = [keys, onChange = std::move(onChange)](const QString& changed) {
        if (keys.contains(changed)) onChange();
    };
    auto& defaults = platform::UserDefaults::shared();
    if (!context) return QObject::connect(&defaults, &platform::UserDefaults::changed, filter);
    return QObject::connect(&defaults, &platform::UserDefaults::changed, context, filter);
}

template <typename T>
std::optional<T> Setting<T>::stored() const {
    const platform::UserDefaults& d = defaults();
    if constexpr (std::is_enum_v<T>) {
        const std::optional<QString> raw = d.stringValue(m_key);
        return raw ? m_fromRaw(*raw) : std::nullopt;
    } else if constexpr (std::is_same_v<T, bool>) {
        return d.boolValue(m_key);
    } else if constexpr (std::is_same_v<T, double>) {
        return d.doubleValue(m_key);
    } else if constexpr (std::is_integral_v<T>) {
        const std::optional<qint64> stored = d.integerValue(m_key);
        return stored ? std::optional<T>(T(*stored)) : std::nullopt;
    } else if constexpr (std::is_same_v<T, QString>) {
        return d.stringValue(m_key);
    } else if constexpr (std::is_same_v<T, QStringList>) {
        return d.stringListValue(m_key);
    } else if constexpr (std::is_same_v<T, QByteArray>) {
        return d.dataValue(m_key);
    } else if constexpr (std::is_same_v<T, QDateTime>) {
        return d.dateValue(m_key);
    } else {
        static_assert(std::is_same_v<T, QJsonObject>, "no stored form for this type");
        return d.dictionaryValue(m_key);
    }
}

template <typename T>
void Setting<T>::set(const T& value, Persist persist) const {
    platform::UserDefaults& d = defaults();
    if constexpr (std::is_enum_v<T>) {
        d.setString(m_key, m_toRaw(value), persist);
    } else if constexpr (std::is_same_v<T, bool>) {
        d.setBool(m_key, value, persist);
    } else if constexpr (std::is_same_v<T, double>) {
        d.setDouble(m_key, value, persist);
    } else if constexpr (std::is_integral_v<T>) {
        d.setInteger(m_key, qint64(value), persist);
    } else if constexpr (std::is_same_v<T, QString>) {
        d.setString(m_key, value, persist);
    } else if constexpr (std::is_same_v<T, QStringList>) {
        d.setStringList(m_key, value, persist);
    } else if constexpr (std::is_same_v<T, QByteArray>) {
        d.setData(m_key, value, persist);
    } else if constexpr (std::is_same_v<T, QDateTime>) {
        d.setDate(m_key, value, persist);
    } else {
        static_assert(std::is_same_v<T, QJsonObject>, "no stored form for this type");
        d.setDictionary(m_key, value, persist);
    }
}

}  // namespace vantle
