/*
 * Tests load_logo, which reads an .ico file into a QIcon and hands back the same reading for the
 * same path while the file stays unchanged. A QIcon's cacheKey shows whether two results share one
 * reading. Changing the file or using another path gives a new reading. The shipped logo has six
 * sizes, and a file that is missing or not an icon throws std::runtime_error with a message
 * starting "cannot read <path>: ".
 */
#include "logo_icon.h"

#include "support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <gtest/gtest.h>
#include <stdexcept>

namespace korvane::test {
namespace {

// The ASSERT in this void helper returns only from the helper, not from the calling test.
void write_icon(const QString& path, int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(QImageWriter(path, "ico").write(image));
}

TEST(LogoIcon, ReadOnceWhileTheFileStaysTheSameAndAgainWhenItChanges) {
    const QString path =
        QDir(make_temp_folder(QStringLiteral("logo"))).absoluteFilePath(QStringLiteral("logo.ico"));
    write_icon(path, 32);
    const QIcon first = load_logo(path);
    EXPECT_EQ(first.availableSizes(), QList<QSize>{QSize(32, 32)});
    // Equal cache keys mean the second call returned the first reading rather than reading the
    // file again.
    EXPECT_EQ(load_logo(path).cacheKey(), first.cacheKey()) << "the same reading, shared";

    write_icon(path, 48); // another size: the file's size changes, whatever its time stamp says
    const QIcon second = load_logo(path);
    EXPECT_NE(second.cacheKey(), first.cacheKey());
    EXPECT_EQ(second.availableSizes(), QList<QSize>{QSize(48, 48)});

    const QString other =
        QDir(make_temp_folder(QStringLiteral("logo"))).absoluteFilePath(QStringLiteral("logo.ico"));
    write_icon(other, 48);
    // Both files hold identical 48×48 content, so the cache must key on the path as well.
    EXPECT_NE(load_logo(other).cacheKey(), second.cacheKey()) << "another file is another reading";
}

TEST(LogoIcon, EverySizeOfTheShippedLogoAndAReasonForABadFile) {
    EXPECT_EQ(load_logo(QString::fromUtf8(KORVANE_SOURCE_DIR "/resources/logo.ico")).availableSizes().size(),
              6);

    const QString path =
        QDir(make_temp_folder(QStringLiteral("logo"))).absoluteFilePath(QStringLiteral("logo.ico"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not an icon");
    file.close();
    try {
        load_logo(path);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        // rfind at position 0 returning 0 means the message begins with this prefix.
        EXPECT_EQ(std::string(e.what()).rfind("cannot read " + path.toStdString() + ": ", 0), 0u) << e.what();
    }
    // QDir(path) treats the regular file as a folder, so this path can never exist.
    EXPECT_THROW(load_logo(QDir(path).filePath(QStringLiteral("missing.ico"))), std::runtime_error);
}

} // namespace
} // namespace korvane::test
