#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <string>

class QPrinter;
class QWidget;

namespace ombrel {

class COmbrelDoc;
class COmbrelView;
class IUserPrompt;
class RecentFilesMenu;

/// The window's document commands: open, save, print with its one printer, the text export and
/// the settings file's export and import.
class FrameDocuments {
public:
    /// `reloadSettings` reads the settings file again after an import.
    FrameDocuments(QWidget& window, COmbrelDoc& doc, COmbrelView& view, IUserPrompt& prompt,
        std::string settingsPath, std::string programDirectory,
        std::function<void()> reloadSettings);
    ~FrameDocuments();
    FrameDocuments(const FrameDocuments&) = delete;
    FrameDocuments& operator=(const FrameDocuments&) = delete;

    /// Opened documents go into this list.
    void SetRecentFiles(RecentFilesMenu* recent) { m_recent = recent; }

    /// Opens a document and records it in the recently-used list.
    bool Open(const QString& path, QString* error);
    /// The same; a failure is shown in a message box.
    void OpenReportingFailure(const QString& path);

    void OnFileNew();
    void OnFileOpen();
    bool OnFileSave();
    bool OnFileSaveAs();
    void OnFilePrint();
    void OnFilePrintPreview();
    void OnFilePrintSetup();
    void OnSaveAsText();
    void OnLoadSettings();
    void OnSaveSettings();
    void OnAbout();
    /// One printer for the run: what the setup chose is what Print and the preview use.
    QPrinter& Printer();

private:
    /// The settings file's directory and its name with the given extension.
    QString SettingsSiblingPath(const QString& extension) const;

    QWidget& m_window;
    COmbrelDoc& m_doc;
    COmbrelView& m_view;
    IUserPrompt& m_prompt;
    std::string m_settingsPath;
    std::string m_programDirectory;
    std::function<void()> m_reloadSettings;
    RecentFilesMenu* m_recent = nullptr;
    std::unique_ptr<QPrinter> m_printer;
};

} // namespace ombrel
