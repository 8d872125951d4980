#pragma once

#include "plot/PlotSettings.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace ombrel {

class PlotFeed;
class PlotWidget;

/// The content of the Plot dock: the line format, the window and the Y range above the plot,
/// pause, clear and the exports (CSV of every kept sample, PNG and SVG of the visible plot).
class PlotPanel : public QWidget {
    Q_OBJECT
public:
    explicit PlotPanel(PlotFeed& feed, QWidget* parent = nullptr);

    /// Shows the settings in the controls and applies them ("shown" is the dock's business).
    void SetSettings(const PlotSettings& settings);
    /// What the controls hold now, with `shown` as last set.
    [[nodiscard]] PlotSettings Settings() const { return m_settings; }

    PlotWidget& Plot() { return *m_plot; }
    void Clear();

    /// The exports; false with the reason (the file name and what failed).
    bool ExportCsv(const QString& path, QString* error = nullptr);
    bool ExportPng(const QString& path, QString* error = nullptr);
    bool ExportSvg(const QString& path, QString* error = nullptr);

    /// The last refusal of a control's text, empty when all is well.
    [[nodiscard]] QString ErrorText() const;

signals:
    /// The user changed a setting; Settings() has the new values.
    void SettingsEdited();

private:
    void ApplyFormat();
    void OnEdited();
    void ShowError(const QString& text);
    void OnExport(int kind);

    PlotFeed& m_feed;
    PlotSettings m_settings;
    PlotWidget* m_plot = nullptr;
    QComboBox* m_format = nullptr;
    QLineEdit* m_regex = nullptr;
    QLineEdit* m_window = nullptr;
    QLineEdit* m_range = nullptr;
    QComboBox* m_xAxis = nullptr;
    QToolButton* m_pause = nullptr;
    QLabel* m_error = nullptr;
    bool m_filling = false;
};

} // namespace ombrel
