#include "QueryReportWindow.h"

#include "CsvExport.h"
#include "DecimalSeparators.h"
#include "ErrorBox.h"
#include "GoNGReport.h"
#include "RecordTableModel.h"
#include "ReportPrinting.h"
#include "RtfExport.h"
#include "Translations.h"
#include "XlsxExport.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLinearGradient>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <numeric>

namespace vd {
namespace {

constexpr int kClientWidth = 682;
constexpr int kClientHeight = 423;

// Column widths in pixels, English and Chinese; the key column is hidden.
constexpr int kWidthsEnglish[RecordTableModel::ColumnCount] = {30, 120, 80, 80, 60, 70, 60, 60, 60, 60, 0};
constexpr int kWidthsChinese[RecordTableModel::ColumnCount] = {30, 120, 60, 60, 60, 60, 60, 60, 60, 60, 0};

// `ImageBG`: the picture that always covers the whole client area, shaded
// from the palette so captions stay readable under any theme.
class Background : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QLinearGradient gradient(0, 0, 0, height());
        const QColor window = palette().color(QPalette::Window);
        gradient.setColorAt(0.0, window.lighter(112));
        gradient.setColorAt(1.0, window.darker(112));
        painter.fillRect(rect(), gradient);
    }
};

template <typename T>
T* named(T* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

QueryReportWindow::QueryReportWindow(const RecordDatabase& database, QWidget* parent)
    : QDialog(parent)
    , m_database(database)
    , m_opener([](const QUrl& url) { return QDesktopServices::openUrl(url); })
{
    setObjectName(QStringLiteral("QueryAutoTestForm"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(kClientWidth, kClientHeight);

    m_imageBG = named(new Background(this), "ImageBG");
    m_imageBG->setGeometry(rect());
    m_imageBG->lower();

    m_bsSkinLabelSelectFile = named(new QLabel(this), "bsSkinLabelSelectFile");
    m_comboStation = named(new QComboBox(this), "bsComboBoxStation");
    m_comboStation->hide();
    m_bsComboBoxFile = named(new QComboBox(this), "bsComboBoxFile");
    m_bsComboBoxFile->setEditable(false);
    m_bsComboBoxFile->setMinimumWidth(150);
    m_buttonDeleteFile = named(new QPushButton(this), "ButtonDeleteFile");
    m_buttonSaveToXLS = named(new QPushButton(this), "ButtonSaveToXLS");
    m_buttonSaveToDOC = named(new QPushButton(this), "ButtonSaveToDOC");
    m_buttonSaveToCSV = named(new QPushButton(this), "ButtonSaveToCSV");

    m_bsSkinLabelFromDate = named(new QLabel(this), "bsSkinLabelFromDate");
    m_bsSkinLabelToDate = named(new QLabel(this), "bsSkinLabelToDate");
    m_bsSkinDateEdit1 = named(new QDateEdit(this), "bsSkinDateEdit1");
    m_bsSkinDateEdit2 = named(new QDateEdit(this), "bsSkinDateEdit2");
    m_bsSkinTimeEdit1 = named(new QTimeEdit(this), "bsSkinTimeEdit1");
    m_bsSkinTimeEdit2 = named(new QTimeEdit(this), "bsSkinTimeEdit2");
    for (QDateEdit* date : {m_bsSkinDateEdit1, m_bsSkinDateEdit2}) {
        date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        date->setCalendarPopup(true);
    }
    for (QTimeEdit* time : {m_bsSkinTimeEdit1, m_bsSkinTimeEdit2})
        time->setDisplayFormat(QStringLiteral("HH:mm:ss"));

    m_model = new RecordTableModel(this);
    m_advStringGrid1 = named(new QTableView(this), "AdvStringGrid1");
    m_advStringGrid1->setModel(m_model);
    m_advStringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_advStringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_advStringGrid1->setWordWrap(false);
    m_advStringGrid1->verticalHeader()->hide();
    // Fixed row heights: a list of 100,000 records is laid out without
    // measuring any row.
    m_advStringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_advStringGrid1->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    m_advStringGrid1->horizontalHeader()->setHighlightSections(false);
    m_advStringGrid1->horizontalHeader()->setMinimumHeight(2 * fontMetrics().height() + 8);
    m_advStringGrid1->setColumnHidden(RecordTableModel::KeyColumn, true);
    // The station, where there is one, reads best beside the date-time.
    m_advStringGrid1->horizontalHeader()->moveSection(RecordTableModel::StationColumn, 2);
    m_advStringGrid1->setColumnHidden(RecordTableModel::StationColumn, true);

    m_buttonQuery = named(new QPushButton(this), "ButtonQuery");
    m_buttonDelete = named(new QPushButton(this), "ButtonDelete");
    m_buttonPreview = named(new QPushButton(this), "ButtonPreview");
    m_buttonPrint = named(new QPushButton(this), "ButtonPrint");
    m_busy = named(new QLabel(this), "LabelQueryBusy");
    m_buttonCancel = named(new QPushButton(this), "ButtonQueryCancel");
    m_busy->hide();
    m_buttonCancel->hide();

    m_timer1 = named(new QTimer(this), "Timer1");
    m_timer1->setSingleShot(true);
    m_timer1->setInterval(100);

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_bsSkinLabelSelectFile);
    fileRow->addWidget(m_bsComboBoxFile, 1);
    fileRow->addWidget(m_comboStation);
    fileRow->addWidget(m_buttonDeleteFile);
    fileRow->addSpacing(8);
    fileRow->addWidget(m_buttonSaveToXLS);
    fileRow->addWidget(m_buttonSaveToDOC);
    fileRow->addWidget(m_buttonSaveToCSV);
    auto* rangeRow = new QHBoxLayout;
    rangeRow->addWidget(m_bsSkinLabelFromDate);
    rangeRow->addWidget(m_bsSkinDateEdit1);
    rangeRow->addWidget(m_bsSkinTimeEdit1);
    rangeRow->addSpacing(16);
    rangeRow->addWidget(m_bsSkinLabelToDate);
    rangeRow->addWidget(m_bsSkinDateEdit2);
    rangeRow->addWidget(m_bsSkinTimeEdit2);
    rangeRow->addStretch();
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(m_busy);
    buttonRow->addWidget(m_buttonCancel);
    buttonRow->addStretch();
    for (QPushButton* b : {m_buttonQuery, m_buttonDelete, m_buttonPreview, m_buttonPrint})
        buttonRow->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    layout->addLayout(fileRow);
    layout->addLayout(rangeRow);
    layout->addWidget(m_advStringGrid1, 1);
    layout->addLayout(buttonRow);

    connect(m_timer1, &QTimer::timeout, this, &QueryReportWindow::Timer1Timer);
    connect(m_bsComboBoxFile, &QComboBox::activated, this, &QueryReportWindow::bsComboBoxFileClick);
    connect(m_comboStation, &QComboBox::activated, this, &QueryReportWindow::ButtonQueryClick);
    connect(m_buttonQuery, &QPushButton::clicked, this, &QueryReportWindow::ButtonQueryClick);
    connect(m_buttonDelete, &QPushButton::clicked, this, &QueryReportWindow::ButtonDeleteClick);
    connect(m_buttonDeleteFile, &QPushButton::clicked, this, &QueryReportWindow::ButtonDeleteFileClick);
    connect(m_buttonPreview, &QPushButton::clicked, this, &QueryReportWindow::ButtonPreviewClick);
    connect(m_buttonPrint, &QPushButton::clicked, this, &QueryReportWindow::ButtonPrintClick);
    connect(m_buttonSaveToXLS, &QPushButton::clicked, this, &QueryReportWindow::ButtonSaveToXLSClick);
    connect(m_buttonSaveToDOC, &QPushButton::clicked, this, &QueryReportWindow::ButtonSaveToDOCClick);
    connect(m_buttonSaveToCSV, &QPushButton::clicked, this, &QueryReportWindow::ButtonSaveToCSVClick);
    connect(m_buttonCancel, &QPushButton::clicked, this, &QueryReportWindow::ButtonCancelClick);
    connect(m_model, &RecordTableModel::moreWanted, this, &QueryReportWindow::fetchMore);

    setRecordQueries(std::make_unique<DirectRecordQueries>(std::make_shared<LocalRecordSource>(m_database)));
    FormCreate();
}

void QueryReportWindow::open(QWidget* parent, std::shared_ptr<const RecordSource> source)
{
    QueryReportWindow window(RecordDatabase::standard(), parent);
    if (source)
        window.setRecordSource(std::move(source));
    window.setWindowTitle(caption());
    window.exec();
}

void QueryReportWindow::open(QWidget* parent, std::unique_ptr<RecordQueries> queries)
{
    QueryReportWindow window(RecordDatabase::standard(), parent);
    window.setRecordQueries(std::move(queries));
    window.setWindowTitle(caption());
    window.exec();
}

QString QueryReportWindow::caption()
{
    return tr("Query and Report");
}

QString QueryReportWindow::exportPath(const QString& fileName) const
{
    return QDir(m_database.dataFolder()).filePath(fileName);
}

void QueryReportWindow::FormCreate()
{
    const QDate today = QDate::currentDate();
    m_bsSkinDateEdit1->setDate(today);
    m_bsSkinDateEdit2->setDate(today);
    m_bsSkinTimeEdit1->setTime(QTime(0, 0, 0));
    m_bsSkinTimeEdit2->setTime(QTime(23, 59, 59));
    clearGrid();
    // The window shows first; the file list and the grid follow.
    m_timer1->start();
    retranslate();
}

void QueryReportWindow::setRecordSource(std::shared_ptr<const RecordSource> source)
{
    setRecordQueries(std::make_unique<DirectRecordQueries>(std::move(source)));
}

void QueryReportWindow::setRecordQueries(std::unique_ptr<RecordQueries> queries)
{
    if (m_queries)
        m_queries->cancel();
    m_queries = std::move(queries);
    connect(m_queries.get(), &RecordQueries::busyChanged, this, &QueryReportWindow::showBusy);
    m_advStringGrid1->setColumnHidden(RecordTableModel::StationColumn, !m_queries->hasStations());
    showBusy(m_queries->busy());
    ++m_queryTicket;
    clearGrid();
    applyColumnWidths();
    m_timer1->start();
}

void QueryReportWindow::showBusy(bool busy)
{
    m_busy->setVisible(busy);
    m_buttonCancel->setVisible(busy);
    for (QWidget* w : std::initializer_list<QWidget*>{m_buttonQuery, m_buttonDelete, m_buttonDeleteFile, m_buttonPreview,
                                                      m_buttonPrint, m_buttonSaveToXLS, m_buttonSaveToDOC,
                                                      m_buttonSaveToCSV})
        w->setEnabled(!busy);
}

void QueryReportWindow::ButtonCancelClick()
{
    m_queries->cancel();
    // A page asked for and never answered: the grid may ask again.
    m_model->appendRecords({}, m_model->hasMore());
}

void QueryReportWindow::Timer1Timer()
{
    m_timer1->stop();
    m_queries->recordSets([this](const QStringList& names, const QString& error) {
        if (!error.isEmpty())
            showError(error);
        {
            const QSignalBlocker quiet(m_bsComboBoxFile);
            m_bsComboBoxFile->clear();
            m_bsComboBoxFile->addItems(names);
            m_bsComboBoxFile->setCurrentIndex(names.isEmpty() ? -1 : 0);
        }
        fillStations([this] { ButtonQueryClick(); });
    });
}

void QueryReportWindow::fillStations(std::function<void()> then)
{
    const QString file = chosenFile();
    const auto show = [this](const QStringList& stations) {
        const QSignalBlocker quiet(m_comboStation);
        m_comboStation->clear();
        m_comboStation->addItem(tr("All stations"));
        m_comboStation->addItems(stations);
        m_comboStation->setVisible(!stations.isEmpty());
    };
    if (file.isEmpty()) {
        show({});
        then();
        return;
    }
    m_queries->stations(file, [show, then](const QStringList& stations, const QString&) {
        show(stations);
        then();
    });
}

QString QueryReportWindow::chosenStation() const
{
    return m_comboStation->currentIndex() > 0 ? m_comboStation->currentText() : QString();
}

void QueryReportWindow::bsComboBoxFileClick()
{
    fillStations([this] { ButtonQueryClick(); });
}

QString QueryReportWindow::chosenFile() const
{
    return m_bsComboBoxFile->currentIndex() < 0 ? QString() : m_bsComboBoxFile->currentText();
}

QString QueryReportWindow::bound(const QDateEdit* date, const QTimeEdit* time) const
{
    const QDate d = date->date();
    return QString::asprintf("%4d-%.02d-%.02d ", d.year(), d.month(), d.day())
        + time->time().toString(QStringLiteral("HH:mm:ss"));
}

void QueryReportWindow::clearGrid()
{
    m_model->clear();
    m_listedFile.clear();
}

void QueryReportWindow::ButtonQueryClick()
{
    // With no file chosen the grid must not go on showing another file's
    // records, which Delete Record would then act on.
    clearGrid();
    const int ticket = ++m_queryTicket;
    const QString file = chosenFile();
    if (file.isEmpty())
        return;
    m_queries->query(file, chosenStation(), bound(m_bsSkinDateEdit1, m_bsSkinTimeEdit1),
                     bound(m_bsSkinDateEdit2, m_bsSkinTimeEdit2),
                     [this, file, ticket](RecordStatus status, QVector<StoredRecord> records, bool more,
                                          const QString& error) {
                         if (ticket != m_queryTicket)
                             return;
                         if (status != RecordStatus::Ok) {
                             showError(error);
                             return;
                         }
                         m_model->setRecords(std::move(records), more);
                         m_listedFile = file;
                     });
}

void QueryReportWindow::fetchMore()
{
    const int ticket = m_queryTicket;
    m_queries->fetchMore([this, ticket](RecordStatus status, QVector<StoredRecord> records, bool more,
                                        const QString& error) {
        if (ticket != m_queryTicket)
            return;
        if (status != RecordStatus::Ok) {
            m_model->appendRecords({}, true);
            showError(error);
            return;
        }
        m_model->appendRecords(std::move(records), more);
    });
}

void QueryReportWindow::withWholeList(std::function<void()> then)
{
    if (!m_model->hasMore()) {
        then();
        return;
    }
    const int ticket = m_queryTicket;
    m_queries->fetchMore([this, ticket, then](RecordStatus status, QVector<StoredRecord> records, bool more,
                                              const QString& error) {
        if (ticket != m_queryTicket)
            return;
        if (status != RecordStatus::Ok) {
            m_model->appendRecords({}, true);
            showError(error);
            return;
        }
        m_model->appendRecords(std::move(records), more);
        withWholeList(then);
    });
}

void QueryReportWindow::ButtonDeleteClick()
{
    if (m_listedFile.isEmpty())
        return;
    if (!confirm(tr("The deleted Autotest data cannot be recovered.\nDo you want to continue?")))
        return;
    // Exactly the listed records: every page of the listing, not only those scrolled to.
    withWholeList([this] {
        m_queries->deleteRecords(m_listedFile, m_model->keys(), [this](RecordStatus status, const QString& error) {
            if (status != RecordStatus::Ok)
                showError(error);
            ButtonQueryClick();
        });
    });
}

void QueryReportWindow::ButtonDeleteFileClick()
{
    const QString file = chosenFile();
    if (file.isEmpty())
        return;
    m_queries->recordSets([this, file](const QStringList& names, const QString&) {
        if (!names.contains(file))
            return;
        if (!confirm(tr("The deleted autotest files cannot be recovered.\nDo you want to continue?")))
            return;
        clearGrid();
        ++m_queryTicket;
        m_queries->deleteSet(file, [this, file](RecordStatus status, const QString& error) {
            if (status != RecordStatus::Ok)
                showError(tr("%1 could not be deleted: %2").arg(file, error));
            m_timer1->start();
        });
    });
}

bool QueryReportWindow::reportAvailable() const
{
    return !chosenFile().isEmpty() && m_model->rowCount() > 0;
}

void QueryReportWindow::ButtonPreviewClick()
{
    if (!reportAvailable())
        return;
    withWholeList([this] {
        const GoNGReport report(ReportCrossTab::fromRecords(m_model->records()));
        ReportPrinting::preview(report, this);
    });
}

void QueryReportWindow::ButtonPrintClick()
{
    if (!reportAvailable())
        return;
    withWholeList([this] {
        const GoNGReport report(ReportCrossTab::fromRecords(m_model->records()));
        QString error;
        if (!ReportPrinting::printNow(report, &error))
            showError(error);
    });
}

void QueryReportWindow::exportGrid(const QString& fileName,
                                   const std::function<bool(const QString&, QString*)>& writer)
{
    withWholeList([this, fileName, writer] { exportWholeGrid(fileName, writer); });
}

void QueryReportWindow::exportWholeGrid(const QString& fileName,
                                        const std::function<bool(const QString&, QString*)>& writer)
{
    const QString path = exportPath(fileName);
    QString error;
    if (!writer(path, &error)) {
        showError(tr("%1 could not be saved: %2").arg(QDir::toNativeSeparators(path), error));
        return;
    }
    if (m_database.usingFallbackFolder()) {
        QMessageBox box(QMessageBox::Information, windowTitle(),
                        tr("%1 was saved in %2, because the program's folder is not writable.")
                            .arg(fileName, QDir::toNativeSeparators(m_database.dataFolder())),
                        QMessageBox::Ok, this);
        box.exec();
    }
    if (!m_opener(QUrl::fromLocalFile(path)))
        showError(tr("%1 was saved, but no program to open it was found.").arg(QDir::toNativeSeparators(path)));
}

void QueryReportWindow::ButtonSaveToXLSClick()
{
    exportGrid(QStringLiteral("AutoTest.xls"), [this](const QString& path, QString* error) {
        return XlsxExport::write(*m_model, path, tr("AutoTest Record"), error);
    });
}

void QueryReportWindow::ButtonSaveToDOCClick()
{
    exportGrid(QStringLiteral("AutoTest.doc"), [this](const QString& path, QString* error) {
        return RtfExport::write(*m_model, path, tr("AutoTest Record"), error);
    });
}

void QueryReportWindow::ButtonSaveToCSVClick()
{
    exportGrid(QStringLiteral("AutoTest.csv"), [this](const QString& path, QString* error) {
        return CsvExport::write(*m_model, path, CsvExport::separatorFor(DecimalSeparators::system()), error);
    });
}

bool QueryReportWindow::confirm(const QString& text)
{
    QMessageBox box(QMessageBox::Warning, windowTitle(), text, QMessageBox::Yes | QMessageBox::No, this);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void QueryReportWindow::showError(const QString& text)
{
    ErrorBox::MyErrorProc(text, this);
}

void QueryReportWindow::applyColumnWidths()
{
    const int* drawn = Translations::current() == 0 ? kWidthsChinese : kWidthsEnglish;
    int widths[RecordTableModel::KeyColumn];
    std::copy(drawn, drawn + RecordTableModel::KeyColumn, widths);
    // The widths were drawn for a smaller screen font: a date-time cut short
    // would hide which run a record belongs to, and a verdict column pushed
    // out of sight would hide the result. The date-time column grows to fit;
    // columns from 2 on share what room is left, in their drawn proportions.
    const int dateTime = m_advStringGrid1->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + 12;
    widths[1] = std::max(widths[1], dateTime);
    if (layout())
        layout()->activate();
    const int station = stationWidth();
    if (station > 0)
        m_advStringGrid1->setColumnWidth(RecordTableModel::StationColumn, station);
    const int room = m_advStringGrid1->width() - 2 * m_advStringGrid1->frameWidth()
        - m_advStringGrid1->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_advStringGrid1) - 2 - station;
    const int total = std::accumulate(widths, widths + RecordTableModel::KeyColumn, 0);
    if (total > room) {
        const int rest = total - widths[0] - widths[1];
        const double share = double(std::max(0, room - widths[0] - widths[1])) / rest;
        for (int c = 2; c < RecordTableModel::KeyColumn; ++c)
            widths[c] = int(widths[c] * share);
    }
    for (int c = 0; c < RecordTableModel::KeyColumn; ++c)
        m_advStringGrid1->setColumnWidth(c, widths[c]);
}

int QueryReportWindow::stationWidth() const
{
    return m_advStringGrid1->isColumnHidden(RecordTableModel::StationColumn)
        ? 0
        : m_advStringGrid1->fontMetrics().horizontalAdvance(QStringLiteral("station-00")) + 12;
}

void QueryReportWindow::retranslate()
{
    m_bsSkinLabelSelectFile->setText(tr(" Select File"));
    m_buttonDeleteFile->setText(tr(" Delete Table"));
    m_buttonSaveToXLS->setText(tr("Save To Excel"));
    m_buttonSaveToDOC->setText(tr("Save To Word"));
    m_buttonSaveToCSV->setText(tr("Save To CSV"));
    m_bsSkinLabelFromDate->setText(tr(" Begin Date"));
    m_bsSkinLabelToDate->setText(tr(" End Date"));
    m_buttonQuery->setText(tr(" Query"));
    m_buttonDelete->setText(tr(" Delete Record"));
    m_buttonPreview->setText(tr(" Preview"));
    m_buttonPrint->setText(tr(" Print"));
    m_busy->setText(tr("Asking the record server..."));
    m_buttonCancel->setText(tr("Cancel"));
    if (!windowTitle().isEmpty())
        setWindowTitle(caption());
    m_model->retranslate();
    applyColumnWidths();
}

void QueryReportWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

} // namespace vd
