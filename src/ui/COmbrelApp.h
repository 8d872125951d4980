#pragma once

#include "platform/LanguageSwitch.h"

#include <QApplication>
#include <QString>

#include <memory>
#include <optional>
#include <thread>
#include <vector>

class QTranslator;

namespace ombrel {

class CMainFrame;

/// What the command line asks for.
struct CommandLine {
    bool automation = false; ///< "/Automation" or "-Automation", any letter case
    QString document; ///< a document to open; empty for none
    bool help = false;
    bool listPorts = false;
    bool verbose = false; ///< life-cycle messages on stderr
    bool version = false;
    QString unknownOption;
};
CommandLine ParseCommandLine(const QStringList& arguments);
/// The command line of main(), read before any application object exists.
QStringList ArgumentsOf(int argc, char** argv);

/// Answers --help, --version, --list-ports and an unknown option on stdout/stderr and gives the
/// exit status; nullopt when the window is to start. Needs no display, so it works over ssh, in a
/// chroot and in CI.
std::optional<int> AnswerWithoutWindow(const CommandLine& cl);

/// The application object: language, settings path, font size, the main frame and the command line.
class COmbrelApp : public QApplication {
    Q_OBJECT
public:
    COmbrelApp(int& argc, char** argv);
    ~COmbrelApp() override;

    /// The start-up sequence; false when the program must end without showing a window.
    bool InitInstance();

    int FontSize() const { return m_fontSize; }
    CMainFrame* MainFrame() const { return m_frame.get(); }
    UiLanguage Language() const { return m_language; }

    /// The exit code when InitInstance returned false.
    int ExitCode() const { return m_exitCode; }

private:
    void SelectUiLanguage();
    /// SIGTERM, SIGINT and SIGHUP close the main window as its close box would, so the settings
    /// written at the end of a run are written.
    void WatchTerminationSignals();
    void ReportRefusedSettingsFile(const std::string& path);

    int m_fontSize = 12;
    int m_exitCode = 1;
    bool m_verbose = false;
    UiLanguage m_language = UiLanguage::English;
    std::vector<std::unique_ptr<QTranslator>> m_translators;
    std::unique_ptr<CMainFrame> m_frame;
    std::thread m_signalWatcher;
};

} // namespace ombrel
