// Where --database puts the history: the URL's parts as libpq will get them, the URLs refused
// (a password among them), and the name shown back to the operator, never with a password.
#include "store/database_location.h"

#include <QtTest>

class TestDatabaseLocation : public QObject {
    Q_OBJECT

private slots:
    void parsed_data()
    {
        QTest::addColumn<QString>("url");
        // "user|host|port|database", or the part of the error expected
        QTest::addColumn<QString>("expected");
        // The URL shown back; the same as given when empty.
        QTest::addColumn<QString>("shown");
        QTest::newRow("user, host, port") << "postgresql://coleta@central:5433/historico"
                                          << "coleta|central|5433|historico" << "";
        QTest::newRow("defaults left to libpq") << "postgresql:///historico" << "||-1|historico"
                                                << "postgresql:///historico";
        QTest::newRow("short scheme") << "postgres://coleta@central/historico" << "coleta|central|-1|historico"
                                      << "postgresql://coleta@central/historico";
        QTest::newRow("socket directory") << "postgresql://postgres@/comzelta_test?host=/tmp/comzelta-pg.Ab12Cd"
                                          << "postgres|/tmp/comzelta-pg.Ab12Cd|-1|comzelta_test" << "";
        QTest::newRow("socket directory and port") << "postgresql://coleta@:5433/historico?host=/run/postgresql"
                                                   << "coleta|/run/postgresql|5433|historico" << "";
        QTest::newRow("escaped characters") << "postgresql://jo%C3%A3o@central/hist%C3%B3rico"
                                            << "joão|central|-1|histórico" << "postgresql://joão@central/histórico";
        QTest::newRow("IPv6 address") << "postgresql://coleta@[::1]:5432/historico" << "coleta|::1|5432|historico"
                                      << "";
        QTest::newRow("password") << "postgresql://coleta:segredo@central/historico" << "a senha não vai" << "";
        QTest::newRow("a file path") << "/srv/dados/Historico.sqlite" << "não começa com postgresql://" << "";
        QTest::newRow("another engine") << "mysql://coleta@central/historico" << "não começa com postgresql://" << "";
        QTest::newRow("no database") << "postgresql://coleta@central" << "não nomeia um banco" << "";
        QTest::newRow("no database, slash") << "postgresql://coleta@central/" << "não nomeia um banco" << "";
        QTest::newRow("database with a slash") << "postgresql://central/a/b" << "não nomeia um banco" << "";
        QTest::newRow("unknown option") << "postgresql://central/historico?sslmode=disable" << "sslmode" << "";
        QTest::newRow("host twice") << "postgresql://central/historico?host=/run/postgresql" << "duas vezes" << "";
        QTest::newRow("port not a number") << "postgresql://central:abc/historico" << "inválido" << "";
    }
    void parsed()
    {
        QFETCH(QString, url);
        QFETCH(QString, expected);
        QFETCH(QString, shown);
        const ParsedDatabaseLocation parsed = parseDatabaseUrl(url);
        if (!parsed.location) {
            QVERIFY(!expected.contains(QLatin1Char('|')));
            QVERIFY2(parsed.error.contains(expected), qPrintable(parsed.error));
            QVERIFY2(!parsed.error.contains(QLatin1String("segredo")), qPrintable(parsed.error));
            return;
        }
        const DatabaseLocation &location = *parsed.location;
        QVERIFY(location.isPostgres());
        QVERIFY(location.filePath.isEmpty());
        QCOMPARE(QStringLiteral("%1|%2|%3|%4")
                     .arg(location.userName, location.host)
                     .arg(location.port)
                     .arg(location.databaseName),
                 expected);
        QCOMPARE(location.displayName(), shown.isEmpty() ? url : shown);
        // What is shown reads back as the same database.
        const ParsedDatabaseLocation again = parseDatabaseUrl(location.displayName());
        QVERIFY2(again.location, qPrintable(again.error));
        QCOMPARE(again.location->displayName(), location.displayName());
    }
};

QTEST_GUILESS_MAIN(TestDatabaseLocation)
#include "tst_database_location.moc"
