// Where --database puts the history: the URL's parts as libpq will get them, the URLs refused
// (a password among them), and the name shown back to the operator, never with a password.
#include "store/database_location.h"
#include "store/store_texts.h"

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
        const Result<DatabaseLocation, DatabaseUrlProblem> parsed = parseDatabaseUrl(url);
        if (!parsed) {
            QVERIFY(!expected.contains(QLatin1Char('|')));
            const QString error = databaseUrlProblemText(parsed.error());
            QVERIFY2(error.contains(expected), qPrintable(error));
            QVERIFY2(!error.contains(QLatin1String("segredo")), qPrintable(error));
            return;
        }
        const DatabaseLocation &location = *parsed;
        QVERIFY(location.isPostgres());
        QVERIFY(location.filePath.isEmpty());
        QCOMPARE(QStringLiteral("%1|%2|%3|%4")
                     .arg(location.userName, location.host)
                     .arg(location.port)
                     .arg(location.databaseName),
                 expected);
        QCOMPARE(location.displayName(), shown.isEmpty() ? url : shown);
        // What is shown reads back as the same database.
        const Result<DatabaseLocation, DatabaseUrlProblem> again = parseDatabaseUrl(location.displayName());
        QVERIFY2(again, qPrintable(again ? QString() : databaseUrlProblemText(again.error())));
        QCOMPARE(again->displayName(), location.displayName());
    }

    // The whole sentence the programs print for each refusal.
    void refusalSentence_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("sentence");
        const QString prefix = QStringLiteral("endereço do banco inválido: ");
        QTest::newRow("not PostgreSQL") << "mysql://coleta@central/historico"
                                        << prefix + "mysql://coleta@central/historico não começa com postgresql://";
        QTest::newRow("password") << "postgresql://coleta:segredo@central/historico"
                                  << prefix + "a senha não vai no endereço; use ~/.pgpass ou PGPASSFILE";
        QTest::newRow("fragment") << "postgresql://central/historico#x"
                                  << prefix + "postgresql://central/historico#x tem um fragmento (#)";
        QTest::newRow("no database") << "postgresql://central"
                                     << prefix + "postgresql://central não nomeia um banco (postgresql://usuário@servidor/banco)";
        QTest::newRow("unknown option") << "postgresql://central/historico?sslmode=disable"
                                        << prefix + "opção sslmode desconhecida (só host=)";
        QTest::newRow("host twice") << "postgresql://central/historico?host=/run/postgresql"
                                    << prefix + "o servidor foi dado duas vezes, ou host= vazio";
        QTest::newRow("empty host=") << "postgresql:///historico?host="
                                     << prefix + "o servidor foi dado duas vezes, ou host= vazio";
    }
    void refusalSentence()
    {
        QFETCH(QString, url);
        QFETCH(QString, sentence);
        const Result<DatabaseLocation, DatabaseUrlProblem> parsed = parseDatabaseUrl(url);
        QVERIFY(!parsed);
        QCOMPARE(databaseUrlProblemText(parsed.error()), sentence);
    }
};

QTEST_GUILESS_MAIN(TestDatabaseLocation)
#include "tst_database_location.moc"
