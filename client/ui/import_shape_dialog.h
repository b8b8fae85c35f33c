#pragma once
#include "sources/imported_shape.h"
#include "sources/shape_list.h"

#include <QDialog>
#include <QStringList>

#include <atomic>
#include <optional>
#include <thread>

class QLabel;
class QListView;
class QPushButton;

namespace lumetra {

class ShapeListModel;

// The window "Import shape file": an OMA file is taken at once; a lab export,
// DBF or SQLite source fills the list, and a double click on a line, Enter or
// "Take" takes that shape. exec() returns Accepted with chosenShape() set, or
// Rejected with nothing chosen. Problems are shown in the window's message
// line. Lists are read on a worker thread while the window stays responsive;
// its Cancel button (and closing the window) ends the read.
class ImportShapeDialog : public QDialog {
    Q_OBJECT

public:
    explicit ImportShapeDialog(QWidget* parent = nullptr);
    ~ImportShapeDialog() override;

    // The shape chosen in this showing; empty when none was.
    const std::optional<ImportedShape>& chosenShape() const { return chosen_; }
    // What the chosen shape is called: its file's name, or its key and file.
    const QString& chosenName() const { return chosenName_; }

    // Reads a file as if it had been chosen in the file dialog. An OMA file
    // is taken at once; a list is read on the worker and shown when listRead
    // is emitted.
    void importFile(const QString& path);
    bool reading() const { return worker_.joinable(); }

    // The file dialog's types, in the order it offers them: all shape files,
    // then one per kind of source.
    static QStringList fileFilters();
    // The file type the file dialog starts with; the one last chosen.
    void setLastFilter(const QString& filter) { lastFilter_ = filter; }
    // The folder the file dialog starts in; the one last chosen from.
    void setLastFolder(const QString& folder) { lastFolder_ = folder; }
    QPushButton* takeButton() const { return takeButton_; }
    // Opens the file dialog.
    QPushButton* chooseButton() const { return import_; }

    QListView* shapeListBox() const { return listBox_; }
    QPushButton* cancelButton() const { return cancel_; }
    QString message() const;

signals:
    // A list read has ended: shown, failed or cancelled.
    void listRead();
    // The user chose another file type in the file dialog.
    void filterChosen(const QString& filter);
    // A file was chosen from another folder than the last one.
    void folderChosen(const QString& folder);

public slots:
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void chooseFile();
    void stopReading();
    void finishReading();
    void showList();
    void takeRow(int row);
    void showMessage(const QString& text);
    void forgetAll();

    QListView* listBox_;
    ShapeListModel* model_;
    QLabel* message_;
    QPushButton* import_;
    QPushButton* cancel_;
    QPushButton* takeButton_;
    QString lastFilter_;
    QString lastFolder_;
    // The worker writes list_ and then sets finished_; the window reads
    // list_ only after it has seen finished_ and joined the worker.
    std::thread worker_;
    std::atomic<bool> finished_{false};
    std::atomic<bool> cancelRead_{false};
    QString readingPath_;
    ShapeList list_;
    std::optional<ImportedShape> chosen_;
    QString chosenName_;
};

}  // namespace lumetra
