#pragma once

#include <QObject>
#include <QString>

namespace ombrel {

class COmbrelView;

/// The single document: no data of its own; it streams the view's content to and from files and
/// keeps the file name for the title and the recently-used list.
class COmbrelDoc : public QObject {
    Q_OBJECT
public:
    explicit COmbrelDoc(QObject* parent = nullptr)
        : QObject(parent)
    { }

    void SetView(COmbrelView* view) { m_view = view; }

    /// New: empties the display and forgets the file name.
    bool OnNewDocument();
    bool OnOpenDocument(const QString& path, QString* error = nullptr);
    bool OnSaveDocument(const QString& path, QString* error = nullptr);

    const QString& PathName() const { return m_path; }
    /// The title shown in the window caption: the file's name, or "Untitled".
    QString Title() const;

signals:
    void titleChanged();

private:
    COmbrelView* m_view = nullptr;
    QString m_path;
};

} // namespace ombrel
