#include "SettingsStore.h"
#include "SysConfigDialog.h"
#include "Translations.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace vd;

namespace {
template <typename T>
T* child(QWidget* parent, const char* name)
{
    T* w = parent->findChild<T*>(QLatin1String(name));
    if (!w)
        qWarning("missing control %s", name);
    return w;
}

// On the indicator: the button's own box may be wider than its text.
void clickRadio(QRadioButton* radio)
{
    QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
}

// Collects the "Error" box that the dialog shows modally and closes it.
struct ErrorBoxCatcher
{
    QString title;
    QString text;
    void arm()
    {
        QTimer::singleShot(50, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                title = box->windowTitle();
                text = box->text();
                box->accept();
            }
        });
    }
};
} // namespace

class TestSysConfigDialog : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void okWritesTheSection();
    void cancelStoresNothing();
    void okWithAnUnwritableFileReportsIt();
    void baudIsAtLeast1200_data();
    void baudIsAtLeast1200();
    void baudNotAnIntegerShowsErrorAndWritesNothing_data();
    void baudNotAnIntegerShowsErrorAndWritesNothing();
    void roundTo3Decimals_data();
    void roundTo3Decimals();
    void stepsAreStoredWithThreeDecimalsAndAtMost10();
    void cvMaxChanged_data();
    void cvMaxChanged();
    void maximaAreBoundByTheModel();
    void ccMaxIsShownOnly();
    void automaticLanguageGreysOutTheLanguageChoice();
    void portTextAfterEnumeration_data();
    void portTextAfterEnumeration();
    void typedPortIsStoredAsTypedUpTo255Characters();
    void networkPortGreysAndKeepsLineSettings_data();
    void networkPortGreysAndKeepsLineSettings();
    void badNetworkAddressIsRefusedAndWritesNothing_data();
    void badNetworkAddressIsRefusedAndWritesNothing();
    void captions_data();
    void captions();
    void captionsFollowALanguageChangeWhileOpen();
    void captionsStayReadableUnderADarkTheme();

private:
    std::unique_ptr<SysConfigDialog> openDialog();
    void clickOk(SysConfigDialog& dialog) { QTest::mouseClick(child<QPushButton>(&dialog, "ButtonOk"), Qt::LeftButton); }
    QString iniPath() const { return m_dir->filePath(QStringLiteral("syscfg.ini")); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SettingsStore> m_store;
};

void TestSysConfigDialog::init()
{
    Translations::apply(1);
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_store = std::make_unique<SettingsStore>(iniPath());
    m_store->ReadSystemPara();
    SystemParaStru& p = m_store->system();
    p.CommPort = QStringLiteral("/dev/ttyUSB0");
    p.CommBaud = 9600;
    p.CommParity = 0;
    p.AutoDetectLanguage = true;
    p.ManualLanguage = 0;
    p.ModelVoltageLimit = 0;
    p.ModelCurrentLimit = 0;
    p.CV_DirectKey = 0.01;
    p.CV_PageUpDown = 1;
    p.CV_MouseScroll = 0.01;
    p.CV_MAX = 30;
    p.CC_DirectKey = 0.01;
    p.CC_PageUpDown = 1;
    p.CC_MouseScroll = 0.01;
    p.CC_MAX = 5;
}

void TestSysConfigDialog::cleanup()
{
    m_store.reset();
    m_dir.reset();
    Translations::apply(1);
}

std::unique_ptr<SysConfigDialog> TestSysConfigDialog::openDialog()
{
    auto dialog = std::make_unique<SysConfigDialog>(*m_store);
    dialog->show();
    return dialog;
}

void TestSysConfigDialog::okWritesTheSection()
{
    auto dialog = openDialog();
    child<QComboBox>(dialog.get(), "ComboBoxCommPort")->setEditText(QStringLiteral("/dev/ttyS1"));
    child<QComboBox>(dialog.get(), "ComboBoxCommBaud")->setEditText(QStringLiteral("19200"));
    child<QComboBox>(dialog.get(), "ComboBoxCommParity")->setCurrentIndex(2);
    clickRadio(child<QRadioButton>(dialog.get(), "RadioLanguageOptionSet2"));
    clickRadio(child<QRadioButton>(dialog.get(), "RadioLanguageOptionEnglish"));
    child<QDoubleSpinBox>(dialog.get(), "iAnalogCV_PageUpDown")->setValue(2.5);
    child<QDoubleSpinBox>(dialog.get(), "iAnalogCC_MouseScroll")->setValue(0.05);
    child<QDoubleSpinBox>(dialog.get(), "iAnalogCV_MAX")->setValue(25);
    clickOk(*dialog);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QVERIFY(!dialog->isVisible());

    QVERIFY(QFile::exists(iniPath()));
    SettingsStore reread(iniPath());
    reread.ReadSystemPara();
    const SystemParaStru& p = reread.system();
    QCOMPARE(p.CommPort, QStringLiteral("/dev/ttyS1"));
    QCOMPARE(p.CommBaud, 19200);
    QCOMPARE(int(p.CommParity), 2);
    QCOMPARE(bool(p.AutoDetectLanguage), false);
    QCOMPARE(p.ManualLanguage, 1);
    QCOMPARE(p.CV_PageUpDown, 2.5);
    QCOMPARE(p.CC_MouseScroll, 0.05);
    QCOMPARE(p.CV_MAX, 25.0);
    QCOMPARE(p.CC_MAX, 5.0);
    QVERIFY(dialog->cvMaxChanged());
}

void TestSysConfigDialog::cancelStoresNothing()
{
    auto dialog = openDialog();
    child<QComboBox>(dialog.get(), "ComboBoxCommBaud")->setEditText(QStringLiteral("38400"));
    child<QDoubleSpinBox>(dialog.get(), "iAnalogCV_MAX")->setValue(12);
    QTest::mouseClick(child<QPushButton>(dialog.get(), "ButtonCancel"), Qt::LeftButton);
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    QVERIFY(!QFile::exists(iniPath()));
    QCOMPARE(m_store->system().CommBaud, 9600);
    QCOMPARE(m_store->system().CV_MAX, 30.0);
    QVERIFY(!dialog->cvMaxChanged());
}

void TestSysConfigDialog::okWithAnUnwritableFileReportsIt()
{
    // The settings "folder" is a plain file, so nothing can be written there.
    QFile blocker(m_dir->filePath(QStringLiteral("blocker")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    m_store = std::make_unique<SettingsStore>(m_dir->filePath(QStringLiteral("blocker/syscfg.ini")));
    auto dialog = openDialog();
    child<QComboBox>(dialog.get(), "ComboBoxCommBaud")->setEditText(QStringLiteral("4800"));
    ErrorBoxCatcher catcher;
    catcher.arm();
    clickOk(*dialog);
    QCOMPARE(catcher.title, QStringLiteral("Error"));
    QVERIFY2(catcher.text.contains(QStringLiteral("blocker")), qPrintable(catcher.text));
    // The record keeps the choice: the next link set-up writes it again.
    QCOMPARE(m_store->system().CommBaud, 4800);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
}

void TestSysConfigDialog::baudIsAtLeast1200_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("stored");
    QTest::newRow("300 is raised to 1200") << "300" << 1200;
    QTest::newRow("negative is raised to 1200") << "-9600" << 1200;
    QTest::newRow("1200 stays") << "1200" << 1200;
    QTest::newRow("list item") << "38400" << 38400;
    QTest::newRow("typed rate with blanks") << " 115200 " << 115200;
}

void TestSysConfigDialog::baudIsAtLeast1200()
{
    QFETCH(QString, typed);
    QFETCH(int, stored);
    auto dialog = openDialog();
    child<QComboBox>(dialog.get(), "ComboBoxCommBaud")->setEditText(typed);
    clickOk(*dialog);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    SettingsStore reread(iniPath());
    reread.ReadSystemPara();
    QCOMPARE(reread.system().CommBaud, stored);
}

void TestSysConfigDialog::baudNotAnIntegerShowsErrorAndWritesNothing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("letters") << "abc";
    QTest::newRow("decimal") << "9600.5";
    QTest::newRow("empty") << "";
    QTest::newRow("beyond 32 bits") << "99999999999";
}

void TestSysConfigDialog::baudNotAnIntegerShowsErrorAndWritesNothing()
{
    QFETCH(QString, typed);
    auto dialog = openDialog();
    child<QComboBox>(dialog.get(), "ComboBoxCommPort")->setEditText(QStringLiteral("/dev/ttyS3"));
    child<QComboBox>(dialog.get(), "ComboBoxCommBaud")->setEditText(typed);
    ErrorBoxCatcher catcher;
    catcher.arm();
    clickOk(*dialog);
    QCOMPARE(catcher.title, QStringLiteral("Error"));
    QVERIFY2(catcher.text.contains(typed), qPrintable(catcher.text));
    QVERIFY(dialog->isVisible());
    QVERIFY(!QFile::exists(iniPath()));
    QCOMPARE(m_store->system().CommPort, QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(m_store->system().CommBaud, 9600);
}

void TestSysConfigDialog::networkPortGreysAndKeepsLineSettings_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("network");
    QTest::newRow("IPv4 and port") << "tcp://192.168.1.40:5025" << true;
    QTest::newRow("host without port") << "tcp://psu-rack-3" << true;
    QTest::newRow("IPv6") << "tcp://[::1]:5025" << true;
    QTest::newRow("serial device") << "/dev/ttyS1" << false;
}

void TestSysConfigDialog::networkPortGreysAndKeepsLineSettings()
{
    QFETCH(QString, port);
    QFETCH(bool, network);
    auto dialog = openDialog();
    auto* baud = child<QComboBox>(dialog.get(), "ComboBoxCommBaud");
    auto* parity = child<QComboBox>(dialog.get(), "ComboBoxCommParity");
    QVERIFY(baud->isEnabled() && parity->isEnabled());
    child<QComboBox>(dialog.get(), "ComboBoxCommPort")->lineEdit()->clear();
    QTest::keyClicks(child<QComboBox>(dialog.get(), "ComboBoxCommPort")->lineEdit(), port);
    QCOMPARE(baud->isEnabled(), !network);
    QCOMPARE(parity->isEnabled(), !network);
    baud->setEditText(QStringLiteral("19200"));
    parity->setCurrentIndex(2);
    clickOk(*dialog);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(m_store->system().CommPort, port);
    QCOMPARE(m_store->system().CommBaud, network ? 9600 : 19200);
    QCOMPARE(int(m_store->system().CommParity), network ? 0 : 2);
}

void TestSysConfigDialog::badNetworkAddressIsRefusedAndWritesNothing_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("wording");
    QTest::newRow("scheme alone, English") << 1 << "tcp://" << "names no host";
    QTest::newRow("port 65536, English") << 1 << "tcp://h:65536" << "port number";
    QTest::newRow("port in letters, Chinese") << 0 << "tcp://h:scpi" << QStringLiteral("端口号");
}

void TestSysConfigDialog::badNetworkAddressIsRefusedAndWritesNothing()
{
    QFETCH(int, language);
    QFETCH(QString, port);
    QFETCH(QString, wording);
    Translations::apply(quint8(language));
    auto dialog = openDialog();
    child<QComboBox>(dialog.get(), "ComboBoxCommPort")->setEditText(port);
    ErrorBoxCatcher catcher;
    catcher.arm();
    clickOk(*dialog);
    QVERIFY2(catcher.text.contains(wording), qPrintable(catcher.text));
    QVERIFY(dialog->isVisible());
    QVERIFY(!QFile::exists(iniPath()));
    QCOMPARE(m_store->system().CommPort, QStringLiteral("/dev/ttyUSB0"));
}

void TestSysConfigDialog::roundTo3Decimals_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("expected");
    QTest::newRow("half goes down to even") << 0.0125 << 0.012;
    QTest::newRow("half goes up to even") << 0.0135 << 0.014;
    QTest::newRow("four decimals half to even") << 1.2345 << 1.234;
    QTest::newRow("above half goes up") << 0.0126 << 0.013;
    QTest::newRow("three decimals unchanged") << 9.999 << 9.999;
    QTest::newRow("whole number") << 120.0 << 120.0;
}

void TestSysConfigDialog::roundTo3Decimals()
{
    QFETCH(double, value);
    QFETCH(double, expected);
    QCOMPARE(SysConfigDialog::RoundTo3Decimals(value), expected);
}

void TestSysConfigDialog::stepsAreStoredWithThreeDecimalsAndAtMost10()
{
    auto dialog = openDialog();
    child<QDoubleSpinBox>(dialog.get(), "iAnalogCV_DirectKey")->setValue(0.12345);
    child<QDoubleSpinBox>(dialog.get(), "iAnalogCC_PageUpDown")->setValue(25);
    child<QDoubleSpinBox>(dialog.get(), "iAnalogCV_MouseScroll")->setValue(-1);
    clickOk(*dialog);
    SettingsStore reread(iniPath());
    reread.ReadSystemPara();
    QCOMPARE(reread.system().CV_DirectKey, 0.123);
    QCOMPARE(reread.system().CC_PageUpDown, 10.0);
    QCOMPARE(reread.system().CV_MouseScroll, 0.0);
}

void TestSysConfigDialog::cvMaxChanged_data()
{
    QTest::addColumn<double>("stored");
    QTest::addColumn<double>("typed");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<double>("storedAfter");
    QTest::newRow("lowered from 30 to 25") << 30.0 << 25.0 << true << 25.0;
    QTest::newRow("left alone") << 30.0 << 30.0 << false << 30.0;
    QTest::newRow("one thousandth is a change") << 30.0 << 30.001 << true << 30.001;
    QTest::newRow("stored with more decimals, same on screen") << 30.0004 << 30.0 << false << 30.0;
}

void TestSysConfigDialog::cvMaxChanged()
{
    QFETCH(double, stored);
    QFETCH(double, typed);
    QFETCH(bool, changed);
    QFETCH(double, storedAfter);
    m_store->system().CV_MAX = stored;
    auto dialog = openDialog();
    child<QDoubleSpinBox>(dialog.get(), "iAnalogCV_DirectKey")->setValue(0.5);
    if (typed != stored)
        child<QDoubleSpinBox>(dialog.get(), "iAnalogCV_MAX")->setValue(typed);
    clickOk(*dialog);
    QCOMPARE(dialog->cvMaxChanged(), changed);
    QCOMPARE(m_store->system().CV_MAX, storedAfter);
}

void TestSysConfigDialog::maximaAreBoundByTheModel()
{
    m_store->system().ModelVoltageLimit = 36;
    m_store->system().ModelCurrentLimit = 3;
    m_store->system().CV_MAX = 120;
    auto dialog = openDialog();
    auto* cvMax = child<QDoubleSpinBox>(dialog.get(), "iAnalogCV_MAX");
    QCOMPARE(cvMax->maximum(), 36.0);
    QCOMPARE(cvMax->value(), 36.0);
    QCOMPARE(child<QDoubleSpinBox>(dialog.get(), "iAnalogCC_MAX")->value(), 3.0);
    clickOk(*dialog);
    QVERIFY(dialog->cvMaxChanged());
    QCOMPARE(m_store->system().CV_MAX, 36.0);

    // No instrument identified yet: the maximum is not bounded by a zero limit.
    m_store->system().ModelVoltageLimit = 0;
    m_store->system().CV_MAX = 150;
    auto unbounded = openDialog();
    QCOMPARE(child<QDoubleSpinBox>(unbounded.get(), "iAnalogCV_MAX")->value(), 150.0);
}

void TestSysConfigDialog::ccMaxIsShownOnly()
{
    auto dialog = openDialog();
    auto* ccMax = child<QDoubleSpinBox>(dialog.get(), "iAnalogCC_MAX");
    QVERIFY(!ccMax->isEnabled());
    QCOMPARE(ccMax->decimals(), 3);
    ccMax->setValue(1.5);
    clickOk(*dialog);
    QCOMPARE(m_store->system().CC_MAX, 5.0);
}

void TestSysConfigDialog::automaticLanguageGreysOutTheLanguageChoice()
{
    auto dialog = openDialog();
    auto* chinese = child<QRadioButton>(dialog.get(), "RadioLanguageOptionChinese");
    auto* english = child<QRadioButton>(dialog.get(), "RadioLanguageOptionEnglish");
    QVERIFY(child<QRadioButton>(dialog.get(), "RadioLanguageOptionSet1")->isChecked());
    QVERIFY(!chinese->isEnabled());
    QVERIFY(!english->isEnabled());
    clickRadio(child<QRadioButton>(dialog.get(), "RadioLanguageOptionSet2"));
    QVERIFY(chinese->isEnabled());
    QVERIFY(english->isEnabled());
    clickRadio(child<QRadioButton>(dialog.get(), "RadioLanguageOptionSet1"));
    QVERIFY(!chinese->isEnabled());

    m_store->system().AutoDetectLanguage = false;
    m_store->system().ManualLanguage = 1;
    auto manual = openDialog();
    QVERIFY(child<QRadioButton>(manual.get(), "RadioLanguageOptionSet2")->isChecked());
    QVERIFY(child<QRadioButton>(manual.get(), "RadioLanguageOptionEnglish")->isChecked());
    QVERIFY(child<QRadioButton>(manual.get(), "RadioLanguageOptionEnglish")->isEnabled());
}

void TestSysConfigDialog::portTextAfterEnumeration_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("vanished port loses its suffix") << "COM7 (USB)" << "COM7";
    QTest::newRow("pseudo-terminal path stays") << "/dev/pts/7" << "/dev/pts/7";
    QTest::newRow("stale adapter path loses its suffix") << "/dev/ttyUSB9  (USB)" << "/dev/ttyUSB9";
    QTest::newRow("no port at all") << "" << "";
}

void TestSysConfigDialog::portTextAfterEnumeration()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    m_store->system().CommPort = stored;
    auto dialog = openDialog();
    auto* port = child<QComboBox>(dialog.get(), "ComboBoxCommPort");
    QVERIFY(port->isEditable());
    QCOMPARE(port->currentText(), stored);
    QTRY_COMPARE(port->currentText(), shown);
    for (int i = 1; i < port->count(); ++i)
        QVERIFY(port->itemText(i - 1) <= port->itemText(i));
}

void TestSysConfigDialog::typedPortIsStoredAsTypedUpTo255Characters()
{
    auto dialog = openDialog();
    auto* port = child<QComboBox>(dialog.get(), "ComboBoxCommPort");
    QTest::qWait(30);  // let the enumeration run first
    port->lineEdit()->clear();
    QTest::keyClicks(port->lineEdit(), QStringLiteral("/dev/does-not-exist (USB)"));
    clickOk(*dialog);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QCOMPARE(m_store->system().CommPort, QStringLiteral("/dev/does-not-exist (USB)"));

    const QString longPath = QStringLiteral("/dev/serial/by-id/") + QString(300, QLatin1Char('x'));
    m_store->system().CommPort = longPath;
    auto second = openDialog();
    QTest::qWait(30);
    clickOk(*second);
    QCOMPARE(m_store->system().CommPort, longPath.left(255));
    SettingsStore reread(iniPath());
    reread.ReadSystemPara();
    QCOMPARE(reread.system().CommPort, longPath.left(255));
}

void TestSysConfigDialog::captions_data()
{
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("chinese");
    QTest::addColumn<QString>("english");
    const char* rows[][3] = {
        {"LabelVoltage", "电压", "Voltage"},
        {"LabelVoltage1", "方向键", "Key-Arrow"},
        {"LabelCurrent1", "方向键", "Key-Arrow"},
        {"LabelVoltage2", "翻页键", "Key-Page"},
        {"LabelCurrent2", "翻页键", "Key-Page"},
        {"LabelVoltage3", "鼠标滚动", "Mouse-Wheel"},
        {"LabelCurrent3", "鼠标滚动", "Mouse-Wheel"},
        {"LabelVoltage4", "最大电压", "Max Volt."},
        {"LabelCurrent", "电流", "Current"},
        {"LabelCurrent4", "最大电流", "Max Curr."},
        {"LabelComm", "通信端口", "Comm Set"},
        {"LabelComm1", "波特率", "BaudRate"},
        {"LabelComm2", "端口", "CommPort"},
        {"LabelComm3", "校验位", "Parity"},
        {"LabelLanguage", "语言设置", "Language"},
        {"RadioLanguageOptionSet1", "自动设置", "Auto Detect"},
        {"RadioLanguageOptionSet2", "手动设置", "Manual  Set"},
        {"RadioLanguageOptionChinese", "中文", "Chinese"},
        {"RadioLanguageOptionEnglish", "英文", "English"},
        {"ButtonOk", "OK", "OK"},
        {"ButtonCancel", "Cancel", "Cancel"},
        {"LabelVoltageUnit1", "V", "V"},
        {"LabelCurrentUnit4", "A", "A"},
    };
    for (const auto& row : rows)
        QTest::newRow(row[0]) << QString::fromUtf8(row[0]) << QString::fromUtf8(row[1]) << QString::fromUtf8(row[2]);
}

void TestSysConfigDialog::captions()
{
    QFETCH(QString, objectName);
    QFETCH(QString, chinese);
    QFETCH(QString, english);
    for (quint8 language : {quint8(0), quint8(1)}) {
        Translations::apply(language);
        auto dialog = openDialog();
        QWidget* w = dialog->findChild<QWidget*>(objectName);
        QVERIFY2(w, qPrintable(objectName));
        const QString text = w->property("text").toString();
        QCOMPARE(text, language == 0 ? chinese : english);
        const QString folder = qEnvironmentVariable("VOLTDECK_SCREENSHOTS");
        if (!folder.isEmpty() && objectName == QLatin1String("LabelVoltage"))
            dialog->grab().save(QDir(folder).filePath(QStringLiteral("sysconfig-%1.png").arg(language)));
        QCOMPARE(dialog->windowTitle(), language == 0 ? QStringLiteral("系统配置") : QStringLiteral("System Config"));
    }
}

void TestSysConfigDialog::captionsFollowALanguageChangeWhileOpen()
{
    auto dialog = openDialog();
    auto* manual = child<QRadioButton>(dialog.get(), "RadioLanguageOptionSet2");
    QCOMPARE(manual->text(), QStringLiteral("Manual  Set"));
    Translations::apply(0);
    QTRY_COMPARE(manual->text(), QStringLiteral("手动设置"));
    Translations::apply(1);
    QTRY_COMPARE(manual->text(), QStringLiteral("Manual  Set"));
}

void TestSysConfigDialog::captionsStayReadableUnderADarkTheme()
{
    auto dialog = openDialog();
    QPalette dark = dialog->palette();
    dark.setColor(QPalette::Window, QColor(30, 37, 47));
    dark.setColor(QPalette::WindowText, QColor(222, 230, 238));
    dialog->setPalette(dark);
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    const QString folder = qEnvironmentVariable("VOLTDECK_SCREENSHOTS");
    if (!folder.isEmpty())
        dialog->grab().save(QDir(folder).filePath(QStringLiteral("sysconfig-dark.png")));
    const QImage picture = dialog->grab().toImage();
    // Corners are background: the layout keeps a margin there.
    for (const QPoint at : {QPoint(2, 2), QPoint(2, picture.height() - 3), QPoint(picture.width() - 3, 2)}) {
        const int background = qGray(picture.pixel(at));
        const int text = qGray(child<QLabel>(dialog.get(), "LabelComm")->palette().color(QPalette::WindowText).rgb());
        QVERIFY2(qAbs(text - background) > 120,
                 qPrintable(QStringLiteral("text %1 on background %2").arg(text).arg(background)));
    }
}

QTEST_MAIN(TestSysConfigDialog)
#include "tst_SysConfigDialog.moc"
