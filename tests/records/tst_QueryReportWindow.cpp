#include "QueryReportWindow.h"
#include "RecordTableModel.h"
#include "RecordsFixture.h"
#include "Translations.h"
#include "WindowRig.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTableView>
#include <QTimeEdit>
#include <QStyle>
#include <QTest>
#include <numeric>

using namespace vd;
using namespace records_test;

namespace {
template <typename T>
T* child(QWidget* parent, const char* name)
{
    T* w = parent->findChild<T*>(QLatin1String(name));
    if (!w)
        qWarning("missing control %s", name);
    return w;
}
} // namespace

class TestQueryReportWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void captions_data();
    void captions();
    void captionsFollowALanguageChangeWhileOpen();
    void startsWithTodayAndListsTheFirstFile();
    void gridIsReadOnlyWithAHiddenKeyColumn();
    void pickingAFileQueriesIt();
    void deleteRecordDeletesExactlyTheListedRecords();
    void deleteRecordAnsweredNoChangesNothing();
    void confirmationsInBothLanguages_data();
    void confirmationsInBothLanguages();
    void deleteRecordErrorIsShownAndTheGridRequeried();
    void deleteTableDeletesOnlyTheChosenFile();
    void deleteTableAnsweredNoKeepsTheFile();
    void deletingTheLastFileEmptiesListAndGrid();
    void deleteTableWithNothingChosenDoesNothing();
    void fileThatIsNotOursGivesAnEmptyGridAndAMessage();
    void previewShowsTheReportOnlyWithRecords();
    void printWithoutAPrinterSaysSo();
    void exportsAreWrittenThenOpened_data();
    void exportsAreWrittenThenOpened();
    void exportThatNothingOpensSaysSo();
    void exportInTheFallbackFolderSaysWhere();

private:
    std::unique_ptr<QueryReportWindow> openWindow(const RecordDatabase& db);
    static QStringList listedVoltages(const QueryReportWindow& w);

    std::unique_ptr<Folder> m_folder;
    QList<QUrl> m_opened;
    bool m_openerResult = true;
};

void TestQueryReportWindow::init()
{
    Translations::apply(1);
    m_folder = std::make_unique<Folder>();
    m_opened.clear();
    m_openerResult = true;
}

void TestQueryReportWindow::cleanup()
{
    m_folder.reset();
    Translations::apply(1);
}

std::unique_ptr<QueryReportWindow> TestQueryReportWindow::openWindow(const RecordDatabase& db)
{
    auto w = std::make_unique<QueryReportWindow>(db);
    w->setWindowTitle(QueryReportWindow::caption());
    w->setFileOpener([this](const QUrl& url) {
        m_opened.append(url);
        return m_openerResult;
    });
    w->show();
    // Timer1 fills the file list once the window is up.
    QTimer* timer = child<QTimer>(w.get(), "Timer1");
    if (!QTest::qWaitFor([timer] { return !timer->isActive(); }, 5000))
        qWarning("Timer1 did not fire");
    return w;
}

QStringList TestQueryReportWindow::listedVoltages(const QueryReportWindow& w)
{
    QStringList v;
    for (const StoredRecord& r : w.grid().records())
        v.append(r.SetVoltage);
    return v;
}

void TestQueryReportWindow::captions_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("texts");  // in the order of the names below
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<QString>("caption");
    QTest::newRow("English")
        << 1
        << QStringList{" Select File", " Delete Table", "Save To Excel", "Save To Word", " Begin Date", " End Date",
                       " Query", " Delete Record", " Preview", " Print"}
        << QStringList{"No.", "DateTime", "Voltage Setting", "Current Setting", "Meas. Item", "Actual Value", "Max",
                       "Min", "Delay(S)", "Pass", "", "Station"}
        << QList<int>{30, 120, 80, 80, 60, 70, 60, 60, 60, 60} << "Query and Report";
    QTest::newRow("Chinese")
        << 0
        << QStringList{" 选择文件", " 删除表文件", "导出到Excel", "导出到Word", " 起始日期", " 截止日期", " 重新查询",
                       " 删除记录", " 打印预览", " 快速打印"}
        << QStringList{"序号", "日期", "设置电压", "设置电流", "测量项", "实际值", "最大值", "最小值", "延时(S)", "通过",
                       "", "工位"}
        << QList<int>{30, 120, 60, 60, 60, 60, 60, 60, 60, 60} << "查询打印";
}

void TestQueryReportWindow::captions()
{
    QFETCH(int, language);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, headers);
    QFETCH(QList<int>, widths);
    QFETCH(QString, caption);
    Translations::apply(quint8(language));
    auto w = openWindow(m_folder->db);
    const char* labels[] = {"bsSkinLabelSelectFile", "bsSkinLabelFromDate", "bsSkinLabelToDate"};
    const char* buttons[] = {"ButtonDeleteFile", "ButtonSaveToXLS", "ButtonSaveToDOC", "ButtonQuery",
                             "ButtonDelete",     "ButtonPreview",   "ButtonPrint"};
    QStringList shown;
    shown << child<QLabel>(w.get(), labels[0])->text();
    for (int i = 0; i < 3; ++i)
        shown << child<QPushButton>(w.get(), buttons[i])->text();
    shown << child<QLabel>(w.get(), labels[1])->text() << child<QLabel>(w.get(), labels[2])->text();
    for (int i = 3; i < 7; ++i)
        shown << child<QPushButton>(w.get(), buttons[i])->text();
    QCOMPARE(shown, texts);
    QStringList shownHeaders;
    for (int c = 0; c < RecordTableModel::ColumnCount; ++c)
        shownHeaders << w->grid().headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    QCOMPARE(shownHeaders, headers);
    auto* grid = child<QTableView>(w.get(), "AdvStringGrid1");
    QList<int> shownWidths;
    for (int c = 0; c < 10; ++c)
        shownWidths << grid->columnWidth(c);
    // The date-time column may grow so that a whole date-time shows; the
    // columns after it keep their drawn proportions and all ten fit beside
    // the scroll bar, so the verdict column is always in sight.
    QCOMPARE(shownWidths.at(0), widths.at(0));
    QVERIFY(shownWidths.at(1) >= widths.at(1));
    QVERIFY(shownWidths.at(1) > grid->fontMetrics().horizontalAdvance(QStringLiteral("2024-03-07 09:05:03")));
    const double share = double(shownWidths.at(2)) / widths.at(2);
    QVERIFY(share <= 1.0);
    for (int c = 2; c < 10; ++c)
        QVERIFY2(qAbs(shownWidths.at(c) - widths.at(c) * share) <= 1.0, qPrintable(QString::number(c)));
    const int total = std::accumulate(shownWidths.cbegin(), shownWidths.cend(), 0);
    QVERIFY(total <= grid->width() - 2 * grid->frameWidth() - grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    QCOMPARE(w->windowTitle(), caption);
    QCOMPARE(w->size(), QSize(682, 423));
}

void TestQueryReportWindow::captionsFollowALanguageChangeWhileOpen()
{
    auto w = openWindow(m_folder->db);
    Translations::apply(0);
    QCOMPARE(child<QPushButton>(w.get(), "ButtonQuery")->text(), QStringLiteral(" 重新查询"));
    QCOMPARE(w->grid().headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("设置电压"));
    const int chinese = child<QTableView>(w.get(), "AdvStringGrid1")->columnWidth(2);
    Translations::apply(1);
    QCOMPARE(child<QPushButton>(w.get(), "ButtonQuery")->text(), QStringLiteral(" Query"));
    // "Voltage Setting" is drawn wider than "设置电压" (80 against 60).
    QVERIFY(child<QTableView>(w.get(), "AdvStringGrid1")->columnWidth(2) > chinese);
}

void TestQueryReportWindow::startsWithTodayAndListsTheFirstFile()
{
    QString error;
    QVERIFY(m_folder->db.insertRun(QStringLiteral("beta"), steps(2, 20), &error) == RecordStatus::Ok);
    QVERIFY(m_folder->db.insertRun(QStringLiteral("alpha"), steps(3), &error) == RecordStatus::Ok);
    QVERIFY(m_folder->db.insertRun(QStringLiteral("alpha"), steps(1, 9), &error,
                                   QDateTime::currentDateTime().addDays(-1))
            == RecordStatus::Ok);
    auto w = openWindow(m_folder->db);
    QCOMPARE(child<QDateEdit>(w.get(), "bsSkinDateEdit1")->date(), QDate::currentDate());
    QCOMPARE(child<QDateEdit>(w.get(), "bsSkinDateEdit2")->date(), QDate::currentDate());
    QCOMPARE(child<QTimeEdit>(w.get(), "bsSkinTimeEdit1")->time(), QTime(0, 0, 0));
    QCOMPARE(child<QTimeEdit>(w.get(), "bsSkinTimeEdit2")->time(), QTime(23, 59, 59));
    auto* files = child<QComboBox>(w.get(), "bsComboBoxFile");
    QVERIFY(!files->isEditable());
    QCOMPARE(files->count(), 2);
    QCOMPARE(files->itemText(0), QStringLiteral("alpha.mdb"));
    QCOMPARE(files->itemText(1), QStringLiteral("beta.mdb"));
    QCOMPARE(files->currentText(), QStringLiteral("alpha.mdb"));
    QCOMPARE(w->listedFile(), QStringLiteral("alpha.mdb"));
    QCOMPARE(listedVoltages(*w), (QStringList{"1.000", "2.000", "3.000"}));
    QCOMPARE(w->grid().cellText(0, 0), QStringLiteral("1"));
    QCOMPARE(w->grid().cellText(2, 0), QStringLiteral("3"));
}

void TestQueryReportWindow::gridIsReadOnlyWithAHiddenKeyColumn()
{
    QString error;
    QVERIFY(m_folder->db.insertRun(QStringLiteral("g"), steps(2), &error) == RecordStatus::Ok);
    auto w = openWindow(m_folder->db);
    auto* grid = child<QTableView>(w.get(), "AdvStringGrid1");
    QCOMPARE(grid->model()->columnCount(), 12);
    QVERIFY(grid->isColumnHidden(10));
    QVERIFY(grid->isColumnHidden(RecordTableModel::StationColumn));  // the record files have no stations
    QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    const QModelIndex cell = grid->model()->index(0, 2);
    QVERIFY(!(grid->model()->flags(cell) & Qt::ItemIsEditable));
    QVERIFY(!grid->model()->setData(cell, QStringLiteral("99")));
    QCOMPARE(grid->model()->data(cell, Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    QCOMPARE(grid->model()->data(grid->model()->index(1, 10), Qt::DisplayRole).toString(), QStringLiteral("2"));
}

void TestQueryReportWindow::pickingAFileQueriesIt()
{
    QString error;
    QVERIFY(m_folder->db.insertRun(QStringLiteral("a"), steps(1), &error) == RecordStatus::Ok);
    QVERIFY(m_folder->db.insertRun(QStringLiteral("b"), steps(2, 50), &error) == RecordStatus::Ok);
    auto w = openWindow(m_folder->db);
    auto* files = child<QComboBox>(w.get(), "bsComboBoxFile");
    files->setCurrentIndex(1);
    emit files->activated(1);
    QCOMPARE(w->listedFile(), QStringLiteral("b.mdb"));
    QCOMPARE(listedVoltages(*w), (QStringList{"50.000", "51.000"}));
}

void TestQueryReportWindow::deleteRecordDeletesExactlyTheListedRecords()
{
    QString error;
    QVERIFY(m_folder->db.insertRun(QStringLiteral("d"), steps(3, 7), &error, QDateTime::currentDateTime().addDays(-2))
            == RecordStatus::Ok);
    QVERIFY(m_folder->db.insertRun(QStringLiteral("d"), steps(12), &error) == RecordStatus::Ok);
    auto w = openWindow(m_folder->db);
    QCOMPARE(w->grid().rowCount(), 12);
    ModalWatcher boxes(QMessageBox::Yes);
    QTest::mouseClick(child<QPushButton>(w.get(), "ButtonDelete"), Qt::LeftButton);
    QCOMPARE(boxes.texts, QStringList{"The deleted Autotest data cannot be recovered.\nDo you want to continue?"});
    QCOMPARE(boxes.icons.value(0), QMessageBox::Warning);
    QCOMPARE(w->grid().rowCount(), 0);
    QCOMPARE(w->listedFile(), QStringLiteral("d.mdb"));
    QCOMPARE(plainRows(m_folder->file(QStringLiteral("d.mdb")),
                       QStringLiteral("SELECT SetVoltage FROM TestGoNG ORDER BY AUTOINC")),
             (QStringList{"7.000", "8.000", "9.000"}));
}

void TestQueryReportWindow::deleteRecordAnsweredNoChangesNothing()
{
    QString error;
    QVERIFY(m_folder->db.insertRun(QStringLiteral("d"), steps(4), &error) == RecordStatus::Ok);
    auto w = openWindow(m_folder->db);
    const QByteArray before = fileHash(m_folder->file(QStringLiteral("d.mdb")));
    ModalWatcher boxes(QMessageBox::No);
    QTest::mouseClick(child<QPushButton>(w.get(), "ButtonDelete"), Qt::LeftButton);
    QCOMPARE(boxes.texts.size(), 1);
    QCOMPARE(w->grid().rowCount(), 4);
    QCOMPARE(fileHash(m_folder->file(QStringLiteral("d.mdb"))), before);
}

void TestQueryReportWindow::confirmationsInBothLanguages_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("English") << 1
                             << QStringList{"The deleted Autotest data cannot be recovered.\nDo you want to continue?",
                                            "The deleted autotest files cannot be recovered.\nDo you want to continue?"};
    QTest::newRow("Chinese") << 0 << QStringList{"删除自动测试数据不可恢复！\n是否继续？", "删除自动测试表文件不可恢复！\n是否继续？"};
}

void TestQueryReportWindow::confirmationsInBothLanguages()
{
    QFETCH(int, language);
    QFETCH(QStringList, texts);
    Translations::apply(quint8(language));
    QString error;
    QVERIFY(m_folder->db.insertRun(QStringLiteral("c"), steps(1), &error) == RecordStatus::Ok);
    auto w = openWindow(m_folder->db);
    ModalWatcher boxes(QMessageBox::No);
    QTest::mouseClick(child<QPushButton>(w.get(), "ButtonDelete"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(w.get(), "ButtonDeleteFile"), Qt::LeftButton);
    QCOMPARE(boxes.texts, texts);
    QCOMPARE(boxes.icons, (QList<QMessageBox::Icon>{QMessageBox::Warning, QMessageBox::Warning}));
}

void TestQueryReportWindow::deleteRecordErrorIsShownAndTheGridRequeried()
{
    QString error;
    QVERIFY(m_folder->db.insertRun(QStringLiteral("d"), steps(4), &error) == RecordStatus::Ok);
    auto w = openWindow(m_folder->db);
    QVERIFY(plainExec(m_folder->file(QStringLiteral("d.mdb")),
                      {QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON TestGoNG "
                                      "WHEN OLD.AUTOINC = 2 BEGIN SELECT RAISE(ABORT, 'record kept'); END"),
                       QStringLiteral("INSERT INTO TestGoNG (DateTimeStr, SetVoltage) VALUES ('%1', '99.000')")
                           .arg(RecordDatabase::dateTimeText(QDateTime::currentDateTime()))}));
    ModalWatcher boxes(QMessageBox::Yes);
    QTest::mouseClick(child<QPushButton>(w.get(), "ButtonDelete"), Qt::LeftButton);
    QCOMPARE(boxes.texts.size(), 2);
    QCOMPARE(boxes.titles.at(1), QStringLiteral("Error"));
    QVERIFY2(boxes.texts.at(1).contains(QStringLiteral("record kept")), qPrintable(boxes.texts.at(1)));
    // Nothing deleted, and the grid shows the file as it is now.
    QCOMPARE(w->grid().rowCount(), 5);
}

void TestQueryReportWindow::deleteTableDeletesOnlyTheChosenFile()
{
    QString error;
    for (const char* name : {"a", "b", "c"})
        QVERIFY(m_folder->db.insertRun(QLatin1String(name), steps(2), &error) == RecordStatus::Ok);
    auto w = openWindow(m_folder->db);
    auto* files = child<QComboBox>(w.get(), "bsComboBoxFile");
    files->setCurrentIndex(1);
    emit files->activated(1);
    ModalWatcher boxes(QMessageBox::Yes);
    QTest::mouseClick(child<QPushButton>(w.get(), "ButtonDeleteFile"), Qt::LeftButton);
    QCOMPARE(boxes.texts, QStringList{"The deleted autotest files cannot be recovered.\nDo you want to continue?"});
    QCOMPARE(w->grid().rowCount(), 0);
    QCOMPARE(m_folder->db.recordFileNames(), (QStringList{"a.mdb", "c.mdb"}));
    QTRY_COMPARE(files->count(), 2);
    QCOMPARE(files->currentText(), QStringLiteral("a.mdb"));
    QCOMPARE(w->listedFile(), QStringLiteral("a.mdb"));
    QCOMPARE(w->grid().rowCount(), 2);
}

void TestQueryReportWindow::deleteTableAnsweredNoKeepsTheFile()
{
    QString error;
    QVERIFY(m_folder->db.insertRun(QStringLiteral("a"), steps(2), &error) == RecordStatus::Ok);
    auto w = openWindow(m_folder->db);
    ModalWatcher boxes(QMessageBox::No);
    QTest::mouseClick(child<QPushButton>(w.get(), "ButtonDeleteFile"), Qt::LeftButton);
    QCOMPARE(boxes.texts.size(), 1);
    QCOMPARE(m_folder->db.recordFileNames(), QStringList{"a.mdb"});
    QCOMPARE(w->grid().rowCount(), 2);
}

void TestQueryReportWindow::deletingTheLastFileEmptiesListAndGrid()
{
    QString error;
    QVERIFY(m_folder->db.insertRun(QStringLiteral("only"), steps(3), &error) == RecordStatus::Ok);
    auto w = openWindow(m_folder->db);
    QCOMPARE(w->grid().rowCount(), 3);
    ModalWatcher boxes(QMessageBox::Yes);
    QTest::mouseClick(child<QPushButton>(w.get(), "ButtonDeleteFile"), Qt::LeftButton);
    auto* files = child<QComboBox>(w.get(), "bsComboBoxFile");
    QTRY_VERIFY(!child<QTimer>(w.get(), "Timer1")->isActive());
    QCOMPARE(files->count(), 0);
    QCOMPARE(w->grid().rowCount(), 0);
    QCOMPARE(w->listedFile(), QString());
    QVERIFY(!QFileInfo::exists(m_folder->file(QStringLiteral("only.mdb"))));
    // Querying with nothing chosen keeps the grid empty and asks nothing.
    QTest::mouseClick(child<QPushButton>(w.get(), "ButtonQuery"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(w.get(), "ButtonDelete"), Qt::LeftButton);
    QCOMPARE(w->grid().rowCount(), 0);
    QCOMPARE(boxes.texts.size(), 1);
}

void TestQueryReportWindow::deleteTableWithNothingChosenDoesNothing()
{
    auto w = openWindow(m_folder->db);
    // A file that appears after the list was read is not in the list.
    QString error;
    QVERIFY(m_folder->db.insertRun(QStringLiteral("later"), steps(1), &error) == RecordStatus::Ok);
    ModalWatcher boxes(QMessageBox::Yes);
    QTest::mouseClick(child<QPushButton>(w.get(), "ButtonDeleteFile"), Qt::LeftButton);
    QTest::qWait(100);
    QVERIFY(boxes.texts.isEmpty());
    QCOMPARE(m_folder->db.recordFileNames(), QStringList{"later.mdb"});
}

void TestQueryReportWindow::fileThatIsNotOursGivesAnEmptyGridAndAMessage()
{
    const QString garbage = m_folder->file(QStringLiteral("aaa.mdb"));
    writeBytes(garbage, QByteArray("Standard Jet DB").repeated(200));
    QString error;
    QVERIFY(m_folder->db.insertRun(QStringLiteral("good"), steps(2), &error) == RecordStatus::Ok);
    const QByteArray before = fileHash(garbage);
    ModalWatcher boxes(QMessageBox::Yes);
    auto w = openWindow(m_folder->db);
    QTRY_COMPARE(boxes.texts.size(), 1);
    QCOMPARE(boxes.titles.at(0), QStringLiteral("Error"));
    QVERIFY2(boxes.texts.at(0).contains(QStringLiteral("aaa.mdb")), qPrintable(boxes.texts.at(0)));
    QCOMPARE(w->grid().rowCount(), 0);
    QCOMPARE(w->listedFile(), QString());
    // Delete Record, Preview and Print have nothing to act on.
    QTest::mouseClick(child<QPushButton>(w.get(), "ButtonDelete"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(w.get(), "ButtonPreview"), Qt::LeftButton);
    QTest::qWait(100);
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY(boxes.previewPages.isEmpty());
    QCOMPARE(fileHash(garbage), before);
    // The next file still works.
    auto* files = child<QComboBox>(w.get(), "bsComboBoxFile");
    files->setCurrentIndex(1);
    emit files->activated(1);
    QCOMPARE(w->grid().rowCount(), 2);
}

void TestQueryReportWindow::previewShowsTheReportOnlyWithRecords()
{
    QString error;
    QVERIFY(m_folder->db.insertRun(QStringLiteral("p"), steps(3), &error) == RecordStatus::Ok);
    auto w = openWindow(m_folder->db);
    ModalWatcher watcher;
    QTest::mouseClick(child<QPushButton>(w.get(), "ButtonPreview"), Qt::LeftButton);
    QCOMPARE(watcher.previewPages, QList<int>{1});
    // A range without records: nothing to preview.
    child<QDateEdit>(w.get(), "bsSkinDateEdit1")->setDate(QDate::currentDate().addDays(1));
    child<QDateEdit>(w.get(), "bsSkinDateEdit2")->setDate(QDate::currentDate().addDays(1));
    QTest::mouseClick(child<QPushButton>(w.get(), "ButtonQuery"), Qt::LeftButton);
    QCOMPARE(w->grid().rowCount(), 0);
    QTest::mouseClick(child<QPushButton>(w.get(), "ButtonPreview"), Qt::LeftButton);
    QTest::qWait(100);
    QCOMPARE(watcher.previewPages.size(), 1);
    QVERIFY(watcher.texts.isEmpty());
}

void TestQueryReportWindow::printWithoutAPrinterSaysSo()
{
    if (!QPrinterInfo::defaultPrinter().isNull())
        QSKIP("a printer is set up on this machine; printing to it is not a test");
    QString error;
    QVERIFY(m_folder->db.insertRun(QStringLiteral("p"), steps(1), &error) == RecordStatus::Ok);
    auto w = openWindow(m_folder->db);
    ModalWatcher boxes;
    QTest::mouseClick(child<QPushButton>(w.get(), "ButtonPrint"), Qt::LeftButton);
    QCOMPARE(boxes.texts, QStringList{"No printer is set up."});
}

void TestQueryReportWindow::exportsAreWrittenThenOpened_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("start");
    QTest::newRow("spreadsheet") << "ButtonSaveToXLS" << "AutoTest.xls" << QByteArray("PK");
    QTest::newRow("document") << "ButtonSaveToDOC" << "AutoTest.doc" << QByteArray("{\\rtf1");
    QTest::newRow("comma-separated") << "ButtonSaveToCSV" << "AutoTest.csv" << QByteArray("\xEF\xBB\xBFNo.");
}

void TestQueryReportWindow::exportsAreWrittenThenOpened()
{
    QFETCH(QString, button);
    QFETCH(QString, file);
    QFETCH(QByteArray, start);
    QString error;
    QVERIFY(m_folder->db.insertRun(QStringLiteral("x"), steps(2), &error) == RecordStatus::Ok);
    const QString path = m_folder->dir.filePath(file);
    writeBytes(path, "old contents");
    auto w = openWindow(m_folder->db);
    ModalWatcher boxes;
    QTest::mouseClick(w->findChild<QPushButton*>(button), Qt::LeftButton);
    QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join(QLatin1Char('\n'))));
    QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(path)});
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll().startsWith(start));
}

void TestQueryReportWindow::exportThatNothingOpensSaysSo()
{
    m_openerResult = false;
    auto w = openWindow(m_folder->db);
    ModalWatcher boxes;
    QTest::mouseClick(child<QPushButton>(w.get(), "ButtonSaveToXLS"), Qt::LeftButton);
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY2(boxes.texts.at(0).contains(QStringLiteral("no program")), qPrintable(boxes.texts.at(0)));
    QVERIFY(boxes.texts.at(0).contains(QStringLiteral("AutoTest.xls")));
    QVERIFY(QFileInfo::exists(m_folder->dir.filePath(QStringLiteral("AutoTest.xls"))));
}

void TestQueryReportWindow::exportInTheFallbackFolderSaysWhere()
{
    const RecordDatabase fallback(m_folder->dir.path(), builtTemplate(), true);
    auto w = openWindow(fallback);
    ModalWatcher boxes;
    QTest::mouseClick(child<QPushButton>(w.get(), "ButtonSaveToDOC"), Qt::LeftButton);
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY2(boxes.texts.at(0).contains(QDir::toNativeSeparators(m_folder->dir.path())), qPrintable(boxes.texts.at(0)));
    QVERIFY(boxes.texts.at(0).contains(QStringLiteral("not writable")));
    QCOMPARE(m_opened.size(), 1);
}

QTEST_MAIN(TestQueryReportWindow)
#include "tst_QueryReportWindow.moc"
