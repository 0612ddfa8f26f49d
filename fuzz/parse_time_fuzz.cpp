// TimeChecker::parse_time over any text, and over whatever JSON value the input is when it is
// one (a hand-edited schedule may hold numbers, nulls or objects where times belong). The answer
// is always a whole minute; a time other than 00:00 reads back the same from its own "HH:mm".
#include "fuzz_environment.h"
#include "time_checker.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void check(const QTime& time, const char* what) {
    if (!time.isValid() || time.second() != 0 || time.msec() != 0) {
        std::fprintf(stderr, "parse_time: %s answered %s\n", what,
                     qPrintable(time.toString(Qt::ISODateWithMs)));
        std::abort();
    }
    if (time != QTime(0, 0) &&
        korvane::TimeChecker::parse_time(time.toString(QStringLiteral("HH:mm")).toStdString()) != time) {
        std::fprintf(stderr, "parse_time: %s does not read back\n", qPrintable(time.toString()));
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    korvane::fuzz::FuzzEnvironment::get();
    const std::string text(reinterpret_cast<const char*>(data), size);
    check(korvane::TimeChecker::parse_time(text), "text");
    const auto value = korvane::Json::parse(text, nullptr, false);
    if (!value.is_discarded())
        check(korvane::TimeChecker::parse_time(value), "JSON value");
    return 0;
}
