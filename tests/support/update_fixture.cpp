/*
 * Builds what an updater is tested against: application bundles on disk, Ed25519 signatures over
 * their manifests, and ZIP archives of them, plus a presenter that answers alerts by script. A
 * bundle usually passes through makeBundle, then signBundle, then entriesOf and zipOf, which turn
 * the tree into archive bytes in memory. The manifest is taken when signBundle is called and the
 * entries when entriesOf is called, so each step has to follow the last change it should include.
 * The presenter's answers arrive through the event loop, which must run for them to be delivered.
 */
#include "support/update_fixture.h"

#include "support/build_paths.h"
#include "updater/bundle_signature.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryFile>
#include <QTimer>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <sys/stat.h>
#include <zip.h>

#include <memory>

namespace vantle::test {
namespace {

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;

// Holds null when OpenSSL rejects the bytes, as it does for a key that is not 32 bytes long; both
// callers test for that before using the key.
Key privateKeyOf(const SigningKey& key) {
    return Key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr,
                                            reinterpret_cast<const unsigned char*>(key.privateKey.constData()),
                                            size_t(key.privateKey.size())));
}

bool writeFile(const QString& path, const QByteArray& content, QFile::Permissions permissions) {
    // QFile creates no folders, so the path's parents have to exist before the open.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size() &&
           file.setPermissions(permissions);
}

}  // namespace

SigningKey SigningKey::generate() {
    Key key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
    SigningKey pair;
    size_t length = 32;
    pair.publicKey.resize(32);
    pair.privateKey.resize(32);
    EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char*>(pair.publicKey.data()), &length);
    // OpenSSL takes the buffer's capacity in this variable and returns the bytes written through
    // it, so it is set again before the second call.
    length = 32;
    EVP_PKEY_get_raw_private_key(key.get(), reinterpret_cast<unsigned char*>(pair.privateKey.data()), &length);
    return pair;
}

bool SigningKey::writePem(const QString& path) const {
    Key key = privateKeyOf(*this);
    FILE* file = std::fopen(QFile::encodeName(path).constData(), "w");
    if (!file || !key) return false;
    const bool written = PEM_write_PrivateKey(file, key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
    std::fclose(file);
    return written;
}

// Without a manifest this returns false and writes nothing; otherwise signManifest does the
// signing and the writing.
bool signBundle(const QString& bundle, const SigningKey& key) {
    const std::optional<QByteArray> manifest = BundleSignature::manifestOf(bundle);
    return manifest && signManifest(bundle, *manifest, key);
}

// The manifest is signed exactly as given and never compared with the bundle, so a test can put a
// valid signature on a manifest that does not describe the contents.
bool signManifest(const QString& bundle, const QByteArray& manifest, const SigningKey& key) {
    Key privateKey = privateKeyOf(key);
    if (!privateKey) return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    QByteArray signature(64, Qt::Uninitialized);
    size_t length = 64;
    // Ed25519 does its own hashing, so no digest is named here, and OpenSSL signs with it only in
    // one call over the whole message, not in updates. The length goes in as the buffer's 64
    // bytes, the size of every Ed25519 signature.
    if (EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, privateKey.get()) != 1 ||
        EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                       reinterpret_cast<const unsigned char*>(manifest.constData()), size_t(manifest.size())) != 1) {
        return false;
    }
    const auto mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    return writeFile(BundleSignature::manifestPath(bundle), manifest, mode) &&
           writeFile(BundleSignature::signaturePath(bundle), signature, mode);
}

QByteArray sha256Hex(const QByteArray& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // A digest of 32 bytes becomes 64 hex characters; a failure gives an empty array, which no
    // real digest can equal.
    if (EVP_Digest(bytes.constData(), size_t(bytes.size()), digest, &length, EVP_sha256(), nullptr) != 1) return {};
    return QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex();
}

void makeBundle(const QString& bundle, const QString& version, const QString& identifier) {
    const auto plain = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    const auto program = plain | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    // A leading "v" is dropped here but kept in the program's output: for "v1.2.0" the property
    // list says 1.2.0 and the program prints v1.2.0.
    writeFile(bundle + QStringLiteral("/Contents/Info.plist"),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                             "\t<key>CFBundleIdentifier</key>\n\t<string>%1</string>\n"
                             "\t<key>CFBundleShortVersionString</key>\n\t<string>%2</string>\n</dict>\n</plist>\n")
                  .arg(identifier, version.mid(version.startsWith(u'v') ? 1 : 0))
                  .toUtf8(),
              plain);
    // A shell script stands in for the program, so it needs the execute bits; runBundle reads back
    // the line it echoes.
    writeFile(bundle + QStringLiteral("/Contents/MacOS/Vantle"),
              QStringLiteral("#!/bin/sh\necho %1\n").arg(version).toUtf8(), program);
    QFile helper(updateHelperPath());
    helper.open(QIODevice::ReadOnly);
    writeFile(bundle + QStringLiteral("/Contents/MacOS/vantle-update-helper"), helper.readAll(), program);
    // Random bytes hardly compress, so the archive stays near 1.5 MB even when entries are
    // deflated. The size is a multiple of four, and 375,000 32-bit values fill it with no
    // uninitialized tail.
    QByteArray padding(1'500'000, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(padding.data()), padding.size() / 4);
    writeFile(bundle + QStringLiteral("/Contents/Resources/padding.bin"), padding, plain);
}

QString runBundle(const QString& bundle) {
    QProcess process;
    process.start(bundle + QStringLiteral("/Contents/MacOS/Vantle"), {});
    // A program that cannot start, takes over ten seconds or exits with an error gives an empty
    // string. Trimming removes the newline that echo adds.
    if (!process.waitForFinished(10'000) || process.exitCode() != 0) return {};
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QList<ZipEntry> entriesOf(const QString& folder, const QString& prefix) {
    QList<ZipEntry> entries;
    // Hidden entries have to be asked for, and links to folders are not descended into because
    // following them is not requested.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        const QString name = prefix + QDir(folder).relativeFilePath(info.filePath());
        struct stat mode {};
        ::lstat(QFile::encodeName(info.filePath()).constData(), &mode);
        // Links are tested first because isDir() looks through them: a link to a folder would
        // otherwise be packed as a folder.
        if (info.isSymLink()) {
            entries.append({name, QFile::encodeName(info.symLinkTarget()), ZipEntry::Kind::link, 0777});
        } else if (info.isDir()) {
            entries.append({name + u'/', {}, ZipEntry::Kind::folder, 0755});
        } else {
            QFile file(info.filePath());
            file.open(QIODevice::ReadOnly);
            // Only the permission bits are kept, so 0100755 from lstat becomes 0755; zipOf adds
            // the file type again.
            entries.append({name, file.readAll(), ZipEntry::Kind::file, unsigned(mode.st_mode & 0777)});
        }
    }
    return entries;
}

namespace {

// Reads from the highest byte down, so 34 12 with width 2 gives 0x12 first and then 0x1234.
quint32 littleEndian(const QByteArray& bytes, qsizetype at, int width) {
    quint32 value = 0;
    for (int i = width - 1; i >= 0; --i) value = value << 8 | quint8(bytes.at(at + i));
    return value;
}

// Writes `declared` as the uncompressed size of the entry `name`, in the
// central directory and in the entry's own header.
void declareSize(QByteArray& zip, const QByteArray& name, quint32 declared) {
    // The end record comes last in a ZIP, so searching backwards passes over the same bytes inside
    // an entry's data. It holds the entry count at offset 10 and the start of the central
    // directory at 16.
    const qsizetype end = zip.lastIndexOf(QByteArrayLiteral("PK\x05\x06"));
    const quint32 count = littleEndian(zip, end + 10, 2);
    qsizetype at = littleEndian(zip, end + 16, 4);
    for (quint32 i = 0; i < count; ++i) {
        const quint32 nameBytes = littleEndian(zip, at + 28, 2);
        if (zip.mid(at + 46, nameBytes) == name) {
            const qsizetype local = littleEndian(zip, at + 42, 4);
            // The size sits at offset 24 of the central record but at 22 of the local header; both
            // are changed so that a reader of either sees the declared value.
            for (const qsizetype field : {at + 24, local + 22}) {
                for (int b = 0; b < 4; ++b) zip[field + b] = char(declared >> (8 * b));
            }
        }
        // A central record is 46 fixed bytes followed by name, extra field and comment: a 10-byte
        // name with neither of the others moves on by 56.
        at += 46 + nameBytes + littleEndian(zip, at + 30, 2) + littleEndian(zip, at + 32, 2);
    }
}

}  // namespace

QByteArray zipOf(const QList<ZipEntry>& entries) {
    // Only the unused name is wanted from this file; libzip creates the archive there itself.
    QTemporaryFile file;
    file.open();
    const QByteArray path = QFile::encodeName(file.fileName());
    file.close();
    QFile::remove(file.fileName());
    int error = 0;
    zip_t* archive = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) return {};
    QList<QByteArray> kept;  // libzip reads the buffers when it closes the archive
    for (const ZipEntry& entry : entries) {
        const QByteArray name = entry.name.toUtf8();
        zip_int64_t index = -1;
        if (entry.kind == ZipEntry::Kind::folder) {
            index = zip_dir_add(archive, name.constData(), ZIP_FL_ENC_UTF_8);
        } else {
            // The list shares the entry's bytes instead of copying them, and when it grows only
            // the handles move, so pointers already given to libzip stay valid.
            kept.append(entry.data);
            zip_source_t* source = zip_source_buffer(archive, kept.last().constData(), zip_uint64_t(kept.last().size()),
                                                     0);
            // With the overwrite flag, a later file of the same name replaces the earlier one
            // instead of being refused.
            index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
            if (index >= 0)
                zip_set_file_compression(archive, zip_uint64_t(index), entry.deflated ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                                         0);
        }
        if (index < 0) continue;
        // A special entry adds no type of its own, since its mode already carries one.
        const unsigned type = entry.kind == ZipEntry::Kind::link      ? S_IFLNK
                              : entry.kind == ZipEntry::Kind::folder  ? S_IFDIR
                              : entry.kind == ZipEntry::Kind::special ? 0
                                                                      : S_IFREG;
        // Unix modes occupy the upper 16 bits of the attributes: a regular file with 0644 is
        // 0100644, or 0x81A4, stored as 0x81A40000.
        zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                         zip_uint32_t((type | entry.mode) << 16));
    }
    // The archive is written only at this point. A failed close leaves the handle open, so it has
    // to be discarded to be freed.
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        return {};
    }
    QFile written(QString::fromLocal8Bit(path));
    written.open(QIODevice::ReadOnly);
    QByteArray bytes = written.readAll();
    written.remove();
    // This has to come after closing, when libzip has written the true sizes. Zero counts as a
    // declared size; only negative values leave an entry alone.
    for (const ZipEntry& entry : entries) {
        if (entry.declaredBytes >= 0) declareSize(bytes, entry.name.toUtf8(), quint32(entry.declaredBytes));
    }
    return bytes;
}

void RecordingPresenter::showAlert(const UpdateAlert& alert, std::function<void(int)> answered) {
    // The alert is recorded before `answer` runs, so that callback already finds it in the list.
    // The button is chosen now, but the updater hears of it only on a later turn of the event
    // loop.
    alerts << alert;
    const int pressed = answer(alert);
    QTimer::singleShot(0, QCoreApplication::instance(),
                       [answered = std::move(answered), pressed] { answered(pressed); });
}

QStringList RecordingPresenter::messages() const {
    QStringList list;
    for (const UpdateAlert& alert : alerts) list << alert.message;
    return list;
}

}  // namespace vantle::test
