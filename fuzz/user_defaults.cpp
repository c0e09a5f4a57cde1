// The user defaults file as a home may hand it over: loaded, then every key
// read as every type.
#include "platform/user_defaults.h"
#include "support/fuzz_application.h"
#include "support/fuzz_input.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vantle::fuzz::startApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const QTemporaryDir* folder = new QTemporaryDir;
    const QString path = folder->filePath(QStringLiteral("defaults.json"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) __builtin_trap();
        file.write(vantle::fuzz::bytes(data, size));
    }
    {
        vantle::platform::UserDefaults defaults(path);
        for (const QString& key : defaults.keys()) {
            defaults.boolValue(key);
            defaults.integerValue(key);
            defaults.doubleValue(key);
            defaults.stringValue(key);
            defaults.stringListValue(key);
            defaults.dataValue(key);
            defaults.dateValue(key);
            defaults.dictionaryValue(key);
        }
    }
    // An unreadable file was set aside beside it; start the next run clean.
    QDir dir(folder->path());
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) dir.remove(name);
    return 0;
}
