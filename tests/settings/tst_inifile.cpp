#include "IniFile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <climits>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace vd;

namespace {

QByteArray gb18030(const char* utf8)
{
    QStringEncoder encoder("GB18030");
    return encoder.encode(QString::fromUtf8(utf8));
}

// Null bytes mean "no file".
bool putFile(const QString& path, const QByteArray& bytes)
{
    if (bytes.isNull())
        return !QFile::exists(path) || QFile::remove(path);
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

using KeyValues = QList<QPair<QString, QString>>;

} // namespace

class TestIniFile : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void readString_data();
    void readString();
    void readInt_data();
    void readInt();
    void writeString_data();
    void writeString();
    void writeStringsMatchesKeyByKey_data();
    void writeStringsMatchesKeyByKey();
    void otherKeysReadTheSameAfterAWrite_data();
    void otherKeysReadTheSameAfterAWrite();
    void invalidNamesRefused_data();
    void invalidNamesRefused();
    void longValuesSurviveSaveAndLoad();
    void externalChangeIsSeen();
    void snapshotReadsOneConsistentFile();
    void readOnlyFileLeftIntact();
    void unreadablePathGivesDefaults_data();
    void unreadablePathGivesDefaults();
    void missingFolderWriteFails();
    void tenMegabytesOfLines_data();
    void tenMegabytesOfLines();
    void gridOfThousandKeys_data();
    void gridOfThousandKeys();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

void TestIniFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_path = m_dir->filePath(QStringLiteral("syscfg.ini"));
}

void TestIniFile::readString_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    const QByteArray basic("[SystemPara]\nCommPort=COM3\nCommBaud=19200\n[HotKeyPara]\nHotKey1=5V/1A\n");
    QTest::newRow("missing file gives default") << QByteArray() << "SystemPara" << "CommPort" << "DEF";
    QTest::newRow("empty file gives default") << QByteArray("") << "SystemPara" << "CommPort" << "DEF";
    QTest::newRow("value") << basic << "SystemPara" << "CommPort" << "COM3";
    QTest::newRow("second section") << basic << "HotKeyPara" << "HotKey1" << "5V/1A";
    QTest::newRow("missing section gives default") << basic << "VoltSweepPara" << "CommPort" << "DEF";
    QTest::newRow("missing key gives default") << basic << "SystemPara" << "CommParity" << "DEF";
    QTest::newRow("key of another section is not found") << basic << "HotKeyPara" << "CommPort" << "DEF";
    QTest::newRow("names are case-insensitive") << basic << "SYSTEMPARA" << "commport" << "COM3";
    QTest::newRow("first duplicate section wins") << QByteArray("[A]\nx=1\n[A]\nx=2\ny=3\n") << "A" << "x" << "1";
    QTest::newRow("keys of a later duplicate section are not read")
        << QByteArray("[A]\nx=1\n[A]\ny=3\n") << "A" << "y" << "DEF";
    QTest::newRow("first duplicate key wins") << QByteArray("[A]\nx=1\nX=2\n") << "A" << "x" << "1";
    QTest::newRow("blanks around names and value") << QByteArray(" [ A ] \n\t x \t=  v 1  \n") << "A" << "x" << "v 1";
    QTest::newRow("empty value is not the default") << QByteArray("[A]\nx=\n") << "A" << "x" << "";
    QTest::newRow("equals sign inside the value") << QByteArray("[A]\nx=a=b\n") << "A" << "x" << "a=b";
    QTest::newRow("key before any section is not read") << QByteArray("x=1\n[A]\n") << "A" << "x" << "DEF";
    QTest::newRow("line without equals sign is no key") << QByteArray("[A]\nx\n") << "A" << "x" << "DEF";
    QTest::newRow("header without closing bracket is no section")
        << QByteArray("[A]\nx=1\n[B\nx=2\n") << "A" << "x" << "1";
    QTest::newRow("header without closing bracket: its keys belong to the section before")
        << QByteArray("[A]\n[B\ny=2\n") << "A" << "y" << "2";
    QTest::newRow("missing bracket section not found") << QByteArray("[B\ny=2\n") << "B" << "y" << "DEF";
    QTest::newRow("CRLF endings") << QByteArray("[A]\r\nx=1\r\ny=2\r\n") << "A" << "y" << "2";
    QTest::newRow("UTF-8 BOM") << QByteArray("\xEF\xBB\xBF[A]\nx=1\n") << "A" << "x" << "1";
    QTest::newRow("UTF-8 text") << QByteArray("[TestPara]\nName=电源测试\n") << "TestPara" << "Name" << "电源测试";
    QTest::newRow("GB18030 text") << gb18030("[TestPara]\nName=电源测试\n") << "TestPara" << "Name" << "电源测试";
    // 0x5D (']') is the trail byte of 俔 in GB18030: "[俔" is no section header.
    QTest::newRow("GB18030 bracket trail byte is no header")
        << gb18030("[TestPara]\n[俔\nMemo=俔乚\n") << "TestPara" << "Memo" << "俔乚";
    QTest::newRow("value of 300 characters cut to 255")
        << QByteArray("[A]\nx=" + QByteArray(300, 'p') + "\n") << "A" << "x" << QString(255, 'p');
    // U+20000, a CJK character outside the basic plane: two UTF-16 units.
    const QString wide = QString::fromUcs4(U"\U00020000");
    QTest::newRow("cut never splits a character")
        << QByteArray("[A]\nx=" + QByteArray(254, 'p') + wide.toUtf8() + "z\n") << "A" << "x" << QString(254, 'p');
    QTest::newRow("wide character ending at the limit kept")
        << QByteArray("[A]\nx=" + QByteArray(253, 'p') + wide.toUtf8() + "z\n") << "A" << "x"
        << QString(253, 'p') + wide;
    QTest::newRow("value of 40 characters kept")
        << QByteArray("[A]\nx=/dev/serial/by-id/usb-FTDI_FT232R_A1B2C3\n") << "A" << "x"
        << "/dev/serial/by-id/usb-FTDI_FT232R_A1B2C3";
    QTest::newRow("binary junk before a section")
        << QByteArray("\x00\x01\xff\xfe junk \x80\x81", 10) + QByteArray("\n[A]\nx=1\n") << "A" << "x" << "1";
    QTest::newRow("binary junk only") << QByteArray("\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR", 16) << "A" << "x"
                                      << "DEF";
    QTest::newRow("last line without line end") << QByteArray("[A]\nx=1") << "A" << "x" << "1";
}

void TestIniFile::readString()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QVERIFY(putFile(m_path, file));
    IniFile ini(m_path);
    QCOMPARE(ini.readString(section, key, QStringLiteral("DEF")), expected);
}

void TestIniFile::readInt_data()
{
    QTest::addColumn<QByteArray>("value");  // null: key absent
    QTest::addColumn<int>("expected");
    QTest::newRow("absent gives default") << QByteArray() << 77;
    QTest::newRow("empty gives default") << QByteArray("") << 77;
    QTest::newRow("number") << QByteArray("9600") << 9600;
    QTest::newRow("leading number") << QByteArray("12abc") << 12;
    QTest::newRow("fraction cut") << QByteArray("1.9") << 1;
    QTest::newRow("negative") << QByteArray("-1") << -1;
    QTest::newRow("plus sign") << QByteArray("+7") << 7;
    QTest::newRow("not a number reads 0") << QByteArray("abc") << 0;
    QTest::newRow("sign only reads 0") << QByteArray("-") << 0;
    QTest::newRow("overflow clamps") << QByteArray("99999999999") << INT_MAX;
    QTest::newRow("negative overflow clamps") << QByteArray("-99999999999") << INT_MIN;
}

void TestIniFile::readInt()
{
    QFETCH(QByteArray, value);
    QFETCH(int, expected);
    QByteArray file("[A]\n");
    if (!value.isNull())
        file += "k=" + value + "\n";
    QVERIFY(putFile(m_path, file));
    IniFile ini(m_path);
    QCOMPARE(ini.readInt(QStringLiteral("A"), QStringLiteral("k"), 77), expected);
}

void TestIniFile::writeString_data()
{
    QTest::addColumn<QByteArray>("before");  // null: no file
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("creates the file") << QByteArray() << "SystemPara" << "CommPort" << "COM3"
                                      << QByteArray("[SystemPara]\nCommPort=COM3\n");
    QTest::newRow("empty file") << QByteArray("") << "A" << "x" << "1" << QByteArray("[A]\nx=1\n");
    QTest::newRow("replaces in place") << QByteArray("[A]\nx=1\ny=2\n[B]\nz=3\n") << "A" << "y" << "5"
                                       << QByteArray("[A]\nx=1\ny=5\n[B]\nz=3\n");
    QTest::newRow("appends a new key to its section") << QByteArray("[A]\nx=1\n\n[B]\nz=3\n") << "A" << "w" << "9"
                                                       << QByteArray("[A]\nx=1\nw=9\n\n[B]\nz=3\n");
    QTest::newRow("appends to a section of blank lines") << QByteArray("[A]\n\n\n[B]\n") << "A" << "x" << "1"
                                                         << QByteArray("[A]\nx=1\n\n\n[B]\n");
    QTest::newRow("appends a missing section at the end") << QByteArray("[A]\nx=1\n") << "B" << "k" << "v"
                                                          << QByteArray("[A]\nx=1\n[B]\nk=v\n");
    QTest::newRow("ends an unterminated last line before a new section")
        << QByteArray("[A]\nx=1") << "B" << "k" << "v" << QByteArray("[A]\nx=1\n[B]\nk=v\n");
    QTest::newRow("ends an unterminated last line before a new key")
        << QByteArray("[A]\nx=1") << "A" << "y" << "2" << QByteArray("[A]\nx=1\ny=2\n");
    QTest::newRow("replaced last line keeps having no line end")
        << QByteArray("[A]\nx=1") << "A" << "x" << "2" << QByteArray("[A]\nx=2");
    QTest::newRow("names case-insensitive, spelling kept") << QByteArray("[systempara]\ncommport=COM1\n")
                                                           << "SystemPara" << "CommPort" << "COM2"
                                                           << QByteArray("[systempara]\ncommport=COM2\n");
    QTest::newRow("blank-padded key line rewritten") << QByteArray("[A]\n  x = 1 \n") << "A" << "x" << "5"
                                                     << QByteArray("[A]\nx=5\n");
    QTest::newRow("first duplicate section is updated") << QByteArray("[A]\nx=1\n[A]\nx=2\n") << "A" << "x" << "7"
                                                        << QByteArray("[A]\nx=7\n[A]\nx=2\n");
    QTest::newRow("first duplicate key is updated") << QByteArray("[A]\nx=1\nx=2\n") << "A" << "x" << "7"
                                                    << QByteArray("[A]\nx=7\nx=2\n");
    QTest::newRow("key only in a later duplicate goes to the first section")
        << QByteArray("[A]\nx=1\n[B]\n[A]\ny=2\n") << "A" << "y" << "3"
        << QByteArray("[A]\nx=1\ny=3\n[B]\n[A]\ny=2\n");
    QTest::newRow("stale keys and unknown sections kept byte for byte")
        << QByteArray("[ProgramPara]\nRow199 =  odd\tspacing ;x \n[Unknown]\nfoo = bar\n;comment\n\n")
        << "ProgramPara" << "Row1" << "a"
        << QByteArray("[ProgramPara]\nRow199 =  odd\tspacing ;x \nRow1=a\n[Unknown]\nfoo = bar\n;comment\n\n");
    QTest::newRow("CRLF file: new key gets CRLF") << QByteArray("[A]\r\nx=1\r\n") << "A" << "y" << "2"
                                                  << QByteArray("[A]\r\nx=1\r\ny=2\r\n");
    QTest::newRow("CRLF file: new section gets CRLF") << QByteArray("[A]\r\nx=1\r\n") << "B" << "k" << "v"
                                                      << QByteArray("[A]\r\nx=1\r\n[B]\r\nk=v\r\n");
    QTest::newRow("mixed endings each kept") << QByteArray("[A]\r\nx=1\ny=2\r\n") << "A" << "x" << "3"
                                             << QByteArray("[A]\r\nx=3\ny=2\r\n");
    QTest::newRow("BOM kept") << QByteArray("\xEF\xBB\xBF[A]\nx=1\n") << "A" << "x" << "2"
                              << QByteArray("\xEF\xBB\xBF[A]\nx=2\n");
    QTest::newRow("UTF-8 value written as UTF-8") << QByteArray() << "TestPara" << "Name" << "电源"
                                                  << QByteArray("[TestPara]\nName=电源\n");
    QTest::newRow("GB18030 file stays GB18030") << gb18030("[TestPara]\nName=中文方案\n") << "TestPara" << "Memo"
                                                << "新方案" << gb18030("[TestPara]\nName=中文方案\nMemo=新方案\n");
    QTest::newRow("missing bracket line kept, section appended") << QByteArray("[A\nx=1\n") << "A" << "x" << "2"
                                                                 << QByteArray("[A\nx=1\n[A]\nx=2\n");
    const QByteArray junk("\x00\x01\xff\xfe junk \x80", 9);
    QTest::newRow("binary junk kept, section appended")
        << junk << "A" << "x" << "1" << QByteArray(junk + "\n[A]\nx=1\n");
    QTest::newRow("line break in a value cannot inject keys")
        << QByteArray() << "A" << "x" << "1\r\n[B]\ny=2" << QByteArray("[A]\nx=1  [B] y=2\n");
    QTest::newRow("255-character value written whole")
        << QByteArray() << "A" << "x" << QString(255, 'q') << QByteArray("[A]\nx=" + QByteArray(255, 'q') + "\n");
}

void TestIniFile::writeString()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);
    QVERIFY(putFile(m_path, before));
    IniFile ini(m_path);
    ini.readString(section, key, QString());  // a parsed copy exists before the write
    QVERIFY2(ini.writeString(section, key, value), qPrintable(ini.lastError()));
    QCOMPARE(fileBytes(m_path), after);
    const QString expectedValue = QString(value).replace(QLatin1Char('\r'), QLatin1Char(' '))
                                      .replace(QLatin1Char('\n'), QLatin1Char(' ')).trimmed();
    QCOMPARE(ini.readString(section, key, QStringLiteral("DEF")), expectedValue);
    IniFile fresh(m_path);
    QCOMPARE(fresh.readString(section, key, QStringLiteral("DEF")), expectedValue);
}

// A write to one section must not change how the rest of the file reads, in
// particular not its encoding.
void TestIniFile::otherKeysReadTheSameAfterAWrite_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::newRow("UTF-8 file cut inside its last character")
        << QByteArray("[TestPara]\nName=电源测试\nMemo=中\xe6\x96") << "TestPara";
    // Found by fuzzing: a BOM, control characters and a cut character at the end.
    QTest::newRow("BOM, control bytes, cut character")
        << QByteArray("\xef\xbb\xbf[SystemPara]\x16\x16\x16\x16\nLsuasnsgsssssssage=0804\xef\xbb") << "SystemPara";
    // Found by fuzzing: the same with CR LF line ends.
    QTest::newRow("CR LF file cut inside its last character")
        << QByteArray("[SystemPara]\r\nPal=-,\xe7") << "SystemPara";
    // Found by fuzzing: a GB18030 file whose last line ends in a bare CR.
    QTest::newRow("GB18030 file ending in a bare CR")
        << QByteArray("[SystemPara]\r\xff\xff\x0b\r\xff\xff\xff\xff\xff\nPreag=0e,0\r\nag=0e8\x9c\r") << "SystemPara";
    QTest::newRow("GB18030 file cut inside its last character")
        << QByteArray(gb18030("[TestPara]\nName=电源测试\nMemo=中") + "\xd6") << "TestPara";
}

void TestIniFile::otherKeysReadTheSameAfterAWrite()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QVERIFY(putFile(m_path, before));
    const KeyValues expected = IniFile(m_path).keyValues(section);
    QVERIFY(!expected.isEmpty());
    IniFile ini(m_path);
    QVERIFY2(ini.writeString(QStringLiteral("Other"), QStringLiteral("Key"), QStringLiteral("方案 12,5")),
             qPrintable(ini.lastError()));
    IniFile fresh(m_path);
    QCOMPARE(fresh.keyValues(section), expected);
    QCOMPARE(fresh.readString(QStringLiteral("Other"), QStringLiteral("Key"), QString()), QStringLiteral("方案 12,5"));
}

void TestIniFile::writeStringsMatchesKeyByKey_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<KeyValues>("keyValues");
    const KeyValues sys{{"CommPort", "COM3"}, {"CommBaud", "9600"}, {"CommParity", "0"}};
    QTest::newRow("fresh file") << QByteArray() << sys;
    QTest::newRow("some keys present, stale key kept")
        << QByteArray("[SystemPara]\r\nCommBaud=4800\r\nOldKey=1\r\n\r\n[HotKeyPara]\r\nHotKey1=1V/1A\r\n") << sys;
    QTest::newRow("same key twice: the last value stays")
        << QByteArray("[X]\n") << KeyValues{{"k", "1"}, {"j", "2"}, {"K", "3"}};
    QTest::newRow("existing key twice") << QByteArray("[SystemPara]\nCommPort=COM1\n")
                                        << KeyValues{{"CommPort", "COM2"}, {"CommPort", "COM4"}};
}

void TestIniFile::writeStringsMatchesKeyByKey()
{
    QFETCH(QByteArray, before);
    QFETCH(KeyValues, keyValues);
    const QString section = QStringLiteral("SystemPara");
    const QString other = m_dir->filePath(QStringLiteral("other.ini"));
    QVERIFY(putFile(m_path, before));
    QVERIFY(putFile(other, before));
    IniFile batch(m_path);
    QVERIFY(batch.writeStrings(section, keyValues));
    IniFile single(other);
    for (const auto& kv : keyValues)
        QVERIFY(single.writeString(section, kv.first, kv.second));
    QCOMPARE(fileBytes(m_path), fileBytes(other));
}

void TestIniFile::invalidNamesRefused_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::newRow("empty section") << "" << "k";
    QTest::newRow("blank section") << "  " << "k";
    QTest::newRow("bracket in section") << "a]b" << "k";
    QTest::newRow("empty key") << "A" << "";
    QTest::newRow("equals in key") << "A" << "a=b";
    QTest::newRow("key looking like a section") << "A" << "[B]";
}

void TestIniFile::invalidNamesRefused()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    const QByteArray before("[A]\nx=1\n");
    QVERIFY(putFile(m_path, before));
    IniFile ini(m_path);
    QVERIFY(!ini.writeString(section, key, QStringLiteral("v")));
    QVERIFY(!ini.lastError().isEmpty());
    QCOMPARE(fileBytes(m_path), before);
}

void TestIniFile::longValuesSurviveSaveAndLoad()
{
    const QString port = QStringLiteral("/dev/serial/by-id/usb-Prolific_Technology_Inc._USB-Serial_Controller_D-if00-port0");
    const QString full = (port + QStringLiteral("-")).repeated(4).left(255);
    IniFile ini(m_path);
    QVERIFY(ini.writeString(QStringLiteral("SystemPara"), QStringLiteral("CommPort"), port));
    QVERIFY(ini.writeString(QStringLiteral("TestPara"), QStringLiteral("Name"), full));
    IniFile fresh(m_path);
    QCOMPARE(fresh.readString(QStringLiteral("SystemPara"), QStringLiteral("CommPort"), QString()), port);
    QCOMPARE(fresh.readString(QStringLiteral("TestPara"), QStringLiteral("Name"), QString()), full);
}

void TestIniFile::externalChangeIsSeen()
{
    QVERIFY(putFile(m_path, "[A]\nx=1\n"));
    IniFile ini(m_path);
    QCOMPARE(ini.readString(QStringLiteral("A"), QStringLiteral("x"), QString()), QStringLiteral("1"));
    QVERIFY(putFile(m_path, "[A]\nx=2\n"));  // same size, rewritten by someone else
    QCOMPARE(ini.readString(QStringLiteral("A"), QStringLiteral("x"), QString()), QStringLiteral("2"));
    QVERIFY(ini.writeString(QStringLiteral("A"), QStringLiteral("y"), QStringLiteral("3")));
    QCOMPARE(fileBytes(m_path), QByteArray("[A]\nx=2\ny=3\n"));
    QVERIFY(QFile::remove(m_path));
    QCOMPARE(ini.readString(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("DEF")), QStringLiteral("DEF"));
}

void TestIniFile::snapshotReadsOneConsistentFile()
{
    const QString a = QStringLiteral("A");
    QVERIFY(putFile(m_path, "[A]\nx=1\ny=1\n"));
    IniFile ini(m_path);
    QCOMPARE(ini.readString(a, QStringLiteral("x"), QString()), QStringLiteral("1"));
    QVERIFY(putFile(m_path, "[A]\nx=2\ny=2\n"));
    {
        const IniFile::Snapshot snapshot(ini);
        // The snapshot starts from the file as it is now...
        QCOMPARE(ini.readString(a, QStringLiteral("x"), QString()), QStringLiteral("2"));
        QVERIFY(putFile(m_path, "[A]\nx=3\ny=3\n"));
        // ...and a rewrite half-way through does not mix into it.
        QCOMPARE(ini.readString(a, QStringLiteral("y"), QString()), QStringLiteral("2"));
    }
    QCOMPARE(ini.readString(a, QStringLiteral("y"), QString()), QStringLiteral("3"));
}

void TestIniFile::readOnlyFileLeftIntact()
{
    const QByteArray before("[A]\nx=1\n");
    QVERIFY(putFile(m_path, before));
    QVERIFY(QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    IniFile ini(m_path);
    QVERIFY(!ini.writeString(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("2")));
    QVERIFY(ini.lastError().contains(QStringLiteral("read-only")));
    QVERIFY(!ini.writeStrings(QStringLiteral("B"), {{QStringLiteral("k"), QStringLiteral("v")}}));
    QCOMPARE(fileBytes(m_path), before);
    QCOMPARE(ini.readString(QStringLiteral("A"), QStringLiteral("x"), QString()), QStringLiteral("1"));
    QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void TestIniFile::unreadablePathGivesDefaults_data()
{
    QTest::addColumn<bool>("pipe");
    QTest::newRow("a folder where the file should be") << false;
#ifdef Q_OS_UNIX
    QTest::newRow("a named pipe where the file should be") << true;
#endif
}

void TestIniFile::unreadablePathGivesDefaults()
{
    QFETCH(bool, pipe);
#ifdef Q_OS_UNIX
    if (pipe)
        QCOMPARE(::mkfifo(QFile::encodeName(m_path).constData(), 0644), 0);
#endif
    if (!pipe)
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("syscfg.ini")));
    IniFile ini(m_path);
    QCOMPARE(ini.readString(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("DEF")), QStringLiteral("DEF"));
    QCOMPARE(ini.readInt(QStringLiteral("A"), QStringLiteral("x"), 5), 5);
    QVERIFY(!ini.writeString(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("1")));
    QVERIFY(!ini.lastError().isEmpty());
    QVERIFY(QFileInfo::exists(m_path) && !QFileInfo(m_path).isFile());  // left as it was
}

void TestIniFile::missingFolderWriteFails()
{
    IniFile ini(m_dir->filePath(QStringLiteral("no/such/folder/syscfg.ini")));
    QVERIFY(!ini.writeString(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("1")));
    QVERIFY(!ini.lastError().isEmpty());
    QCOMPARE(ini.readString(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("DEF")), QStringLiteral("DEF"));
}

void TestIniFile::tenMegabytesOfLines_data()
{
    QTest::addColumn<bool>("chinese");
    QTest::newRow("UTF-8") << false;
    QTest::newRow("GB18030") << true;
}

void TestIniFile::tenMegabytesOfLines()
{
    QFETCH(bool, chinese);
    const QByteArray padding = chinese ? gb18030("电压电流方案-电压电流方案") : QByteArray("padding-padding-padding");
    QByteArray big;
    big.reserve(11 * 1024 * 1024);
    big += "[ProgramPara]\r\n";
    int rows = 0;
    while (big.size() < 10 * 1024 * 1024) {
        big += "Row" + QByteArray::number(rows) + "=1.000,2.000,3.000,0.500,ON," + padding + "\r\n";
        ++rows;
    }
    big += "[SystemPara]\r\nCommPort=COM9\r\n";
    QVERIFY(putFile(m_path, big));

    IniFile ini(m_path);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(ini.readString(QStringLiteral("SystemPara"), QStringLiteral("CommPort"), QString()),
             QStringLiteral("COM9"));
    for (int i = 0; i < 2000; ++i)
        QVERIFY(!ini.readString(QStringLiteral("ProgramPara"), QStringLiteral("Row%1").arg(i), QString()).isEmpty());
    QCOMPARE(ini.readString(QStringLiteral("ProgramPara"), QStringLiteral("Row%1").arg(rows - 1), QString()),
             QStringLiteral("1.000,2.000,3.000,0.500,ON,")
                 + (chinese ? QStringLiteral("电压电流方案-电压电流方案") : QStringLiteral("padding-padding-padding")));
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));

    QVERIFY(ini.writeString(QStringLiteral("SystemPara"), QStringLiteral("CommBaud"), QStringLiteral("9600")));
    const QByteArray after = fileBytes(m_path);
    QCOMPARE(after, big + "CommBaud=9600\r\n");
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
}

void TestIniFile::gridOfThousandKeys_data()
{
    QTest::addColumn<bool>("keysExist");
    QTest::newRow("keys appended to a new section") << false;
    QTest::newRow("keys replaced in place") << true;
}

// A 200-row editor grid of five keys per row, saved in one rewrite.
void TestIniFile::gridOfThousandKeys()
{
    QFETCH(bool, keysExist);
    QByteArray others("[SystemPara]\r\nCommPort=COM3\r\nCommBaud=9600\r\n[HotKeyPara]\r\n");
    for (int n = 1; n <= 10; ++n)
        others += "HotKey" + QByteArray::number(n) + "=0V/0A\r\n";
    others += "[TestPara]\r\nName=scheme\r\n";
    QVERIFY(putFile(m_path, others));
    auto grid = [](const QString& generation) {
        KeyValues keys;
        for (int row = 1; row <= 200; ++row) {
            for (const char* column : {"Volt", "Curr", "Width", "Delay", "Enabled"})
                keys.append({QStringLiteral("Row%1%2").arg(row).arg(QLatin1String(column)), generation + QString::number(row)});
        }
        return keys;
    };
    IniFile ini(m_path);
    if (keysExist)
        QVERIFY(ini.writeStrings(QStringLiteral("ProgramPara"), grid(QStringLiteral("old"))));

    const KeyValues keys = grid(QStringLiteral("12.5"));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(ini.writeStrings(QStringLiteral("ProgramPara"), keys));
    const qint64 writeMs = clock.elapsed();

    clock.restart();
    IniFile fresh(m_path);
    for (const auto& kv : keys)
        QCOMPARE(fresh.readString(QStringLiteral("ProgramPara"), kv.first, QString()), kv.second);
    const qint64 readMs = clock.elapsed();
    qInfo("1000 keys: one writeStrings %lld ms, reading them back %lld ms", writeMs, readMs);
    QVERIFY2(writeMs < 2000, qPrintable(QString::number(writeMs)));
    QVERIFY2(readMs < 1000, qPrintable(QString::number(readMs)));
    QVERIFY(fileBytes(m_path).startsWith(others));
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
