/*
 * Puts the plot panel into a dock of the main window and keeps three things in step: the dock's
 * visibility, the feed's active state and the stored plot settings. User edits flow from the panel
 * or the dock to the store; FollowSettings goes the other way, from the settings to the panel,
 * dock and feed. The flag m_following marks changes made by the program, so that they are not
 * written back as if the user had made them.
 */
#include "FramePlot.h"

#include "app/SettingsRecord.h"
#include "app/SettingsStore.h"
#include "plot/PlotFeed.h"
#include "plot/ui/PlotPanel.h"

#include <QAction>
#include <QCoreApplication>
#include <QDockWidget>
#include <QMainWindow>

namespace ombrel {

FramePlot::FramePlot(
    QMainWindow& window, PlotFeed& feed, SettingsStore& store, SettingsRecord& settings)
    : m_window(window)
    , m_feed(feed)
    , m_store(store)
    , m_settings(settings)
{
    m_dock = new QDockWidget(QCoreApplication::translate("ombrel::CMainFrame", "Plot"), &window);
    // The name under which restoreState finds the dock; it must stay the same between runs.
    m_dock->setObjectName(QStringLiteral("plotDock"));
    m_dock->setAllowedAreas(
        Qt::BottomDockWidgetArea | Qt::RightDockWidgetArea | Qt::LeftDockWidgetArea);
    m_panel = new PlotPanel(feed, m_dock);
    m_panel->setObjectName(QStringLiteral("plotPanel"));
    m_dock->setWidget(m_panel);
    window.addDockWidget(Qt::BottomDockWidgetArea, m_dock);
    window.resizeDocks({ m_dock }, { 280 }, Qt::Vertical);
    // Hidden before the toggled signal is connected, so this first hide does not reach
    // OnShownChanged and the store.
    m_dock->hide();

    QAction* show = m_dock->toggleViewAction();
    show->setText(QCoreApplication::translate("ombrel::CMainFrame", "&Plot"));
    show->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    show->setStatusTip(QCoreApplication::translate(
        "ombrel::CMainFrame", "Show the numbers in the received data as a live plot"));
    // Adding the action to the window lets its shortcut work without the menu that shows it.
    window.addAction(show);
    QObject::connect(show, &QAction::toggled, &m_context, [this](bool on) { OnShownChanged(on); });
    QObject::connect(m_panel, &PlotPanel::SettingsEdited, &m_context, [this] {
        PlotSettings s = m_panel->Settings();
        // isHidden is false for a dock that is meant to show while its window is not yet visible,
        // where isVisible would already say no.
        s.shown = !m_dock->isHidden();
        m_store.WritePlotSettings(s, m_settings);
    });
}

QAction* FramePlot::ShowAction() const
{
    return m_dock->toggleViewAction();
}

void FramePlot::FollowSettings()
{
    m_following = true;
    {
        // The lock covers the capacity change only and is released before the panel is touched.
        const auto lock = m_feed.Lock();
        m_feed.Data().SetCapacity(static_cast<std::size_t>(m_settings.plotCapacity));
    }
    PlotSettings panel = m_panel->Settings();
    // Takes visibility out of the comparison, so merely showing or hiding the dock does not reset
    // the panel.
    panel.shown = m_settings.plot.shown;
    // Applying the same settings again would forget a line begun and a CSV header.
    if (!(panel == m_settings.plot))
        m_panel->SetSettings(m_settings.plot);
    m_dock->setVisible(m_settings.plot.shown);
    // Needed besides setVisible, which emits no toggled signal when the visibility stays the same.
    m_feed.SetActive(m_settings.plot.shown);
    m_following = false;
}

void FramePlot::RestoreLayout(const QByteArray& state)
{
    if (state.isEmpty())
        return;
    m_following = true;
    // Restoring can show or hide the dock. The feed follows through OnShownChanged, but the stored
    // setting stays.
    m_window.restoreState(state);
    m_following = false;
}

void FramePlot::OnShownChanged(bool shown)
{
    // Comes before the return, so the feed follows the dock whoever moved it; only a user's change
    // goes on to the store.
    m_feed.SetActive(shown);
    if (m_following || shown == m_settings.plot.shown)
        return;
    PlotSettings s = m_panel->Settings();
    s.shown = shown;
    m_store.WritePlotSettings(s, m_settings);
}

} // namespace ombrel
