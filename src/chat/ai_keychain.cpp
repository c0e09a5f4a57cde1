#include "chat/ai_keychain.h"

#include "chat/aes256_secure_store.h"
#include "chat/keychain_errors.h"
#include "platform/keychain.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>

namespace vantle {

namespace {

using platform::Keychain;

QMutex& cacheMutex() {
    static QMutex mutex;
    return mutex;
}

std::optional<AIKeychain::Keys>& cache() {
    static std::optional<AIKeychain::Keys> keys;
    return keys;
}

std::optional<AIKeychain::Keys> decodeKeys(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    AIKeychain::Keys keys;
    const QJsonObject object = document.object();
    for (auto member = object.begin(); member != object.end(); ++member) {
        if (!member.value().isString()) return std::nullopt;
        keys.insert(member.key(), member.value().toString());
    }
    return keys;
}

QByteArray encodeKeys(const AIKeychain::Keys& keys) {
    QJsonObject object;
    for (auto entry = keys.begin(); entry != keys.end(); ++entry) object.insert(entry.key(), entry.value());
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// A legacy item held one key, as text or sealed; unreadable when it is
// neither, or when its seal does not open.
ChatStorageResult<QString> legacyKeyText(const QByteArray& stored) {
    QByteArray text = stored;
    if (AES256SecureStore::isSealed(stored)) {
        const ChatStorageResult<QByteArray> opened = AES256SecureStore::open(stored);
        if (!opened.ok()) return ChatStorageResult<QString>::failure(*opened.error);
        text = *opened.value;
    }
    const QString key = QString::fromUtf8(text);
    if (key.isEmpty() || key.toUtf8() != text) return ChatStorageResult<QString>::failure(ChatStorageError::unreadable);
    return ChatStorageResult<QString>::success(key);
}

}  // namespace

ChatStorageResult<AIKeychain::Keys> AIKeychain::readBundle() {
    const Keychain::Item item = Keychain::read(kKeychainService, kBundleAccount);
    if (item.status == Keychain::Status::NotFound) return migrateLegacyItems();
    if (item.status != Keychain::Status::Ok) return ChatStorageResult<Keys>::failure(storageErrorOf(item.status));
    if (!AES256SecureStore::isSealed(item.data)) {
        // Written before encryption: read once, then sealed in place.
        const std::optional<Keys> legacy = decodeKeys(item.data);
        if (!legacy) return ChatStorageResult<Keys>::failure(ChatStorageError::unreadable);
        if (const auto error = saveBundle(*legacy)) return ChatStorageResult<Keys>::failure(*error);
        return ChatStorageResult<Keys>::success(*legacy);
    }
    const ChatStorageResult<QByteArray> opened = AES256SecureStore::open(item.data);
    if (!opened.ok()) return ChatStorageResult<Keys>::failure(*opened.error);
    const std::optional<Keys> keys = decodeKeys(*opened.value);
    if (!keys) return ChatStorageResult<Keys>::failure(ChatStorageError::unreadable);
    return ChatStorageResult<Keys>::success(*keys);
}

// Older versions kept one item per provider. They move into the bundle and
// are deleted only once the bundle holds them; an item that cannot be read
// stops the move, so no bundle is written without it.
ChatStorageResult<AIKeychain::Keys> AIKeychain::migrateLegacyItems() {
    Keys keys;
    QList<AIProvider> moved;
    for (const AIProvider provider : allAIProviders()) {
        const Keychain::Item item = Keychain::read(kKeychainService, rawValue(provider));
        if (item.status == Keychain::Status::NotFound) continue;
        if (item.status != Keychain::Status::Ok) return ChatStorageResult<Keys>::failure(storageErrorOf(item.status));
        const ChatStorageResult<QString> key = legacyKeyText(item.data);
        if (key.error == ChatStorageError::unreadable) continue;  // left in the keyring as it is
        if (!key.ok()) return ChatStorageResult<Keys>::failure(*key.error);
        keys.insert(rawValue(provider), *key.value);
        moved.append(provider);
    }
    if (moved.isEmpty()) return ChatStorageResult<Keys>::success(keys);
    if (const auto error = saveBundle(keys)) return ChatStorageResult<Keys>::failure(*error);
    for (const AIProvider provider : moved) Keychain::remove(kKeychainService, rawValue(provider));
    return ChatStorageResult<Keys>::success(keys);
}

std::optional<AIKeychain::Keys> AIKeychain::cached() {
    QMutexLocker lock(&cacheMutex());
    return cache();
}

void AIKeychain::keep(const Keys& keys) {
    QMutexLocker lock(&cacheMutex());
    cache() = keys;
}

ChatStorageResult<AIKeychain::Keys> AIKeychain::loadAll() {
    if (const std::optional<Keys> keys = cached()) return ChatStorageResult<Keys>::success(*keys);
    // On the keyring's queue, where no other load or change runs meanwhile.
    return Keychain::blocking([] {
        if (const std::optional<Keys> keys = cached()) return ChatStorageResult<Keys>::success(*keys);
        ChatStorageResult<Keys> keys = readBundle();
        if (keys.ok()) keep(*keys.value);
        return keys;
    });
}

std::optional<QString> AIKeychain::get(AIProvider provider) {
    const ChatStorageResult<Keys> keys = loadAll();
    if (!keys.ok()) return std::nullopt;
    const QString key = keys.value->value(rawValue(provider));
    if (key.isEmpty()) return std::nullopt;
    return key;
}

bool AIKeychain::hasKey(AIProvider provider) { return get(provider).has_value(); }

std::optional<ChatStorageError> AIKeychain::saveBundle(const Keys& keys) {
    const ChatStorageResult<QByteArray> sealed = AES256SecureStore::seal(encodeKeys(keys));
    if (!sealed.ok()) return sealed.error;
    const Keychain::Status written = Keychain::write(kKeychainService, kBundleAccount, *sealed.value);
    if (written != Keychain::Status::Ok) return storageErrorOf(written);
    return std::nullopt;
}

std::optional<ChatStorageError> AIKeychain::change(AIProvider provider, const std::optional<QString>& key) {
    const ChatStorageResult<Keys> loaded = loadAll();
    if (!loaded.ok()) return loaded.error;
    Keys keys = *loaded.value;
    if (key) {
        keys.insert(rawValue(provider), *key);
    } else {
        keys.remove(rawValue(provider));
    }
    if (const auto error = saveBundle(keys)) return error;
    keep(keys);
    return std::nullopt;
}

// Each change runs whole on the keyring's queue: two changes never read the
// same bundle and write it back each without the other's key.
std::optional<ChatStorageError> AIKeychain::set(const QString& key, AIProvider provider) {
    return Keychain::blocking([&] { return change(provider, key); });
}

std::optional<ChatStorageError> AIKeychain::remove(AIProvider provider) {
    return Keychain::blocking([&]() -> std::optional<ChatStorageError> {
        if (const auto error = change(provider, std::nullopt)) return error;
        // A legacy item left behind (one that could not be read) goes too.
        Keychain::remove(kKeychainService, rawValue(provider));
        return std::nullopt;
    });
}

}  // namespace vantle
