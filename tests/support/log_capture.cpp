/*
 * Reads back the program's log for tests. The constructor flushes the logger and notes the log
 * file's size. Later reads flush again and start at that offset, so only records written since
 * construction are seen. records joins continuation lines onto the record before them and cuts
 * each matched head down to "LEVEL - message".
 */
#include "support/log_capture.h"

#include "logger.h"

#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <stdexcept>

namespace korvane::test {

LogCapture::LogCapture() {
    logger().flush();
    start_offset_ = QFile(QString::fromStdString(logger().file_path())).size();
}

std::vector<std::string> LogCapture::raw_lines() const {
    logger().flush();
    QFile file(QString::fromStdString(logger().file_path()));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the log file");
    // Skips whatever was in the file before this capture was made.
    file.seek(start_offset_);
    std::vector<std::string> lines;
    // Empty pieces are dropped, such as the one after the final newline.
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.isEmpty())
            lines.push_back(line.toStdString());
    return lines;
}

std::vector<std::string> LogCapture::records() const {
    static const QRegularExpression head(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2} - Korvane - (DEBUG|INFO|WARNING|ERROR|CRITICAL) - "));
    std::vector<std::string> out;
    for (const std::string& line : raw_lines()) {
        const QString text = QString::fromStdString(line);
        const auto match = head.match(text);
        if (match.hasMatch())
            out.push_back((match.captured(1) + QStringLiteral(" - ") + text.mid(match.capturedEnd())).toStdString());
        else if (!out.empty())
            out.back() += "\n" + line; // continuation of a multi-line record
    }
    return out;
}

bool LogCapture::contains(const std::string& record) const {
    const auto all = records();
    return std::find(all.begin(), all.end(), record) != all.end();
}

} // namespace korvane::test
