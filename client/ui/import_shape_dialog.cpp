#include "ui/import_shape_dialog.h"

#include "core/translated_reason.h"
#include "sources/oma_file.h"
#include "sources/source_kinds.h"
#include "ui/shape_list_model.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumetra {

ImportShapeDialog::ImportShapeDialog(QWidget* parent)
    : QDialog(parent),
      listBox_(new QListView(this)),
      model_(new ShapeListModel(this)),
      message_(new QLabel(this)),
      import_(new QPushButton(tr("Import shape file"), this)),
      cancel_(new QPushButton(tr("Cancel"), this)),
      takeButton_(new QPushButton(tr("Take"), this)) {
    setWindowTitle(tr("Import shape file"));
    import_->setAutoDefault(false);
    cancel_->setAutoDefault(false);
    cancel_->hide();
    // Enter takes the selected line, as a double click does.
    takeButton_->setDefault(true);
    takeButton_->setEnabled(false);
    // Every line has the same height, so the view lays out 10,000 of them
    // without asking for each one's text.
    listBox_->setUniformItemSizes(true);
    listBox_->setModel(model_);
    QFont listFont = listBox_->font();
    listFont.setPointSize(16);
    listBox_->setFont(listFont);
    message_->setWordWrap(true);
    message_->setStyleSheet("color: #b00000");
    message_->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(import_);
    layout->addWidget(cancel_);
    layout->addWidget(message_);
    layout->addWidget(listBox_, 1);
    layout->addWidget(takeButton_, 0, Qt::AlignRight);
    resize(640, 480);
    connect(import_, &QPushButton::clicked, this, &ImportShapeDialog::chooseFile);
    connect(cancel_, &QPushButton::clicked, this, [this] { cancelRead_.store(true); });
    connect(listBox_, &QListView::doubleClicked, this, [this](const QModelIndex& index) { takeRow(index.row()); });
    connect(takeButton_, &QPushButton::clicked, this, [this] { takeRow(listBox_->currentIndex().row()); });
    connect(listBox_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { takeButton_->setEnabled(current.isValid()); });
}

ImportShapeDialog::~ImportShapeDialog() { stopReading(); }

void ImportShapeDialog::done(int result) {
    // Closing the window ends a read that is still running.
    stopReading();
    QDialog::done(result);
}

void ImportShapeDialog::stopReading() {
    if (!worker_.joinable()) return;
    cancelRead_.store(true);
    worker_.join();
    cancel_->hide();
    import_->setEnabled(true);
    model_->show(nullptr);
    list_ = {};
}

QStringList ImportShapeDialog::fileFilters() {
    // Both cases of each extension: file names on Linux keep their case.
    QStringList filters;
    QStringList all;
    for (const SourceKindInfo& k : SourceKinds()) {
        const QString upper = QStringLiteral("*") + QLatin1String(k.extension);
        const QString patterns = upper.toLower() + QLatin1Char(' ') + upper;
        all << patterns;
        filters << QStringLiteral("%1 (%2)").arg(QCoreApplication::translate("lumetra::SourceKinds", k.label), patterns);
    }
    filters.prepend(tr("All shape files (%1)").arg(all.join(QLatin1Char(' '))));
    return filters;
}

// The labels of the shape-source table, for the translation tools.
[[maybe_unused]] constexpr const char* kSourceLabels[] = {
    QT_TRANSLATE_NOOP("lumetra::SourceKinds", "OMA file"),
    QT_TRANSLATE_NOOP("lumetra::SourceKinds", "Zintrel file"),
    QT_TRANSLATE_NOOP("lumetra::SourceKinds", "Quelvar Clone DBF Database"),
    QT_TRANSLATE_NOOP("lumetra::SourceKinds", "Pentoral SQLite Database"),
};

QString ImportShapeDialog::message() const { return message_->isVisible() ? message_->text() : QString(); }

void ImportShapeDialog::showEvent(QShowEvent* event) {
    // Each showing keeps the list it had, to choose another line of it; it
    // starts without a choice, so closing it without one imports nothing.
    chosen_.reset();
    QDialog::showEvent(event);
}

void ImportShapeDialog::forgetAll() {
    stopReading();
    // The view lets go of the entries before they go.
    model_->show(nullptr);
    takeButton_->setEnabled(false);
    list_ = {};
    chosen_.reset();
    showMessage({});
}

void ImportShapeDialog::showMessage(const QString& text) {
    message_->setText(text);
    message_->setVisible(!text.isEmpty());
}

void ImportShapeDialog::chooseFile() {
    forgetAll();
    QString filter = lastFilter_;
    const QString path =
        QFileDialog::getOpenFileName(this, tr("Import shape file"), lastFolder_, fileFilters().join(";;"), &filter);
    if (path.isEmpty()) return;
    if (const QString folder = QFileInfo(path).absolutePath(); folder != lastFolder_) {
        lastFolder_ = folder;
        emit folderChosen(folder);
    }
    if (filter != lastFilter_) {
        lastFilter_ = filter;
        emit filterChosen(filter);
    }
    importFile(path);
}

void ImportShapeDialog::importFile(const QString& path) {
    forgetAll();
    const std::string file = path.toStdString();
    const SourceKind kind = SourceKindOf(file);
    if (kind == SourceKind::Oma) {
        ImportedShape shape;
        Reason error;
        if (!ImportOmaFileAt(file, shape, error)) {
            showMessage(path + ": " + TranslatedReason(error));
            return;
        }
        chosen_ = std::move(shape);
        chosenName_ = QFileInfo(path).fileName();
        accept();
        return;
    }
    readingPath_ = path;
    finished_.store(false);
    cancelRead_.store(false);
    import_->setEnabled(false);
    cancel_->show();
    showMessage(tr("Reading %1 ...").arg(path));
    worker_ = std::thread([this, file] {
        list_ = ReadShapeList(file, &cancelRead_);
        finished_.store(true, std::memory_order_release);
        // The window learns of the end in its own thread; the call is dropped
        // with the window, which joins this thread before it goes.
        QMetaObject::invokeMethod(this, &ImportShapeDialog::finishReading, Qt::QueuedConnection);
    });
}

void ImportShapeDialog::finishReading() {
    // A read that was stopped, or one that another has replaced, is not shown.
    if (!worker_.joinable() || !finished_.load(std::memory_order_acquire)) return;
    worker_.join();
    cancel_->hide();
    import_->setEnabled(true);
    showList();
    emit listRead();
}

void ImportShapeDialog::showList() {
    showMessage({});
    if (!list_.error.empty()) {
        showMessage(readingPath_ + ": " + TranslatedReason(list_.error));
        return;
    }
    model_->show(&list_.entries);
    if (list_.cut) {
        showMessage(TranslatedReason(CutNotice()));
    } else if (list_.entries.empty()) {
        showMessage(tr("The file holds no shapes."));
    }
}

void ImportShapeDialog::takeRow(int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= list_.entries.size()) return;
    const auto index = static_cast<std::size_t>(row);
    ImportedShape shape;
    Reason error;
    // The key is the line's text before "|", which is the entry's number;
    // taken from the entry itself so that no text conversion can change it.
    const std::string key = KeyOfListLine(list_.entries[index].listLine);
    if (!ChooseShape(list_, key, shape, error)) {
        showMessage(TranslatedReason(error));
        return;
    }
    chosen_ = std::move(shape);
    chosenName_ = tr("%1 in %2").arg(SourceText(key).trimmed(), QFileInfo(readingPath_).fileName());
    accept();
}

}  // namespace lumetra
