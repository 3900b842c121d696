#pragma once

#include "RecordDatabase.h"
#include "RecordQueries.h"
#include "RecordSource.h"

#include <memory>

#include <QDialog>
#include <QStringList>
#include <QUrl>
#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableView;
class QTimeEdit;
class QTimer;

namespace vd {

class RecordTableModel;

// The query and report window: pick a record file (DB/*.mdb), list its
// records between two date-times, delete the listed records or the whole
// file, preview or print the report, export the list to AutoTest.xls,
// AutoTest.doc or AutoTest.csv in the data folder (each then opened).
// Created, shown modally and destroyed by open(). Over the record server the
// questions go through RecordQueries: answers arrive while the window keeps
// running (a busy note and Cancel meanwhile), a listing comes a page at a time
// as the grid scrolls, and the report, the exports and Delete Record first
// take in the rest of the listing.
class QueryReportWindow : public QDialog
{
    Q_OBJECT

public:
    // Opens an exported file; QDesktopServices::openUrl unless replaced
    // (tests must not start other programs).
    using FileOpener = std::function<bool(const QUrl&)>;

    explicit QueryReportWindow(const RecordDatabase& database, QWidget* parent = nullptr);

    // What the auto-test page's report button (ButtonTestReportManage) does:
    // creates the window over the standard record folder, captions it in the
    // current language, shows it modally and frees it when it closes.
    static void open(QWidget* parent, std::shared_ptr<const RecordSource> source = nullptr);
    static void open(QWidget* parent, std::unique_ptr<RecordQueries> queries);
    // What the window lists (the record files of `database` unless replaced, e.g. by the record
    // server); with stations, a station filter shows beside the record set.
    void setRecordSource(std::shared_ptr<const RecordSource> source);
    void setRecordQueries(std::unique_ptr<RecordQueries> queries);
    bool busy() const { return m_queries->busy(); }

    void setFileOpener(FileOpener opener) { m_opener = std::move(opener); }
    const RecordTableModel& grid() const { return *m_model; }
    // The file whose records the grid lists (empty when it lists none).
    QString listedFile() const { return m_listedFile; }
    QString exportPath(const QString& fileName) const;

    static QString caption();  // "Query and Report"
    void retranslate();

protected:
    void changeEvent(QEvent* event) override;

private:
    void FormCreate();
    void Timer1Timer();
    void bsComboBoxFileClick();
    void ButtonQueryClick();
    void ButtonDeleteClick();
    void ButtonDeleteFileClick();
    void ButtonPreviewClick();
    void ButtonPrintClick();
    void ButtonSaveToXLSClick();
    void ButtonSaveToDOCClick();
    void ButtonSaveToCSVClick();

    QString chosenFile() const;
    QString bound(const QDateEdit* date, const QTimeEdit* time) const;
    bool reportAvailable() const;
    void clearGrid();
    bool confirm(const QString& text);
    void showError(const QString& text);
    void exportGrid(const QString& fileName, const std::function<bool(const QString&, QString*)>& writer);
    void exportWholeGrid(const QString& fileName, const std::function<bool(const QString&, QString*)>& writer);
    int stationWidth() const;
    void applyColumnWidths();

    QString chosenStation() const;
    void fillStations(std::function<void()> then);
    void fetchMore();
    // Runs `then` once the listing is whole (its remaining pages taken in).
    void withWholeList(std::function<void()> then);
    void showBusy(bool busy);
    void ButtonCancelClick();

    RecordDatabase m_database;
    std::unique_ptr<RecordQueries> m_queries;
    int m_queryTicket = 0;
    QLabel* m_busy = nullptr;
    QPushButton* m_buttonCancel = nullptr;
    QComboBox* m_comboStation = nullptr;
    FileOpener m_opener;
    RecordTableModel* m_model = nullptr;
    QString m_listedFile;

    QWidget* m_imageBG = nullptr;
    QLabel* m_bsSkinLabelSelectFile = nullptr;
    QComboBox* m_bsComboBoxFile = nullptr;
    QPushButton* m_buttonDeleteFile = nullptr;
    QPushButton* m_buttonSaveToXLS = nullptr;
    QPushButton* m_buttonSaveToDOC = nullptr;
    QPushButton* m_buttonSaveToCSV = nullptr;
    QLabel* m_bsSkinLabelFromDate = nullptr;
    QDateEdit* m_bsSkinDateEdit1 = nullptr;
    QTimeEdit* m_bsSkinTimeEdit1 = nullptr;
    QLabel* m_bsSkinLabelToDate = nullptr;
    QDateEdit* m_bsSkinDateEdit2 = nullptr;
    QTimeEdit* m_bsSkinTimeEdit2 = nullptr;
    QTableView* m_advStringGrid1 = nullptr;
    QPushButton* m_buttonQuery = nullptr;
    QPushButton* m_buttonDelete = nullptr;
    QPushButton* m_buttonPreview = nullptr;
    QPushButton* m_buttonPrint = nullptr;
    QTimer* m_timer1 = nullptr;
};

} // namespace vd
