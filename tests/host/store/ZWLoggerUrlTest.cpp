#include "host/store/ZWLoggerUrl.h"
#include "host/core/ZWLocalTime.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// What a parsed URL names, in one line.
QString Described(const ZWLoggerUrl& url)
{
    const QString server = u"%1:%2@%3/%4"_s.arg(url.user(), url.password(), url.host(), url.database());
    if (url.backend() == ZWLoggerUrl::Backend::SQLite)
        return u"file "_s + url.path() + (server == u":@/"_s ? QString() : u" "_s + server);
    return u"%1 port %2 timeouts %3 %4"_s.arg(server + url.path())
        .arg(url.port())
        .arg(url.connectTimeout())
        .arg(url.statementTimeout());
}

TEST(LoggerUrl, Forms)
{
    // Every query is bounded: 120 s unless the URL says otherwise.
    const std::pair<const char*, const char*> cases[] = {
        {"sqlite:/var/lib/zw/logger.sqlite", "file /var/lib/zw/logger.sqlite"},
        {"sqlite:///abs/x.db", "file /abs/x.db"},
        {"SQLITE:rel/x.db", "file rel/x.db"},
        {"data/logger.sqlite", "file data/logger.sqlite"},
        {"postgresql://zw@db.example:6543/energy", "zw:@db.example/energy port 6543 timeouts 10 120"},
        {"postgres://u:p%40ss@127.0.0.1/my%20db?connect_timeout=3&sslmode=require",
            "u:p@ss@127.0.0.1/my db port 5432 timeouts 3 120"},
    };
    for (const auto& [text, described] : cases) {
        ZWLoggerUrl url;
        QString error;
        ASSERT_TRUE(url.Parse(QString::fromUtf8(text), &error)) << text << ": " << error.toStdString();
        EXPECT_EQ(Described(url), QString::fromUtf8(described));
        EXPECT_FALSE(url.Display().contains(u"p@ss"_s));
    }
    // No database, a timeout out of range or no number, an option that is
    // unknown or no plain word, another back end, nothing.
    for (const char* text :
        {"postgresql://localhost", "postgresql://h/db?connect_timeout=0", "postgresql://h/db?host=evil",
            "postgresql://h/db?statement_timeout=0", "postgresql://h/db?statement_timeout=ten",
            "postgresql://h/db?sslmode=require%20host%3Devil", "mysql://h/db", "sqlite:", ""}) {
        ZWLoggerUrl url;
        QString error;
        EXPECT_FALSE(url.Parse(QString::fromUtf8(text), &error)) << text;
        EXPECT_FALSE(error.isEmpty()) << text;
    }
}

// The test process runs in Europe/Madrid (see the store tests' environment).
TEST(LocalTime, GapsAndFoldsMapToTheFirstInstantShowingTheTime)
{
    const std::pair<ZWDateTime, qint64> cases[] = {
        {ZWDateTime::FromDMY(2025, 1, 6), 1736118000},             // CET
        {ZWDateTime::FromDMY(2025, 7, 1), 1751320800},             // CEST
        {ZWDateTime::FromDMY(2025, 3, 30, 1, 59, 59), 1743296399}, // just before the gap
        {ZWDateTime::FromDMY(2025, 3, 30, 2, 0, 0), 1743296400},   // in the gap: the change, 03:00 CEST
        {ZWDateTime::FromDMY(2025, 3, 30, 2, 30, 0), 1743296400},
        {ZWDateTime::FromDMY(2025, 3, 30, 3, 0, 0), 1743296400},
        {ZWDateTime::FromDMY(2025, 10, 26, 2, 30, 0), 1761438600}, // fold: first (CEST) occurrence
        {ZWDateTime::FromDMY(2025, 10, 26, 3, 0, 0), 1761444000},  // after the fold, CET
    };
    for (const auto& [local, utc] : cases)
        EXPECT_EQ(ZWLocalTime::ToUtc(local), utc) << local.ToIso().toStdString();
    EXPECT_EQ(ZWLocalTime::FromUtc(1761438600), ZWDateTime::FromDMY(2025, 10, 26, 2, 30, 0));
    EXPECT_EQ(ZWLocalTime::FromUtc(1761442200), ZWDateTime::FromDMY(2025, 10, 26, 2, 30, 0));
}

} // namespace
