#include "COmbrelApp.h"

#include "CMainFrame.h"
#include "CommandIds.h"
#include "platform/ProfileFile.h"
#include "platform/SettingsPath.h"

#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>

#include <cstdio>

namespace ombrel {

CommandLine ParseCommandLine(const QStringList& arguments)
{
    CommandLine cl;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments.at(i);
        const QString lower = arg.toLower();
        if (lower == QLatin1String("/automation") || lower == QLatin1String("-automation")
            || lower == QLatin1String("--automation")) {
            cl.automation = true;
        } else if (lower == QLatin1String("--help") || lower == QLatin1String("-h")) {
            cl.help = true;
        } else if (lower == QLatin1String("--version")) {
            cl.version = true;
        } else if (arg.startsWith(QLatin1Char('-')) && arg.size() > 1) {
            cl.unknownOption = arg;
        } else if (cl.document.isEmpty()) {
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
    setDesktopFileName(QStringLiteral("ombrel"));
}

COmbrelApp::~COmbrelApp()
{
    m_frame.reset();
}

void COmbrelApp::SelectUiLanguage()
{
    m_language = ombrel::SelectUiLanguage();
    if (m_language != UiLanguage::German)
        return;
    const QDir dir(QStringLiteral(":/i18n"));
    for (const QString& name : dir.entryList({ QStringLiteral("*_de.qm") }, QDir::Files)) {
        auto translator = std::make_unique<QTranslator>();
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
    SelectUiLanguage();

    const std::string settingsPath = SettingsFilePath();
    m_fontSize = ProfileFile(settingsPath).GetInt("Display", "FontSize", 12);

    const CommandLine cl = ParseCommandLine(arguments());
    if (cl.help) {
        std::printf("Usage: ombrel [-Automation] [document.omb]\n"
                    "  -Automation  start minimised and start the terminal mode\n"
                    "Settings file: %s (OMBREL_INI names another)\n",
            settingsPath.c_str());
        return false;
    }
    if (cl.version) {
        std::printf("ombrel %s\n", OMBREL_VERSION);
        return false;
    }
    if (!cl.unknownOption.isEmpty()) {
        std::fprintf(stderr, "ombrel: unknown option %s (try --help)\n", qPrintable(cl.unknownOption));
        return false;
    }

    m_frame = std::make_unique<CMainFrame>(settingsPath, m_fontSize);
    if (!cl.document.isEmpty()) {
        QString error;
        if (!m_frame->OpenDocumentFile(cl.document, &error)) {
            std::fprintf(stderr, "ombrel: cannot open %s: %s\n", qPrintable(cl.document),
                qPrintable(error));
            m_frame.reset();
            return false;
        }
    }

    m_frame->show();
    if (cl.automation) {
        m_frame->showMinimized();
        QTimer::singleShot(0, m_frame.get(), [frame = m_frame.get()] { frame->RunCommand(ID_TERMINAL_START); });
    }
    return true;
}

} // namespace ombrel
