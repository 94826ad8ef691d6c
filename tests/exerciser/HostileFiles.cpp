/*
 * Builds a scratch folder of files that a load or save can trip on, then hands out random load
 * sources and save targets as Choice values. The constructor makes every file, takes the lock and,
 * only with private mounts, sets up a full tmpfs and a bind-mounted file. loadSource and
 * saveTarget pick a kind and fall back to an ordinary targets/tN.asx path when that kind is not
 * available in this run. The destructor releases the lock, removes the raw-byte names itself and
 * detaches the mounts.
 */
#include "HostileFiles.h"

#include "BuiltInTemplates.h"
#include "ChildProcess.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// A failed open or short write ends the run, since the choices made later assume that these files
// exist.
void writeBytes(const QString& path, const std::string& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()))
        qFatal("cannot write %s", qPrintable(path));
}

// Lead bytes with trail bytes that are none, bytes that are no character,
// lone CR and LF, between pieces of real text.
std::string invalidShiftJis(Random& random)
{
    static const unsigned char odd[] = {0x80, 0xA0, 0xFD, 0xFE, 0xFF, 0x81, 0x9F, 0xE0, 0xFC, 0x0D, 0x0A, 0x7F, 0x85};
    std::string bytes(pellorin::bannerTemplate());
    // Each pass inserts one byte from the table at a random position in the text as it now stands,
    // so the 64 bytes can also land next to each other.
    for (int i = 0; i < 64; ++i)
        bytes.insert(std::size_t(pick(random, int(bytes.size()) + 1)), 1, char(odd[pick(random, int(std::size(odd)))]));
    bytes += "\x81"; // a lead byte at the very end
    return bytes;
}

// "テスト.asx" in Shift-JIS: the user sees and types it as Japanese.
const std::string kShiftJisName = "\x83\x65\x83\x58\x83\x67.asx";

std::string lineFeedsOnly()
{
    std::string bytes(pellorin::noBannerTemplate());
    // Erasing the CR leaves the LF at `at`, and the next search starts there, so it moves on to
    // the next pair. For example, "a\r\nb\r\n" becomes "a\nb\n".
    for (std::size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", at))
        bytes.erase(at, 1);
    return bytes;
}

std::string withZeroByte()
{
    std::string bytes(pellorin::bannerTemplate());
    // Placed in the middle, so there is template text on both sides of the zero byte.
    bytes.insert(bytes.size() / 2, 1, '\0');
    return bytes;
}

} // namespace

HostileFiles::HostileFiles(Random& random, bool privateMounts)
{
    if (!folder_.isValid())
        qFatal("no scratch folder");
    QDir(folder_.path()).mkpath(QStringLiteral("targets"));
    // A directory whose name looks like a template file.
    QDir(folder_.path()).mkpath(QStringLiteral("folder.asx"));
    writeBytes(path(QStringLiteral("invalid.asx")), invalidShiftJis(random));
    writeBytes(path(QStringLiteral("lf-only.asx")), lineFeedsOnly());
    writeBytes(path(QStringLiteral("zero-byte.asx")), withZeroByte());
    writeBytes(path(QStringLiteral("locked.asx")), std::string(pellorin::bannerTemplate()));
    {
        // Named by raw bytes through std::ofstream instead of a QString path, and removed by hand
        // in the destructor.
        std::ofstream sjis(QFile::encodeName(folder_.path()).toStdString() + "/" + kShiftJisName, std::ios::binary);
        sjis << pellorin::noBannerTemplate();
    }
    // Names that read alike: a UTF-8 name and its Shift-JIS twin, NEC's and
    // IBM's codes of "Ⅰ"; and a folder named in Shift-JIS (別).
    QDir(folder_.path()).mkpath(QStringLiteral("twins"));
    // Each twin holds its own name bytes after "<ASX>\n", so the contents show which of the
    // look-alike files was opened.
    for (const std::string& name : {std::string("テスト.asx"), kShiftJisName, std::string("\x87\x54.asx"), std::string("\xFA\x4A.asx")})
        std::ofstream(twinsFolder() + "/" + name, std::ios::binary) << "<ASX>\n" << name << "\n";
    ::mkdir((twinsFolder() + "/\x95\xCA").c_str(), 0755);
    // A FIFO with no writer, offered both as a load source and as a save target.
    if (mkfifo(QFile::encodeName(path(QStringLiteral("fifo.asx"))).constData(), 0644) != 0)
        qFatal("cannot make a FIFO");
    // A device of the run's own, never the machine's /dev/null: a save gone
    // wrong would replace or fill only this one.
    hasDevice_ = mknod(QFile::encodeName(path(QStringLiteral("device.asx"))).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    if (!hasDevice_)
        qInfo("no device in this run: %s", std::strerror(errno));
    // Holds LOCK_EX on locked.asx until the destructor resets lock_, so the file must already
    // exist here.
    lock_ = std::make_unique<LockHolder>(QFile::encodeName(path(QStringLiteral("locked.asx"))).toStdString(), LOCK_EX);
    // Both mount steps return early unless privateMounts is set.
    mountFullDisk(privateMounts);
    bindMountTarget(privateMounts);
}

HostileFiles::~HostileFiles()
{
    // The lock is dropped first, before anything in the folder is removed.
    lock_.reset();
    // QTemporaryDir, listing through Qt, would not see it.
    std::remove((QFile::encodeName(folder_.path()).toStdString() + "/" + kShiftJisName).c_str());
    // Nor these.
    std::filesystem::remove_all(twinsFolder());
    // MNT_DETACH unmounts lazily, so a file still open on the mount does not stop the teardown.
    if (!fullDisk_.isEmpty())
        umount2(QFile::encodeName(fullDisk_).constData(), MNT_DETACH);
    if (!bound_.isEmpty())
        umount2(QFile::encodeName(bound_).constData(), MNT_DETACH);
}

// A single file bound over another, as a container is given one: saved in
// place, since no rename can replace it.
void HostileFiles::bindMountTarget(bool privateMounts)
{
    if (!privateMounts)
        return;
    QDir(folder_.path()).mkpath(QStringLiteral("bound-source"));
    const QString source = path(QStringLiteral("bound-source/source.asx"));
    const QString target = path(QStringLiteral("bound.asx"));
    writeBytes(source, std::string(pellorin::bannerTemplate()));
    writeBytes(target, "covered by the mount\r\n");
    // If the bind fails, bound_ stays empty and the bind-mounted kind falls back to another
    // choice.
    if (mount(QFile::encodeName(source).constData(), QFile::encodeName(target).constData(), nullptr, MS_BIND, nullptr) != 0) {
        qInfo("no bind-mounted file in this run: %s", std::strerror(errno));
        return;
    }
    bound_ = target;
}

void HostileFiles::mountFullDisk(bool privateMounts)
{
    if (!privateMounts) {
        // fullDiskMissing_ holds the reason the full-disk kind is not available in this run.
        fullDiskMissing_ = QStringLiteral("no mount namespace of its own (not root, or unshare refused)");
        return;
    }
    const QString mountPoint = path(QStringLiteral("full"));
    QDir().mkpath(mountPoint);
    // The tmpfs is limited to 64k, so the filler written next can use up all of it.
    if (mount("pellorin-full", QFile::encodeName(mountPoint).constData(), "tmpfs", 0, "size=64k") != 0) {
        fullDiskMissing_ = QStringLiteral("mounting a tmpfs failed: ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    fullDisk_ = mountPoint;
    // The target is written before the disk is filled, so it exists with template bytes.
    writeBytes(fullDisk_ + QStringLiteral("/target.asx"), std::string(pellorin::bannerTemplate()));
    keepDiskFull();
}

void HostileFiles::keepDiskFull() const
{
    if (fullDisk_.isEmpty())
        return;
    const int fd = open(QFile::encodeName(fullDisk_ + QStringLiteral("/filler")).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    static const char block[4096] = {};
    // Writes 4096-byte blocks until one comes back short, then halves the size: 2048, 1024, down
    // to 1. The last free bytes are used too, and the loop ends once size reaches zero.
    for (std::size_t size = sizeof block; size > 0; size /= 2)
        while (write(fd, block, size) == ssize_t(size)) {
        }
    close(fd);
}

HostileFiles::Choice HostileFiles::loadSource(Random& random) const
{
    // The files made at the start, by what the user loads.
    static const struct {
        const char* kind;
        const char* file;
    } kSources[] = {
        {"invalid Shift-JIS", "invalid.asx"}, {"LF only", "lf-only.asx"}, {"zero byte", "zero-byte.asx"},
        {"missing", "missing.asx"}, {"folder", "folder.asx"}, {"locked", "locked.asx"},
        {"Shift-JIS name", nullptr}, {"full disk", nullptr}, {"saved", nullptr}, {"FIFO", "fifo.asx"}, {"device", "device.asx"},
        {"bind-mounted", nullptr},
        {"twin", nullptr},
    };
    // The device check comes before the source.file check because device.asx has a file entry.
    // missing.asx is never created.
    const auto& source = kSources[pick(random, int(std::size(kSources)))];
    const QString kind = QLatin1String(source.kind);
    if (kind == QLatin1String("device") && !hasDevice_)
        return typed(QStringLiteral("FIFO"), path(QStringLiteral("fifo.asx")));
    if (kind == QLatin1String("bind-mounted") && !bound_.isEmpty())
        return typed(kind, bound_);
    if (source.file)
        return typed(kind, path(QLatin1String(source.file)));
    if (kind == QLatin1String("Shift-JIS name"))
        return shiftJisNamed();
    if (kind == QLatin1String("twin"))
        return twin(random);
    if (kind == QLatin1String("full disk") && !fullDisk_.isEmpty())
        return typed(kind, fullDisk_ + QStringLiteral("/target.asx"));
    // Reached by "saved", by bind-mounted or full disk when they are missing, and by nothing else.
    // A targets/tN.asx file exists only if an earlier save wrote it.
    return typed(QStringLiteral("saved"), path(QStringLiteral("targets/t%1.asx").arg(pick(random, 4))));
}

HostileFiles::Choice HostileFiles::saveTarget(Random& random)
{
    // "existing" has no branch of its own and ends at the last line, like any kind that is not
    // available.
    static const char* const kinds[] = {"new", "existing", "folder", "missing folder", "locked", "Shift-JIS name", "full disk", "FIFO", "device", "bind-mounted", "twin"};
    const QString kind = QLatin1String(kinds[pick(random, int(std::size(kinds)))]);
    if (kind == QLatin1String("new"))
        return newTarget();
    if (kind == QLatin1String("folder"))
        return typed(kind, path(QStringLiteral("folder.asx")));
    if (kind == QLatin1String("missing folder"))
        return typed(kind, path(QStringLiteral("targets/missing/x.asx")));
    if (kind == QLatin1String("locked"))
        return typed(kind, path(QStringLiteral("locked.asx")));
    if (kind == QLatin1String("Shift-JIS name"))
        return shiftJisNamed();
    if (kind == QLatin1String("twin"))
        return twin(random);
    if (kind == QLatin1String("FIFO"))
        return typed(kind, path(QStringLiteral("fifo.asx")));
    if (kind == QLatin1String("device") && hasDevice_)
        return typed(kind, path(QStringLiteral("device.asx")));
    if (kind == QLatin1String("bind-mounted") && !bound_.isEmpty())
        return typed(kind, bound_);
    if (kind == QLatin1String("full disk") && !fullDisk_.isEmpty()) {
        // Tops up the filler, so the disk is full again even if space was freed since the last
        // fill.
        keepDiskFull();
        return typed(kind, fullDisk_ + QStringLiteral("/target.asx"));
    }
    return typed(QStringLiteral("existing"), path(QStringLiteral("targets/t%1.asx").arg(pick(random, 4))));
}

HostileFiles::Choice HostileFiles::newTarget()
{
    // Post-increment gives new-0.asx, new-1.asx and so on, a fresh name on each call.
    return typed(QStringLiteral("new"), path(QStringLiteral("targets/new-%1.asx").arg(newFiles_++)));
}

HostileFiles::Choice HostileFiles::typed(const QString& kind, const QString& path)
{
    // The byte path is the local 8-bit encoding of the shown path.
    return {kind, path, QFile::encodeName(path).toStdString()};
}

// Typed as the dialog shows it; the dialog finds the Shift-JIS bytes.
HostileFiles::Choice HostileFiles::shiftJisNamed() const
{
    return {QStringLiteral("Shift-JIS name"), path(QStringLiteral("テスト.asx")),
            QFile::encodeName(folder_.path()).toStdString() + "/" + kShiftJisName};
}

// One of the names that read alike, or the Shift-JIS folder, by its row or
// typed (a twin typed is asked about).
HostileFiles::Choice HostileFiles::twin(Random& random) const
{
    static const struct {
        const char* kind;
        const char* shown;
        const char* bytes;
    } kTwins[] = {
        {"UTF-8 twin", "テスト.asx", "テスト.asx"},
        {"Shift-JIS twin", "テスト.asx", "\x83\x65\x83\x58\x83\x67.asx"},
        {"NEC's Ⅰ", "Ⅰ.asx", "\x87\x54.asx"},
        {"IBM's Ⅰ", "Ⅰ.asx", "\xFA\x4A.asx"},
        {"Shift-JIS folder", "別", "\x95\xCA"},
    };
    const auto& twin = kTwins[pick(random, int(std::size(kTwins)))];
    const bool folder = QString::fromUtf8(twin.kind) == QLatin1String("Shift-JIS folder");
    // The Shift-JIS folder is always chosen by its row; the other twins are typed or clicked
    // depending on a random pick.
    const bool byRow = folder || pick(random, 2) == 0;
    // The label reads like "NEC's Ⅰ typed". The shown path uses the readable name, and the byte
    // path names the real file in the twins folder.
    return {QStringLiteral("%1 %2").arg(QString::fromUtf8(twin.kind), byRow ? QStringLiteral("by its row") : QStringLiteral("typed")),
            path(QStringLiteral("twins/") + QString::fromUtf8(twin.shown)), twinsFolder() + "/" + twin.bytes, byRow};
}
