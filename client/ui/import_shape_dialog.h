#pragma once
#include "sources/imported_shape.h"
#include "sources/shape_list.h"

#include <QDialog>
#include <QStringList>

#include <optional>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace lumetra {

// The window "Import shape file": an OMA file is taken at once; a lab export,
// DBF or SQLite source fills the list, and a double click on a line takes
// that shape. exec() returns Accepted with chosenShape() set, or Rejected
// with nothing chosen. Problems are shown in the window's message line.
class ImportShapeDialog : public QDialog {
    Q_OBJECT

public:
    explicit ImportShapeDialog(QWidget* parent = nullptr);

    // The shape chosen in this showing; empty when none was.
    const std::optional<ImportedShape>& chosenShape() const { return chosen_; }

    // Reads a file as if it had been chosen in the file dialog.
    void importFile(const QString& path);

    // The file dialog's types, in the order it offers them: all shape files,
    // then one per kind of source.
    static QStringList fileFilters();
    // The file type the file dialog starts with; the one last chosen.
    void setLastFilter(const QString& filter) { lastFilter_ = filter; }
    QPushButton* takeButton() const { return takeButton_; }

    QListWidget* shapeListBox() const { return listBox_; }
    QString message() const;

signals:
    // The user chose another file type in the file dialog.
    void filterChosen(const QString& filter);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void chooseFile();
    void takeLine(QListWidgetItem* item);
    void showMessage(const QString& text);
    void forgetAll();

    QListWidget* listBox_;
    QLabel* message_;
    QPushButton* takeButton_ = nullptr;
    QString lastFilter_;
    ShapeList list_;
    std::optional<ImportedShape> chosen_;
};

}  // namespace lumetra
