#pragma once

#include <QObject>

class QAction;
class QByteArray;
class QDockWidget;
class QMainWindow;

namespace ombrel {

class PlotFeed;
class PlotPanel;
class SettingsStore;
struct SettingsRecord;

/// The Plot dock of the main window: View > Plot shows and hides it, the plot reads received
/// data only while it is shown, and what the panel changes is stored with the active set.
class FramePlot {
public:
    FramePlot(QMainWindow& window, PlotFeed& feed, SettingsStore& store, SettingsRecord& settings);
    FramePlot(const FramePlot&) = delete;
    FramePlot& operator=(const FramePlot&) = delete;

    /// The checkable View > Plot command (it follows the dock's own close button as well).
    [[nodiscard]] QAction* ShowAction() const;
    [[nodiscard]] QDockWidget* Dock() const { return m_dock; }
    [[nodiscard]] PlotPanel* Panel() const { return m_panel; }

    /// The settings record was (re)loaded or the settings dialog changed the active set.
    void FollowSettings();

    /// Puts the window's docks and bars where the user left them (QMainWindow::saveState).
    /// Whether the plot is shown stays the set's: what the layout says of it is not stored,
    /// and FollowSettings decides it afterwards.
    void RestoreLayout(const QByteArray& state);

private:
    void OnShownChanged(bool shown);

    QMainWindow& m_window;
    PlotFeed& m_feed;
    SettingsStore& m_store;
    SettingsRecord& m_settings;
    QDockWidget* m_dock = nullptr;
    PlotPanel* m_panel = nullptr;
    bool m_following = false;
    /// The connections end with this object: the dock outlives it (it is the window's child)
    /// and hides as it goes, which must not reach the settings any more.
    QObject m_context;
};

} // namespace ombrel
