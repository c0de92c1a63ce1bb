#include "host/store/ZWLoggerUrl.h"
#include "host/core/ZWLocalTime.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(LoggerUrl, Forms)
{
    using B = ZWLoggerUrl::Backend;
    struct Case
    {
        const char* text;
        B backend;
        const char* path;
        const char* host;
        int port;
        const char* user;
        const char* password;
        const char* database;
        int timeout;
    } cases[] = {
        {"sqlite:/var/lib/zw/logger.sqlite", B::SQLite, "/var/lib/zw/logger.sqlite", "", 5432, "", "", "", 10},
        {"sqlite:///abs/x.db", B::SQLite, "/abs/x.db", "", 5432, "", "", "", 10},
        {"SQLITE:rel/x.db", B::SQLite, "rel/x.db", "", 5432, "", "", "", 10},
        {"data/logger.sqlite", B::SQLite, "data/logger.sqlite", "", 5432, "", "", "", 10},
        {"postgresql://zw@db.example:6543/energy", B::PostgreSQL, "", "db.example", 6543, "zw", "", "energy", 10},
        {"postgres://u:p%40ss@127.0.0.1/my%20db?connect_timeout=3&sslmode=require", B::PostgreSQL, "", "127.0.0.1",
            5432, "u", "p@ss", "my db", 3},
    };
    for (const Case& c : cases) {
        ZWLoggerUrl url;
        QString error;
        ASSERT_TRUE(url.Parse(QString::fromUtf8(c.text), &error)) << c.text << ": " << error.toStdString();
        EXPECT_EQ(url.backend(), c.backend) << c.text;
        EXPECT_EQ(url.path(), QString::fromUtf8(c.path)) << c.text;
        EXPECT_EQ(url.host(), QString::fromUtf8(c.host)) << c.text;
        EXPECT_EQ(url.user(), QString::fromUtf8(c.user)) << c.text;
        EXPECT_EQ(url.password(), QString::fromUtf8(c.password)) << c.text;
        EXPECT_EQ(url.database(), QString::fromUtf8(c.database)) << c.text;
        if (c.backend == B::PostgreSQL) {
            EXPECT_EQ(url.port(), c.port) << c.text;
            EXPECT_EQ(url.connectTimeout(), c.timeout) << c.text;
            EXPECT_EQ(url.statementTimeout(), 120) << c.text; // every query bounded by default
            EXPECT_FALSE(url.Display().contains(u"p@ss"_s));
        }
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
    struct Case
    {
        ZWDateTime local;
        qint64 utc;
    } cases[] = {
        {ZWDateTime::FromDMY(2025, 1, 6), 1736118000},             // CET
        {ZWDateTime::FromDMY(2025, 7, 1), 1751320800},             // CEST
        {ZWDateTime::FromDMY(2025, 3, 30, 1, 59, 59), 1743296399}, // just before the gap
        {ZWDateTime::FromDMY(2025, 3, 30, 2, 0, 0), 1743296400},   // in the gap: the change, 03:00 CEST
        {ZWDateTime::FromDMY(2025, 3, 30, 2, 30, 0), 1743296400},
        {ZWDateTime::FromDMY(2025, 3, 30, 3, 0, 0), 1743296400},
        {ZWDateTime::FromDMY(2025, 10, 26, 2, 30, 0), 1761438600}, // fold: first (CEST) occurrence
        {ZWDateTime::FromDMY(2025, 10, 26, 3, 0, 0), 1761444000},  // after the fold, CET
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZWLocalTime::ToUtc(c.local), c.utc) << c.local.ToIso().toStdString();
    }
    EXPECT_EQ(ZWLocalTime::FromUtc(1761438600), ZWDateTime::FromDMY(2025, 10, 26, 2, 30, 0));
    EXPECT_EQ(ZWLocalTime::FromUtc(1761442200), ZWDateTime::FromDMY(2025, 10, 26, 2, 30, 0));
}

} // namespace
