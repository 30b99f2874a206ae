#include "stations/station_file_writer.h"
#include "poll/fleet_file.h"
#include "poll/password_file.h"
#include "poll/poll_options.h"
#include "poll/poll_output.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// "description|host|port|zone|key", one line per station.
QString compact(const QList<PolledStation> &stations)
{
    QStringList lines;
    for (const PolledStation &s : stations) {
        lines << QStringList{s.description, s.address.host, QString::number(s.address.port), s.timeZone, s.passwordKey}
                     .join(QLatin1Char('|'));
    }
    return lines.join(QLatin1Char('\n'));
}

bool writeFile(const QString &path, const QByteArray &bytes, QFile::Permissions permissions)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.setPermissions(permissions);
}

constexpr QFile::Permissions OwnerOnly = QFile::ReadOwner | QFile::WriteOwner;

} // namespace

class TestPollFiles : public QObject {
    Q_OBJECT

private slots:
    void fleet_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("stations");  // as compact() writes them
        QTest::addColumn<QString>("problem");   // empty: none expected

        QTest::newRow("header, defaults") << QByteArray("descrição;host;porta;fuso;chave de senha\nPosto A;10.0.0.1\n")
                                          << "Posto A|10.0.0.1|4001||" << "";
        QTest::newRow("header without accent, every field")
            << QByteArray("Descricao;Host\nPosto B;posto-b.exemplo.com.br;4002;America/Manaus;rede-norte\n")
            << "Posto B|posto-b.exemplo.com.br|4002|America/Manaus|rede-norte" << "";
        QTest::newRow("no header, blanks trimmed") << QByteArray(" Posto C ; 10.0.0.3 ; 4003 ;  ; k ")
                                                   << "Posto C|10.0.0.3|4003||k" << "";
        QTest::newRow("BOM, CRLF, comments, empty lines")
            << QByteArray("\xEF\xBB\xBF# frota\r\n\r\nPosto D;10.0.0.4;;;\r\n   \r\n# fim\r\n")
            << "Posto D|10.0.0.4|4001||" << "";
        QTest::newRow("quoted separator and quote")
            << QByteArray("\"Garagem; pátio 2\";10.0.0.5\n\"Posto \"\"X\"\"\";10.0.0.6\n")
            << "Garagem; pátio 2|10.0.0.5|4001||\nPosto \"X\"|10.0.0.6|4001||" << "";
        QTest::newRow("IPv6, bare and bracketed") << QByteArray("Porto;2001:db8::15;4010\nCais;[2001:db8::16]\n")
                                                  << "Porto|2001:db8::15|4010||\nCais|2001:db8::16|4001||" << "";
        QTest::newRow("Windows-1252") << QByteArray("Posto S\xE3o Jo\xE3o;10.0.0.7\n") << "Posto São João|10.0.0.7|4001||"
                                      << "";
        QTest::newRow("a header is only the first line")
            << QByteArray("Posto E;10.0.0.8\ndescrição;10.0.0.9\n")
            << "Posto E|10.0.0.8|4001||\ndescrição|10.0.0.9|4001||" << "";

        QTest::newRow("no host") << QByteArray("Posto A;\n") << "" << "linha 1: falta o host";
        QTest::newRow("no description") << QByteArray("Posto A;10.0.0.1\n;10.0.0.2\n") << ""
                                        << "linha 2: falta a descrição";
        QTest::newRow("port inside the host") << QByteArray("Posto A;10.0.0.1:4002\n") << "" << "host inválido";
        QTest::newRow("host name with underscore") << QByteArray("Posto A;posto_a.local\n") << "" << "host inválido";
        QTest::newRow("port too large") << QByteArray("Posto A;10.0.0.1;70000\n") << "" << "porta inválida";
        QTest::newRow("unknown zone") << QByteArray("Posto A;10.0.0.1;;Marte/Olimpo\n") << ""
                                      << "fuso horário desconhecido";
        QTest::newRow("six fields") << QByteArray("Posto A;10.0.0.1;;;k;x\n") << "" << "6 campos";
        QTest::newRow("same description, other case") << QByteArray("Posto A;10.0.0.1\nposto a;10.0.0.2\n") << ""
                                                       << "linha 2: o posto \"posto a\" já está";
        QTest::newRow("quote not closed") << QByteArray("\"Posto A;10.0.0.1\n") << "" << "aspas sem fechamento";
        QTest::newRow("only comments") << QByteArray("# nada\n\n") << "" << "nenhum posto";
    }
    void fleet()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, stations);
        QFETCH(QString, problem);
        const StationsLoad load = parseFleet(text);
        if (problem.isEmpty()) {
            QVERIFY2(load.problems.isEmpty(), qPrintable(load.problems.join(QLatin1Char('\n'))));
            QCOMPARE(compact(load.stations), stations);
        } else {
            QVERIFY2(load.problems.join(QLatin1Char('\n')).contains(problem),
                     qPrintable(load.problems.join(QLatin1Char('\n'))));
        }
    }

    // The console's list stops at 40; a fleet file does not.
    void fleetBeyondForty()
    {
        QByteArray text("descrição;host\n");
        for (int i = 1; i <= 250; ++i)
            text += QStringLiteral("Posto %1;10.1.%2.%3\n").arg(i).arg(i / 200).arg(i % 200 + 1).toUtf8();
        const StationsLoad load = parseFleet(text);
        QVERIFY(load.problems.isEmpty());
        QCOMPARE(load.stations.size(), 250);
        QCOMPARE(load.stations.last().description, QStringLiteral("Posto 250"));
        QCOMPARE(load.stations.last().address.host, QStringLiteral("10.1.1.51"));
    }

    // A broken fleet file is told in 20 problems and a count, however long it is; what stays in
    // memory is the valid stations.
    void fleetOfInvalidRows_data()
    {
        QTest::addColumn<QByteArray>("row");  // %1: the row's number
        QTest::addColumn<QString>("first");
        QTest::newRow("unknown zones") << QByteArray("Posto %1;10.0.0.1;;Marte/Olimpo%1\n")
                                       << "linha 1: fuso horário desconhecido: \"Marte/Olimpo1\"";
        QTest::newRow("hosts with a port") << QByteArray("Posto %1;10.0.0.1:%1\n") << "linha 1: host inválido";
        QTest::newRow("one description") << QByteArray("Posto;10.0.0.1\n") << "linha 2: o posto \"Posto\" já está";
    }
    void fleetOfInvalidRows()
    {
        QFETCH(QByteArray, row);
        QFETCH(QString, first);
        constexpr int Rows = 100000;
        QByteArray text;
        for (int i = 1; i <= Rows; ++i)
            text += QByteArray(row).replace("%1", QByteArray::number(i));
        const StationsLoad load = parseFleet(text);
        QCOMPARE(load.problems.size(), 21);
        QVERIFY2(load.problems.first().startsWith(first), qPrintable(load.problems.first()));
        const qsizetype untold = Rows - load.stations.size() - 20;
        QCOMPARE(load.problems.last(),
                 QStringLiteral("… e mais %1 erros").arg(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(untold)));
    }

    // A round over a large fleet names its first few failures, not thousands.
    void roundLine_data()
    {
        QTest::addColumn<int>("failed");
        QTest::addColumn<int>("skipped");
        QTest::addColumn<QString>("line");
        QTest::newRow("two failed") << 2 << 0 << "Rodada 1: 0 de 2 postos lidos, 2 com falha (P1, P2); 1,5 s";
        QTest::newRow("ten named") << 10 << 0
                                   << "Rodada 1: 0 de 10 postos lidos, 10 com falha (P1, P2, P3, P4, P5, P6, P7, P8, "
                                      "P9, P10); 1,5 s";
        QTest::newRow("the rest counted") << 100000 << 0
                                          << "Rodada 1: 0 de 100000 postos lidos, 100000 com falha (P1, P2, P3, P4, P5, "
                                             "P6, P7, P8, P9, P10 … e mais 99990); 1,5 s";
        QTest::newRow("one busy") << 0 << 1 << "Rodada 1: 0 de 1 postos lidos; 1 ocupado fora da rodada (P1); 1,5 s";
        QTest::newRow("two busy") << 0 << 2 << "Rodada 1: 0 de 2 postos lidos; 2 ocupados fora da rodada (P1, P2); 1,5 s";
    }
    void roundLine()
    {
        QFETCH(int, failed);
        QFETCH(int, skipped);
        QFETCH(QString, line);
        RoundSummary summary;
        summary.number = 1;
        summary.elapsedMs = 1500;
        summary.stations = failed + skipped;
        for (int i = 1; i <= std::max(failed, skipped); ++i)
            (failed > 0 ? summary.failed : summary.skipped) << QStringLiteral("P%1").arg(i);
        QCOMPARE(::roundLine(summary), line);
    }

    void listedStations_data()
    {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("address") << "10.0.0.7" << true;
        QTest::newRow("host name, blanks around") << " posto.local " << true;
        QTest::newRow("with a port") << "10.0.0.7:4002" << false;
    }
    void listedStations()
    {
        QFETCH(QString, ip);
        QFETCH(bool, accepted);
        QTemporaryDir directory;
        StationTable rows;
        rows.entry(2) = {QStringLiteral("Posto Centro"), QStringLiteral("10.0.0.9"), QStringLiteral("4001")};
        rows.entry(40) = {QStringLiteral("Posto Quarenta"), ip, QStringLiteral("5000")};
        const QString dataDirectory = directory.path() + QLatin1Char('/');
        const Result<void, StationFileProblem> saved = saveStationFile(dataDirectory, rows);
        QVERIFY2(saved, qPrintable(saved ? QString() : stationFileProblemText(saved.error())));

        const StationsLoad load = ::listedStations(dataDirectory);
        QCOMPARE(load.problems.isEmpty(), accepted);
        if (accepted) {
            // The console dials every listed station on the controller's port, whatever the list says.
            QCOMPARE(compact(load.stations),
                     QStringLiteral("Posto Centro|10.0.0.9|4001||\nPosto Quarenta|%1|4001||").arg(ip.trimmed()));
        } else {
            QVERIFY(load.problems.first().contains(QStringLiteral("Posto Quarenta")));
        }
    }

    // The console reads 40 stations; the poller reads the same and says what it leaves out.
    void stationListBeyondForty()
    {
        QTemporaryDir directory;
        const QString dataDirectory = directory.path() + QLatin1Char('/');
        QByteArray list;
        for (int i = 1; i <= 60; ++i)
            list += QStringLiteral("Posto %1").arg(i).toLatin1().leftJustified(30, ' ')
                + QStringLiteral("10.0.0.%1").arg(i).toLatin1().leftJustified(30, ' ') + "4001\r\n";
        QVERIFY(writeFile(dataDirectory + QStringLiteral("Configuração.TXT"), list, OwnerOnly));

        const StationsLoad load = ::listedStations(dataDirectory);
        QVERIFY(load.problems.isEmpty());
        QCOMPARE(load.stations.size(), 40);
        QCOMPARE(load.stations.last().description, QStringLiteral("Posto 40"));
        QCOMPARE(load.notes, QStringList{dataDirectory + QStringLiteral("Configuração.TXT: só os 40 primeiros itens da "
                                                                        "lista de postos são lidos; ficam de fora: 20 "
                                                                        "(para mais postos, use --stations ARQUIVO)")});
    }

    void noStationList()
    {
        QTemporaryDir directory;
        const StationsLoad load = ::listedStations(directory.path() + QLatin1Char('/'));
        QCOMPARE(load.problems.size(), 1);
        QVERIFY(load.problems.first().contains(QStringLiteral("--stations")));
    }

    void passwordFor_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("station");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("password");  // null: none
        const QString full = QStringLiteral("[geral]\nsenha = PADRAO\n[postos]\nPosto Centro = CENTRO\n"
                                            "[chaves]\nrede-sul = SUL\n");
        QTest::newRow("own entry before key") << full << "Posto Centro" << "rede-sul" << "CENTRO";
        QTest::newRow("description whatever its case and blanks") << full << "posto   CENTRO" << "" << "CENTRO";
        QTest::newRow("key before default") << full << "Posto Sul" << "REDE-SUL" << "SUL";
        QTest::newRow("default") << full << "Posto Norte" << "" << "PADRAO";
        QTest::newRow("key not in [chaves]") << full << "Posto Norte" << "rede-norte" << QString();
        QTest::newRow("no default") << "[postos]\nPosto Centro = CENTRO\n" << "Posto Norte" << "" << QString();
        QTest::newRow("value after the first =, blanks around dropped")
            << "# senhas\n; outra\n[GERAL]\n  senha =  a=b c  \n" << "Posto" << "" << "a=b c";
        QTest::newRow("UTF-8") << "[postos]\nPosto São João = Açaí\n" << "posto são joão" << "" << "Açaí";
        QTest::newRow("Windows-1252 letters") << "[geral]\nsenha = Ção€œŸ\n" << "Posto" << "" << "Ção€œŸ";
    }
    void passwordFor()
    {
        QFETCH(QString, ini);
        QFETCH(QString, station);
        QFETCH(QString, key);
        QFETCH(QString, password);
        const PasswordLoad load = parsePasswords(ini);
        QVERIFY2(load.problems.isEmpty(), qPrintable(load.problems.join(QLatin1Char('\n'))));
        const PasswordBook::Lookup lookup = load.book.passwordFor(PolledStation{station, {}, {}, key});
        QCOMPARE(lookup.password.has_value(), !password.isNull());
        QCOMPARE(lookup.password.value_or(QString()), password);
        QCOMPARE(lookup.problem.isEmpty(), !password.isNull());
        if (!password.isNull())
            return;
        QVERIFY(lookup.problem.contains(station));
    }

    void passwordProblems_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("problem");
        QTest::newRow("unknown section") << "[senhas]\nx = SEGREDO\n" << "linha 1: seção desconhecida [senhas]";
        QTest::newRow("outside any section") << "Posto = SEGREDO\n" << "linha 1: \"posto\" fora de qualquer seção";
        QTest::newRow("other key in [geral]") << "[geral]\npassword = SEGREDO\n" << "linha 2: [geral] só tem";
        QTest::newRow("default twice") << "[geral]\nsenha = SEGREDO\nsenha = SEGREDO2\n" << "linha 3:";
        QTest::newRow("station twice, other case") << "[postos]\nPosto A = SEGREDO\nposto a = SEGREDO2\n"
                                                   << "linha 3: \"posto a\" repetido";
        QTest::newRow("empty password") << "[chaves]\nnorte =\n" << "linha 2: senha vazia";
        QTest::newRow("no equals sign") << "[postos]\nSEGREDO\n" << "linha 2: esperava";
        // Control bytes would end or split the frame; '?' would stand for what Windows-1252 lacks.
        QTest::newRow("ETX") << "[geral]\nsenha = SEGREDO\x03XX\n"
                             << "linha 2: a senha contém um caractere de controle (\"senha\")";
        QTest::newRow("STX and a frame") << "[postos]\nPosto A = SEGREDO\x02ID02\n"
                                         << "linha 2: a senha contém um caractere de controle (\"posto a\")";
        QTest::newRow("tab") << "[chaves]\nsul = SEG\tREDO\n" << "linha 2: a senha contém um caractere de controle";
        QTest::newRow("outside Windows-1252") << "[chaves]\nsul = SEGREDO₽\n"
                                              << "linha 2: a senha contém um caractere fora do Windows-1252";
    }
    void passwordProblems()
    {
        QFETCH(QString, ini);
        QFETCH(QString, problem);
        const PasswordLoad load = parsePasswords(ini);
        const QString problems = load.problems.join(QLatin1Char('\n'));
        QVERIFY2(problems.contains(problem), qPrintable(problems));
        // Problems are printed: no password may be in them.
        QVERIFY2(!problems.contains(QStringLiteral("SEGREDO")), qPrintable(problems));
    }

    void passwordFilePermissions_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("refused");
        QTest::newRow("0600") << 0600 << false;
        QTest::newRow("0400") << 0400 << false;
        QTest::newRow("0620: group may write, not read") << 0620 << false;
#ifdef Q_OS_UNIX
        // The check reads POSIX permissions, which Windows files do not have.
        QTest::newRow("0640") << 0640 << true;
        QTest::newRow("0604") << 0604 << true;
        QTest::newRow("0644") << 0644 << true;
#endif
    }
    void passwordFilePermissions()
    {
        QFETCH(int, mode);
        QFETCH(bool, refused);
        QTemporaryDir directory;
        const QString dataDirectory = directory.path() + QLatin1Char('/');
        const QString path = dataDirectory + QLatin1String(PasswordFileName);
        QVERIFY(writeFile(path, "[geral]\nsenha = SEGREDO\n", OwnerOnly));
        QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0);

        const PasswordLoad load = readPasswordFile(dataDirectory);
        QCOMPARE(!load.problems.isEmpty(), refused);
        if (refused) {
            QVERIFY(load.problems.first().contains(QStringLiteral("chmod 600")));
            QVERIFY(load.problems.first().contains(QStringLiteral("%1").arg(mode, 4, 8, QLatin1Char('0'))));
        } else {
            QCOMPARE(load.book.passwordFor(PolledStation{QStringLiteral("Posto"), {}, {}, {}}).password,
                     std::optional<QString>(QStringLiteral("SEGREDO")));
        }
    }

    // The documented examples go together: every station of the fleet has its password.
    void examples()
    {
        const StationsLoad fleet = readFleetFile(QStringLiteral(COMZELTA_SOURCE_DIR "/poll/frota-exemplo.csv"));
        QVERIFY2(fleet.problems.isEmpty(), qPrintable(fleet.problems.join(QLatin1Char('\n'))));
        QCOMPARE(fleet.stations.size(), 5);
        QCOMPARE(fleet.stations.at(3).description, QStringLiteral("Garagem Norte; pátio 2"));
        QFile file(QStringLiteral(COMZELTA_SOURCE_DIR "/poll/poll-exemplo.ini"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const PasswordLoad passwords = parsePasswords(QString::fromUtf8(file.readAll()));
        QVERIFY2(passwords.problems.isEmpty(), qPrintable(passwords.problems.join(QLatin1Char('\n'))));
        for (const PolledStation &station : fleet.stations)
            QVERIFY2(passwords.book.passwordFor(station).password, qPrintable(station.description));
    }

    // Every option the usage documents that options() leaves out, in both of its forms.
    void documentedOptions_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("options");  // "help dataDirectory stationsFile logFile alarmCommand historyWaitMs"
        QTest::newRow("none") << QStringList{} << "0 - - - - 60000";
        QTest::newRow("-h") << QStringList{"-h"} << "1 - - - - 60000";
        QTest::newRow("--help, whatever follows") << QStringList{"--help", "Posto"} << "1 - - - - 60000";
        QTest::newRow("--once") << QStringList{"--once"} << "0 - - - - 60000";
        QTest::newRow("--data-dir D") << QStringList{"--data-dir", "/d"} << "0 /d - - - 60000";
        QTest::newRow("--data-dir=D") << QStringList{"--data-dir=/d"} << "0 /d - - - 60000";
        QTest::newRow("--stations F") << QStringList{"--stations", "f.csv"} << "0 - f.csv - - 60000";
        QTest::newRow("--stations=F") << QStringList{"--stations=f.csv"} << "0 - f.csv - - 60000";
        QTest::newRow("--log F") << QStringList{"--log", "c.log"} << "0 - - c.log - 60000";
        QTest::newRow("--log=F") << QStringList{"--log=c.log"} << "0 - - c.log - 60000";
        QTest::newRow("--on-alarm C") << QStringList{"--on-alarm", "avisar -x"} << "0 - - - avisar -x 60000";
        QTest::newRow("--on-alarm=C") << QStringList{"--on-alarm=avisar"} << "0 - - - avisar 60000";
        QTest::newRow("--history-wait-ms N") << QStringList{"--history-wait-ms", "0"} << "0 - - - - 0";
        QTest::newRow("--history-wait-ms=N") << QStringList{"--history-wait-ms=500"} << "0 - - - - 500";
    }
    void documentedOptions()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, options);
        const Result<PollOptions, PollUsageProblem> parsed = parsePollArguments(arguments);
        QVERIFY2(parsed, parsed ? "" : qPrintable(usageProblemText(parsed.error())));
        const auto shown = [](const QString &text) { return text.isEmpty() ? QStringLiteral("-") : text; };
        QCOMPARE(QStringLiteral("%1 %2 %3 %4 %5 %6")
                     .arg(int(parsed->help))
                     .arg(shown(parsed->dataDirectory), shown(parsed->stationsFile), shown(parsed->logFile),
                          shown(parsed->alarmCommand))
                     .arg(parsed->historyWaitMs),
                 options);
    }

    // The exact words, as the usage error shows them.
    void problemTexts_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("problem");
        QTest::newRow("whole number") << QStringList{"--parallel", "0"}
                                      << "valor inválido para --parallel: \"0\" (número inteiro de 1 a 100000)";
        QTest::newRow("whole number, = form") << QStringList{"--retries=+21"}
                                              << "valor inválido para --retries: \"+21\" (número inteiro de 0 a 20)";
        QTest::newRow("interval") << QStringList{"--every", "0"}
                                  << "intervalo inválido: \"0\" (minutos, maior que zero, até 10080)";
        QTest::newRow("once and every") << QStringList{"--every=5", "--once"} << "use --once ou --every, não os dois";
        QTest::newRow("empty alarm command") << QStringList{"--on-alarm="} << "--on-alarm precisa de um comando";
        QTest::newRow("positional") << QStringList{"--once", "Posto"} << "argumento inesperado: \"Posto\"";
        QTest::newRow("one dash") << QStringList{"-x"} << "argumento inesperado: \"-x\"";
        QTest::newRow("--") << QStringList{"--once", "--"} << "argumento inesperado: \"--\"";
        QTest::newRow("value to a flag") << QStringList{"--once=1"} << "a opção --once não leva valor";
        QTest::newRow("value missing") << QStringList{"--stations"} << "a opção --stations precisa de um valor";
    }
    void problemTexts()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, problem);
        const Result<PollOptions, PollUsageProblem> parsed = parsePollArguments(arguments);
        QVERIFY(!parsed);
        QCOMPARE(usageProblemText(parsed.error()), problem);
    }

    void options_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // "every parallel connect reply retries backoff alarmTimeout history", or a problem
        QTest::addColumn<QString>("expected");
        QTest::newRow("defaults") << QStringList{} << "0 0 5000 10000 2 2000 30000 arquivo";
        QTest::newRow("every, fraction of a minute")
            << QStringList{"--every", "0.5", "--parallel=4"} << "30000 4 5000 10000 2 2000 30000 arquivo";
        QTest::newRow("timeouts") << QStringList{"--connect-timeout-ms", "150", "--reply-timeout-ms=250", "--retries",
                                                 "0", "--backoff-ms", "0", "--on-alarm-timeout-ms", "900"}
                                  << "0 0 150 250 0 0 900 arquivo";
        QTest::newRow("database") << QStringList{"--database", "postgresql://coleta@central:5433/historico"}
                                  << "0 0 5000 10000 2 2000 30000 postgresql://coleta@central:5433/historico";
        QTest::newRow("database with a password")
            << QStringList{"--database=postgresql://coleta:segredo@central/historico"} << "a senha não vai";
        QTest::newRow("database as a file") << QStringList{"--database", "/var/lib/Historico.sqlite"}
                                            << "não começa com postgresql://";
        QTest::newRow("once and every") << QStringList{"--once", "--every", "5"} << "não os dois";
        QTest::newRow("every zero") << QStringList{"--every", "0"} << "intervalo inválido";
        QTest::newRow("every beyond a week") << QStringList{"--every", "10081"} << "intervalo inválido";
        QTest::newRow("parallel zero") << QStringList{"--parallel", "0"} << "--parallel";
        QTest::newRow("negative retries") << QStringList{"--retries", "-1"} << "--retries";
        QTest::newRow("timeout not whole") << QStringList{"--reply-timeout-ms", "1.5"} << "--reply-timeout-ms";
        QTest::newRow("value missing") << QStringList{"--log"} << "precisa de um valor";
        QTest::newRow("unknown option last") << QStringList{"--once", "--bogus"} << "opção desconhecida: \"--bogus\"";
        QTest::newRow("password never an option") << QStringList{"--password", "x"} << "opção desconhecida";
        QTest::newRow("positional") << QStringList{"Posto Centro"} << "argumento inesperado";
        QTest::newRow("empty alarm command") << QStringList{"--on-alarm", "  "} << "--on-alarm";
    }
    void options()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, expected);
        const Result<PollOptions, PollUsageProblem> parsed = parsePollArguments(arguments);
        if (!parsed) {
            const QString error = usageProblemText(parsed.error());
            QVERIFY2(error.contains(expected), qPrintable(error));
            return;
        }
        const PollOptions &o = *parsed;
        QCOMPARE(QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
                     .arg(o.everyMs)
                     .arg(o.parallel)
                     .arg(o.connectTimeoutMs)
                     .arg(o.replyTimeoutMs)
                     .arg(o.retries)
                     .arg(o.backoffMs)
                     .arg(o.alarmTimeoutMs)
                     .arg(o.database ? o.database->displayName() : QStringLiteral("arquivo")),
                 expected);
    }
};

QTEST_GUILESS_MAIN(TestPollFiles)
#include "tst_poll_files.moc"
