/*
 * Starts the program and turns termination signals into an orderly exit. InitInstance picks the
 * language, parses the arguments, answers requests that need no window, and otherwise builds the
 * main frame, opens the document and shows the window; false means there is nothing to run. The
 * signal handler sets a flag and writes bytes to socket pairs: a notifier on the UI thread reads
 * one and asks the frame to exit, while a watcher thread reads the other and interrupts the script
 * if the UI thread has not reacted in time. The watcher refers to the frame's session, so it has
 * to be joined before the frame is destroyed.
 */
#include "COmbrelApp.h"

#include "CMainFrame.h"
#include "CommandIds.h"
#include "app/SettingsStore.h"
#include "app/TerminalSession.h"
#include "channels/SerialPorts.h"
#include "platform/FileBytes.h"
#include "platform/ProfileFile.h"
#include "platform/SettingsPath.h"
#include "platform/SystemText.h"

#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTimer>
#include <QTranslator>

#include <QSocketNotifier>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ombrel {

namespace {
// What a signal handler may touch: two socket pairs and a flag. The first pair wakes the UI
// thread, the second the watcher thread that ends script code keeping the UI thread busy.
int g_signalFds[2] = { -1, -1 };
// Stays at -1 when no watcher was set up, which the signal handler tests before it writes.
int g_watchFds[2] = { -1, -1 };
// Set by the handler and cleared by the UI thread when it takes the signal; the watcher reads it
// to tell whether the UI thread is stuck.
std::atomic<bool> g_signalPending { false };
constexpr char kSignalByte = 1;
constexpr char kQuitByte = 0;
constexpr int kUiGraceMs = 500;

// Runs in signal context, so it is limited to an atomic store and write(), which are
// async-signal-safe. The flag is set before the bytes go out, so a thread woken by a byte already
// finds it set.
void OnTerminationSignal(int)
{
    g_signalPending.store(true);
    [[maybe_unused]] auto n = ::write(g_signalFds[0], &kSignalByte, 1);
    if (g_watchFds[0] >= 0)
        n = ::write(g_watchFds[0], &kSignalByte, 1);
}
} // namespace

QStringList ArgumentsOf(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// Returns the exit status when the command line is settled without a window, or nullopt to go on
// starting. The order of the tests decides between options: "--version --foo" prints the version
// and returns 0, while "--foo" alone returns 1.
std::optional<int> AnswerWithoutWindow(const CommandLine& cl)
{
    if (cl.help) {
        std::printf("Usage: ombrel [-Automation] [--verbose] [document.omb]\n"
                    "       ombrel --list-ports | --help | --version\n"
                    "  -Automation  start minimised and start the terminal mode\n"
                    "  --verbose    report start-up and shutdown on stderr\n"
                    "  --list-ports print the serial ports present, one a line: device, by-id\n"
                    "               name and description, separated by tabs\n"
                    "  --help       print this help and exit\n"
                    "  --version    print the version and exit\n"
                    "Settings file: %s (OMBREL_INI names another)\n",
            SettingsFilePath().c_str());
        return 0;
    }
    if (cl.version) {
        std::printf("ombrel %s\n", OMBREL_VERSION);
        return 0;
    }
    if (cl.listPorts) {
        for (const auto& port : ListSerialPorts())
            std::printf("%s\n", port.ListLine().c_str());
        return 0;
    }
    if (!cl.unknownOption.isEmpty()) {
        std::fprintf(
            stderr, "ombrel: unknown option %s (try --help)\n", qPrintable(cl.unknownOption));
        return 1;
    }
    return std::nullopt;
}

CommandLine ParseCommandLine(const QStringList& arguments)
{
    CommandLine cl;
    // Starts at 1 because argument 0 is the program name.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments.at(i);
        const QString lower = arg.toLower();
        if (lower == QLatin1String("/automation") || lower == QLatin1String("-automation")
            || lower == QLatin1String("--automation")) {
            cl.automation = true;
        } else if (lower == QLatin1String("--help") || lower == QLatin1String("-h")) {
            cl.help = true;
        } else if (lower == QLatin1String("--verbose") || lower == QLatin1String("-v")) {
            cl.verbose = true;
        } else if (lower == QLatin1String("--list-ports")) {
            cl.listPorts = true;
        } else if (lower == QLatin1String("--version")) {
            // The unknown-option test has to come after the known names, since it catches whatever
            // else starts with a dash. A lone "-" has size 1 and falls through to be taken as the
            // document.
            cl.version = true;
        } else if (arg.startsWith(QLatin1Char('-')) && arg.size() > 1) {
            // With several unknown options the last one is kept and reported.
            cl.unknownOption = arg;
        } else if (cl.document.isEmpty()) {
            // The first plain argument wins and later ones are ignored. The original spelling is
            // stored, not the lowercase copy, because file names can be case-sensitive.
            cl.document = arg;
        }
    }
    return cl;
}

COmbrelApp::COmbrelApp(int& argc, char** argv)
    : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Ombrel"));
    setOrganizationName(QStringLiteral("Haldor GmbH"));
    setApplicationVersion(QStringLiteral(OMBREL_VERSION));
    setDesktopFileName(QStringLiteral("de.haldor.Ombrel"));
}

COmbrelApp::~COmbrelApp()
{
    // The watcher blocks in read(), so the quit byte is what lets join() return. Both steps come
    // before the frame is reset because the thread holds a reference to the frame's session.
    if (m_signalWatcher.joinable()) {
        [[maybe_unused]] const auto n = ::write(g_watchFds[0], &kQuitByte, 1);
        m_signalWatcher.join();
    }
    m_frame.reset();
}

void COmbrelApp::SelectUiLanguage()
{
    // The qualification selects the free function; without it the member of the same name would be
    // found.
    m_language = ombrel::SelectUiLanguage();
    if (m_language != UiLanguage::German)
        return;
    const QDir dir(QStringLiteral(":/i18n"));
    for (const QString& name : dir.entryList({ QStringLiteral("*_de.qm") }, QDir::Files)) {
        auto translator = std::make_unique<QTranslator>();
        // installTranslator does not take ownership, so each installed translator is kept in
        // m_translators; one that fails to load is freed at the end of the pass.
        if (translator->load(dir.filePath(name)) && installTranslator(translator.get()))
            m_translators.push_back(std::move(translator));
    }
    // Qt's own texts (standard buttons of message boxes and file dialogs), when installed.
    auto qt = std::make_unique<QTranslator>();
    if (qt->load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        && installTranslator(qt.get()))
        m_translators.push_back(std::move(qt));
}

bool COmbrelApp::InitInstance()
{
    // Comes before the frame is built, so that texts translated during its construction find the
    // translators installed.
    SelectUiLanguage();

    const std::string settingsPath = SettingsFilePath();
    ProfileFile settings(settingsPath);
    settings.RemoveStaleTemporaryFiles();
    m_fontSize = SettingsStore(settings).StartupFontSize();
    // A FIFO, a device or a directory is never read or written (reads give the defaults).
    const bool settingsRefused = KindOfPath(settingsPath) == PathKind::NotRegular;

    const CommandLine cl = ParseCommandLine(arguments());
    if (const auto status = AnswerWithoutWindow(cl)) {
        m_exitCode = *status;
        return false;
    }
    m_verbose = cl.verbose;
    if (m_verbose) {
        std::fprintf(stderr, "ombrel: settings file %s\n", settingsPath.c_str());
        std::fprintf(stderr, "ombrel: user interface %s (%zu translation files)\n",
            m_language == UiLanguage::German ? "German" : "English", m_translators.size());
    }
    m_frame = std::make_unique<CMainFrame>(settingsPath, m_fontSize);
    m_frame->SetVerbose(m_verbose);
    if (!cl.document.isEmpty()) {
        QString error;
        if (!m_frame->OpenDocumentFile(cl.document, &error)) {
            std::fprintf(
                stderr, "ombrel: cannot open %s: %s\n", qPrintable(cl.document), qPrintable(error));
            // No watcher thread exists yet at this point, so the frame can go without a join.
            m_frame.reset();
            return false;
        }
    }

    // Needs the finished frame, whose session the watcher thread refers to.
    WatchTerminationSignals();
    m_frame->show();
    if (m_verbose)
        std::fprintf(stderr, "ombrel: main window shown\n");
    if (settingsRefused)
        ReportRefusedSettingsFile(settingsPath);
    if (cl.automation) {
        m_frame->showMinimized();
        // The zero timer defers the start until the event loop runs. With the frame as context
        // object, the call is dropped if the frame is destroyed first.
        QTimer::singleShot(
            0, m_frame.get(), [frame = m_frame.get()] { frame->RunCommand(ID_TERMINAL_START); });
    }
    return true;
}

void COmbrelApp::ReportRefusedSettingsFile(const std::string& path)
{
    std::fprintf(stderr, "ombrel: settings file %s is not a regular file; the defaults are used\n",
        path.c_str());
    // Not modal: the program runs on with the defaults while the note is shown.
    auto* box = new QMessageBox(QMessageBox::Warning, applicationName(),
        tr("The settings file %1 is not a regular file. It is neither read nor written; the "
           "defaults are used.")
            .arg(SystemText(path)),
        QMessageBox::Ok, m_frame.get());
    box->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once, and the box deletes itself when it is closed.
    box->open();
}

void COmbrelApp::WatchTerminationSignals()
{
    // On failure no handler is installed, so the signals keep the disposition they had.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalFds) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalFds[1], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        char byte;
        // Takes one byte per activation; if more signals have arrived, the notifier fires again
        // for the rest.
        [[maybe_unused]] const auto n = ::read(g_signalFds[1], &byte, 1);
        // Tells the watcher that the UI thread is responding, so it leaves the script alone.
        g_signalPending.store(false);
        if (m_verbose)
            std::fprintf(stderr, "ombrel: terminating on signal\n");
        if (m_frame)
            m_frame->RequestExit();
        else
            quit();
    });
    if (m_frame && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_watchFds) == 0) {
        // A script handler stuck in a loop keeps the UI thread from ever seeing the signal: when
        // it has not been taken within the grace time, the running script code is ended.
        m_signalWatcher = std::thread([&session = m_frame->Session()] {
            for (;;) {
                char byte = kQuitByte;
                // A quit byte, end of stream or a read error ends the thread.
                if (::read(g_watchFds[1], &byte, 1) != 1 || byte == kQuitByte)
                    return;
                pollfd p { g_watchFds[1], POLLIN, 0 };
                // Waits up to 500 ms without consuming anything. A second signal after 200 ms, for
                // example, leads back to read() and begins a new 500 ms wait, while a quit byte
                // ends the thread without waiting out the rest.
                if (::poll(&p, 1, kUiGraceMs) > 0)
                    continue; // another signal, or the end: handled by the next read
                if (g_signalPending.load())
                    session.InterruptScript();
            }
        });
    }
    // Installed last, once the descriptors the handler writes to are in place.
    struct sigaction action { };
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : { SIGTERM, SIGINT, SIGHUP })
        ::sigaction(sig, &action, nullptr);
}

} // namespace ombrel
