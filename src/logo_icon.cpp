/*
 * Reads the logo into an icon and keeps the last one read in a single function-local cache entry,
 * matched by absolute path, file size and modification time, so an unchanged file comes back
 * without being decoded again. A file Qt cannot turn into any icon size throws, with a reason
 * taken from an image reader.
 */
#include "logo_icon.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QImageReader>
#include <stdexcept>

namespace korvane {
namespace {

struct CachedLogo {
    QString path;
    QDateTime modified;
    qint64 size = -1;
    QIcon icon;
};

CachedLogo& cached_logo() {
    static CachedLogo cached;
    // The lambda runs once, on the first call, and registers a post routine that empties the cache
    // while the application object is being torn down.
    static const bool cleared_with_the_application = [] {
        // Pixmaps must go before the application object does.
        qAddPostRoutine([] { cached = CachedLogo{}; });
        return true;
    }();
    Q_UNUSED(cleared_with_the_application);
    return cached;
}

} // namespace

QIcon load_logo(const QString& path) {
    const QFileInfo info(path);
    const QString absolute = info.absoluteFilePath();
    CachedLogo& cached = cached_logo();
    if (!cached.icon.isNull() && cached.path == absolute && cached.size == info.size() &&
        cached.modified == info.lastModified())
        return cached.icon;

    QIcon icon(absolute);
    if (icon.availableSizes().isEmpty()) {
        // QIcon never says why; a reader does.
        QImageReader reader(absolute);
        const QString reason =
            reader.read().isNull() ? reader.errorString() : QStringLiteral("no usable size");
        throw std::runtime_error("cannot read " + absolute.toStdString() + ": " + reason.toStdString());
    }
    // Only a successful load replaces the cache entry; a throw leaves the previous entry in place.
    cached = CachedLogo{absolute, info.lastModified(), info.size(), icon};
    return icon;
}

} // namespace korvane
