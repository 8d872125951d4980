/*
 * Builds the plot's control row, error line and drawing area, and keeps the fields, the stored
 * settings, the feed and the drawing in step. Settings come in through SetSettings, which fills
 * the fields without announcing a change, or from the user through OnEdited, which takes over what
 * can be read and emits SettingsEdited when something differs. Both reach the line parser by way
 * of ApplyFormat. The exports write the feed's samples as CSV, or have the plot widget draw itself
 * into a PNG or SVG of its own size.
 */
#include "PlotPanel.h"

#include "PlotWidget.h"
#include "plot/PlotCsv.h"
#include "plot/PlotFeed.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>
#include <QToolButton>
#include <QVBoxLayout>

namespace ombrel {

PlotPanel::PlotPanel(PlotFeed& feed, QWidget* parent)
    : QWidget(parent)
    , m_feed(feed)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* row = new QHBoxLayout;
    layout->addLayout(row);

    m_format = new QComboBox(this);
    m_format->setObjectName(QStringLiteral("plotFormat"));
    // The order must follow the values of PlotFormat: SetSettings uses the enum value as the
    // index, and OnEdited turns the index back with PlotFormatOf.
    m_format->addItems(
        { tr("Automatic"), tr("Plotter form"), tr("CSV with header"), tr("Regular expression") });
    m_format->setToolTip(tr("How the received lines carry their numbers"));
    row->addWidget(m_format);

    m_regex = new QLineEdit(this);
    m_regex->setObjectName(QStringLiteral("plotRegex"));
    m_regex->setPlaceholderText(tr("Regular expression, one group per series"));
    m_regex->setToolTip(
        tr("Each capture group is one series; a named group (?<name>...) names it"));
    row->addWidget(m_regex, 2);

    row->addWidget(new QLabel(tr("Window:"), this));
    m_window = new QLineEdit(this);
    m_window->setObjectName(QStringLiteral("plotWindow"));
    m_window->setPlaceholderText(tr("all"));
    m_window->setToolTip(tr("The last N samples (1000) or T seconds (10s); empty shows all"));
    m_window->setMaximumWidth(90);
    row->addWidget(m_window);

    row->addWidget(new QLabel(tr("Y range:"), this));
    m_range = new QLineEdit(this);
    m_range->setObjectName(QStringLiteral("plotRange"));
    m_range->setPlaceholderText(tr("auto"));
    m_range->setToolTip(tr("A fixed range as min,max (-10,50); empty scales automatically"));
    m_range->setMaximumWidth(110);
    row->addWidget(m_range);

    m_xAxis = new QComboBox(this);
    m_xAxis->setObjectName(QStringLiteral("plotXAxis"));
    // Index 1 has to stay seconds, as SetSettings and OnEdited both rely on it.
    m_xAxis->addItems({ tr("X: sample number"), tr("X: seconds") });
    row->addWidget(m_xAxis);

    m_pause = new QToolButton(this);
    m_pause->setObjectName(QStringLiteral("plotPause"));
    m_pause->setText(tr("Pause"));
    m_pause->setCheckable(true);
    m_pause->setToolTip(tr("Stop the view; the samples keep coming in"));
    row->addWidget(m_pause);

    auto* reset = new QToolButton(this);
    reset->setText(tr("Live"));
    reset->setToolTip(tr("Back to the live view, without zoom and pan (Home, double click)"));
    row->addWidget(reset);

    auto* clear = new QToolButton(this);
    clear->setObjectName(QStringLiteral("plotClear"));
    clear->setText(tr("Clear"));
    clear->setToolTip(tr("Forget all samples"));
    row->addWidget(clear);

    auto* exportButton = new QToolButton(this);
    exportButton->setText(tr("Export"));
    // A press opens the menu at once, as the button has no action of its own.
    exportButton->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(exportButton);
    connect(menu->addAction(tr("Samples as CSV...")), &QAction::triggered, this,
        [this] { OnExport(0); });
    connect(
        menu->addAction(tr("Plot as PNG...")), &QAction::triggered, this, [this] { OnExport(1); });
    connect(
        menu->addAction(tr("Plot as SVG...")), &QAction::triggered, this, [this] { OnExport(2); });
    exportButton->setMenu(menu);
    row->addWidget(exportButton);

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("plotError"));
    m_error->setStyleSheet(QStringLiteral("color: #b00000"));
    m_error->hide();
    layout->addWidget(m_error);

    // The widget gets the feed's own data together with the mutex that guards it, not a separate
    // store.
    m_plot = new PlotWidget(feed.Data(), &feed.DataMutex(), this);
    m_plot->setToolTip(tr("Wheel: zoom, Ctrl+wheel: zoom Y, drag: pan, double click: live view; "
                          "click a legend entry to hide or show its series"));
    layout->addWidget(m_plot, 1);

    // Connected only now, because filling the boxes above already changes their index, and
    // OnEdited needs every field and the plot to exist.
    connect(m_format, &QComboBox::currentIndexChanged, this, [this] { OnEdited(); });
    connect(m_xAxis, &QComboBox::currentIndexChanged, this, [this] { OnEdited(); });
    // editingFinished comes on Return or when the focus leaves, so a half-typed range such as
    // "-10," is not reported as an error at each key.
    for (QLineEdit* edit : { m_regex, m_window, m_range })
        connect(edit, &QLineEdit::editingFinished, this, [this] { OnEdited(); });
    connect(m_pause, &QToolButton::toggled, m_plot, &PlotWidget::SetPaused);
    connect(reset, &QToolButton::clicked, m_plot, &PlotWidget::ResetView);
    connect(clear, &QToolButton::clicked, this, &PlotPanel::Clear);

    // Brings the fields, the plot and the feed to the same defaults before the first real settings
    // arrive.
    SetSettings(PlotSettings {});
}

void PlotPanel::SetSettings(const PlotSettings& settings)
{
    // Setting a box's index emits currentIndexChanged. Without this flag OnEdited would run
    // halfway through, read the old texts of the fields not yet filled and store them over the new
    // settings.
    m_filling = true;
    m_settings = settings;
    m_format->setCurrentIndex(static_cast<int>(settings.format));
    m_regex->setText(QString::fromUtf8(settings.regex.c_str()));
    m_window->setText(QString::fromUtf8(settings.window.c_str()));
    m_range->setText(QString::fromUtf8(settings.fixedRange.c_str()));
    m_xAxis->setCurrentIndex(settings.xAxis == PlotXAxis::Seconds ? 1 : 0);
    m_filling = false;
    // Stored texts may have been edited by hand: what cannot be read is left at its default.
    ShowError({});
    const auto window = ParsePlotWindow(settings.window);
    // Only the plot falls back here: m_settings and the field keep the unreadable text, so it is
    // not lost or silently rewritten.
    m_plot->SetWindow(window.value_or(PlotWindow {}));
    const auto range = ParsePlotRange(settings.fixedRange);
    // An unreadable text and an empty one both end as no fixed range, that is, automatic scaling.
    m_plot->SetFixedRange(range.value_or(std::nullopt));
    m_plot->SetXAxis(settings.xAxis);
    // Comes after the error line was cleared, so that a complaint about the expression stays
    // visible.
    ApplyFormat();
}

// Hands the format and expression in m_settings to the feed, so m_settings must be up to date
// before the call. The expression can be edited only while the regex format is chosen, but its
// text is kept for the other formats.
void PlotPanel::ApplyFormat()
{
    m_regex->setEnabled(m_settings.format == PlotFormat::Regex);
    std::string reason;
    if (!m_feed.Configure(m_settings.format, m_settings.regex, &reason))
        ShowError(
            tr("The regular expression cannot be used: %1").arg(QString::fromStdString(reason)));
}

void PlotPanel::OnEdited()
{
    if (m_filling)
        return;
    // Starting from a copy keeps what has no field here, such as `shown`, and leaves the previous
    // window or range in place when its new text cannot be read.
    PlotSettings next = m_settings;
    next.format = PlotFormatOf(m_format->currentIndex());
    next.regex = m_regex->text().toStdString();
    next.xAxis = m_xAxis->currentIndex() == 1 ? PlotXAxis::Seconds : PlotXAxis::Sample;
    ShowError({});
    const std::string windowText = m_window->text().toStdString();
    // The text is stored as typed, not as PlotWindowText would write it. With "10x" the plot and
    // the settings keep the earlier window while the field still shows the mistake.
    if (const auto window = ParsePlotWindow(windowText)) {
        next.window = windowText;
        m_plot->SetWindow(*window);
    } else {
        ShowError(tr("Window: give a number of samples such as 1000, or seconds such as 10s."));
    }
    const std::string rangeText = m_range->text().toStdString();
    if (const auto range = ParsePlotRange(rangeText)) {
        next.fixedRange = rangeText;
        // *range is itself an optional: empty for a blank field, which switches back to automatic
        // scaling.
        m_plot->SetFixedRange(*range);
    } else {
        ShowError(tr("Y range: give the lower and the upper end as min,max, such as -10,50."));
    }
    m_plot->SetXAxis(next.xAxis);
    // Both comparisons need the old settings, so they come before the assignment, while
    // ApplyFormat reads the new ones and comes after it.
    const bool formatChanged = next.format != m_settings.format || next.regex != m_settings.regex;
    const bool changed = !(next == m_settings);
    m_settings = next;
    // A change of window, range or axis alone does not configure the feed again.
    if (formatChanged)
        ApplyFormat();
    // Last, so that a receiver finds the new settings already applied. Leaving a field without a
    // change emits nothing.
    if (changed)
        emit SettingsEdited();
}

// One label serves all messages, so a later one replaces an earlier one; an empty text hides the
// label and gives its space back to the plot.
void PlotPanel::ShowError(const QString& text)
{
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
}

QString PlotPanel::ErrorText() const
{
    // isHidden looks at the label's own state. isVisible would also be false while the panel
    // itself is not shown, and the message would be missed.
    return m_error->isHidden() ? QString() : m_error->text();
}

void PlotPanel::Clear()
{
    m_feed.Clear();
    // A zoom or pan left from before would point at samples that are gone.
    m_plot->ResetView();
}

bool PlotPanel::ExportCsv(const QString& path, QString* error)
{
    // QSaveFile writes to a temporary file and replaces the target only in commit, so a failed
    // export leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    // Every line received so far, and none that comes while writing.
    m_feed.Flush();
    // Held until the function returns, so no sample can be added between the rows.
    const auto lock = m_feed.Lock();
    const bool written = WritePlotCsv(m_feed.Data(), m_feed.WallStart(), [&](std::string_view s) {
        return file.write(s.data(), static_cast<qint64>(s.size())) == static_cast<qint64>(s.size());
    });
    // After a failed write commit is not called, and the destructor discards the temporary file.
    if (!written || !file.commit()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

bool PlotPanel::ExportPng(const QString& path, QString* error)
{
    // One image pixel per unit of the widget's size; the format has no transparency.
    QImage image(m_plot->size(), QImage::Format_RGB32);
    QPainter painter(&image);
    m_plot->Render(painter, image.size());
    painter.end();
    if (!image.save(path, "PNG")) {
        if (error)
            *error = tr("%1: the image could not be written").arg(path);
        return false;
    }
    return true;
}

bool PlotPanel::ExportSvg(const QString& path, QString* error)
{
    QSvgGenerator svg;
    svg.setFileName(path);
    svg.setSize(m_plot->size());
    // The same extent as the size, so that one unit drawn by Render is one unit of the picture.
    svg.setViewBox(QRect(QPoint(0, 0), m_plot->size()));
    svg.setTitle(tr("Plot"));
    QPainter painter;
    // begin opens the file, so a path that cannot be written shows up here; the painter's
    // constructor would not return the failure.
    if (!painter.begin(&svg)) {
        if (error)
            *error = tr("%1: the image could not be written").arg(path);
        return false;
    }
    m_plot->Render(painter, m_plot->size());
    // Ending the painter is what completes the SVG document.
    painter.end();
    return true;
}

// `kind` is 0 for CSV, 1 for PNG and 2 for SVG; it indexes both arrays, so their order and the
// menu's calls must agree.
void PlotPanel::OnExport(int kind)
{
    // Marked here for the translation tools and translated below by tr, since a static array is
    // filled once, whatever the language.
    static const char* const filters[] = { QT_TR_NOOP("CSV files (*.csv)"),
        QT_TR_NOOP("PNG images (*.png)"), QT_TR_NOOP("SVG images (*.svg)") };
    static const char* const suffixes[] = { ".csv", ".png", ".svg" };
    QString path = QFileDialog::getSaveFileName(this, tr("Export the plot"), QDir::homePath(),
        tr(filters[kind]) + QStringLiteral(";;") + tr("All files (*)"));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    // Added only when the name has no suffix: "run" as PNG becomes "run.png", while "run.dat"
    // stays and still gets PNG content.
    if (QFileInfo(path).suffix().isEmpty())
        path += QLatin1String(suffixes[kind]);
    QString error;
    const bool ok = kind == 0 ? ExportCsv(path, &error)
        : kind == 1           ? ExportPng(path, &error)
                              : ExportSvg(path, &error);
    if (!ok)
        QMessageBox::warning(this, tr("Export the plot"), error);
}

} // namespace ombrel
